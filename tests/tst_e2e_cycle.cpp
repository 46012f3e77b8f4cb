/*
 * Runs one read of channel one from button click to displayed value: opens the port, sends the
 * request, waits for the answer, then checks the monitor log and closes the port.
 */
#include "support/livewindow.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

// The real window on the real serial layer, against the module simulator on a pseudo-terminal.
class tst_e2e_cycle : public QObject {
    Q_OBJECT
private slots:
    void readChannelOne();
};

void tst_e2e_cycle::readChannelOne() {
    SimulatorProcess sim;
    QVERIFY(sim.start());
    // Declared after the simulator, so it is destroyed first, while the device still exists.
    LiveWindow live(sim.devicePath());
    frmMain& window = *live.window;
    auto* ports = window.findChild<QComboBox*>("ComboPort");
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
    QCOMPARE(window.findChild<QComboBox*>("Combt")->currentText(), QStringLiteral("9600"));

    QTest::mouseClick(window.findChild<QPushButton*>("cmdOpenPort"), Qt::LeftButton);
    QVERIFY(window.oComm()->PortOpen());

    auto* ch1 = window.findChild<QLineEdit*>("CH1");
    QTest::mouseClick(window.findChild<QPushButton*>("Command8"), Qt::LeftButton);
    // A lone space means no reading yet; the wait below runs the event loop until other text
    // appears.
    QCOMPARE(ch1->text(), QStringLiteral(" "));
    QTRY_VERIFY_WITH_TIMEOUT(ch1->text() != QStringLiteral(" "), 15000);
    // Either decimal separator passes: "23", "23.4" and "23,4" match, "23.45" does not.
    QVERIFY2(QRegularExpression(QStringLiteral("^2\\d([.,]\\d)?$")).match(ch1->text()).hasMatch(),
             qPrintable(ch1->text()));

    const QStringList lines =
        window.findChild<QPlainTextEdit*>("txtMonitor")->toPlainText().split(u'\n');
    // Indexes are absolute, so an extra line logged earlier would shift these checks.
    QCOMPARE(lines.mid(4, 2), (QStringList{"发送: ", "00 03 00 28 00 01 05 D3"}));
    QCOMPARE(lines.at(6), QStringLiteral("接收: "));
    QVERIFY(lines.at(7).startsWith(QStringLiteral("00 03 02 ")));
    QVERIFY(live.messenger.shown.isEmpty());

    QTest::mouseClick(window.findChild<QPushButton*>("cmdClosePort"), Qt::LeftButton);
    QVERIFY(!window.oComm()->PortOpen());
}

QTEST_MAIN(tst_e2e_cycle)
#include "tst_e2e_cycle.moc"
