#include "app/frmmain.h"
#include "platform/timer.h"
#include "serial/ccomm.h"
#include "serial/qtplatform.h"
#include "support/livewindow.h"
#include "support/processstatus.h"
#include "support/shardedmain.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Bounds of the waits on a condition: generous, so a loaded machine only makes a test slower.
constexpr int kReplyWaitMs = 15000;

// The real window on the real serial layer against the simulator with its line faults; COM1 is
// the simulator's device (or a link to it).
struct FaultyLine {
    explicit FaultyLine(QStringList options) : sim(std::move(options)) {}

    bool start(const QString& portPath = {}) {
        if (!sim.start())
            return false;
        live.emplace(portPath.isEmpty() ? sim.devicePath() : portPath);
        return true;
    }

    template <class T> T* find(const char* name) const {
        return live->find<T>(QLatin1String(name));
    }
    void click(const char* name) { live->click(QLatin1String(name)); }
    bool open() {
        click("cmdOpenPort");
        return live->window->oComm()->PortOpen();
    }
    void close() { click("cmdClosePort"); }
    QString CH1() const { return find<QLineEdit>("CH1")->text(); }
    int repliesLogged() const { return live->repliesLogged(); }
    QString monitorText() const { return live->monitorText(); }
    // ComboPort, cmdOpenPort, cmdClosePort: "110" is the closed state.
    QString portControls() const {
        QString state;
        for (const char* name : {"ComboPort", "cmdOpenPort", "cmdClosePort"})
            state += find<QWidget>(name)->isEnabled() ? u'1' : u'0';
        return state;
    }

    SimulatorProcess sim;
    std::optional<LiveWindow> live;
};

// Processor time this process has used, user and system, in milliseconds.
qint64 cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// A timer of the test's own: its ticks come as long as the window's event loop runs freely.
constexpr int kTickMs = 50;

} // namespace

// Faults of the line and the port, end to end: the window keeps working, drops what it must
// drop, and never needs more than a close and an open to talk again.
class tst_e2e_linefaults : public QObject {
    Q_OBJECT
private slots:
    void deviceVanishesAndComesBack();
    void floodThenNormalReply();
    void replyShapes_data();
    void replyShapes();
    void portHeldByAnotherProgram();
    void portWithoutPermission();
};

void tst_e2e_linefaults::deviceVanishesAndComesBack() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyQX40"));
    FaultyLine line({"--link", link, "--vanish-after", "1", "--vanish-for", "4000"});
    QVERIFY(line.start(link));
    QVERIFY(line.open());
    line.click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(line.CH1() != QStringLiteral(" "), kReplyWaitMs);

    // The device goes away while the port is open: said once, and the port panel is closed.
    const QString lost = QStringLiteral("串口已断开: ") + link;
    QTRY_VERIFY_WITH_TIMEOUT(line.monitorText().contains(lost), kReplyWaitMs);
    QVERIFY(!QFileInfo::exists(link));
    QVERIFY(!line.live->window->oComm()->PortOpen());
    QCOMPARE(line.portControls(), QStringLiteral("110"));
    QVERIFY(line.find<QWidget>("Command1")->isEnabled());

    // Twenty ticks of a 50 ms timer after it, however long a loaded machine takes for them: an
    // error loop would spend most of that time on the processor.
    int ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(kTickMs);
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuBefore = cpuMs();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, kReplyWaitMs);
    const qint64 cpuUsed = cpuMs() - cpuBefore;
    const qint64 wallMs = wall.elapsed();
    qInfo("device gone: %lld ms of CPU and %d ticks in %lld ms", cpuUsed, ticks, wallMs);
    QVERIFY2(cpuUsed * 10 < wallMs * 3,
             qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpuUsed).arg(wallMs)));
    QCOMPARE(line.monitorText().count(lost), 1);
    QVERIFY(line.live->messenger.shown.isEmpty());

    // Opening while it is gone says so.
    QVERIFY(!QFileInfo::exists(link));
    QVERIFY(!line.open());
    QVERIFY(
        line.monitorText().contains(QStringLiteral("打开 COM1 失败: 设备 %1 不存在").arg(link)));

    // Back on a new pseudo-terminal behind the same link: the open button brings it back.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link), 2 * kReplyWaitMs);
    const int replies = line.repliesLogged();
    QVERIFY(line.open());
    line.click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(line.CH1() != QStringLiteral(" "), kReplyWaitMs);
    QCOMPARE(line.repliesLogged(), replies + 1);
}

void tst_e2e_linefaults::floodThenNormalReply() {
    FaultyLine line({"--flood", "10"});
    QVERIFY(line.start());
    QVERIFY(line.open());
    int ticks = 0;
    int peakStored = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        peakStored = std::max(peakStored, line.live->window->oComm()->DataLen());
    });
    ticker.start(kTickMs);

    // The first answer runs straight into random bytes at full speed for ten seconds, with no
    // silence in between.
    line.click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(line.live->window->oComm()->DataLen() > 0, kReplyWaitMs);
    // A simulator held off the processor for more than the silence by a loaded machine ends the
    // burst for real: its answer is then rightly decoded before the flood is over.
    int burstsEnded = 0;
    connect(line.live->window->oComm(), &cComm::OnComm, this, [&burstsEnded] { ++burstsEnded; });
    QTest::qWait(1000);
    const qint64 rssWarm = statusValue("VmRSS");
    ticks = 0;
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(8000);
    const qint64 wallMs = wall.elapsed();
    const qint64 rssLate = statusValue("VmRSS");
    qInfo("flood: %d ticks in %lld ms, VmRSS %lld kB -> %lld kB, store peak %d bytes", ticks,
          wallMs, rssWarm, rssLate, peakStored);
    // Responsive: at least every second tick came, over the time the wait really took.
    QVERIFY2(ticks >= wallMs / kTickMs / 2,
             qPrintable(QStringLiteral("%1 in %2 ms").arg(ticks).arg(wallMs)));
    // The flood is read as fast as it comes and every chunk Qt reads is freed again; under
    // AddressSanitizer freed memory waits in its quarantine, so the figure is the sanitizer's.
    if (!kUnderAddressSanitizer)
        QVERIFY2(rssLate - rssWarm < 4096,
                 qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(rssWarm).arg(rssLate)));
    QCOMPARE(peakStored, cComm::kAccBufSize);
    if (burstsEnded == 0)
        QCOMPARE(line.CH1(), QStringLiteral(" "));
    else
        qInfo("the flood paused for longer than the silence %d times", burstsEnded);

    // When the flood is over and its tail has drained, the answer is found at the start of the
    // burst (its deadline long past, it still belongs to the request last sent); the next
    // request gets its own reply decoded.
    QTRY_COMPARE_WITH_TIMEOUT(line.live->window->oComm()->DataLen(), 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(line.repliesLogged(), 1, kReplyWaitMs);
    QVERIFY2(line.CH1().startsWith(u'2'), qPrintable(line.CH1()));
    line.click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(line.CH1().startsWith(u'2'), kReplyWaitMs);
    QCOMPARE(line.repliesLogged(), 2);
    QVERIFY(line.live->messenger.shown.isEmpty());
}

void tst_e2e_linefaults::replyShapes_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<bool>("logged");
    // How many times the reply timer takes received bytes: none for an answer decoded at its
    // last byte.
    QTest::addColumn<int>("takes");
    QTest::newRow("normal") << QStringList() << true << true << 0;
    QTest::newRow("late, just under the silence")
        << QStringList{"--reply-delay", "90"} << true << true << 0;
    QTest::newRow("late, well over the silence")
        << QStringList{"--reply-delay", "1500"} << true << true << 0;
    QTest::newRow("three pieces closer than the silence")
        << QStringList{"--split", "3", "--split-gap", "60"} << true << true << 0;
    // The second piece comes while the first still waits for its reply delay and completes the
    // frame.
    QTest::newRow("two pieces within the reply delay")
        << QStringList{"--split", "2", "--split-gap", "250"} << true << true << 0;
    // Each piece is taken on its own and fails the CRC test.
    QTest::newRow("two pieces past the reply delay")
        << QStringList{"--split", "2", "--split-gap", "900"} << false << false << 2;
    QTest::newRow("wrong CRC") << QStringList{"--bad-crc"} << false << false << 1;
    // A valid frame with no whole register before its CRC: logged, nothing shown.
    QTest::newRow("exception") << QStringList{"--exception"} << false << true << 0;
    // Two answers in one burst: which request each answers cannot be told, so neither counts.
    // An echoing adapter's copy of the request is set aside.
    QTest::newRow("two replies back to back") << QStringList{"--double"} << false << false << 1;
    QTest::newRow("echo of the request") << QStringList{"--echo"} << true << true << 0;
    QTest::newRow("a 00 byte before the reply")
        << QStringList{"--prefix", "00"} << true << true << 0;
}

void tst_e2e_linefaults::replyShapes() {
    QFETCH(QStringList, options);
    QFETCH(bool, decoded);
    QFETCH(bool, logged);
    QFETCH(int, takes);
    FaultyLine line(options);
    QVERIFY(line.start());
    QVERIFY(line.open());
    frmMain& window = *line.live->window;
    int taken = 0;
    connect(window.Timer1(), &Timer::tick, this, [&taken] { ++taken; });
    line.click("Command8");
    // Done once the request has ended (answered, or its deadline passed), the reply timer has
    // taken every burst and nothing waits in the store.
    QTRY_VERIFY_WITH_TIMEOUT(window.cycle()->pendingCount() == 0 && taken >= takes &&
                                 window.oComm()->DataLen() == 0 && !window.Timer1()->isEnabled(),
                             kReplyWaitMs);
    QTest::qWait(100);
    QCOMPARE(taken, takes);
    QCOMPARE(line.repliesLogged(), logged ? 1 : 0);
    if (decoded)
        QVERIFY2(line.CH1().startsWith(u'2'), qPrintable(line.CH1()));
    else
        QCOMPARE(line.CH1(), QStringLiteral(" "));
    QCOMPARE(line.live->window->oComm()->DataLen(), 0);
    QVERIFY(line.live->messenger.shown.isEmpty());
}

void tst_e2e_linefaults::portHeldByAnotherProgram() {
    FaultyLine line({});
    QVERIFY(line.sim.start());
    const QString device = line.sim.devicePath();
    QProcess holder;
    const auto hold = [&] {
        // Holds the lock until its input ends.
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("--exclusive"), QStringLiteral("--close"), device,
                      QStringLiteral("cat")});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY(lockedElsewhere(device));
    };
    const auto release = [&] {
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
        QVERIFY(!lockedElsewhere(device));
    };

    // Held while the tool starts: not listed.
    hold();
    line.live.emplace(device);
    QCOMPARE(line.find<QComboBox>("ComboPort")->findText(QStringLiteral("COM1")), -1);
    release();

    // Taken by the other program between the listing and the open: the open fails.
    line.live->showNewWindow();
    QCOMPARE(line.find<QComboBox>("ComboPort")->currentText(), QStringLiteral("COM1"));
    hold();
    QVERIFY(!line.open());
    QCOMPARE(line.portControls(), QStringLiteral("110"));
    QVERIFY(line.monitorText().contains(
        QStringLiteral("打开 COM1 失败: %1 已被其他程序占用").arg(device)));

    // Free again: our own open, close and reopen all work.
    release();
    QVERIFY(line.open());
    line.close();
    QVERIFY(line.open());
    line.click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(line.CH1() != QStringLiteral(" "), kReplyWaitMs);
}

void tst_e2e_linefaults::portWithoutPermission() {
    // Root opens any device whatever its mode: the check runs in a copy of this test as an
    // ordinary user.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QX40_AS_USER")) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("running as root without setpriv to become an ordinary user");
        QTemporaryDir home;
        QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QX40_AS_USER"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("portWithoutPermission")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : tst_e2e_linefaults::portWithoutPermission()"),
                 output.constData());
        return;
    }
    QVERIFY(::geteuid() != 0);

    // A pseudo-terminal of this user's own, its slave made unreadable after the listing.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    LiveWindow live(device);
    frmMain& window = *live.window;
    RecordingMessenger& messenger = live.messenger;
    QCOMPARE(window.findChild<QComboBox*>("ComboPort")->currentText(), QStringLiteral("COM1"));
    QVERIFY(QFile::setPermissions(device, {}));
    QCOMPARE(live.platform->serial().sio_open(1), int(QtSerialLibrary::NoPermission));
    QTest::mouseClick(window.findChild<QPushButton*>("cmdOpenPort"), Qt::LeftButton);
    QVERIFY(!window.oComm()->PortOpen());
    QVERIFY(window.findChild<QPushButton*>("cmdOpenPort")->isEnabled());
    QVERIFY(!window.findChild<QPushButton*>("cmdClosePort")->isEnabled());
    QVERIFY(messenger.shown.isEmpty());
    QVERIFY(live.monitorText().contains(
        QStringLiteral("无权限打开 %1: 请将当前用户加入 dialout 组").arg(device)));

    // Not listed either when the window starts.
    live.showNewWindow();
    QCOMPARE(live.window->findChild<QComboBox*>("ComboPort")->findText(QStringLiteral("COM1")), -1);
    ::close(master);
}

QX40_SHARDED_TEST_MAIN(tst_e2e_linefaults, QApplication)
#include "tst_e2e_linefaults.moc"
