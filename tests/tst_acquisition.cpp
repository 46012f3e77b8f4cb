#include "acquisition/csvrow.h"
#include "acquisition/poller.h"
#include "acquisition/recordingexport.h"
#include "acquisition/recordingloader.h"
#include "panels/acquisitionpanel.h"
#include "protocol/codec.h"
#include "protocol/filetexts.h"
#include "protocol/temperatures.h"
#include "protocol/textrules.h"
#include "sim/modulemodel.h"
#include "support/scriptedmodule.h"
#include "support/virtualtime.h"
#include "support/windowfixture.h"
#include "ui/layout.h"
#include "ui/trendwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QValueAxis>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

const QByteArray kReadAll = Module1::BuildFrame(ChannelTemperatures::readAllRequest()).value();
const QByteArray kReadModule = Module1::BuildFrame(ModuleTemperature::readRequest()).value();
const QByteArray kReadCh1 = Module1::BuildFrame(ChannelTemperatures::readRequest(1)).value();

// A request at 9600 bit/s answered 300 ms after it is written, about what a slow module takes:
// the answer is decoded as its last byte arrives, so a poll's two requests take 600 ms, longer
// than the shortest period.
constexpr int kAnswerDelayMs = 300;
constexpr int kExchangeMs = kAnswerDelayMs;

// The window with COM1 open at 9600 on the module model, and the acquisition panel.
struct Acquisition : WindowFixture {
    explicit Acquisition(ModuleModel::Options options = {}, std::initializer_list<int> ports = {1})
        : WindowFixture(ports), module(options) {
        serial.setPeer(1, [this](int port, int, const QByteArray& written) {
            sent.append({clock.now(), written});
            if (dropped.contains(int(sent.size())))
                return;
            serial.deliverAfter(port, answerDelayMs, module.handleRequest(written));
        });
        show();
        openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    }

    AcquisitionPanel& panel() { return *window->findChild<AcquisitionPanel*>(); }
    QPushButton* button(const char* name) { return find<QPushButton>(name); }
    void choosePeriod(const QString& text) {
        auto* periods = find<QComboBox>("ComboPeriod");
        periods->setCurrentIndex(periods->findText(text));
    }
    // The frames written, as "all", "module", "CH1" or their hex.
    QStringList sentKinds() const {
        QStringList kinds;
        for (const auto& [at, frame] : sent)
            kinds << (frame == kReadAll      ? QStringLiteral("all")
                      : frame == kReadModule ? QStringLiteral("module")
                      : frame == kReadCh1    ? QStringLiteral("CH1")
                                             : Module1::GetHEXString(frame));
        return kinds;
    }
    QVector<qint64> sentTimes(const QByteArray& frame) const {
        QVector<qint64> times;
        for (const auto& [at, bytes] : sent) {
            if (bytes == frame)
                times << at - started;
        }
        return times;
    }
    void startPolling() {
        started = clock.now();
        click("cmdAcquire");
    }
    // Three polls 5 s apart, "停止", 20 s, "开始" and two more: five polls around a pause.
    void pollAroundAPause() {
        choosePeriod(QStringLiteral("5秒"));
        startPolling();
        clock.advance(2 * 5000 + 1500);
        click("cmdAcquire");
        clock.advance(20000);
        startPolling();
        clock.advance(5000 + 1500);
    }
    // Runs `ms` in steps of 10 ms: the most requests the cycle held queued or outstanding.
    int mostPendingOver(int ms) {
        int most = 0;
        for (int step = 0; step < ms; step += 10) {
            clock.advance(10);
            most = std::max(most, window->cycle()->pendingCount());
        }
        return most;
    }

    ModuleModel module;
    int answerDelayMs = kAnswerDelayMs;
    // Numbers of the writes (from 1) that get no answer.
    QSet<int> dropped;
    QVector<std::pair<qint64, QByteArray>> sent;
    qint64 started = 0;
};

QString tempDirFile(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QLatin1String(name));
}

QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(unreadable)")};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class tst_acquisition : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void periodRemembered();
    void enabling();

    void pollsAtThePeriod_data();
    void pollsAtThePeriod();
    void periodShorterThanTheExchangeRunsAtLineSpeed();
    void slowLineSkipsThePollInsteadOfQueueingIt();
    void operatorRequestGoesBeforeTheNextPoll();
    void missedPollsAreCountedAndShown();
    void lateAnswerShownButMissed();
    void noPollStartsWhileTheQueueKeepsQuiet();
    void stops_data();
    void stops();
    void pollReadsWhatItIsAsked_data();
    void pollReadsWhatItIsAsked();

    void recordsOneRowPerPoll();
    void recordingThatCannotStart_data();
    void recordingThatCannotStart();
    void writeFailureStopsTheRecordingNotThePolling();

    void trendShowsGapsAndValues();
    void trendGeometryRemembered();
    void trendExport();
    void recordingOpensForReview();
    void trendContinuesAcrossAPause();
    void recordingKeepsItsPauses();
    void markerInTheTrendAndTheRecording();
    void boxTooltipNamesALimitPassed();
};

void tst_acquisition::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    auto row = [](const char* name, const char* caption, int left, int top, int width, int height) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption)
                            << twips(left, top, width, height);
    };
    row("ComboPeriod", "1秒", 120, 240, 1215, 330);
    row("cmdAcquire", "开始", 1455, 225, 1305, 375);
    row("cmdRecord", "记录…", 120, 630, 1215, 345);
    row("cmdTrend", "曲线", 1455, 630, 1305, 345);
}

void tst_acquisition::controls() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    WindowFixture f;
    f.show();
    auto* control = f.window->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), QStringLiteral("Frame8"));
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->font().pixelSize(), songFont(9).pixelSize());
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        QCOMPARE(list->currentText(), caption);
        QVERIFY(!list->isEditable());
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items, (QStringList{"0.5秒", "1秒", "2秒", "5秒", "10秒", "30秒", "60秒"}));
    } else {
        QCOMPARE(qobject_cast<QPushButton*>(control)->text(), caption);
    }
}

void tst_acquisition::periodRemembered() {
    WindowFixture f;
    f.settings().setValue("Acquisition/Period", "750"); // not a period of the list
    f.show();
    auto* periods = f.find<QComboBox>("ComboPeriod");
    QCOMPARE(periods->currentText(), QStringLiteral("1秒"));
    periods->setCurrentIndex(periods->findText(QStringLiteral("5秒")));
    f.window.reset();
    f.show();
    QCOMPARE(f.find<QComboBox>("ComboPeriod")->currentText(), QStringLiteral("5秒"));
    QCOMPARE(f.window->findChild<AcquisitionPanel*>()->poller().periodMs(), 5000);
}

// Start and record need the open port and the line; the trend window is there at any time.
void tst_acquisition::enabling() {
    WindowFixture f;
    f.show();
    auto state = [&f] {
        QString text;
        for (const char* name : {"cmdAcquire", "cmdRecord", "cmdTrend"})
            text += f.find<QPushButton>(name)->isEnabled() ? u'1' : u'0';
        return text;
    };
    QCOMPARE(state(), QStringLiteral("001"));
    f.openPort(QStringLiteral("COM1"), QStringLiteral("43000")); // refused: stays closed
    QCOMPARE(state(), QStringLiteral("001"));
    f.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    QCOMPARE(state(), QStringLiteral("111"));
    auto* panel = f.window->findChild<AcquisitionPanel*>();
    panel->lockRequests();
    QCOMPARE(state(), QStringLiteral("001"));
    panel->unlockRequests();
    QCOMPARE(state(), QStringLiteral("111"));
    f.click("cmdClosePort");
    QCOMPARE(state(), QStringLiteral("001"));
    f.click("Command1");
    QCOMPARE(state(), QStringLiteral("001"));
    f.clock.advance(60000);
    QVERIFY(f.monitorLines().contains(QStringLiteral("检测完成!")));
    QCOMPARE(state(), QStringLiteral("001"));
}

void tst_acquisition::pollsAtThePeriod_data() {
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("periodMs");
    QTest::newRow("2 s") << "2秒" << 2000;
    QTest::newRow("5 s") << "5秒" << 5000;
    QTest::newRow("60 s") << "60秒" << 60000;
}

void tst_acquisition::pollsAtThePeriod() {
    QFETCH(QString, period);
    QFETCH(int, periodMs);
    Acquisition f;
    f.choosePeriod(period);
    f.startPolling();
    QCOMPARE(f.button("cmdAcquire")->text(), QStringLiteral("停止"));
    f.clock.advance(3 * periodMs + kExchangeMs * 2);
    // Each poll: the read of all channels, then the module's once it has been answered.
    QCOMPARE(f.sentTimes(kReadAll), (QVector<qint64>{0, periodMs, 2 * periodMs, 3 * periodMs}));
    QCOMPARE(f.sentTimes(kReadModule),
             (QVector<qint64>{kExchangeMs, periodMs + kExchangeMs, 2 * periodMs + kExchangeMs,
                              3 * periodMs + kExchangeMs}));
    const Poller& poller = f.panel().poller();
    QCOMPARE(poller.pollsTaken(), 4);
    QCOMPARE(poller.pollsMissed(), 0);
    QCOMPARE(poller.effectivePeriodMs(), periodMs);
    // The polls fill the boxes as the buttons' reads do.
    QCOMPARE(f.find<QLineEdit>("CH1")->text(), temperatureText(ModuleModel::kStartTemperatures[0]));
    QVERIFY(f.find<QLineEdit>("NtcTemp")->text() != QStringLiteral("1"));
    QCOMPARE(f.panel().trend().size(), 4);
    QVERIFY(f.messenger.shown.isEmpty());
}

// Half a second is shorter than a poll's two exchanges: the polls follow each other as fast as
// the line allows, never more than one of them in the queue.
void tst_acquisition::periodShorterThanTheExchangeRunsAtLineSpeed() {
    Acquisition f;
    f.choosePeriod(QStringLiteral("0.5秒"));
    f.startPolling();
    QCOMPARE(f.mostPendingOver(10000), 2);
    QVector<qint64> pollStarts;
    for (qint64 at = 0; at <= 10000; at += 2 * kExchangeMs)
        pollStarts << at;
    QCOMPARE(f.sentTimes(kReadAll), pollStarts);
    QCOMPARE(f.panel().poller().effectivePeriodMs(), 2 * kExchangeMs);
    QVERIFY2(f.button("cmdAcquire")->toolTip().contains(QStringLiteral("实际周期 0.60秒")),
             qPrintable(f.button("cmdAcquire")->toolTip()));
}

// A module that answers after 1.5 s makes each poll last 3 s at a period of 1 s: the periods
// that come meanwhile are skipped, and the next poll goes as soon as the line is free.
void tst_acquisition::slowLineSkipsThePollInsteadOfQueueingIt() {
    Acquisition f;
    f.answerDelayMs = 1500;
    f.startPolling();
    QCOMPARE(f.mostPendingOver(11000), 2);
    QCOMPARE(f.sentTimes(kReadAll), (QVector<qint64>{0, 3000, 6000, 9000}));
    QCOMPARE(f.sentKinds(),
             (QStringList{"all", "module", "all", "module", "all", "module", "all", "module"}));
    QCOMPARE(f.panel().poller().pollsMissed(), 0);
}

void tst_acquisition::operatorRequestGoesBeforeTheNextPoll() {
    Acquisition f;
    f.choosePeriod(QStringLiteral("2秒"));
    f.startPolling();
    f.clock.advance(100);
    f.click("Command8");
    QCOMPARE(f.find<QLineEdit>("CH1")->text(), QStringLiteral(" "));
    f.clock.advance(1000);
    // The poll's own requests went first, then the press, and the next poll after it.
    QCOMPARE(f.sentKinds(), (QStringList{"all", "module", "CH1"}));
    QCOMPARE(f.sentTimes(kReadCh1), QVector<qint64>{2 * kExchangeMs});
    f.clock.advance(2000);
    QCOMPARE(f.sentKinds(), (QStringList{"all", "module", "CH1", "all", "module"}));
    QCOMPARE(f.find<QLineEdit>("CH1")->text(), temperatureText(ModuleModel::kStartTemperatures[0]));
    QCOMPARE(f.panel().poller().pollsTaken(), 2);
}

// The channels' answer after its deadline, in the quiet window: the boxes show it, the poll has
// counted it missed and still takes the module's reading that follows.
void tst_acquisition::lateAnswerShownButMissed() {
    Acquisition f;
    const int deadline = ReplyCycle::replyDeadlineMs(kReadAll, 9600, ReplyCycle::kReplyDelayMs);
    f.answerDelayMs = deadline * 6 / 5;
    f.choosePeriod(QStringLiteral("60秒"));
    f.startPolling();
    f.answerDelayMs = kAnswerDelayMs;
    f.find<QLineEdit>("CH1")->setText(QStringLiteral("x"));
    // Judged once its burst is over: the silence and the reply delay after it.
    f.clock.advance(deadline * 6 / 5 + 1000);
    QCOMPARE(f.find<QLineEdit>("CH1")->text(), temperatureText(ModuleModel::kStartTemperatures[0]));
    f.clock.advance(10000);
    QCOMPARE(f.sentKinds(), (QStringList{"all", "module"}));
    const Poller& poller = f.panel().poller();
    QCOMPARE(poller.pollsTaken(), 1);
    QCOMPARE(poller.pollsMissed(), 1);
    QCOMPARE(f.monitorLines().count(QStringLiteral("无应答")), 1);
    const TrendModel& trend = f.panel().trend();
    QCOMPARE(trend.latest(0).state, SeriesReading::Missed);
    QCOMPARE(trend.latest(kModuleSeries).state, SeriesReading::Value);
}

// Its first request unanswered, the poll waits its deadline, counts as missed and takes what the
// second request answers; a message box never comes up.
void tst_acquisition::missedPollsAreCountedAndShown() {
    Acquisition f;
    f.dropped = {1, 6};
    f.choosePeriod(QStringLiteral("5秒"));
    f.startPolling();
    const int deadline = ReplyCycle::replyDeadlineMs(kReadAll, 9600, ReplyCycle::kReplyDelayMs);
    f.clock.advance(deadline - 1);
    QCOMPARE(f.sentKinds(), QStringList{"all"});
    f.clock.advance(1);
    QVERIFY(f.monitorLines().contains(QStringLiteral("无应答")));
    // The module's read waits for the quiet window after it.
    f.clock.advance(ReplyCycle::quietWindowMs(deadline) - 1);
    QCOMPARE(f.sentKinds(), QStringList{"all"});
    f.clock.advance(1);
    QCOMPARE(f.sentKinds(), (QStringList{"all", "module"}));
    f.clock.advance(3 * 5000);
    const Poller& poller = f.panel().poller();
    QCOMPARE(poller.pollsTaken(), 4);
    QCOMPARE(poller.pollsMissed(), 2);
    QCOMPARE(f.monitorLines().count(QStringLiteral("无应答")), 2);
    QVERIFY(f.messenger.shown.isEmpty());
    QVERIFY2(f.button("cmdAcquire")->toolTip().contains(QStringLiteral("无应答 2 次")),
             qPrintable(f.button("cmdAcquire")->toolTip()));
    // Poll 1 lacked the channels, poll 3 the module (write 6 is its second request).
    const TrendModel& trend = f.panel().trend();
    const auto all = trend.window(TrendSpan::All, trend.lastTime());
    QCOMPARE(trend.segments(0, all).size(), 1);
    QCOMPARE(trend.segments(0, all).first().size(), 3);
    QCOMPARE(trend.segments(kModuleSeries, all).size(), 2);
}

// After a request that went unanswered the queue holds requests back until the line has been
// quiet: the polls that come meanwhile wait, and the one that goes is stamped with its send.
void tst_acquisition::noPollStartsWhileTheQueueKeepsQuiet() {
    Acquisition f;
    f.dropped = {2};
    QVector<QDateTime> stamps;
    connect(&f.panel().poller(), &Poller::sampleTaken, this,
            [&stamps](const PollSample& sample) { stamps << sample.time; });
    f.choosePeriod(QStringLiteral("0.5秒"));
    f.startPolling();
    const int deadline = ReplyCycle::replyDeadlineMs(kReadModule, 9600, ReplyCycle::kReplyDelayMs);
    f.clock.advance(kExchangeMs + deadline + ReplyCycle::quietWindowMs(deadline) + 2000);
    QCOMPARE(f.sentKinds().mid(0, 4), (QStringList{"all", "module", "all", "module"}));
    const QVector<qint64> sends = f.sentTimes(kReadAll);
    QCOMPARE(sends[1], kExchangeMs + deadline + ReplyCycle::quietWindowMs(deadline));
    QVERIFY(stamps.size() >= 2);
    QCOMPARE(stamps[1], VirtualPlatform::kWallClockStart.addMSecs(f.started + sends[1]));
}

void tst_acquisition::stops_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("midPoll");
    const std::pair<const char*, const char*> kHows[] = {
        {"its button", "button"},
        {"the port closed", "close"},
        {"a search takes the line", "search"},
        {"a run that locks the panels", "lock"},
        {"another panel that stops it", "stopPolling"},
        {"the window closed", "window"},
    };
    for (const auto& [name, how] : kHows) {
        QTest::addRow("%s, mid-poll", name) << how << true;
        QTest::addRow("%s, between polls", name) << how << false;
    }
}

// Mid-poll (the module's request on the line) or between two polls: no poll after that.
void tst_acquisition::stops() {
    QFETCH(QString, how);
    QFETCH(bool, midPoll);
    Acquisition f;
    f.choosePeriod(QStringLiteral("2秒"));
    f.startPolling();
    f.clock.advance(midPoll ? kExchangeMs + 200 : 2 * kExchangeMs + 200);
    QCOMPARE(f.sent.size(), 2);
    const int taken = f.panel().poller().pollsTaken();
    if (how == "button")
        f.click("cmdAcquire");
    else if (how == "close")
        f.click("cmdClosePort");
    else if (how == "search")
        f.window->cycle()->lendLineToSearch();
    else if (how == "lock")
        f.panel().lockRequests();
    else if (how == "stopPolling")
        f.panel().stopPolling();
    else
        f.window->close();
    // Between polls the cycle has no request of the poller's to cancel: the next poll finds the
    // line taken.
    if (how != "search" || midPoll)
        QVERIFY(!f.panel().poller().isRunning());
    f.clock.advance(30000);
    QVERIFY(!f.panel().poller().isRunning());
    QCOMPARE(f.sent.size(), 2);
    QCOMPARE(f.panel().poller().pollsTaken(), taken);
    QCOMPARE(f.button("cmdAcquire")->text(), QStringLiteral("开始"));
    QVERIFY(f.messenger.shown.isEmpty());
}

void tst_acquisition::pollReadsWhatItIsAsked_data() {
    QTest::addColumn<bool>("channels");
    QTest::addColumn<bool>("module");
    QTest::addColumn<QStringList>("round");
    QTest::addColumn<QStringList>("events");
    const QString all = ChannelTemperatures::readAllRequest();
    const QString module = ModuleTemperature::readRequest();
    // Requests 3, 6 and 9 go unheard.
    QTest::newRow("the window's: both")
        << true << true << QStringList{all, module}
        << QStringList{"sample", "missed " + all, "sample", "missed " + module, "sample"};
    QTest::newRow("channels") << true << false << QStringList{all}
                              << QStringList{"sample", "sample", "missed " + all, "sample"};
    QTest::newRow("module") << false << true << QStringList{module}
                            << QStringList{"sample", "sample", "missed " + module, "sample"};
}

// A poll reads what it is asked, each read sent whether or not the one before it was answered;
// a read that went unanswered is named before the poll's sample.
void tst_acquisition::pollReadsWhatItIsAsked() {
    QFETCH(bool, channels);
    QFETCH(bool, module);
    QFETCH(QStringList, round);
    QFETCH(QStringList, events);
    VirtualClock clock;
    ScriptedSerialLibrary serial(clock);
    VirtualTimer portPoll(clock);
    VirtualTimer timer1(clock);
    VirtualTimer deadline(clock);
    serial.addPorts({1});
    timer1.setInterval(ReplyCycle::kReplyDelayMs);
    struct : ReplyCycleHost {
        bool AllowMonitor() const override { return false; }
        void AddMonitor(const QString&) override {}
        void showInformation(const QString&) override {}
    } host;
    cComm comm(serial, clock);
    comm.InitObject(&portPoll);
    ReplyCycle cycle(timer1, deadline, host);
    cycle.attach(&comm);
    comm.OpenComm(1, 9600);
    ScriptedModule line(serial);
    for (int request = 3; request <= 9; request += 3)
        line.faults[request] = ScriptedModule::Fault::Unheard;

    Poller poller(cycle, std::make_unique<VirtualTimer>(clock), clock);
    poller.setReads({channels, module});
    poller.setPeriodMs(5000);
    QStringList seen;
    connect(&poller, &Poller::requestMissed, &poller,
            [&seen](const QString& request, const RequestOutcome& outcome) {
                seen.append((outcome.kind == RequestOutcome::NoReply ? QStringLiteral("missed ")
                                                                     : QStringLiteral("? ")) +
                            request);
            });
    QList<PollSample> samples;
    connect(&poller, &Poller::sampleTaken, &poller, [&](const PollSample& sample) {
        samples.append(sample);
        seen.append(QStringLiteral("sample"));
    });
    poller.start();
    while (samples.size() < 3 && clock.now() < 60000)
        clock.advance(10);
    poller.stop();
    QCOMPARE(seen, events);
    QCOMPARE(line.heard, round + round + round);
    QCOMPARE(poller.pollsMissed(), int(events.size() - samples.size()));
    for (const PollSample& sample : samples) {
        QVERIFY(module || !sample.moduleTenths);
        QVERIFY(channels || !sample.channelTenths[0]);
    }
}

void tst_acquisition::recordsOneRowPerPoll() {
    QTemporaryDir dir;
    const QString path = tempDirFile(dir, "run.csv");
    Acquisition f;
    f.fileDialog.answers = {path};
    f.click("cmdRecord");
    QCOMPARE(f.fileDialog.requests.size(), 1);
    QVERIFY(!f.fileDialog.requests.first().confirmReplace);
    QCOMPARE(f.button("cmdRecord")->text(), QStringLiteral("停止记录"));
    f.dropped = {3};
    f.choosePeriod(QStringLiteral("5秒"));
    f.startPolling();
    // The poll that lacks its channels takes its deadline and the quiet window after it.
    f.clock.advance(2 * 5000 + 2000);
    f.click("cmdAcquire");
    f.clock.advance(5000);
    QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], csvHeaderLine().trimmed());
    const QStringList first = lines[1].split(u',');
    QCOMPARE(first.size(), 11);
    QCOMPARE(first[1], QStringLiteral("23.5"));
    QCOMPARE(first[10], QString());
    const QStringList missed = lines[2].split(u',');
    QCOMPARE(missed.mid(1, 8), QStringList(8, QString()));
    QVERIFY(!missed[9].isEmpty());
    QCOMPARE(missed[10], QStringLiteral("通道温度无应答"));
    // The stop is a row of its own, so the polls on either side are not read as one line.
    QCOMPARE(lines[4].section(u',', 1), QStringLiteral(",,,,,,,,,暂停"));

    // A recording left open across a stop goes on with the next start, under the same header.
    f.startPolling();
    f.clock.advance(100);
    QCOMPARE(fileLines(path).size(), 5);
    f.clock.advance(2000);
    QCOMPARE(fileLines(path).size(), 6);
    f.click("cmdRecord");
    QCOMPARE(f.button("cmdRecord")->text(), QStringLiteral("记录…"));
    f.clock.advance(5000);
    QCOMPARE(fileLines(path).size(), 6);
    QVERIFY(f.messenger.shown.isEmpty());
}

void tst_acquisition::recordingThatCannotStart_data() {
    QTest::addColumn<bool>("pipe");
    QTest::newRow("a file that is no recording") << false;
    // Nobody reads the pipe: opening it would freeze the window for good.
    QTest::newRow("a pipe") << true;
}

void tst_acquisition::recordingThatCannotStart() {
    QFETCH(bool, pipe);
    QTemporaryDir dir;
    const QString other = tempDirFile(dir, "notes.csv");
    if (pipe) {
        QCOMPARE(::mkfifo(QFile::encodeName(other).constData(), 0600), 0);
    } else {
        QFile notes(other);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("a,b\r\n");
    }
    Acquisition f;
    f.fileDialog.answers = {other, QString()};
    f.click("cmdRecord");
    QCOMPARE(f.messenger.shown.size(), 1);
    QVERIFY(f.messenger.shown.first().text.contains(other));
    QCOMPARE(f.button("cmdRecord")->text(), QStringLiteral("记录…"));
    if (!pipe)
        QCOMPARE(fileLines(other), QStringList{"a,b"});
    // Cancelled: nothing happens.
    f.click("cmdRecord");
    QCOMPARE(f.messenger.shown.size(), 1);
    QVERIFY(!f.panel().recorder().isRecording());
}

// The disk fills up (a file size limit stands in for it): one message, the rows before it
// whole, and the polls go on.
void tst_acquisition::writeFailureStopsTheRecordingNotThePolling() {
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    QTemporaryDir dir;
    const QString path = tempDirFile(dir, "run.csv");
    Acquisition f;
    f.fileDialog.answers = {path};
    f.click("cmdRecord");
    f.choosePeriod(QStringLiteral("2秒"));
    f.startPolling();
    f.clock.advance(1500);
    QCOMPARE(fileLines(path).size(), 2);
    const qint64 written = QFileInfo(path).size();

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit full = saved;
    full.rlim_cur = rlim_t(written);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
    f.clock.advance(4000);
    QCoreApplication::sendPostedEvents();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(f.messenger.shown.size(), 1);
    QVERIFY(f.messenger.shown.first().text.contains(QStringLiteral("记录已停止")));
    QCOMPARE(f.button("cmdRecord")->text(), QStringLiteral("记录…"));
    QVERIFY(f.panel().poller().isRunning());
    f.clock.advance(4000);
    QCOMPARE(f.panel().poller().pollsTaken(), 5);
    QCOMPARE(f.messenger.shown.size(), 1);
    QCOMPARE(fileLines(path).size(), 2);
#endif
}

void tst_acquisition::trendShowsGapsAndValues() {
    ModuleModel::Options options;
    options.faultChannel = 3;
    Acquisition f(options);
    f.dropped = {5}; // the third poll's read of all channels
    f.click("cmdTrend");
    TrendWindow* trend = f.panel().trendWindow();
    QVERIFY(trend && trend->isVisible());
    QVERIFY(trend->windowTitle().contains(QStringLiteral("温度曲线")));
    f.choosePeriod(QStringLiteral("5秒"));
    f.startPolling();
    f.clock.advance(4 * 5000 + 1500);

    QCOMPARE(trend->drawnSegments(0).size(), 2);
    QCOMPARE(trend->drawnSegments(0)[0].size(), 2);
    QCOMPARE(trend->drawnSegments(0)[1].size(), 2);
    QCOMPARE(trend->drawnSegments(0)[0][0].y(), ModuleModel::kStartTemperatures[0] / 10.0);
    // The faulty channel has no line at all, and it pulls no axis down to -204.8.
    QVERIFY(trend->drawnSegments(2).isEmpty());
    QVERIFY(trend->valueAxis()->min() > 0);
    QCOMPARE(trend->findChild<QCheckBox*>("LegendCH3")->text(), QStringLiteral("CH3 错误"));
    QCOMPARE(trend->findChild<QCheckBox*>("LegendCH1")->text(),
             QStringLiteral("CH1 ") + temperatureText(ModuleModel::kStartTemperatures[0]) + "℃");
    const QString status = trend->findChild<QLabel*>("lblTrendStatus")->text();
    QVERIFY2(status.contains(QStringLiteral("已读取 5 次, 无应答 1 次, 实际周期 5.00秒")),
             qPrintable(status));

    // A legend entry hides its line; the paused chart keeps its time while the polls go on.
    trend->findChild<QCheckBox*>("LegendCH1")->setChecked(false);
    QVERIFY(trend->drawnSegments(0).isEmpty());
    QTest::mouseClick(trend->findChild<QPushButton*>("cmdFollow"), Qt::LeftButton);
    const qint64 end = trend->shownWindow().to;
    f.clock.advance(5000);
    QCOMPARE(trend->shownWindow().to, end);
    QTest::mouseClick(trend->findChild<QPushButton*>("cmdFollow"), Qt::LeftButton);
    QVERIFY(trend->shownWindow().to > end);
}

void tst_acquisition::trendGeometryRemembered() {
    WindowFixture f;
    f.show();
    f.click("cmdTrend");
    TrendWindow* trend = f.window->findChild<AcquisitionPanel*>()->trendWindow();
    trend->resize(700, 450);
    f.window->close();
    QVERIFY(!trend->isVisible());
    f.window.reset();
    f.show();
    f.click("cmdTrend");
    f.click("cmdTrend"); // raises the same window
    QCOMPARE(f.window->findChildren<TrendWindow*>().size(), 1);
    QCOMPARE(f.window->findChild<AcquisitionPanel*>()->trendWindow()->size(), QSize(700, 450));
}

void tst_acquisition::trendExport() {
    QTemporaryDir dir;
    const QString path = tempDirFile(dir, "trend.png");
    Acquisition f;
    f.click("cmdTrend");
    f.startPolling();
    f.clock.advance(3000);
    TrendWindow* trend = f.panel().trendWindow();
    f.fileDialog.answers = {path, dir.filePath("missing/trend.png")};
    QTest::mouseClick(trend->findChild<QPushButton*>("cmdExport"), Qt::LeftButton);
    QVERIFY(f.fileDialog.requests.last().confirmReplace);
    QVERIFY2(trend->pictureTitle().contains(QStringLiteral("  COM1  1分钟  2026-03-09 ")),
             qPrintable(trend->pictureTitle()));
    QImage picture(path);
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > 300);
    QVERIFY(f.messenger.shown.isEmpty());
    QTest::mouseClick(trend->findChild<QPushButton*>("cmdExport"), Qt::LeftButton);
    QCOMPARE(f.messenger.shown.size(), 1);
    QVERIFY(f.messenger.shown.first().text.contains(QStringLiteral("missing/trend.png")));
}

// A recording made by the window reopens in a review window of its own with the polls it took,
// its span exported from there reads back the same, and a file of another kind is refused.
void tst_acquisition::recordingOpensForReview() {
    QTemporaryDir dir;
    const QString path = tempDirFile(dir, "run.csv");
    ModuleModel::Options options;
    options.faultChannel = 3;
    Acquisition f(options);
    f.fileDialog.answers = {path};
    f.click("cmdRecord");
    f.dropped = {3};
    f.choosePeriod(QStringLiteral("5秒"));
    f.startPolling();
    f.clock.advance(4 * 5000 + 2000);
    f.click("cmdAcquire");
    f.click("cmdRecord");
    const TrendModel& live = f.panel().trend();
    QCOMPARE(live.size(), 5);

    f.click("cmdTrend");
    TrendWindow* trend = f.panel().trendWindow();
    const auto reviews = [&] {
        QVector<TrendWindow*> found;
        for (TrendWindow* window : f.window->findChildren<TrendWindow*>())
            if (window->isReview())
                found.append(window);
        return found;
    };
    f.fileDialog.answers = {path};
    QTest::mouseClick(trend->findChild<QPushButton*>("cmdOpenRecording"), Qt::LeftButton);
    QCOMPARE(f.fileDialog.openRequests.size(), 1);
    QCOMPARE(f.fileDialog.openRequests[0].start, dir.path());
    QTRY_COMPARE(reviews().size(), 1);
    TrendWindow* review = reviews().first();
    QVERIFY(review->isVisible());
    const QString status = review->findChild<QLabel*>("lblTrendStatus")->text();
    QVERIFY2(status.startsWith(QStringLiteral("文件 run.csv, 5 行, 从 2026-03-09 ")),
             qPrintable(status));
    QVERIFY(f.messenger.shown.isEmpty());

    // The whole recording shown, exported, and read back: the polls the window took.
    const QString exported = tempDirFile(dir, "span.csv");
    f.fileDialog.answers = {exported};
    QTest::mouseClick(review->findChild<QPushButton*>("cmdExportData"), Qt::LeftButton);
    QVERIFY2(f.messenger.shown.isEmpty(), qPrintable(f.messenger.shown.value(0).text));
    const RecordingLoad load = loadRecording(exported);
    QVERIFY2(load.recording, qPrintable(load.failure));
    const auto moments = [](const TrendModel& model) {
        QVector<std::pair<qint64, std::optional<qint16>>> taken;
        for (const PollSample& poll : model.polls({model.firstTime(), model.lastTime()}))
            taken.append({poll.time.toMSecsSinceEpoch(), poll.channelTenths[2]});
        return taken;
    };
    QCOMPARE(moments(*load.recording->trend), moments(live));
    QCOMPARE(moments(live)[0].second, std::optional<qint16>(kFaultTemperature));

    // A review window opens others too; a profile is no recording.
    const QString profile = tempDirFile(dir, "module.json");
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"offsets\": []}\n");
    file.close();
    f.fileDialog.answers = {profile};
    QTest::mouseClick(review->findChild<QPushButton*>("cmdOpenRecording"), Qt::LeftButton);
    QTRY_COMPARE(f.messenger.shown.size(), 1);
    QVERIFY(f.messenger.shown[0].text.contains(QStringLiteral("不是温度记录文件")));
    QCOMPARE(reviews().size(), 1);
    review->close();
    QTRY_COMPARE(reviews().size(), 0);
}

// "停止" then "开始" goes on with the same trend, its line broken for the pause; "清除" and
// another port start a new one.
void tst_acquisition::trendContinuesAcrossAPause() {
    Acquisition f({}, {1, 2});
    f.click("cmdTrend");
    TrendWindow* trend = f.panel().trendWindow();
    f.pollAroundAPause();
    QCOMPARE(f.panel().trend().size(), 5);
    trend->showAll();
    const QVector<QVector<QPointF>> runs = trend->drawnSegments(0);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].size(), 3);
    QCOMPARE(runs[1].size(), 2);
    QVERIFY(runs[1].first().x() - runs[0].last().x() > 20000);
    QCOMPARE(f.panel().trend().statistics(0, trend->shownWindow()).misses, 0);

    f.click("cmdAcquire");
    QTest::mouseClick(trend->findChild<QPushButton*>("cmdClear"), Qt::LeftButton);
    QVERIFY(f.panel().trend().isEmpty());
    QVERIFY(trend->drawnSegments(0).isEmpty());
    f.startPolling();
    f.clock.advance(1500);
    QCOMPARE(f.panel().trend().size(), 1);

    f.click("cmdAcquire");
    f.click("cmdOpenPort"); // closes COM1
    f.openPort(QStringLiteral("COM2"), QStringLiteral("9600"));
    QCOMPARE(f.button("cmdAcquire")->isEnabled(), true);
    f.startPolling();
    QVERIFY(f.panel().trend().isEmpty());
}

// "标记…" puts the marker at now into the trend and, while recording, a row into the file with
// the status "标记: TEXT" between the polls' rows; a cancelled or blank text adds none.
// A pause of the acquisition while recording is a row of the recording, so a review and an
// export of it break the lines there as the live trend does.
void tst_acquisition::recordingKeepsItsPauses() {
    QTemporaryDir dir;
    const QString path = tempDirFile(dir, "paused.csv");
    Acquisition f;
    f.fileDialog.answers = {path};
    f.click("cmdRecord");
    f.pollAroundAPause();
    f.click("cmdAcquire");
    f.click("cmdRecord");

    const auto runsOf = [](const TrendModel& model) {
        QVector<int> runs;
        for (const QVector<QPointF>& run : model.segments(0, {model.firstTime(), model.lastTime()}))
            runs.append(int(run.size()));
        return runs;
    };
    const RecordingLoad load = loadRecording(path);
    QVERIFY2(load.recording, qPrintable(load.failure));
    QCOMPARE(runsOf(*load.recording->trend), (QVector<int>{3, 2}));

    const QString exported = tempDirFile(dir, "span.csv");
    const TrendModel& reviewed = *load.recording->trend;
    QCOMPARE(exportRecordingSpan(exported, reviewed, {reviewed.firstTime(), reviewed.lastTime()},
                                 reviewed.markers()),
             std::nullopt);
    const RecordingLoad again = loadRecording(exported);
    QVERIFY2(again.recording, qPrintable(again.failure));
    QCOMPARE(runsOf(*again.recording->trend), (QVector<int>{3, 2}));
}

void tst_acquisition::markerInTheTrendAndTheRecording() {
    QTemporaryDir dir;
    const QString path = tempDirFile(dir, "marked.csv");
    Acquisition f;
    f.fileDialog.answers = {path};
    f.click("cmdRecord");
    f.click("cmdTrend");
    TrendWindow* trend = f.panel().trendWindow();
    QStringList answers = {QStringLiteral("加热开始"), QStringLiteral("  ")};
    trend->setMarkerTextSource([&answers]() -> std::optional<QString> {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    });
    f.choosePeriod(QStringLiteral("5秒"));
    f.startPolling();
    f.clock.advance(5000 + 1500);
    auto* mark = trend->findChild<QPushButton*>("cmdMark");
    for (int press = 0; press < 3; ++press)
        QTest::mouseClick(mark, Qt::LeftButton);
    f.clock.advance(5000);

    const QVector<TrendMarker> markers = f.panel().trend().markers();
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers.first().text, QStringLiteral("加热开始"));
    QCOMPARE(markers.first().msecs, f.platform.wallClock().addMSecs(-5000).toMSecsSinceEpoch());
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 5);
    const QStringList marker = lines[3].split(u',');
    QCOMPARE(marker.size(), 11);
    QCOMPARE(marker[0], fileTimestamp(QDateTime::fromMSecsSinceEpoch(markers.first().msecs)));
    QCOMPARE(marker.mid(1, 9), QStringList(9, QString()));
    QCOMPARE(marker[10], QStringLiteral("标记: 加热开始"));
    QVERIFY(!lines[4].contains(QStringLiteral("标记")));
}

// The trend's limits mark a reading in the temperature box's tooltip, as a poll or a read button
// shows it, and nothing else: no message box.
void tst_acquisition::boxTooltipNamesALimitPassed() {
    Acquisition f;
    f.settings().setValue(QStringLiteral("Trend/CH1High"), QStringLiteral("20"));
    f.settings().setValue(QStringLiteral("Trend/CH2Low"), QStringLiteral("30.5"));
    f.settings().setValue(QStringLiteral("Trend/CH3High"), QStringLiteral("99"));
    f.click("Command12");
    f.clock.advance(1000);
    QCOMPARE(f.find<QLineEdit>("CH1")->text(), temperatureText(ModuleModel::kStartTemperatures[0]));
    QCOMPARE(f.find<QLineEdit>("CH1")->toolTip(), QStringLiteral("超上限 20.0℃"));
    QCOMPARE(f.find<QLineEdit>("CH2")->toolTip(), QStringLiteral("超下限 30.5℃"));
    QCOMPARE(f.find<QLineEdit>("CH3")->toolTip(), QString());
    QCOMPARE(f.find<QLineEdit>("CH4")->toolTip(), QString());
    QVERIFY(f.messenger.shown.isEmpty());
    f.settings().remove(QStringLiteral("Trend/CH1High"));
    f.click("Command8");
    f.clock.advance(1000);
    QCOMPARE(f.find<QLineEdit>("CH1")->toolTip(), QString());
}

QTEST_MAIN(tst_acquisition)
#include "tst_acquisition.moc"
