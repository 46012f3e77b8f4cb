// One `qx40ctl read temps` as a whole process (start, settings, port map, open, request, reply,
// close, exit) beside the same request through the same session inside this process, in turn,
// against the same simulator line: the difference is what the process costs beyond the line's
// own time. Beside it, the time the frames would take on a wire at the rate: a pseudo-terminal
// hands them over at once, and the answer is decoded at its last byte. With --device a device
// server's endpoint (or any device) takes the place of the pinned port. With --warm each session
// makes one untimed request before the timed one, so a network line's connection is up, as the
// window's is long before a click.
#include "benchprobe.h"
#include "ctl/ctlio.h"
#include "ctl/ctlsession.h"
#include "median.h"
#include "protocol/codec.h"
#include "protocol/replymatch.h"
#include "protocol/temperatures.h"
#include "serial/rates.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double msSince(qint64 startNs) {
    return double(BenchProbe::monotonicNs() - startNs) / 1e6;
}

// The whole process, from just before its spawn to its end; its output goes to /dev/null.
double processRun(const QByteArray& program, const QList<QByteArray>& arguments, bool& ok) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(program.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    const qint64 start = BenchProbe::monotonicNs();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ) != 0) {
        ok = false;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = msSince(start);
    posix_spawn_file_actions_destroy(&actions);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption ctlOption(QStringLiteral("ctl"), QStringLiteral("qx40ctl"),
                                       QStringLiteral("PATH"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("the simulator's port number, pinned in "
                                                       "the window's settings"),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs of each"),
                                        QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption deviceOption(
        QStringLiteral("device"), QStringLiteral("the device or endpoint, in place of --port"),
        QStringLiteral("PATH"));
    const QCommandLineOption warmOption(
        QStringLiteral("warm"), QStringLiteral("one untimed request before each timed one"));
    parser.addOptions({ctlOption, portOption, runsOption, deviceOption, warmOption});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int port = parser.value(portOption).toInt();
    const QByteArray program = parser.value(ctlOption).toLocal8Bit();
    const QString device = parser.value(deviceOption);
    const QList<QByteArray> arguments =
        device.isEmpty() ? QList<QByteArray>{"--port", QByteArray::number(port), "read", "temps"}
                         : QList<QByteArray>{"--device", device.toLocal8Bit(), "read", "temps"};

    Ctl::LineChoice line;
    line.port = port;
    line.device = device;
    Ctl::Output diagnostics(STDERR_FILENO);
    const QString request = ChannelTemperatures::readAllRequest();
    const QByteArray frame = Module1::BuildFrame(request).value();
    const int lineBytes = int(frame.size()) + ReplyMatch::answerLength(frame).value();
    const double wireMs = double(lineBytes) * Rates::kBitsPerByte * 1000 / line.rate;

    std::vector<double> cycle, process, overhead;
    bool ok = true;
    for (int run = 0; run <= runs; ++run) {
        double cycleMs = 0;
        {
            Ctl::CtlSession session(line, diagnostics, false);
            if (!session.open(line.rate))
                return 1;
            if (parser.isSet(warmOption))
                ok = ok && session.request(ChannelTemperatures::kReadAllCode, request).kind ==
                               RequestOutcome::Answered;
            const qint64 start = BenchProbe::monotonicNs();
            const RequestOutcome outcome =
                session.request(ChannelTemperatures::kReadAllCode, request);
            cycleMs = msSince(start);
            ok = ok && outcome.kind == RequestOutcome::Answered;
        }
        const double processMs = processRun(program, arguments, ok);
        // The first of each fills the caches.
        if (run == 0)
            continue;
        cycle.push_back(cycleMs);
        process.push_back(processMs);
        overhead.push_back(processMs - cycleMs);
    }
    if (!ok) {
        std::fprintf(stderr, "a request or a run failed\n");
        return 1;
    }
    BenchProbe::report("ctl_runs", runs);
    BenchProbe::report("ctl_wire_ms", wireMs);
    BenchProbe::report("ctl_cycle_ms", median(cycle));
    BenchProbe::report("ctl_process_ms", median(process));
    // Each process beside the request made just before it, so slow spells of the machine fall on
    // both.
    BenchProbe::report("ctl_overhead_ms", median(overhead));
    BenchProbe::report("ctl_process_max_ms", *std::max_element(process.begin(), process.end()));
    return 0;
}
