/*
 * Runs the command-line program as a child process, in many tests on the device of a simulated
 * module, and judges it by exit code, ending signal, stdout and stderr. Expected readings come
 * from an in-process model built from the simulator's own options, so they are computed and not
 * written out by hand. Slots with a _data partner run once per row, and a row's PROFILE or PIPE is
 * replaced by a path made at run time. What reached the module is checked by a further run of the
 * program or in the simulator's log. A Module has to be started before its device path is used.
 */
#include "profiles/profilejson.h"
#include "protocol/codec.h"
#include "protocol/filetexts.h"
#include "protocol/sensortypes.h"
#include "protocol/textrules.h"
#include "sim/modulemodel.h"
#include "sim/simoptions.h"
#include "support/profiles.h"
#include "support/shardedmain.h"
#include "support/simprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds of the waits on a process: generous, so a loaded machine only makes a test slower.
constexpr int kRunWaitMs = 60000;

// Every channel held at its start value: readings known from the simulator's own model.
const QStringList kSteady = {"--ramp", "1:0", "--ramp", "2:0", "--ramp", "3:0", "--ramp", "4:0",
                             "--ramp", "5:0", "--ramp", "6:0", "--ramp", "7:0", "--ramp", "8:0"};

// What one run left behind. An exit sets exitCode and leaves signal at 0; an end by signal sets
// signal and leaves exitCode at -1.
struct Finished {
    // Still -1 when there is no exit code to report: a signal ended the process, or the wait for
    // its end failed.
    int exitCode = -1;
    // The signal that ended it, 0 when it exited.
    int signal = 0;
    QString out;
    QString err;
};

// Waits for the end of a started process and sorts the result into code or signal. On Unix
// QProcess gives the signal's number as the exit code of a crashed process, so one ended by SIGINT
// comes back as signal 2, exitCode -1. Pass a process that QProcess still holds as running:
// waitForFinished() returns false at once for one that is already over or never started, and that
// reads as "did not end".
Finished finishedOf(QProcess& process) {
    Finished run;
    if (!process.waitForFinished(kRunWaitMs)) {
        // The second wait collects the killed child, so the caller's QProcess is not destroyed
        // while it still runs. The result then has neither a code nor a signal, which no expected
        // outcome matches.
        process.kill();
        process.waitForFinished(kRunWaitMs);
        run.err = QStringLiteral("did not end");
        return run;
    }
    (process.exitStatus() == QProcess::CrashExit ? run.signal : run.exitCode) = process.exitCode();
    // Reading happens only after the end, so output a test has merely peeked at with canReadLine()
    // is still complete here.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Starts the program and returns without waiting. The environment entries have the form NAME=value
// and are laid over the test's own environment, replacing variables of the same name.
void startCtl(QProcess& process, const QStringList& arguments,
              const QStringList& environment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The split is at the first equals sign only: "A=b=c" sets A to "b=c".
    for (const QString& pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QX40CTL_PATH), arguments);
}

// The usual way to run a command to its end. It blocks the test meanwhile, so tests that must act
// during the run use startCtl() and finishedOf() themselves.
Finished runCtl(const QStringList& arguments, const QStringList& environment = {}) {
    QProcess process;
    startCtl(process, arguments, environment);
    return finishedOf(process);
}

QString described(const Finished& run) {
    // The two numbers are filled in first, then both texts in a single arg() call. With one call
    // each, a "%4" inside the program's stdout would be taken for the place of stderr.
    return QStringLiteral("exit %1, signal %2\nstdout: %3\nstderr: %4")
        .arg(run.exitCode)
        .arg(run.signal)
        .arg(run.out, run.err);
}

// Text that is not exactly one JSON object gives an empty object and no error, so callers see
// missing keys. A newline at the end does no harm.
QJsonObject jsonOf(const QString& line) {
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

// The module the simulator runs with these options, at its start.
ModuleModel modelOf(const QStringList& options) {
    // The first string takes the place of the program name, which a command line parser skips.
    SimulatorCommandLine commandLine;
    // Parsing stands outside the assertion because Q_ASSERT drops its expression in release
    // builds, and the options would then never be read.
    const bool parsed = commandLine.parse(QStringList{"qx40sim"} + options);
    Q_ASSERT(parsed);
    ModuleModel model(commandLine.options().module);
    // The model stays at time 0 while the simulator process runs on. Comparing the two is sound
    // only for options whose readings do not drift, which is what the zero ramps of kSteady are
    // for.
    model.advanceTo(0);
    return model;
}

// A simulator whose device the command line names.
struct Module {
    // Inside the parentheses, options means the parameter and not the member. That matters because
    // sim is declared first and so is built before the member has a value.
    explicit Module(QStringList options = kSteady) : sim(options), options(options) {}
    bool start() { return sim.start(); }
    // Comes before the command in the argument list. Arguments that bring their own --device must
    // go through runCtl() instead of run(), as exitCodes() does.
    QStringList device() const { return {QStringLiteral("--device"), sim.devicePath()}; }
    Finished run(const QStringList& arguments) { return runCtl(device() + arguments); }

    SimulatorProcess sim;
    QStringList options;
};

// The lock file Qt keeps for a device while it is open, if there is one.
QString lockFileOf(const QString& device) {
    // Links are resolved first, because the lock is named after the real device. For "/dev/pts/3"
    // the steps give "pts/3", then "pts_3", and the file looked for is "LCK..pts_3". The first
    // five characters are cut without a look, so the path has to lie under /dev/.
    QString name = QFileInfo(device).canonicalFilePath();
    name.remove(0, QStringLiteral("/dev/").size());
    name.replace(u'/', u'_');
    // Which directory is used depends on the machine and its permissions, so the candidates are
    // tried in turn and the first match counts.
    for (const char* dir : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                            "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const QString path = QStringLiteral("%1/LCK..%2").arg(QLatin1String(dir), name);
        if (QFileInfo::exists(path))
            return path;
    }
    // An empty string means that no lock file exists, which the stop test takes as proof that the
    // port was closed.
    return QString();
}

// Writes the profile under a fixed name, so a second call in the same directory replaces the first
// file. The QFile closes on return, which puts the whole text on disk before the program reads it.
// The directory is removed with its QTemporaryDir, so that has to outlive the runs that use the
// path.
QString writeProfile(const QTemporaryDir& dir, const ModuleProfile& profile) {
    const QString path = dir.filePath(QStringLiteral("cabinet.qx40.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(profileJson(profile));
    return path;
}

} // namespace

// qx40ctl as a real process against the simulator over a pseudo-terminal.
class tst_e2e_ctl : public QObject {
    Q_OBJECT
private slots:
    void readsTheSimulatorsRegisters();
    void textInTheUsersSeparator();
    void writesLand_data();
    void writesLand();
    void badValueSendsNothing();
    void exitCodes_data();
    void exitCodes();
    void busyPort();
    void filesRefusedBeforeTheLine_data();
    void filesRefusedBeforeTheLine();
    void deviceThatIsNoSerialLine();
    void networkLineThatCannotConnect_data();
    void networkLineThatCannotConnect();
    void profileMakesASecondModuleIdentical();
    void rawPrintsTheReplyInHex();
    void watchPrintsRoundsAndRecords();
    void watchRecordsOnlyWhatWasMissed();
    void portsAndSearchThroughTheWindowsSettings();
    void stopEndsWithThePortClosed_data();
    void stopEndsWithThePortClosed();
    void stopMidWriteSaysHowFarItCame_data();
    void stopMidWriteSaysHowFarItCame();
    void commandLinesAgree_data();
    void commandLinesAgree();
    void toolOutlivesAGoneReader();
    void calibrateAgainstAnIcePoint_data();
    void calibrateAgainstAnIcePoint();
};

// Compares each value of a full JSON read with the register behind it in the model. Channel 3 is
// set to fail so that the null and the fault flag are covered too.
void tst_e2e_ctl::readsTheSimulatorsRegisters() {
    const QStringList options = kSteady + QStringList{"--fault", "3"};
    Module module(options);
    QVERIFY(module.start());
    const ModuleModel model = modelOf(options);
    const Finished run = module.run({"read", "all", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // The keys in the profile file's words, always in this order.
    const QStringList keys = {"temps",           "temps_fault", "module",  "module_fault",
                              "station_address", "baud",        "offsets", "types"};
    // Starting at 0 works because the opening brace puts the first key at index 1. A missing key
    // gives -1 and fails the same comparison as one out of order. The quotes in the search keep
    // "temps" from matching inside "temps_fault".
    qsizetype at = 0;
    for (const QString& key : keys) {
        const qsizetype found = lines.first().indexOf(u'"' + key + u'"');
        QVERIFY2(found > at, qPrintable(key));
        at = found;
    }
    const QJsonObject all = jsonOf(lines.first());
    // Together with the search above, equal counts rule out extra keys.
    QCOMPARE(all.keys().size(), keys.size());
    // Channels count from 1, while registers and JSON arrays count from 0.
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        // Registers hold tenths of a degree as signed 16-bit numbers: 0xFFF1 is -15, shown as
        // -1.5. Without the cast, readings below zero would be expected as large positive ones.
        const qint16 reading = qint16(model.reg(ModuleModel::kChannelTemperature + ch - 1));
        const QJsonValue temp = all["temps"].toArray().at(ch - 1);
        // The fault mark is a special reading, so it is compared before the division by ten.
        const bool fault = reading == kFaultTemperature;
        QCOMPARE(all["temps_fault"].toArray().at(ch - 1).toBool(), fault);
        if (fault)
            QVERIFY2(temp.isNull(), qPrintable(QString::number(ch)));
        else
            QCOMPARE(temp.toDouble(), reading / 10.0);
        QCOMPARE(all["offsets"].toArray().at(ch - 1).toDouble(),
                 qint16(model.reg(ModuleModel::kOffset + ch - 1)) / 10.0);
        QCOMPARE(all["types"].toArray().at(ch - 1).toString(),
                 SensorTypes::typeTexts().at(model.reg(ModuleModel::kSensorType + ch - 1)));
    }
    // Said again without the model: had the model overlooked --fault, the loop would have expected
    // an ordinary number here.
    QVERIFY(all["temps"].toArray().at(2).isNull());
    QCOMPARE(all["module"].toDouble(), model.reg(ModuleModel::kModuleTemperature) / 10.0);
    QCOMPARE(all["station_address"].toInt(), int(model.reg(ModuleModel::kStationAddress)));
    QCOMPARE(all["baud"].toInt(), model.baudRate());
}

// Human text follows the user's region; JSON keeps its full stops.
void tst_e2e_ctl::textInTheUsersSeparator() {
    // The failed channel is there so that the list holds its fault text beside ordinary numbers.
    const QStringList options = kSteady + QStringList{"--fault", "3"};
    Module module(options);
    QVERIFY(module.start());
    const ModuleModel model = modelOf(options);
    QStringList texts;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const float reading = qint16(model.reg(ModuleModel::kChannelTemperature + ch - 1));
        // A fault reading has its own text and no decimal separator, so only the other channels
        // are built with a comma.
        texts << (reading == kFaultTemperature ? temperatureText(reading)
                                               : tenthsText(reading, QStringLiteral(",")));
    }
    // LC_ALL outranks the other locale variables, so the result does not depend on the machine's
    // settings. It is set for the child alone.
    const QStringList german = {"LC_ALL=de_DE.UTF-8"};
    Finished run = runCtl(module.device() + QStringList{"read", "temps"}, german);
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    QCOMPARE(run.out, QStringLiteral("CH1~CH8 温度: ") + texts.join(QStringLiteral("  ")) + u'\n');
    run = runCtl(module.device() + QStringList{"read", "temps", "--json"}, german);
    QCOMPARE(jsonOf(run.out)["temps"].toArray().at(0).toDouble(),
             model.reg(ModuleModel::kChannelTemperature) / 10.0);
    // The number alone would not prove the full stop. A reading printed as 25,0 would still be
    // valid JSON, as two elements, and the first would still equal 25.0. So the written form is
    // looked for as well.
    QVERIFY(run.out.contains(fileTenthsText(qint16(model.reg(ModuleModel::kChannelTemperature)))));
}

// The shown column is the whole stdout line expected twice: from the write itself and from the
// later read. Channels a row does not write are expected at the simulator's start values, type K
// and offset 0.0.
void tst_e2e_ctl::writesLand_data() {
    QTest::addColumn<QStringList>("write");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one type")
        << QStringList{"write", "type", "2", "J"} << QStringList{"read", "types"}
        << "{\"types\": [\"K\", \"J\", \"K\", \"K\", \"K\", \"K\", \"K\", \"K\"]}";
    // Eight different letters, so any mix-up in channel order would show.
    QTest::newRow("all types") << QStringList{"write", "types", "N,B,E,T,S,R,J,K"}
                               << QStringList{"read", "types"}
                               << "{\"types\": [\"N\", \"B\", \"E\", \"T\", \"S\", \"R\", \"J\", "
                                  "\"K\"]}";
    QTest::newRow("one offset") << QStringList{"write", "offset", "3", "-1.5"}
                                << QStringList{"read", "offsets"}
                                << "{\"offsets\": [0.0, 0.0, -1.5, 0.0, 0.0, 0.0, 0.0, 0.0]}";
    // In tenths, 12.7 and -12.8 are 127 and -128, the ends of a signed byte, and 100 is 1000, well
    // past it. A value cut to eight bits on the way would come back changed.
    QTest::newRow("all offsets") << QStringList{"write", "offsets", "0.1", "-0.2", "12.7",
                                                "-12.8", "0",       "0",   "100",  "0"}
                                 << QStringList{"read", "offsets"}
                                 << "{\"offsets\": [0.1, -0.2, 12.7, -12.8, 0.0, 0.0, 100.0, 0.0]}";
    // The largest 16-bit address, which must not come back as -1; 65536 is refused in
    // badValueSendsNothing(). The later read needs no new address, as the requests seen in these
    // tests go to station 00.
    QTest::newRow("address") << QStringList{"write", "address", "65535"}
                             << QStringList{"read", "address"} << "{\"station_address\": 65535}";
    // The module answers at the new rate from its acknowledgement on; the read-back reopens.
    QTest::newRow("baud") << QStringList{"write", "baud", "19200"}
                          << QStringList{"read", "baud", "--rate", "19200"} << "{\"baud\": 19200}";
}

// A write's own read-back and a later read in another process both show the new value.
void tst_e2e_ctl::writesLand() {
    QFETCH(QStringList, write);
    QFETCH(QStringList, read);
    QFETCH(QString, shown);
    // Each row gets a fresh simulator, so no row sees what an earlier one wrote.
    Module module;
    QVERIFY(module.start());
    const Finished written = module.run(write + QStringList{"--json"});
    QVERIFY2(written.exitCode == 0, qPrintable(described(written)));
    // Comparing all of stdout also shows that the write prints nothing besides its read-back.
    QCOMPARE(written.out, shown + u'\n');
    const Finished later = module.run(read + QStringList{"--json"});
    QVERIFY2(later.exitCode == 0, qPrintable(described(later)));
    QCOMPARE(later.out, shown + u'\n');
}

// Refused values must cost nothing on the line, so the test ends by searching the simulator's log
// for any sign of contact.
void tst_e2e_ctl::badValueSendsNothing() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    Module module(kSteady + QStringList{"--log", log});
    QVERIFY(module.start());
    // Each message must quote the offending value as it was typed. The last case has a sound
    // command and a bad --rate, which is refused all the same.
    const QList<QPair<QStringList, QString>> refusals = {
        {{"write", "offset", "9", "1"}, "通道 \"9\""},
        {{"write", "type", "1", "X"}, "类型 \"X\""},
        {{"write", "offset", "1", "abc"}, "偏移值 \"abc\""},
        {{"write", "address", "65536"}, "站地址 \"65536\""},
        {{"write", "baud", "12345"}, "波特率 \"12345\""},
        {{"--rate", "1234", "read", "temps"}, "波特率 \"1234\""},
    };
    for (const auto& [arguments, named] : refusals) {
        const Finished run = module.run(arguments);
        QVERIFY2(run.exitCode == 1 && run.err.contains(named) && run.out.isEmpty(),
                 qPrintable(described(run)));
    }
    // The log is read once, after all the refusals, so it speaks for every one of them. Requiring
    // that it opens keeps an absent log from passing as a quiet one.
    QFile frames(log);
    QVERIFY(frames.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(frames.readAll());
    // The simulator marks a request it received with RX, and notes when its device is opened.
    // Neither may appear: the values are checked before the port is touched.
    QVERIFY2(!logged.contains(QStringLiteral("RX")), qPrintable(logged));
    QVERIFY2(!logged.contains(QStringLiteral("host opened")), qPrintable(logged));
}

// The codes a script can rely on: 1 for arguments or files that cannot be used, 2 for a device
// that cannot be opened, 3 for a request without a usable answer, 4 for a module that differs or
// could not be verified. Messages name a request by its first six bytes: 00 03 00 28 00 08 asks
// station 0, function 3, for 8 registers from 0x0028.
void tst_e2e_ctl::exitCodes_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no reply") << QStringList{"--drop-every", "1"}
                              << QStringList{"read", "temps", "--timeout", "700"} << 3
                              << "00 03 00 28 00 08: 700 ms 内无应答";
    // Without --timeout the program applies its own waiting time, and the message has to state
    // that one.
    QTest::newRow("no reply by the queue's deadline")
        << QStringList{"--drop-every", "1"} << QStringList{"read", "module"} << 3
        << "00 03 00 05 00 01: 2516 ms 内无应答";
    // Two answers to one request cannot be told apart, so neither is believed and the run ends
    // like one without a reply.
    QTest::newRow("two answers in one burst")
        << QStringList{"--double"} << QStringList{"read", "module"} << 3
        << "00 03 00 05 00 01: 应答无法对应";
    QTest::newRow("exception reply") << QStringList{"--exception"} << QStringList{"read", "baud"}
                                     << 3 << "00 03 00 03 00 01: 异常应答 04";
    // In N:HEX the number counts only requests that begin with those bytes. Here the reply to the
    // first write at 0x0258, the sensor types, is lost: the module has heard the write, but the
    // program cannot know it.
    QTest::newRow("apply stops at the write whose reply is lost")
        << QStringList{"--drop-at", "1:00100258"} << QStringList{"profile", "apply", "PROFILE"} << 3
        << "00 10 02 58 00 08";
    // Written but not verified, which a script must tell from never answered.
    QTest::newRow("write answered, its read-back's reply lost")
        << QStringList{"--drop-at", "1:000301F4"}
        << QStringList{"write", "offset", "1", "1.5", "--timeout", "700"} << 4
        << "00 03 01 F4 00 08";
    // The same outcome by another way: the read-back is answered, but with an exception, so the
    // new type remains unverified.
    QTest::newRow("write answered, its read-back refused")
        << QStringList{"--exception-at", "1:00030258"} << QStringList{"write", "type", "1", "J"}
        << 4 << "00 03 02 58 00 08";
    // The difference is a result and not an error. An empty message is contained in any text, so
    // this row checks the exit code alone.
    QTest::newRow("module differs from the profile")
        << QStringList{} << QStringList{"profile", "diff", "PROFILE"} << 4 << "";
    QTest::newRow("baud the serial layer cannot verify")
        << QStringList{} << QStringList{"write", "baud", "56000"} << 4 << "未校验";
    // The simulator starts at 9600 bit/s, which is left out of the searched rates on purpose.
    QTest::newRow("no module at the rates searched")
        << QStringList{} << QStringList{"search", "--rates", "19200,38400"} << 3 << "没有模块应答";
    // This row brings its own --device, so the test does not add the simulator's.
    QTest::newRow("device not there")
        << QStringList{} << QStringList{"--device", "/nonexistent/tty", "read", "temps"} << 2
        << "设备 /nonexistent/tty 不存在";
    QTest::newRow("profile file missing")
        << QStringList{} << QStringList{"profile", "diff", "/nonexistent/p.qx40.json"} << 1
        << "/nonexistent/p.qx40.json";
    // The command and the line are in order; the missing folder of the recording alone makes the
    // run fail.
    QTest::newRow("recording file cannot be made")
        << QStringList{} << QStringList{"read", "temps", "--csv", "/nonexistent/t.csv"} << 1
        << "/nonexistent/t.csv";
}

void tst_e2e_ctl::exitCodes() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Module module(kSteady + simulator);
    QVERIFY(module.start());
    QTemporaryDir dir;
    ModuleProfile profile;
    // Value 1 is type J, while the simulator starts with K on every channel. That one difference
    // gives the diff row something to report and the apply row something to write.
    setFieldValue(profile, {ProfileField::Type, 1}, 1);
    // The match is case-sensitive, so the command word "profile" stays as it is. Rows without
    // PROFILE ignore the file.
    arguments.replaceInStrings(QStringLiteral("PROFILE"), writeProfile(dir, profile));
    const QStringList line =
        arguments.contains(QStringLiteral("--device")) ? QStringList{} : module.device();
    const Finished run = runCtl(line + arguments);
    QVERIFY2(run.exitCode == exitCode && run.err.contains(message), qPrintable(described(run)));
}

// Another process takes the lock, the read is refused, the lock is released, and the same read
// succeeds. The second half shows that the lock alone was the reason.
void tst_e2e_ctl::busyPort() {
    Module module;
    QVERIFY(module.start());
    const QString device = module.sim.devicePath();
    QProcess holder;
    // Holds the lock until its input ends, as a terminal program would.
    holder.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), QStringLiteral("--close"),
                                           device, QStringLiteral("cat")});
    QVERIFY(holder.waitForStarted());
    // Being started does not mean flock has the lock yet. Without this wait the read could win the
    // race and succeed.
    QTRY_VERIFY_WITH_TIMEOUT(lockedElsewhere(device), kRunWaitMs);
    Finished run = module.run({"read", "temps"});
    QVERIFY2(run.exitCode == 2 && run.err.contains(QStringLiteral("已被其他程序占用")),
             qPrintable(described(run)));
    // The end of its input ends cat, then flock, and with flock the lock. The wait that follows
    // makes sure this has happened before the next read.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(kRunWaitMs));
    run = module.run({"read", "temps"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
}

void tst_e2e_ctl::filesRefusedBeforeTheLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Nobody is at the pipe's other end: opening it would wait for good, deaf to SIGINT.
    QTest::newRow("profile apply from a pipe")
        << QStringList{"profile", "apply", "PIPE"} << "PIPE: 是一个管道, 不是普通文件";
    // Reading this device to its end would never finish, so it has to be refused by its kind and
    // not by its content.
    QTest::newRow("profile diff from a device")
        << QStringList{"profile", "diff", "/dev/zero"} << "/dev/zero: 是一个设备, 不是普通文件";
    QTest::newRow("profile save into a pipe")
        << QStringList{"profile", "save", "PIPE"} << "PIPE: 是一个管道, 不是普通文件";
    // Nothing is wrong with the kind of file here. It cannot be created, and that too has to be
    // known before the module is read.
    QTest::newRow("profile save into a folder that is not there")
        << QStringList{"profile", "save", "/nonexistent/p.qx40.json"}
        << "无法创建配置文件 /nonexistent/p.qx40.json";
    QTest::newRow("recording into a pipe")
        << QStringList{"read", "temps", "--csv", "PIPE"} << "PIPE: 是一个管道, 不是普通文件";
}

// A file that cannot serve is said at once, before the line is opened or the module read for it
// (the line named here is not there, so any use of it would be said instead), and nothing waits.
void tst_e2e_ctl::filesRefusedBeforeTheLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // A real named pipe that no process opens. A program that tried to open it would block, and
    // the test would end in finishedOf()'s timeout.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    arguments.replaceInStrings(QStringLiteral("PIPE"), pipe);
    // The expected message quotes the path, which is known only now.
    message.replace(QStringLiteral("PIPE"), pipe);
    const Finished run = runCtl(QStringList{"--device", "/nonexistent/tty"} + arguments);
    QVERIFY2(run.exitCode == 1 && run.signal == 0 && run.err.contains(message) &&
                 !run.err.contains(QStringLiteral("/nonexistent/tty")),
             qPrintable(described(run)));
    // The pipe must still be a pipe: a save that replaced it with a regular file would fail here.
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

// A device path that names a file, a folder or the null device is said to be no serial line.
void tst_e2e_ctl::deviceThatIsNoSerialLine() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("capture.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    // Three ways to exist without being a serial line: a regular file, a folder, and a character
    // device that is no terminal. Each ends with code 2, like a device that is not there.
    for (const QString& device : {file, dir.path(), QStringLiteral("/dev/null")}) {
        const Finished run = runCtl({"--device", device, "read", "temps"});
        QVERIFY2(run.exitCode == 2 && run.err.contains(device + " 不是串口"),
                 qPrintable(described(run)));
    }
}

void tst_e2e_ctl::networkLineThatCannotConnect_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QStringList>("command");
    // Two schemes with three commands each make six rows, so a refused connection is met by single
    // reads and by a repeating one.
    for (const QString scheme : {"tcp", "rfc2217"}) {
        const QByteArray name = scheme.toLatin1();
        QTest::newRow(name + ", one read") << scheme << QStringList{"read", "address"};
        QTest::newRow(name + ", the poller's read") << scheme << QStringList{"read", "module"};
        QTest::newRow(name + ", a watch") << scheme << QStringList{"read", "temps", "--watch", "1"};
    }
}

// The connection is made after the open: its refusal still ends the run, as a port that cannot
// be opened, instead of leaving it waiting for replies that cannot come.
void tst_e2e_ctl::networkLineThatCannotConnect() {
    QFETCH(QString, scheme);
    QFETCH(QStringList, command);
    // The listener only serves to get a free port number from the system. Once it is closed, a
    // connection to that number is refused at once, with no wait for a timeout. The number has to
    // be read before close(), which resets it.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QString device =
        QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(listener.serverPort());
    listener.close();
    const Finished run = runCtl(QStringList{"--device", device} + command);
    QVERIFY2(run.exitCode == 2 && run.err.contains(QStringLiteral("连接被拒绝: ") + device),
             qPrintable(described(run)));
}

// A cabinet's configuration saved from one module and applied to another: the address and baud
// only on request, each field verified by read-back, and the diff shows nothing after.
void tst_e2e_ctl::profileMakesASecondModuleIdentical() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cabinet.qx40.json"));
    Module first;
    QVERIFY(first.start());
    // The baud comes last because the module answers at the new rate afterwards. Any later command
    // to it needs --rate 19200, as the save below does.
    for (const QStringList& write :
         {QStringList{"write", "types", "J,J,K,K,N,N,T,E"},
          QStringList{"write", "offsets", "0.5,-0.3,0,0,1.2,0,0,-12.8"},
          QStringList{"write", "address", "12"}, QStringList{"write", "baud", "19200"}}) {
        const Finished run = first.run(write);
        QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    }
    Finished run = first.run({"--rate", "19200", "profile", "save", path});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    // The saved file must be readable by the loader itself, not merely exist.
    QVERIFY(loadProfile(path).profile);

    const QString log = dir.filePath(QStringLiteral("second.log"));
    Module second(kSteady + QStringList{"--log", log});
    QVERIFY(second.start());
    // Every field, the address and the baud compared only when asked for.
    run = second.run({"profile", "diff", path, "--with-address", "--json"});
    QCOMPARE(run.exitCode, 4);
    QMap<QString, QStringList> comparisons;
    for (const QJsonValue field : jsonOf(run.out)["fields"].toArray())
        comparisons[field["comparison"].toString()].append(field["field"].toString());
    // The second module starts with address 1, type K and offset 0. So the address differs, six of
    // the types J,J,K,K,N,N,T,E do, and four of the offsets, 0.5, -0.3, 1.2 and -12.8. The two K
    // and the four zeros are the same, and the baud makes up the 18 fields.
    QCOMPARE(comparisons.value("differs").size(), 1 + 6 + 4);
    QCOMPARE(comparisons.value("same").size(), 2 + 4);
    QCOMPARE(comparisons.value("not_compared"), QStringList{"baud"});

    // A dry run lists the writes and sends none.
    run = second.run(
        {"profile", "apply", path, "--with-address", "--with-baud", "--dry-run", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    const QJsonArray plan = jsonOf(run.out)["plan"].toArray();
    // Twelve fields differ once the baud is included, but four writes cover them, since a row of
    // eight channels goes out in one request. The baud has to be last, as the rate changes with
    // it.
    QCOMPARE(plan.size(), 4);
    QCOMPARE(plan.at(3)["fields"].toArray(), QJsonArray{"baud"});
    QFile frames(log);
    QVERIFY(frames.open(QIODevice::ReadOnly));
    // 10 and 06 are the Modbus functions that write several registers or one. The log so far
    // covers the first diff and the dry run, and neither may have written.
    for (const QString& line : QString::fromUtf8(frames.readAll()).split(u'\n')) {
        QVERIFY2(!line.startsWith(QStringLiteral("RX 00 10")) &&
                     !line.startsWith(QStringLiteral("RX 00 06")),
                 qPrintable(line));
    }

    // The cabinet loop: a default apply leaves the module's own address and rate, and the diff
    // after it compares what it wrote.
    run = second.run({"profile", "apply", path});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    run = second.run({"profile", "diff", path});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    QCOMPARE(run.out, QStringLiteral("模块已与配置相同\n未比较: 站地址, 波特率\n"));
    // The address is still 1, which shows that the apply without options left it alone and that
    // the earlier diff was right to call it not compared.
    run = second.run({"profile", "diff", path, "--with-address"});
    QVERIFY2(run.exitCode == 4, qPrintable(described(run)));
    QCOMPARE(run.out, QStringLiteral("站地址: 1 → 12\n未比较: 波特率\n"));

    run = second.run({"profile", "apply", path, "--with-address", "--with-baud", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    const QJsonObject report = jsonOf(run.out);
    QCOMPARE(report["verified"].toBool(), true);
    const QJsonArray fields = report["fields"].toArray();
    // Address, baud, eight types and eight offsets: the report lists every field, not only those
    // written.
    QCOMPARE(fields.size(), 18);
    for (const QJsonValue field : fields) {
        const QString outcome = field["outcome"].toString();
        // Types and offsets are the same already from the apply before, so both outcomes are in
        // order. Any other would mean a field that was not confirmed.
        QVERIFY2(outcome == QLatin1String("same") || outcome == QLatin1String("written_verified"),
                 qPrintable(field["field"].toString() + u' ' + outcome));
        QCOMPARE(field["after"], field["profile"]);
    }
    // The apply has just changed the module's rate, so this run must open the line at 19200. With
    // both options given, no field is left to be listed as not compared.
    run = second.run({"--rate", "19200", "profile", "diff", path, "--with-address", "--with-baud"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    QCOMPARE(run.out, QStringLiteral("模块已与配置相同\n"));

    // Both modules read the same, setting for setting.
    QJsonObject settings[2];
    Module* modules[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        run = modules[i]->run({"--rate", "19200", "read", "all", "--json"});
        QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
        settings[i] = jsonOf(run.out);
        // Temperatures are measurements and not settings, so they are left out. The fault flags
        // stay in the comparison.
        settings[i].remove(QStringLiteral("temps"));
        settings[i].remove(QStringLiteral("module"));
    }
    QCOMPARE(settings[1], settings[0]);
}

void tst_e2e_ctl::rawPrintsTheReplyInHex() {
    Module module;
    QVERIFY(module.start());
    // Not const, unlike in the other tests, because the model itself answers the request here to
    // give the expected reply.
    ModuleModel model = modelOf(kSteady);
    const QByteArray request = Module1::BuildFrame(QStringLiteral("00 03 00 28 00 01")).value();
    const QString reply = Module1::GetHEXString(model.handleRequest(request));
    Finished run = module.run({"raw", "00 03 00 28 00 01", "-v"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    // With -v the frames go to stderr, so stdout still holds the reply alone and can be piped on.
    QCOMPARE(run.out, reply + u'\n');
    // The frames as the monitor box shows them.
    QVERIFY2(run.err.contains(QStringLiteral("发送: \n") + Module1::GetHEXString(request)),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("接收: \n") + reply), qPrintable(run.err));
    // The bytes may come as one quoted argument or one by one; both must give the same request.
    run = module.run({"raw", "00", "03", "00", "28", "00", "01", "--json"});
    QCOMPARE(jsonOf(run.out),
             (QJsonObject{{"request", Module1::GetHEXString(request)}, {"reply", reply}}));
    // An exception reply is shown too, for diagnosis.
    run = module.run({"raw", "00 03 09 99 00 01"});
    // An exception counts as a failed request although its frame is printed. 83 is function 03
    // with the top bit set, and 02 is the Modbus code for an illegal data address.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.out.startsWith(QStringLiteral("00 83 02")), qPrintable(described(run)));
}

void tst_e2e_ctl::watchPrintsRoundsAndRecords() {
    Module module;
    QVERIFY(module.start());
    const ModuleModel model = modelOf(kSteady);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("trend.csv"));
    // One second back, so that the first round's time is later even if it falls in the same
    // millisecond as the start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Finished run =
        module.run({"read", "temps", "--watch", "0.3", "--count", "3", "--json", "--csv", csv});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QDateTime last = before;
    for (const QString& line : lines) {
        const QJsonObject round = jsonOf(line);
        // QJsonObject sorts its keys, so this shows which keys there are but not their order. The
        // next check looks at the text for that.
        QCOMPARE(round.keys(), (QStringList{"temps", "temps_fault", "time"}));
        QVERIFY2(line.startsWith(QStringLiteral("{\"time\": ")), qPrintable(line));
        const QDateTime time = QDateTime::fromString(round["time"].toString(), Qt::ISODateWithMs);
        // Strictly later each time: a round that repeated an old time stamp would fail.
        QVERIFY2(time.isValid() && time > last, qPrintable(line));
        last = time;
    }
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading and three rounds.
    QCOMPARE(rows.size(), 4);
    QStringList values;
    for (int ch = 0; ch < kChannelCount; ++ch)
        values << fileTenthsText(qint16(model.reg(ModuleModel::kChannelTemperature + ch)));
    // The module temperature is recorded although only temps was asked for. The empty last value
    // is the note column, which holds text only when a read went unanswered.
    values << fileTenthsText(model.reg(ModuleModel::kModuleTemperature)) << QString();
    // The heading is skipped, and so is the first column of each row, whose time cannot be known
    // beforehand.
    for (const QString& row : rows.mid(1))
        QCOMPARE(row.section(u',', 1), values.join(u','));
}

// A line that loses the second round's channel read and the third round's module read: each
// round sends what the window's poll sends, the channels' read and the module's, and its row
// records only the read that went unanswered.
void tst_e2e_ctl::watchRecordsOnlyWhatWasMissed() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    // The first option counts reads at 0x0028 and loses the reply to the second; the other counts
    // reads at 0x0005 and loses each third one. In a row, column 0 is the time, 1 to 8 the
    // channels, 9 the module temperature and the last one the note.
    Module module(kSteady + QStringList{"--drop-at", "2:00030028", "--drop-every", "3:00030005",
                                        "--log", log});
    QVERIFY(module.start());
    const QString csv = dir.filePath(QStringLiteral("trend.csv"));
    const Finished run = module.run(
        {"read", "temps", "--watch", "0.2", "--count", "3", "--timeout", "1500", "--csv", csv});
    // The watch runs to its full count, yet the missed reads still decide the exit code.
    QVERIFY2(run.exitCode == 3, qPrintable(described(run)));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(1).section(u',', -1), QString());
    // The second round's channels: its module read still went out and was answered.
    QCOMPARE(rows.at(2).section(u',', 1, 8), QStringLiteral(",,,,,,,"));
    // Seven commas above are eight empty channels, while the module's value is there: one lost
    // reply must not blank the whole row.
    QVERIFY2(!rows.at(2).section(u',', 9, 9).isEmpty(), qPrintable(rows.at(2)));
    QCOMPARE(rows.at(2).section(u',', -1), QStringLiteral("通道温度无应答"));
    // The third round's module read.
    QCOMPARE(rows.at(3).section(u',', -1), QStringLiteral("模块温度无应答"));
    QFile frames(log);
    QVERIFY(frames.open(QIODevice::ReadOnly));
    // The requests in the order in which the simulator heard them, including those it left
    // unanswered.
    QStringList heard;
    for (const QString& line : QString::fromUtf8(frames.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("RX ")))
            heard.append(line.mid(3, 17));
    }
    const QStringList round = {"00 03 00 28 00 08", "00 03 00 05 00 01"};
    // Six bytes in hex take 17 characters, and "RX " is cut off before them. Exactly six requests
    // also shows that a lost read is not sent again within its round.
    QCOMPARE(heard, round + round + round);
}

// The port numbers and pins of the window's settings file: the same file, the same numbers.
void tst_e2e_ctl::portsAndSearchThroughTheWindowsSettings() {
    Module module(kSteady + QStringList{"--baud", "19200"});
    QVERIFY(module.start());
    const QString device = module.sim.devicePath();
    {
        // The inner block matters: the settings are written to disk when this object is destroyed,
        // and the program started below has to find them there.
        QSettings settings(QStringLiteral("qx40tool"), QStringLiteral("qx40tool"));
        settings.clear();
        settings.setValue(QStringLiteral("Ports/COM1"), device);
        // Numbers 2 to 16 are pinned to paths that do not exist, so no real serial port of the
        // machine can appear under them.
        for (int n = 2; n <= 16; ++n)
            settings.setValue(QStringLiteral("Ports/COM%1").arg(n),
                              QStringLiteral("/nonexistent/tty%1").arg(n));
    }
    Finished run = runCtl({"ports", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    const QJsonArray ports = jsonOf(run.out)["ports"].toArray();
    // Other ports may be listed as well, so only the pinned one is looked for.
    QVERIFY2(ports.contains(QJsonObject{{"port", 1}, {"device", device}}), qPrintable(run.out));
    run = runCtl({"--port", "COM1", "--rate", "19200", "read", "baud", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    QCOMPARE(run.out, QStringLiteral("{\"baud\": 19200}\n"));

    // The module runs at 19200, so 9600 has to be tried in vain first. Both steps must be
    // reported.
    run = runCtl({"search", "--ports", "1-2", "--rates", "9600,19200", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    QCOMPARE(jsonOf(run.out), (QJsonObject{{"port", 1}, {"device", device}, {"baud", 19200}}));
    // Progress goes to stderr, which leaves stdout as a single JSON object.
    QVERIFY2(run.err.contains(QStringLiteral("COM1, 9600 bit/s: 无应答")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("COM1, 19200 bit/s: 模块应答")), qPrintable(run.err));
}

void tst_e2e_ctl::stopEndsWithThePortClosed_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("interrupt") << SIGINT;
    QTest::newRow("terminate") << SIGTERM;
    QTest::newRow("reader gone") << SIGPIPE;
}

// Stopped in the middle of a watch, it closes its port (the lock file goes) and ends by the
// signal, as a shell loop around it expects; it says nothing.
void tst_e2e_ctl::stopEndsWithThePortClosed() {
    QFETCH(int, signal);
    Module module;
    QVERIFY(module.start());
    const QString device = module.sim.devicePath();
    QProcess process;
    // Without --count the watch has no end of its own, so only the signal can stop it.
    const QStringList watch = module.device() + QStringList{"read", "temps", "--watch", "0.2"};
    // Here the signal is not sent but arises by itself: head leaves, and the next write to the
    // pipe fails. With pipefail the shell returns the status of qx40ctl and not the success of
    // head.
    if (signal == SIGPIPE) {
        // The reader of a pipe ends after the first line: `qx40ctl … | head -n 1`.
        process.start(QStringLiteral("bash"),
                      QStringList{"-c", "set -o pipefail; \"$0\" \"$@\" | head -n 1",
                                  QStringLiteral(QX40CTL_PATH)} +
                          watch);
    } else {
        startCtl(process, watch);
        // The first line shows that the watch is under way with the port open. A signal sent
        // sooner could hit a program that is still starting.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), kRunWaitMs);
        // Seeing the lock file now gives its absence at the end a meaning.
        QVERIFY(!lockFileOf(device).isEmpty());
        ::kill(pid_t(process.processId()), signal);
    }
    const Finished run = finishedOf(process);
    // A shell reports a command ended by signal n as 128 + n, so 141 for SIGPIPE. Without a shell
    // in between, the signal itself is seen.
    if (signal == SIGPIPE)
        QVERIFY2(run.exitCode == 128 + SIGPIPE, qPrintable(described(run)));
    else
        QVERIFY2(run.signal == signal, qPrintable(described(run)));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY(lockFileOf(device).isEmpty());
    const Finished again = module.run({"read", "temps"});
    QVERIFY2(again.exitCode == 0, qPrintable(described(again)));
}

// The long --timeout keeps the program waiting for the lost reply until the signal comes.
// Otherwise the run could end on its own with a timeout.
void tst_e2e_ctl::stopMidWriteSaysHowFarItCame_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("out");
    // The write's reply goes missing; the signal comes while it is awaited.
    QTest::newRow("write offsets")
        << QStringList{"--drop-at", "1:001001F4"}
        << QStringList{"write", "offsets", "1,2,3,4,5,6,7,8", "--timeout", "30000"}
        << "qx40ctl: 已中断: CH1~CH8 偏移值: 未确认\n"
        << QStringList{};
    // Three states are told apart: the same as before, sent without an acknowledgement, and not
    // yet sent. Only the type of CH1 differs in the profile, so it alone is unconfirmed, while
    // each offset is still waiting for its write.
    QStringList fields = {"站地址: 1  相同", "波特率: 9600  相同", "CH1 传感器类型: K → J  未确认"};
    for (int ch = 2; ch <= kChannelCount; ++ch)
        fields.append(QStringLiteral("CH%1 传感器类型: K  相同").arg(ch));
    for (int ch = 1; ch <= kChannelCount; ++ch)
        fields.append(QStringLiteral("CH%1 偏移值: 0 → 1  未写入").arg(ch));
    // The module is read, then the types are written: that write's reply goes missing.
    QTest::newRow("profile apply")
        << QStringList{"--drop-at", "1:00100258"}
        << QStringList{"profile", "apply", "PROFILE", "--timeout", "30000"} << QString() << fields;
}

// Stopped while the module may already hold some fields, it says what it knows before it ends
// by the signal.
void tst_e2e_ctl::stopMidWriteSaysHowFarItCame() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    QFETCH(QStringList, out);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    Module module(kSteady + simulator + QStringList{"--log", log});
    QVERIFY(module.start());
    ModuleProfile profile;
    setFieldValue(profile, {ProfileField::Type, 1}, 1);
    // Offsets are kept in tenths, so 10 is the 1 of the expected "0 → 1".
    setRow(profile, ProfileField::Offset, {10, 10, 10, 10, 10, 10, 10, 10});
    arguments.replaceInStrings(QStringLiteral("PROFILE"), writeProfile(dir, profile));
    QProcess process;
    startCtl(process, module.device() + arguments);
    // Opens the log anew at each poll, because the simulator is still adding to it. A log that is
    // not there yet counts as not heard.
    const auto heardAWrite = [&log] {
        QFile frames(log);
        return frames.open(QIODevice::ReadOnly) && frames.readAll().contains("RX 00 10");
    };
    // The signal must come after the write was heard and while its reply is missing. Sent earlier,
    // no field would be in doubt.
    QTRY_VERIFY_WITH_TIMEOUT(heardAWrite(), kRunWaitMs);
    ::kill(pid_t(process.processId()), SIGINT);
    const Finished run = finishedOf(process);
    QVERIFY2(run.signal == SIGINT, qPrintable(described(run)));
    QCOMPARE(run.err, err);
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts), out);
}

// An empty out column has two uses: with code 0 it marks help text, which is checked only for a
// word it must hold, and with code 1 it marks a run that must print nothing on stdout.
void tst_e2e_ctl::commandLinesAgree_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    const QString version = QLatin1String(" ") + QLatin1String(QX40_VERSION) + u'\n';
    const QList<std::pair<QString, QString>> programs = {
        {QStringLiteral(QX40TOOL_PATH), QStringLiteral("qx40tool")},
        {QStringLiteral(QX40CTL_PATH), QStringLiteral("qx40ctl")},
        {QStringLiteral(QX40SIM_PATH), QStringLiteral("qx40sim")}};
    for (const auto& [path, name] : programs) {
        // The return type is spelled out because plain auto would try to copy the QTestData, and
        // the values have to be added to the row itself.
        const auto row = [&name](const char* what) -> QTestData& {
            return QTest::addRow("%s %s", qPrintable(name), what);
        };
        row("--version") << path << QStringList{"--version"} << 0 << name + version;
        row("--help") << path << QStringList{"--help"} << 0 << QString();
        row("-h") << path << QStringList{"-h"} << 0 << QString();
        // Usage errors end every program with the same code, before anything else happens.
        row("unknown option") << path << QStringList{"--no-such-option"} << 1 << QString();
        // QCommandLineParser brings this option along with its standard help option, so a program
        // has to turn it away on purpose.
        row("--help-all") << path << QStringList{"--help-all"} << 1 << QString();
        // In qx40ctl -v is an option of its own, used in the raw test; the other two programs must
        // refuse it.
        if (name != QLatin1String("qx40ctl"))
            row("-v") << path << QStringList{"-v"} << 1 << QString();
    }
    QTest::newRow("qx40tool argument")
        << QString(QX40TOOL_PATH) << QStringList{"COM1"} << 1 << QString();
}

// The three programs take --help and --version alike, and a usage error ends each with code 1
// and a word on stderr; the window's program answers all of it without a display.
void tst_e2e_ctl::commandLinesAgree() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The X11 platform, which aborts without a display, were a window system started.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    const Finished run = finishedOf(process);
    QVERIFY2(run.exitCode == exitCode && run.signal == 0, qPrintable(described(run)));
    // A usage error keeps stdout empty, so nothing wrong enters a pipe, and its message points to
    // --help.
    if (exitCode != 0) {
        QVERIFY2(run.out.isEmpty() && !run.err.isEmpty(), qPrintable(described(run)));
        QVERIFY2(run.err.contains(QStringLiteral("--help")), qPrintable(run.err));
    } else if (!out.isEmpty()) {
        QCOMPARE(run.out, out);
    } else {
        QVERIFY2(run.out.contains(QStringLiteral("--version")), qPrintable(run.out));
    }
}

// Whatever the tool writes to a reader that has gone fails, and the tool runs on: SIGPIPE does
// not end it, SIGTERM still does.
void tst_e2e_ctl::toolOutlivesAGoneReader() {
    // The tool's settings go to a directory of their own, so neither the user's configuration nor
    // an earlier run plays a part.
    QTemporaryDir home;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(QX40TOOL_PATH), QStringList{});
    QVERIFY(tool.waitForStarted(kRunWaitMs));
    const QString status = QStringLiteral("/proc/%1/status").arg(tool.processId());
    // Reads the set of ignored signals from Linux's /proc. The mask is hexadecimal, with bit n - 1
    // for signal n, so SIGPIPE, number 13, is 0x1000. If the process is gone the file cannot be
    // opened, and the answer is false.
    const auto ignoresSigpipe = [&] {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("SigIgn:"))
                return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGPIPE - 1)) & 1) != 0;
        }
        return false;
    };
    // The tool needs a moment before it ignores the signal, and one sent in that time would end
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(ignoresSigpipe(), kRunWaitMs);
    ::kill(pid_t(tool.processId()), SIGPIPE);
    ::kill(pid_t(tool.processId()), SIGTERM);
    const Finished run = finishedOf(tool);
    // Had SIGPIPE taken effect, it would have been the signal that ended the tool, as it was sent
    // first.
    QVERIFY2(run.signal == SIGTERM, qPrintable(described(run)));
}

void tst_e2e_ctl::calibrateAgainstAnIcePoint_data() {
    QTest::addColumn<int>("offsetSign");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("adjustment");
    // The offsets the module holds afterwards, CH1 to CH3.
    QTest::addColumn<QVariantList>("offsetsAfter");

    // CH1 reads 0.4 with offset 0, so it needs -0.4. CH2 reads -0.6 + 0.3 = -0.3, so 0.3 becomes
    // 0.6. CH3 reads 0 - 1.2 = -1.2, so -1.2 becomes 0.0.
    QTest::newRow("trimmed to read true")
        << 1 << 0 << "written_and_verified" << QVariantList{-0.4, 0.6, 0.0};
    // Here the offset is subtracted: giving CH1 -0.4 turns its reading of 0.4 into 0.8. The worse
    // result is noticed, the old offsets are written back and the run ends with code 4.
    QTest::newRow("a module that moves the wrong way keeps its offsets")
        << -1 << 4 << "restored" << QVariantList{0.0, 0.3, -1.2};
}

// Three channels in an ice point, each off by a known amount (one through its true value, two
// through their offsets as well), with jitter: `calibrate --adjust` brings them to read 0.0, or
// on a module that applies its offsets the other way, puts back what it found.
void tst_e2e_ctl::calibrateAgainstAnIcePoint() {
    QFETCH(int, offsetSign);
    QFETCH(int, exitCode);
    QFETCH(QString, adjustment);
    QFETCH(QVariantList, offsetsAfter);

    // The options are written as one text and split at the spaces once the sign is filled in. The
    // fixed seed makes the jitter repeatable from run to run.
    Module module(QStringLiteral("--temperature 1:0.4 --temperature 2:-0.6 --offset 2:0.3 "
                                 "--temperature 3:0 --offset 3:-1.2 --noise 1:0.04 --noise 2:0.04 "
                                 "--noise 3:0.04 --seed 7 --offset-sign %1")
                      .arg(offsetSign)
                      .split(u' '));
    QVERIFY(module.start());
    const Finished run = module.run({"calibrate", "--reference", "0", "--channels", "1-3",
                                     "--stable-count", "5", "--adjust", "--json"});
    QVERIFY2(run.exitCode == exitCode, qPrintable(described(run)));
    const QJsonObject result = jsonOf(run.out.trimmed());
    QCOMPARE(result.value("ending").toString(), QStringLiteral("completed"));
    // The report's verdict and the exit code have to agree in both rows.
    QCOMPARE(result.value("passed").toBool(), exitCode == 0);
    QVERIFY(result.value("tool").toString().startsWith(QStringLiteral("qx40ctl ")));
    const QJsonArray channels = result.value("channels").toArray();
    QCOMPARE(channels.size(), 3);
    for (const QJsonValue& value : channels) {
        const QJsonObject channel = value.toObject();
        const QString name = channel.value("channel").toString();
        QVERIFY2(channel.value("adjustment").toString() == adjustment, qPrintable(name));
        // as_found is measured before the change and as_left after it. The limit of 0.25 below
        // leaves room for jitter of 0.04 under the smallest error, 0.3 on CH2.
        const QJsonObject found = channel.value("as_found").toObject();
        const QJsonObject left = channel.value("as_left").toObject();
        QCOMPARE(found.value("state").toString(), QStringLiteral("stable"));
        QCOMPARE(left.value("state").toString(), QStringLiteral("stable"));
        // Off by 0.4, 0.3 and 1.2 as found; twice that the wrong way, or within the jitter.
        QVERIFY2(std::abs(found.value("error").toDouble()) >= 0.25, qPrintable(name));
        if (exitCode == 0) {
            QVERIFY2(std::abs(left.value("error").toDouble()) <= 0.1, qPrintable(name));
            QVERIFY2(channel.value("passed").toBool(), qPrintable(name));
        } else {
            // The offsets are back in place by the end, yet as_left shows the larger error: it was
            // measured with the trial offsets, before they were withdrawn.
            QVERIFY2(std::abs(left.value("error").toDouble()) >
                         std::abs(found.value("error").toDouble()),
                     qPrintable(name));
        }
    }
    // What the module holds now, read apart from the run.
    const Finished offsets = module.run({"read", "offsets", "--json"});
    QVERIFY2(offsets.exitCode == 0, qPrintable(described(offsets)));
    const QVariantList held =
        jsonOf(offsets.out.trimmed()).value("offsets").toArray().toVariantList();
    // Only the first three channels took part. The values come from a separate read, so a report
    // that merely claimed the change would not pass.
    QCOMPARE(held.mid(0, 3), offsetsAfter);
}

// The test opens no window itself, so QCoreApplication is enough. The moc file is included after
// it because the class with Q_OBJECT is defined in this source and not in a header.
QX40_SHARDED_TEST_MAIN(tst_e2e_ctl, QCoreApplication)
#include "tst_e2e_ctl.moc"
