/*
 * Drives two clients, the main window and the qx40ctl process, against a simulated module that is
 * reached over TCP. A test first starts a ServedModule, which brings up the simulator and then a
 * server on the simulator's device path, and points the client at the server's endpoint. Clicks
 * return before the module has answered, so results are awaited by polling a box, the reply count
 * or the monitor text under a deadline. Tests share no state, since each builds its own module and
 * client. The last one kills the server during polling and starts it again to see the window lose
 * the port and recover it.
 */
#include "acquisition/poller.h"
#include "app/frmmain.h"
#include "panels/acquisitionpanel.h"
#include "protocol/textrules.h"
#include "support/deviceserver.h"
#include "support/livewindow.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

// Lets the enum be a column type in QTest's data table, where addColumn and QFETCH go through the
// meta-type system.
Q_DECLARE_METATYPE(DeviceServer::Mode)

namespace {

// Generous: a loaded machine only makes the test slower.
constexpr int kReplyWaitMs = 15000;
// Longer than the wait for a reply because it covers a whole search over the rates, or a whole
// qx40ctl run with several reads.
constexpr int kSearchWaitMs = 60000;

// The simulator on a pseudo-terminal with ser2net in front of it on the loopback interface.
struct ServedModule {
    ServedModule(DeviceServer::Mode mode, const QStringList& simulatorArguments = {})
        : sim(simulatorArguments), mode(mode) {}
    bool start() {
        if (!sim.start())
            return false;
        // The server needs the device path, which is asked for once the simulator runs, so the
        // server is built here and not in the constructor.
        server.emplace(mode, sim.devicePath());
        return server->start();
    }
    // Works after either kind of failed start: an empty server means that start() stopped at the
    // simulator, otherwise the server has its own text.
    QString failure() const { return server ? server->failure() : QStringLiteral("no simulator"); }

    // Declared before the server, so it is destroyed after it: the server goes first, while the
    // device it serves still exists.
    SimulatorProcess sim;
    DeviceServer::Mode mode;
    std::optional<DeviceServer> server;
};

// Counts occurrences and not lines, so a line holding the part twice counts as two.
int linesWith(const QString& text, const QString& part) {
    return int(text.count(part));
}

} // namespace

// Ports pinned to a device server's endpoint, end to end: the window and qx40ctl against the
// module simulator behind Debian's ser2net, raw and with RFC 2217.
class tst_e2e_network : public QObject {
    Q_OBJECT
private slots:
    void ctlReadsAll_data();
    void ctlReadsAll();
    void windowReadsAndWritesBack();
    void searchFindsTheRate();
    void serverKilledMidPoll();
};

void tst_e2e_network::ctlReadsAll_data() {
    QTest::addColumn<DeviceServer::Mode>("mode");
    QTest::addColumn<int>("rate");
    // Over raw TCP the server's own rate (9600 in its configuration) is the line's; over
    // RFC 2217 qx40ctl sets the simulator's.
    QTest::newRow("raw TCP") << DeviceServer::Mode::Raw << 9600;
    // This rate differs from the server's configured 9600, so a rate request lost on the way would
    // leave the line at the wrong rate and the reads would fail.
    QTest::newRow("RFC 2217") << DeviceServer::Mode::Rfc2217 << 19200;
}

void tst_e2e_network::ctlReadsAll() {
    QFETCH(DeviceServer::Mode, mode);
    QFETCH(int, rate);
    ServedModule module(mode, {QStringLiteral("--baud"), QString::number(rate)});
    QVERIFY2(module.start(), qPrintable(module.failure()));
    QProcess ctl;
    ctl.start(QStringLiteral(QX40CTL_PATH),
              {QStringLiteral("--device"), module.server->endpoint(), QStringLiteral("--rate"),
               QString::number(rate), QStringLiteral("read"), QStringLiteral("all"),
               QStringLiteral("--json")});
    // False on a timeout and also when the program could not be started.
    QVERIFY(ctl.waitForFinished(kSearchWaitMs));
    const QString err = QString::fromUtf8(ctl.readAllStandardError());
    QCOMPARE(ctl.exitCode(), 0);
    const QJsonObject all = QJsonDocument::fromJson(ctl.readAllStandardOutput()).object();
    for (const char* key : {"temps", "module", "station_address", "baud", "offsets", "types"})
        QVERIFY2(!all.value(QLatin1String(key)).isNull(), key);
    QCOMPARE(all.value("temps").toArray().size(), 8);
    QCOMPARE(all.value("baud").toInt(), rate);
    // Said once, and only where the rate cannot be set.
    QCOMPARE(linesWith(err, QStringLiteral("所选波特率不起作用")),
             mode == DeviceServer::Mode::Raw ? 1 : 0);
}

void tst_e2e_network::windowReadsAndWritesBack() {
    ServedModule module(DeviceServer::Mode::Rfc2217,
                        {QStringLiteral("--baud"), QStringLiteral("19200")});
    QVERIFY2(module.start(), qPrintable(module.failure()));
    // Rate position 6: 19200, set on the server at the open.
    LiveWindow live(module.server->endpoint(), 0, 6);
    QCOMPARE(live.find<QComboBox>("Combt")->currentText(), QStringLiteral("19200"));
    // The list names its ports COM1 and so on, so the endpoint is looked for in the entry's
    // tooltip.
    QCOMPARE(live.find<QComboBox>("ComboPort")->itemData(0, Qt::ToolTipRole).toString(),
             module.server->endpoint());
    live.click("cmdOpenPort");
    QVERIFY(live.window->oComm()->PortOpen());

    live.click("Command12");
    // A box holds a single space from the click until its value arrives, so any other text in CH8
    // means that the reply was shown.
    QTRY_VERIFY_WITH_TIMEOUT(live.find<QLineEdit>("CH8")->text() != QStringLiteral(" "),
                             kReplyWaitMs);
    for (int ch = 1; ch <= 8; ++ch) {
        const QString text = live.find<QLineEdit>(QStringLiteral("CH%1").arg(ch))->text();
        // A leading 2 is enough for a simulated room temperature such as 23.5, and it leaves the
        // user's decimal separator out of the check.
        QVERIFY2(text.startsWith(u'2'), qPrintable(text));
    }

    // The other panels' reads, one after another through the queue.
    live.find<QLineEdit>("fhGPRSaddr")->setText(QStringLiteral("9"));
    live.click("Command25");
    live.click("Command20");
    live.click("Command7");
    live.click("Command27");
    // Only this box is waited for. Requests are served in order, so the boxes compared next
    // already hold the earlier replies.
    QTRY_COMPARE_WITH_TIMEOUT(live.find<QComboBox>("Array_type_CH1")->currentText(),
                              QStringLiteral("K"), kReplyWaitMs);
    QVERIFY(live.find<QLineEdit>("NtcTemp")->text().startsWith(u'2'));
    // The 9 typed in before the read is gone, so this 1 came from the module.
    QCOMPARE(live.find<QLineEdit>("fhGPRSaddr")->text(), QStringLiteral("1"));
    QCOMPARE(live.find<QComboBox>("bt")->currentText(), QStringLiteral("19200"));

    auto* just7 = live.find<QLineEdit>("just7");
    const QString shown = QStringLiteral("1") + userDecimalSeparator() + QStringLiteral("5");
    just7->setText(shown);
    // The log keeps growing over the window's life, so the count has to be taken before the click.
    const int before = live.repliesLogged();
    live.click("Command35");
    QTRY_COMPARE_WITH_TIMEOUT(live.repliesLogged(), before + 1, kReplyWaitMs);
    // These two clicks take the typed text out of the box until the reply comes. Without that, the
    // comparison would pass at once on the text set above.
    live.click("Command24");
    live.click("Command34");
    QTRY_COMPARE_WITH_TIMEOUT(just7->text(), shown, kReplyWaitMs);
    QVERIFY(live.messenger.shown.isEmpty());
}

void tst_e2e_network::searchFindsTheRate() {
    ServedModule module(DeviceServer::Mode::Rfc2217,
                        {QStringLiteral("--baud"), QStringLiteral("38400")});
    QVERIFY2(module.start(), qPrintable(module.failure()));
    LiveWindow live(module.server->endpoint(), 0, 0);
    live.click("Command1");
    // The closing message marks the end of the search, so the result line and the selections are
    // compared after it.
    QTRY_VERIFY_WITH_TIMEOUT(live.monitorText().contains(QStringLiteral("检测完成!")),
                             kSearchWaitMs);
    QVERIFY(
        live.monitorText().contains(QStringLiteral("完成检测: COM-1, 波特率 = 38400, 通讯正常")));
    QCOMPARE(live.find<QComboBox>("ComboPort")->currentText(), QStringLiteral("COM1"));
    QCOMPARE(live.find<QComboBox>("Combt")->currentText(), QStringLiteral("38400"));
    // Uses the port and rate just as the search left them, which shows that the reported rate also
    // works for a read.
    live.click("cmdOpenPort");
    live.click("Command12");
    QTRY_VERIFY_WITH_TIMEOUT(live.find<QLineEdit>("CH8")->text() != QStringLiteral(" "),
                             kReplyWaitMs);
}

void tst_e2e_network::serverKilledMidPoll() {
    ServedModule module(DeviceServer::Mode::Rfc2217);
    QVERIFY2(module.start(), qPrintable(module.failure()));
    LiveWindow live(module.server->endpoint());
    live.click("cmdOpenPort");
    QVERIFY(live.window->oComm()->PortOpen());
    live.click("cmdAcquire");
    const Poller& poller = live.window->findChild<AcquisitionPanel*>()->poller();
    // Two polls show that acquisition is repeating, so the kill hits a running poller and not one
    // still waiting for its first reply.
    QTRY_VERIFY_WITH_TIMEOUT(poller.pollsTaken() >= 2, kReplyWaitMs);

    module.server->kill();
    const QString lost = QStringLiteral("网络连接已断开: ") + module.server->endpoint();
    // No click closes the port here; the window has to notice the lost connection by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!live.window->oComm()->PortOpen(), kReplyWaitMs);
    // One line for one loss, even though the poller was busy with the port when it went.
    QCOMPARE(linesWith(live.monitorText(), lost), 1);
    QVERIFY(!poller.isRunning());
    QVERIFY(live.find<QPushButton>("cmdOpenPort")->isEnabled());
    QVERIFY(!live.find<QPushButton>("cmdClosePort")->isEnabled());
    QVERIFY(live.messenger.shown.isEmpty());

    // With the server back, the port opens again and answers.
    QVERIFY2(module.server->start(), qPrintable(module.server->failure()));
    // The window is still pinned to the endpoint it was built with, so the restarted server has to
    // come back on that same endpoint.
    live.click("cmdOpenPort");
    QVERIFY(live.window->oComm()->PortOpen());
    live.click("Command12");
    QTRY_VERIFY_WITH_TIMEOUT(live.find<QLineEdit>("CH8")->text() != QStringLiteral(" "),
                             kReplyWaitMs);
    // Still one: neither the reopening nor the new read reports the old loss again.
    QCOMPARE(linesWith(live.monitorText(), lost), 1);
}

// Widgets need the full application object that QTEST_MAIN creates. The class is defined in a
// .cpp, so its moc output is included by name below.
QTEST_MAIN(tst_e2e_network)
#include "tst_e2e_network.moc"
