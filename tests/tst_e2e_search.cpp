/*
 * Runs the automatic port search end to end and checks the text it leaves in the monitor. One case
 * starts a simulator process at a given rate, hands its device path to a live window, presses
 * Command1 and waits for the closing line; the other gives the window a path that cannot be
 * opened. Both rebuild the expected lines from the same wording and order the search must use, so
 * a change in either shows up here.
 */
#include "platform/timer.h"
#include "serial/rates.h"
#include "support/livewindow.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

QStringList searchLines(const frmMain& window) {
    // The first four lines are the fixed notes the window writes at load, so they are cut off.
    // Text that ends in a line break leaves an empty last piece after the split, which goes too.
    QStringList lines =
        window.findChild<QPlainTextEdit*>("txtMonitor")->toPlainText().split(u'\n').mid(4);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool searchDone(const frmMain& window) {
    return searchLines(window).contains(QStringLiteral("检测完成!"));
}

QString endLine(int port, int rate, bool ok) {
    return QStringLiteral("完成检测: COM-%1, 波特率 = %2, %3")
        .arg(port)
        .arg(rate)
        .arg(ok ? QStringLiteral("通讯正常") : QStringLiteral("通讯超时"));
}

} // namespace

// The real window on the real serial layer searches for the module simulator on a
// pseudo-terminal that the port map names COM1; COM2 to COM16 name devices that do not exist.
class tst_e2e_search : public QObject {
    Q_OBJECT
private slots:
    void findsSimulator_data();
    void findsSimulator();
    void noOpenablePort();
};

void tst_e2e_search::findsSimulator_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("heard");
    QTest::newRow("9600") << 9600 << QStringList() << "    00 03 0A ";
    QTest::newRow("57600") << 57600 << QStringList() << "    00 03 0A ";
    // An adapter that hears its own transmitter: the probe comes back in front of the reply.
    QTest::newRow("9600 with echo")
        << 9600 << QStringList{"--echo"} << "    00 03 00 00 00 05 84 18 00 03 0A ";
}

void tst_e2e_search::findsSimulator() {
    QFETCH(int, rate);
    QFETCH(QStringList, options);
    QFETCH(QString, heard);
    SimulatorProcess sim(QStringList{QStringLiteral("--baud"), QString::number(rate)} + options);
    // The simulator has to be up before the window is built, because its device path is what the
    // window is given.
    QVERIFY(sim.start());
    LiveWindow live(sim.devicePath(), 0, 0);
    frmMain& window = *live.window;
    QTest::mouseClick(window.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(searchDone(window), 60000);

    const QStringList lines = searchLines(window);
    QStringList expected;
    // Rates are tried in list order. Each silent rate gives a start line and a timeout line; the
    // matching rate gives only its start line here, since the reply comes before its end line.
    for (int tried : Rates::kSearchRates) {
        expected << QStringLiteral("开始检测: COM-1, 波特率 = %1").arg(tried);
        if (tried == rate)
            break;
        expected << endLine(1, tried, false);
    }
    QCOMPARE(lines.mid(0, expected.size()), expected);
    QCOMPARE(lines.value(expected.size()), QStringLiteral("收到: "));
    // Only the head of the reply is fixed: 0A announces ten data bytes, which are left unchecked
    // along with the checksum.
    QVERIFY2(lines.value(expected.size() + 1).startsWith(heard),
             qPrintable(lines.value(expected.size() + 1)));
    QCOMPARE(lines.mid(expected.size() + 2),
             (QStringList{endLine(1, rate, true), QStringLiteral("检测完成!")}));

    QCOMPARE(window.findChild<QComboBox*>("ComboPort")->currentText(), QStringLiteral("COM1"));
    QCOMPARE(window.findChild<QComboBox*>("Combt")->currentText(), QString::number(rate));
    // The search must let go of the port, otherwise the click on cmdOpenPort below would not be a
    // fresh open.
    QVERIFY(!window.oComm()->PortOpen());
    QVERIFY(window.findChild<QPushButton*>("Command1")->isEnabled());

    // The found selection opens straight away.
    QTest::mouseClick(window.findChild<QPushButton*>("cmdOpenPort"), Qt::LeftButton);
    QVERIFY(window.oComm()->PortOpen());
}

void tst_e2e_search::noOpenablePort() {
    LiveWindow live(QStringLiteral("/nonexistent/tty1"));
    frmMain& window = *live.window;
    QTest::mouseClick(window.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(searchDone(window), 60000);

    QStringList expected;
    // A port that cannot be opened is given up after its first rate, 300, so 16 ports give 32
    // lines and the closing line makes 33.
    for (int port = 1; port <= 16; ++port)
        expected << QStringLiteral("开始检测: COM-%1, 波特率 = 300").arg(port)
                 << endLine(port, 300, false);
    expected << QStringLiteral("检测完成!");
    QCOMPARE(searchLines(window), expected);
    QCOMPARE(window.Timer1()->interval(), 10);
}

QTEST_MAIN(tst_e2e_search)
#include "tst_e2e_search.moc"
