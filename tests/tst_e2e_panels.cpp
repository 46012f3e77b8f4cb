/*
 * Works the panels' buttons and boxes as a user would and compares them with what a simulated
 * module sends back. Each test opens its own SimulatorWindow, so values written in one are not
 * seen by the next. A write test sets a value, clicks, waits until the log holds one more reply,
 * and then reads into boxes that no longer show the typed value, so a match can only come from the
 * module. Most tests also check that no message box came up, while the English one provokes one on
 * purpose.
 */
#include "app/frmmain.h"
#include "protocol/textrules.h"
#include "support/englishtexts.h"
#include "support/livewindow.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <optional>

namespace {

// Generous: a loaded machine only makes the test slower.
constexpr int kReplyWaitMs = 15000;

// The real window on the real serial layer, with COM1 open on the simulator at 9600.
QString channel(int ch) {
    // Channels count from 1, as in the boxes' object names: 3 gives "CH3".
    return QStringLiteral("CH%1").arg(ch);
}

} // namespace

// The panels against the module simulator on a pseudo-terminal: what they write, the module
// holds, and what it holds, they read back.
class tst_e2e_panels : public QObject {
    Q_OBJECT
private slots:
    void readAllTemperatures();
    void offsetWriteReadsBack();
    void typesWriteAllReadsBack();
    void stationAddressWriteReadsBack();
    void englishWindow();
};

void tst_e2e_panels::readAllTemperatures() {
    SimulatorWindow w({QStringLiteral("--fault"), QStringLiteral("3")});
    QVERIFY(w.open());
    w.click("Command12");
    // Checked without waiting: the click itself blanks the eight boxes, and the replies are
    // handled later, when the event loop runs.
    for (int ch = 1; ch <= 8; ++ch)
        QCOMPARE(w.find<QLineEdit>(channel(ch))->text(), QStringLiteral(" "));
    QTRY_VERIFY_WITH_TIMEOUT(w.find<QLineEdit>("CH8")->text() != QStringLiteral(" "), kReplyWaitMs);
    // Accepts "23", "23.5" and "23,5", but not "3.5" or "123.5", so it holds for either decimal
    // separator.
    const QRegularExpression roomTemperature(QStringLiteral("^2\\d([.,]\\d)?$"));
    for (int ch = 1; ch <= 8; ++ch) {
        const QString text = w.find<QLineEdit>(channel(ch))->text();
        if (ch == 3)
            QCOMPARE(text, QStringLiteral("错误"));
        else
            QVERIFY2(roomTemperature.match(text).hasMatch(), qPrintable(channel(ch) + text));
    }
    QVERIFY(w.live->messenger.shown.isEmpty());
}

void tst_e2e_panels::offsetWriteReadsBack() {
    SimulatorWindow w;
    QVERIFY(w.open());
    auto* just7 = w.find<QLineEdit>("just7");
    const QString shown = QStringLiteral("1") + userDecimalSeparator() + QStringLiteral("5");
    just7->setText(shown);
    // Taken before the click, because the wait below looks for exactly one reply more than this.
    const int before = w.repliesLogged();
    w.click("Command35");
    QTRY_COMPARE_WITH_TIMEOUT(w.repliesLogged(), before + 1, kReplyWaitMs);

    w.click("Command24");
    w.click("Command34");
    // Proves that the typed text is gone, so the same text appearing again below was read from the
    // module.
    QCOMPARE(just7->text(), QStringLiteral(" "));
    QTRY_COMPARE_WITH_TIMEOUT(just7->text(), shown, kReplyWaitMs);
    // The neighbouring channel still has no offset, so the write did not spill over into it.
    QCOMPARE(w.find<QLineEdit>("just6")->text(), QStringLiteral("0"));
    QVERIFY(w.live->messenger.shown.isEmpty());
}

void tst_e2e_panels::typesWriteAllReadsBack() {
    SimulatorWindow w;
    QVERIFY(w.open());
    // Two of the eight lists are changed after this click; the other six are written as the click
    // left them and are expected at index 0 at the end.
    w.click("Command56");
    for (auto [list, type] : {std::pair{"Array_type_CH1", "N"}, std::pair{"Array_type_CH8", "J"}}) {
        auto* types = w.find<QComboBox>(QLatin1String(list));
        // findText() gives -1 for a text that is not in the list, which would deselect the entry
        // and make the comparison after the read fail.
        types->setCurrentIndex(types->findText(QLatin1String(type)));
    }
    const int before = w.repliesLogged();
    w.click("Command55");
    // One reply is awaited for the whole row of eight types, not one per channel.
    QTRY_COMPARE_WITH_TIMEOUT(w.repliesLogged(), before + 1, kReplyWaitMs);
    QVERIFY(w.live->messenger.shown.isEmpty());

    // Takes the choices made above out of the lists; otherwise the wait for "N" would end before
    // the module had answered.
    w.click("Command56");
    w.click("Command54");
    QTRY_COMPARE_WITH_TIMEOUT(w.find<QComboBox>("Array_type_CH1")->currentText(),
                              QStringLiteral("N"), kReplyWaitMs);
    QCOMPARE(w.find<QComboBox>("Array_type_CH8")->currentText(), QStringLiteral("J"));
    for (int ch = 2; ch <= 7; ++ch)
        QCOMPARE(w.find<QComboBox>(QStringLiteral("Array_type_CH%1").arg(ch))->currentIndex(), 0);
}

void tst_e2e_panels::stationAddressWriteReadsBack() {
    SimulatorWindow w;
    QVERIFY(w.open());
    auto* address = w.find<QLineEdit>("fhGPRSaddr");
    // 300 is 0x012C and does not fit in one byte, so both bytes of the address have to survive the
    // write and the read.
    address->setText(QStringLiteral("300"));
    const int before = w.repliesLogged();
    w.click("Command21");
    QTRY_COMPARE_WITH_TIMEOUT(w.repliesLogged(), before + 1, kReplyWaitMs);

    w.click("Command20");
    QCOMPARE(address->text(), QStringLiteral(" "));
    QTRY_COMPARE_WITH_TIMEOUT(address->text(), QStringLiteral("300"), kReplyWaitMs);
    QVERIFY(w.live->messenger.shown.isEmpty());
}

// The window in English, as `--language en` starts it: its captions, its monitor lines and its
// messages are English, the values decoded and the frames' hex as in Chinese.
void tst_e2e_panels::englishWindow() {
    // Declared before the window, so that the captions are built with the English texts in place
    // and the texts outlive the window.
    const EnglishTexts english;
    QVERIFY(english.installed());
    SimulatorWindow w({QStringLiteral("--fault"), QStringLiteral("3")});
    QVERIFY(w.open());
    QCOMPARE(w.find<QPushButton>("cmdOpenPort")->text(), QStringLiteral("Open"));
    QCOMPARE(w.find<QPushButton>("Command12")->text(), QStringLiteral("Read all"));
    QCOMPARE(w.find<QGroupBox>("Frame3")->title(), QStringLiteral("Temperatures (℃)"));
    QCOMPARE(w.find<QPushButton>("Command8")->toolTip(), QStringLiteral("Read CH1"));

    w.click("Command12");
    QTRY_VERIFY_WITH_TIMEOUT(w.find<QLineEdit>("CH8")->text() != QStringLiteral(" "), kReplyWaitMs);
    QCOMPARE(w.find<QLineEdit>("CH3")->text(), QStringLiteral("Fault"));
    QCOMPARE(w.find<QLineEdit>("CH1")->text(),
             QStringLiteral("23") + userDecimalSeparator() + QStringLiteral("5"));
    const QString monitor = w.live->monitorText();
    // A Modbus read, function 03, of 8 registers from 0x0028, one for each channel; the last two
    // bytes are the checksum.
    QVERIFY2(monitor.contains(QStringLiteral("Sent: \n00 03 00 28 00 08 C5 D5")),
             qPrintable(monitor));
    // The byte count 0x10 is 16, two bytes for each of 8 channels. The first value 00 EB is 235
    // tenths, the 23.5 seen in CH1 above.
    QVERIFY2(monitor.contains(QStringLiteral("Received: \n00 03 10 00 EB")), qPrintable(monitor));
    // The Chinese word for "received" must not show up beside the English line.
    QVERIFY2(!monitor.contains(QStringLiteral("接收")), qPrintable(monitor));

    w.click("cmdClosePort");
    w.click("Command25");
    // The refusal comes within the click, since nothing is sent on a closed port, so no wait is
    // needed.
    QCOMPARE(w.live->messenger.shown.size(), 1);
    QCOMPARE(w.live->messenger.shown.first().text, QStringLiteral("The port is not open!"));
    QCOMPARE(w.live->messenger.shown.first().title,
             QStringLiteral("Temperature Tester Data Reader"));
}

QTEST_MAIN(tst_e2e_panels)
#include "tst_e2e_panels.moc"
