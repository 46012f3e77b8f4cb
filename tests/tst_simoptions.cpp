/*
 * Checks the simulator's command line twice over: the parser is called directly to see which
 * arguments it refuses and what the others turn into, then the simulator is started as a process
 * and its bytes are read from its pty. The first part compares parsed values, times and
 * temperatures being held in thousandths. The second writes requests through RawLine and compares
 * what comes back with the bytes a row expects. coursesText() flattens the module's time courses
 * into one string, so one comparison covers them together.
 */
#include "protocol/codec.h"
#include "sim/simoptions.h"
#include "support/frames.h"
#include "support/simprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// An upper limit, not a pause: reading stops as soon as the expected bytes are in. It has to stay
// well above the longest delay a row asks for, 1500 ms at present, plus the time the simulator
// needs to react.
constexpr int kReplyWaitMs = 5000;

// The parser takes a list with the program's name first, as QCoreApplication::arguments() gives
// it. Without the name the first real argument would stand in its place.
QStringList withProgram(QStringList arguments) {
    arguments.prepend(QStringLiteral("qx40sim"));
    return arguments;
}

// The kinds come in a fixed order, ramps, steps, fault spans, temperatures, noises, offsets and
// settles, whatever their order on the command line. Within a kind the order of the list is kept,
// so the text also shows whether entries were swapped. A module without courses gives an empty
// string, which the test of the defaults relies on.
QString coursesText(const ModuleModel::Options& module) {
    QStringList parts;
    for (const ModuleModel::Ramp& ramp : module.ramps)
        parts << QStringLiteral("ramp %1:%2").arg(ramp.channel).arg(ramp.milliDegreesPerSecond);
    for (const ModuleModel::Step& step : module.steps)
        parts << QStringLiteral("step %1:%2:%3")
                     .arg(step.channel)
                     .arg(step.atMs)
                     .arg(step.milliDegrees);
    for (const ModuleModel::FaultSpan& span : module.faultSpans)
        parts << QStringLiteral("fault %1:%2:%3").arg(span.channel).arg(span.fromMs).arg(span.toMs);
    // Three lists share one element type, so a loop over name and list replaces three alike. They
    // are held by pointer, which spares a copy and is sound because the module outlives the loop.
    const std::pair<const char*, const QList<ModuleModel::ChannelDegrees>*> lists[] = {
        {"temperature", &module.temperatures},
        {"noise", &module.noises},
        {"offset", &module.offsets}};
    for (const auto& [name, list] : lists) {
        for (const ModuleModel::ChannelDegrees& value : *list)
            parts << QStringLiteral("%1 %2:%3")
                         .arg(QLatin1String(name))
                         .arg(value.channel)
                         .arg(value.milliDegrees);
    }
    for (const ModuleModel::Settle& settle : module.settles)
        parts << QStringLiteral("settle %1:%2").arg(settle.channel).arg(settle.timeConstantMs);
    return parts.join(u' ');
}

// The host's side of the simulator's pty, opened raw: it keeps the 9600 bit/s 8N1 the
// simulator set up.
class RawLine {
public:
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal. With O_NONBLOCK a read
    // without data returns at once, so the waiting is left to poll() and its time limit. A failed
    // open leaves -1, which the caller finds out through isOpen().
    explicit RawLine(const QString& device)
        : m_fd(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~RawLine() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns its descriptor. A copy would close the same number a second time, possibly
    // after it had been given to another file.
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // True only if a single call took all the bytes. A partial write counts as a failure and is
    // not continued, which suits the few short requests sent here.
    bool write(const QByteArray& bytes) {
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // What arrives until `count` bytes are in or the wait is over.
    QByteArray read(qsizetype count, int waitMs) {
        QByteArray bytes;
        // One deadline spans the whole call, so bytes trickling in do not extend the wait.
        const QDeadlineTimer deadline(waitMs);
        while (bytes.size() < count && !deadline.hasExpired()) {
            pollfd pfd{m_fd, POLLIN, 0};
            // The time still left shrinks from round to round. A timeout and an interrupted call
            // both lead back to the loop's condition, which decides whether any time remains.
            if (::poll(&pfd, 1, int(deadline.remainingTime())) <= 0)
                continue;
            // A read takes what has arrived, up to 256 bytes, not just what is still wanted. The
            // result can therefore be longer than `count`, and callers cut it.
            char chunk[256];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n > 0)
                bytes.append(chunk, n);
        }
        return bytes;
    }

private:
    int m_fd;
};

} // namespace

// The simulator's command line, and that its reply faults and time courses reach the line.
class tst_simoptions : public QObject {
    Q_OBJECT
private slots:
    void refusesBadArguments_data();
    void refusesBadArguments();
    void readsEveryOption();
    void defaultsLeaveModuleAndLineAlone();
    void optionsReachTheLine_data();
    void optionsReachTheLine();
    void positionalArgumentEndsTheSimulator();
};

// Most rows expect only the option's name or the start of its message, so the wording behind it
// can change freely. Where a row quotes more, as with "twice for channel 2", it tells apart
// refusals that would otherwise look the same.
void tst_simoptions::refusesBadArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // a part of the message

    QTest::newRow("positional argument") << QStringList{"57600"} << "unexpected argument '57600'";
    QTest::newRow("positional after options")
        << QStringList{"--baud", "57600", "extra"} << "unexpected argument 'extra'";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'";
    QTest::newRow("value missing") << QStringList{"--baud"} << "Missing value";
    QTest::newRow("baud 43000") << QStringList{"--baud", "43000"} << "--baud";
    QTest::newRow("fault channel 9") << QStringList{"--fault", "9"} << "--fault";
    QTest::newRow("split into 0") << QStringList{"--split", "0"} << "--split must be";
    QTest::newRow("negative reply delay")
        << QStringList{"--reply-delay", "-1"} << "--reply-delay must be";
    QTest::newRow("ramp without a rate") << QStringList{"--ramp", "2"} << "--ramp 2:";
    QTest::newRow("ramp on channel 0") << QStringList{"--ramp", "0:1"} << "--ramp 0:1:";
    QTest::newRow("ramp with four places") << QStringList{"--ramp", "2:0.1234"} << "--ramp";
    QTest::newRow("ramp with a comma") << QStringList{"--ramp", "2:0,5"} << "--ramp";
    // Just past a limit of 1000 degrees per second. The minus sign shows that the limit applies to
    // falling ramps as well.
    QTest::newRow("ramp too fast") << QStringList{"--ramp", "2:-1000.001"} << "--ramp";
    QTest::newRow("two ramps on one channel")
        << QStringList{"--ramp", "2:1", "--ramp", "2:2"} << "twice for channel 2";
    QTest::newRow("step at a negative time") << QStringList{"--step", "3:-1:5"} << "--step";
    // The register counts tenths of a degree in a signed 16-bit word: 3276.8 degrees would be
    // 32768, one more than the 32767 it can hold.
    QTest::newRow("step beyond the register") << QStringList{"--step", "3:1:3276.8"} << "--step";
    QTest::newRow("step without its jump") << QStringList{"--step", "3:1"} << "--step";
    QTest::newRow("fault span ending before it starts")
        << QStringList{"--fault-for", "4:8:5"} << "--fault-for";
    QTest::newRow("fault span of no length")
        << QStringList{"--fault-for", "4:5:5"} << "--fault-for";
    // Read as channel and value, "0.5" has no colon and so names no channel.
    QTest::newRow("temperature without a channel")
        << QStringList{"--temperature", "0.5"} << "--temperature 0.5:";
    QTest::newRow("two temperatures on one channel")
        << QStringList{"--temperature", "1:0", "--temperature", "1:2"} << "twice for channel 1";
    QTest::newRow("noise of nothing") << QStringList{"--noise", "1:0"} << "--noise 1:0:";
    QTest::newRow("negative noise") << QStringList{"--noise", "1:-0.1"} << "--noise 1:-0.1:";
    QTest::newRow("offset beyond the register")
        << QStringList{"--offset", "3:3276.8"} << "--offset 3:3276.8:";
    QTest::newRow("settle without time") << QStringList{"--settle", "1:0"} << "--settle 1:0:";
    QTest::newRow("offset sign 2") << QStringList{"--offset-sign", "2"} << "--offset-sign must";
    QTest::newRow("negative seed") << QStringList{"--seed", "-1"} << "--seed must";
    QTest::newRow("drop at request 0") << QStringList{"--drop-at", "0"} << "--drop-at";
    QTest::newRow("drop list with a gap") << QStringList{"--drop-at", "2,,5"} << "--drop-at";
    QTest::newRow("drop every 0th") << QStringList{"--drop-every", "0"} << "--drop-every must be";
    // Three hex digits do not make whole bytes, so the pattern cannot be compared with the start
    // of a request.
    QTest::newRow("drop at a pattern of an odd digit")
        << QStringList{"--drop-at", "2:000"} << "--drop-at must";
    QTest::newRow("drop every, a list")
        << QStringList{"--drop-every", "2,3:0003"} << "--drop-every must be";
    QTest::newRow("drop every with an empty pattern")
        << QStringList{"--drop-every", "1:"} << "--drop-every must be";
    QTest::newRow("exception at a word") << QStringList{"--exception-at", "x"} << "--exception-at";
    QTest::newRow("exception at a pattern not hex")
        << QStringList{"--exception-at", "1:0G"} << "--exception-at";
    QTest::newRow("exception code 00")
        << QStringList{"--exception-code", "00"} << "--exception-code";
    QTest::newRow("exception code of one digit")
        << QStringList{"--exception-code", "4"} << "--exception-code";
    QTest::newRow("exception code of two bytes")
        << QStringList{"--exception-code", "01 02"} << "--exception-code";
    QTest::newRow("prefix not hex") << QStringList{"--prefix", "0G"} << "--prefix";
    // Prefix bytes have to be separated, as in "00 FF". Request patterns are more lenient: other
    // tests here pass both "00030003" and "00 03 00 03".
    QTest::newRow("prefix bytes run together") << QStringList{"--prefix", "00FF"} << "--prefix";
    QTest::newRow("foreign frames every 0 ms")
        << QStringList{"--foreign-every", "0"} << "--foreign-every must be";
    QTest::newRow("reply delay for a pattern not hex")
        << QStringList{"--reply-delay", "3000:0G"} << "--reply-delay must be";
    QTest::newRow("reply delay with an empty pattern")
        << QStringList{"--reply-delay", "3000:"} << "--reply-delay must be";
    // Only the delay without a pattern is limited to one. Delays with a pattern are rules beside
    // it, and readsEveryOption() gives one of each.
    QTest::newRow("two plain reply delays")
        << QStringList{"--reply-delay", "10", "--reply-delay", "20"} << "at most once";
    QTest::newRow("foreign shape without foreign frames")
        << QStringList{"--foreign-shape"} << "--foreign-shape needs --foreign-every";
    QTest::newRow("stall without its length")
        << QStringList{"--stall-at", "3"} << "--stall-at and --stall-for go together";
    QTest::newRow("stall at request 0")
        << QStringList{"--stall-at", "0", "--stall-for", "10"} << "--stall-at must be";
}

// The refusal and its reason are checked separately: parse() has to return false, and errorText()
// has to name the cause. The full message is printed if the expected part is not in it.
void tst_simoptions::refusesBadArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    SimulatorCommandLine commandLine;
    QVERIFY(!commandLine.parse(withProgram(arguments)));
    QVERIFY2(commandLine.errorText().contains(error), qPrintable(commandLine.errorText()));
}

// Gives the options in one command line, so that one overwriting another would show. Several come
// twice, such as --step and --temperature, to prove that their entries are collected.
void tst_simoptions::readsEveryOption() {
    SimulatorCommandLine commandLine;
    QStringList arguments =
        QStringLiteral("--baud 57600 --fault 8 --ramp 2:0.5 --ramp 3:-1.25 --step 4:1.5:-2 "
                       "--step 4:3:0.05 --fault-for 5:10:20.5 --exception-at 1,4 "
                       "--exception-code 0b --drop-every 3 --drop-at 2,7 --foreign-every 250 "
                       "--reply-delay 1500 --split 2 --split-gap 60 --vanish-after 4 "
                       "--vanish-for 2500 --flood 3 --bad-crc --double --echo --exception "
                       "--link /tmp/qx40 --log /tmp/qx40.log --reply-delay 3000:00030028 "
                       "--foreign-shape --stall-at 5 --stall-for 8000 --temperature 1:0.3 "
                       "--temperature 2:-5 --noise 1:0.05 --offset 3:-0.8 --settle 1:2.5 "
                       "--seed 42 --offset-sign -1")
            .split(u' ');
    // The prefix contains a space and would be torn apart by the split above, so it is added as an
    // argument of its own. Its lower-case digits have to be accepted too.
    arguments << QStringLiteral("--prefix") << QStringLiteral("00 ff");
    QVERIFY2(commandLine.parse(withProgram(arguments)), qPrintable(commandLine.errorText()));
    const SimulatorOptions& options = commandLine.options();

    QCOMPARE(options.module.baudIndex, 10);
    QCOMPARE(options.module.faultChannel, 8);
    // Seconds become milliseconds and degrees thousandths, without loss: "4:1.5:-2" is channel 4,
    // 1500 ms, -2000, and "5:10:20.5" runs from 10000 to 20500 ms.
    QCOMPARE(coursesText(options.module),
             QStringLiteral("ramp 2:500 ramp 3:-1250 step 4:1500:-2000 "
                            "step 4:3000:50 fault 5:10000:20500 temperature 1:300 "
                            "temperature 2:-5000 noise 1:50 offset 3:-800 settle 1:2500"));
    QCOMPARE(options.module.seed, 42u);
    QCOMPARE(options.module.offsetSign, -1);
    QCOMPARE(options.module.exceptionAt.at, (QList<int>{1, 4}));
    QCOMPARE(int(options.module.exceptionCode), 0x0B);
    QVERIFY(options.module.exceptionReplies);

    // A copy, because asking dropsReplyTo() counts the request and so changes the object.
    LineFaults line = options.line;
    QList<int> dropped;
    for (int number = 1; number <= 10; ++number) {
        if (line.dropsReplyTo(crcFrame("000300010001")))
            dropped << number;
    }
    // The two drop options add up: every third request gives 3, 6 and 9, the list gives 2 and 7.
    // Ten requests are enough to show three rounds of the first.
    QCOMPARE(dropped, (QList<int>{2, 3, 6, 7, 9}));
    QCOMPARE(line.prefix, QByteArray::fromHex("00FF"));
    QCOMPARE(line.foreignEveryMs, 250);
    QCOMPARE(line.replyDelayMs, 1500);
    QCOMPARE(line.delayRules.size(), 1);
    // This request begins with the rule's pattern 00030028 and waits 3000 ms. The next one, for
    // register 0x0029, does not, and falls back to the plain delay of 1500. The plain delay is not
    // stored as a rule, hence the size of 1 above.
    QCOMPARE(line.replyDelayFor(crcFrame("000300280008")), 3000);
    QCOMPARE(line.replyDelayFor(crcFrame("000300290001")), 1500);
    QVERIFY(line.foreignShape);
    QCOMPARE(line.stallAt, 5);
    QCOMPARE(line.stallForMs, 8000);
    QCOMPARE(line.splitPieces, 2);
    QCOMPARE(line.splitGapMs, 60);
    QCOMPARE(line.vanishAfter, 4);
    QCOMPARE(line.vanishForMs, 2500);
    QCOMPARE(line.floodSeconds, 3);
    QVERIFY(line.badCrc && line.doubleReply && line.echo);
    QCOMPARE(options.linkPath, QStringLiteral("/tmp/qx40"));
    QCOMPARE(options.logPath, QStringLiteral("/tmp/qx40.log"));
}

// Guards what a simulator started without options does: no faults, no courses, replies in one
// piece. The same object then parses further command lines, so parse() has to clear what an
// earlier call left.
void tst_simoptions::defaultsLeaveModuleAndLineAlone() {
    SimulatorCommandLine commandLine;
    QVERIFY(commandLine.parse(withProgram({})));
    QVERIFY(!commandLine.helpAsked());
    const SimulatorOptions& options = commandLine.options();
    QCOMPARE(options.module.baudIndex, 5);
    QCOMPARE(options.module.faultChannel, 0);
    QCOMPARE(int(options.module.exceptionCode), 0x04);
    QVERIFY(!options.module.exceptionReplies && options.module.exceptionAt.isEmpty());
    QCOMPARE(coursesText(options.module), QString());
    QCOMPARE(options.module.offsetSign, 1);
    QCOMPARE(options.module.seed, 1u);
    LineFaults line = options.line;
    QVERIFY(line.dropEvery.isEmpty() && line.dropAt.isEmpty());
    // Asking ten times matters, as a drop setting that slipped in might only strike at a later
    // request.
    for (int number = 1; number <= 10; ++number)
        QVERIFY(!line.dropsReplyTo(crcFrame("000300010001")));
    QVERIFY(options.line.prefix.isEmpty());
    QCOMPARE(options.line.foreignEveryMs, 0);
    QCOMPARE(options.line.splitPieces, 1);

    QVERIFY(commandLine.parse(withProgram({"--help"})));
    QVERIFY(commandLine.helpAsked());
    QVERIFY(commandLine.helpText().contains(QStringLiteral("--foreign-every <MS>")));
    QVERIFY(commandLine.helpText().contains(QStringLiteral("--version")));
    QVERIFY(commandLine.parse(withProgram({"--version"})));
    // helpAsked() was true after the previous parse, so this also proves that it was reset.
    QVERIFY(commandLine.versionAsked() && !commandLine.helpAsked());
    // As in the package's other programs: no --help-all, and -v is no option.
    for (const char* refused : {"--help-all", "-v"})
        QVERIFY2(!commandLine.parse(withProgram({refused})), refused);
}

// A row's requests are written at once, and `received` lists the replies in the order they reach
// the line. In the row dropping the second read by pattern, the third request is the second to
// match, so its baud reply is the one left out between the two address replies.
void tst_simoptions::optionsReachTheLine_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArrayList>("requests"); // written together
    QTest::addColumn<QByteArray>("received");

    // Station address (1) and baud setting (5) do not drift, so their replies are known.
    const QByteArray readAddress = crcFrame("00 03 00 01 00 01");
    const QByteArray readBaud = crcFrame("00 03 00 03 00 01");
    const QByteArray addressReply = crcFrame("00 03 02 00 01");
    const QByteArray baudReply = crcFrame("00 03 02 00 05");
    QTest::newRow("prefix") << QStringList{"--prefix", "00 FF"} << QByteArrayList{readAddress}
                            << QByteArray::fromHex("00FF") + addressReply;
    QTest::newRow("the first reply dropped")
        << QStringList{"--drop-at", "1"} << QByteArrayList{readAddress, readBaud} << baudReply;
    QTest::newRow("every third reply dropped")
        << QStringList{"--drop-every", "3"}
        << QByteArrayList{readAddress, readAddress, readAddress, readBaud}
        << addressReply + addressReply + baudReply;
    // The patterns count only the requests that begin with them: the second read of the baud
    // setting is its fourth request, the first write the third.
    QTest::newRow("the second read of one register dropped, by pattern")
        << QStringList{"--drop-at", "2:00 03 00 03"}
        << QByteArrayList{readBaud, readAddress, readBaud, readAddress}
        << baudReply + addressReply + addressReply;
    // "1:" before the pattern means each match, so both baud reads stay without a reply and only
    // the address read is answered.
    QTest::newRow("every read of one register dropped, by pattern")
        << QStringList{"--drop-every", "1:00030003"}
        << QByteArrayList{readBaud, readAddress, readBaud} << addressReply;
    // The write is the third request but the first to match 0006, so the reads around it are
    // answered as usual. Its refusal is 0x06 + 0x80 = 0x86 with the default code 04.
    QTest::newRow("the first write answered with an exception, by pattern")
        << QStringList{"--exception-at", "1:0006"}
        << QByteArrayList{readAddress, readBaud, crcFrame("00 06 01 F4 00 05"), readBaud}
        << addressReply + baudReply + crcFrame("00 86 04") + baudReply;
    QTest::newRow("the first request answered with exception 0B")
        << QStringList{"--exception-at", "1", "--exception-code", "0B"}
        << QByteArrayList{readAddress, readBaud} << crcFrame("00 83 0B") + baudReply;
    // No request is written: the frame has to come from the simulator's own timer. It is read
    // while waiting for the 9 bytes expected.
    QTest::newRow("foreign frame") << QStringList{"--foreign-every", "100"} << QByteArrayList{}
                                   << crcFrame("05 03 04 01 F4 00 00");
    // The frame copies the layout of the last answer, one register behind byte count 2, but comes
    // from address 05. The interval is ten times that of the row above, which leaves the request
    // and its reply time to come first.
    QTest::newRow("foreign frame of the shape of the last request's answer")
        << QStringList{"--foreign-every", "1000", "--foreign-shape"} << QByteArrayList{readAddress}
        << addressReply + crcFrame("05 03 02 01 F4");
    // The address read's reply waits: the baud setting's comes first.
    QTest::newRow("a reply delay for one register only")
        << QStringList{"--reply-delay", "1500:00 03 00 01"} << QByteArrayList{readAddress, readBaud}
        << baudReply + addressReply;
    // Both replies are only late, not lost or reordered, so the expected bytes are those of a run
    // without a stall.
    QTest::newRow("a stall, then every reply held back")
        << QStringList{"--stall-at", "1", "--stall-for", "300"}
        << QByteArrayList{readAddress, readBaud} << addressReply + baudReply;
    // The span starts at 0 and lasts 1000 seconds, so the read falls inside it however long the
    // simulator takes to start.
    QTest::newRow("fault span from the start")
        << QStringList{"--fault-for", "1:0:1000"} << QByteArrayList{crcFrame("00 03 00 28 00 01")}
        << crcFrame("00 03 02 F8 00");
    // 0x04D3 is 1235. The step of 100 degrees accounts for 1000 tenths of it, leaving 235, or 23.5
    // degrees, as the value without the step.
    QTest::newRow("step at the start")
        << QStringList{"--step", "1:0:100"} << QByteArrayList{crcFrame("00 03 00 28 00 01")}
        << crcFrame("00 03 02 04 D3");
}

void tst_simoptions::optionsReachTheLine() {
    QFETCH(QStringList, options);
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArray, received);

    // start() comes before devicePath(), as the pty is opened by the simulator. Being declared
    // later, `line` is destroyed first, so the test's end of the pty is closed before the process
    // object goes.
    SimulatorProcess sim(options);
    QVERIFY(sim.start());
    RawLine line(sim.devicePath());
    QVERIFY(line.isOpen());
    // The requests go out without pauses, so the simulator has to separate them by their length.
    QVERIFY(line.write(requests.join()));
    const QByteArray bytes = line.read(received.size(), kReplyWaitMs);
    // Only as many bytes as expected are compared, since periodic foreign frames may follow them.
    // A dropped reply therefore shows through the next one expected in its place. Hex text makes a
    // mismatch readable.
    QCOMPARE(Module1::GetHEXString(bytes.left(received.size())), Module1::GetHEXString(received));
}

void tst_simoptions::positionalArgumentEndsTheSimulator() {
    // Used to start at 9600 bit/s as if nothing had been given.
    SimulatorProcess sim({QStringLiteral("57600")});
    QVERIFY(!sim.start());
    // The process may already have ended when start() returns, and waitForFinished() returns false
    // for one that is not running. The state is therefore asked first.
    QVERIFY(sim.process().state() == QProcess::NotRunning ||
            sim.process().waitForFinished(kReplyWaitMs));
    // The exit code means something only after a normal exit, so a crash is ruled out before it is
    // compared.
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 1);
}

// The tests that start a process need an application object but no display, which this main
// provides through QCoreApplication.
QTEST_GUILESS_MAIN(tst_simoptions)
#include "tst_simoptions.moc"
