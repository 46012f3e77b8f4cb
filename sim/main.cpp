/*
 * Runs a simulated module on a pseudo-terminal until a signal stops it. Bytes from the host go
 * through the framer to the model, whose reply is then altered, delayed, held, split or dropped as
 * the command line asks before it is written back. Everything runs on one event loop, so the
 * timers and the state flags they share need no locks. All times are milliseconds of one clock,
 * and a generation number ties each scheduled piece of a reply to the line it was meant for. Stop
 * signals reach the loop through a pipe, so that the simulator's destructor can remove its link.
 */
#include "profiles/toolversion.h"
#include "protocol/codec.h"
#include "sim/modulemodel.h"
#include "sim/ptyline.h"
#include "sim/requestframer.h"
#include "sim/simoptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The device, its link or the log cannot be made, at the start or after the device vanished.
constexpr int kNoDeviceExitCode = 2;

// Read end first, write end second. main() watches the read end with a socket notifier.
int signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write() is one of them, Qt's quit()
// is not, so the handler just leaves a byte for the event loop.
void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Holds the module on the pty and applies the line faults asked for on the command line.
class Simulator : public QObject {
public:
    explicit Simulator(const SimulatorOptions& options)
        : model_(options.module), faults_(options.line), linkPath_(options.linkPath) {
        // The course of the temperatures, the reply ends and the foreign frames are all timed
        // against this clock, so it starts once and is not restarted when the device comes back.
        clock_.start();
        log_.setFileName(options.logPath);
        silence_.setSingleShot(true);
        silence_.setInterval(kSilenceMs);
        // An incomplete request gets no end mark of its own: once the line has been quiet for
        // kSilenceMs, the framer is told so and hands over what it makes of the bytes.
        connect(&silence_, &QTimer::timeout, this, [this] { handleFrames(framer_.silence()); });
        drift_.setInterval(kDriftMs);
        connect(&drift_, &QTimer::timeout, this, [this] { model_.drift(++driftStep_); });
        drift_.start();
        connect(&line_, &PtyLine::bytesReceived, this, &Simulator::onBytes);
        connect(&line_, &PtyLine::hostOpened, this, [this] { note("host opened the line"); });
        connect(&line_, &PtyLine::hostClosed, this, [this] {
            // A request half received from one host must not be joined to the first bytes of the
            // next.
            framer_ = RequestFramer();
            note("host closed the line");
        });
        connect(&line_, &PtyLine::floodFinished, this, [this] { note("flood over"); });
        if (faults_.foreignEveryMs > 0) {
            foreign_.setInterval(faults_.foreignEveryMs);
            connect(&foreign_, &QTimer::timeout, this, [this] {
                foreignDue_ = true;
                sendForeignWhenClear();
            });
            foreign_.start();
            foreignRetry_.setSingleShot(true);
            connect(&foreignRetry_, &QTimer::timeout, this, &Simulator::sendForeignWhenClear);
        }
    }

    ~Simulator() override { removeLink(); }

    bool start(QString* error) {
        if (!log_.fileName().isEmpty()) {
            // The log is opened before the line, so that the notes openLine() writes are already
            // recorded.
            logOpen_ = log_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
            if (!logOpen_) {
                *error = QStringLiteral("%1: %2").arg(log_.fileName(), log_.errorString());
                return false;
            }
        }
        return openLine(error);
    }

private:
    static constexpr int kSilenceMs = 50;
    static constexpr int kDriftMs = 1000;
    static constexpr int kVanishGraceMs = 100;

    // Used at the start and again by comeBack(). The slave path may differ each time, so the link
    // is pointed anew and the path printed again.
    bool openLine(QString* error) {
        if (!line_.open(error))
            return false;
        ++generation_;
        if (!linkPath_.isEmpty() && !pointLink(error))
            return false;
        std::printf("%s\n", qPrintable(line_.slavePath()));
        // Standard output is buffered when it is a pipe, and a program that waits for the path
        // would otherwise not get it while the simulator runs.
        std::fflush(stdout);
        note(QStringLiteral("line at %1, module at %2 bit/s")
                 .arg(line_.slavePath())
                 .arg(model_.baudRate()));
        return true;
    }

    bool pointLink(QString* error) {
        const QByteArray link = QFile::encodeName(linkPath_);
        struct stat st {};
        // lstat() looks at the link itself, so a dangling link from an earlier run is replaced,
        // while a file or folder of that name is left alone.
        if (::lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            *error = QStringLiteral("%1 exists and is not a symlink").arg(linkPath_);
            return false;
        }
        // Renaming a fresh link over the old one never leaves the path missing.
        const QByteArray temporary = link + ".new";
        ::unlink(temporary.constData());
        if (::symlink(QFile::encodeName(line_.slavePath()).constData(), temporary.constData()) !=
                0 ||
            ::rename(temporary.constData(), link.constData()) != 0) {
            *error = QStringLiteral("%1: %2").arg(linkPath_, qt_error_string(errno));
            ::unlink(temporary.constData());
            return false;
        }
        // Set only once the rename has worked, so removeLink() does not delete a link that this
        // process did not make.
        linked_ = true;
        return true;
    }

    void removeLink() {
        if (linked_)
            ::unlink(QFile::encodeName(linkPath_).constData());
        linked_ = false;
    }

    void onBytes(const QByteArray& bytes) {
        // Input during a flood or a vanish is thrown away before it reaches the framer, so it is
        // neither answered nor counted as a request.
        if (line_.isFlooding() || vanishing_)
            return;
        handleFrames(framer_.feed(bytes));
        if (framer_.hasPending())
            silence_.start();
        else
            silence_.stop();
    }

    void handleFrames(const QList<QByteArray>& frames) {
        const QByteArray junk = framer_.takeDiscarded();
        if (!junk.isEmpty())
            note(QStringLiteral("skipped %1").arg(Module1::GetHEXString(junk)));
        for (const QByteArray& frame : frames)
            handleRequest(frame);
    }

    // The rate is compared before the model sees the request, so an ignored one does not raise
    // requestsHeard(). A write to the baud register takes hold inside the model at once, and the
    // next request is already compared with the new rate.
    void handleRequest(const QByteArray& request) {
        logLine("RX", request);
        const int hostRate = line_.hostBaudRate();
        if (hostRate != model_.baudRate()) {
            note(QStringLiteral("ignored: host at %1 bit/s, module at %2 bit/s")
                     .arg(hostRate)
                     .arg(model_.baudRate()));
            return;
        }
        // The temperatures are brought to the present moment first, so that the reply shows the
        // course as of this request.
        model_.advanceTo(clock_.elapsed());
        QByteArray reply = model_.handleRequest(request);
        if (reply.isEmpty() || vanishing_)
            return;
        lastRequest_ = request;
        const int number = model_.requestsHeard();
        if (faults_.dropsReplyTo(request)) {
            note(QStringLiteral("reply to request %1 dropped").arg(number));
            return;
        }
        // The order of these steps sets what goes on the wire: the last byte is inverted before
        // doubling, so both copies are bad, and the result is prefix, echoed request, reply,
        // reply.
        if (faults_.badCrc)
            reply[reply.size() - 1] = char(reply.at(reply.size() - 1) ^ 0xFF);
        if (faults_.doubleReply)
            reply += reply;
        if (faults_.echo)
            reply.prepend(request);
        reply.prepend(faults_.prefix);
        // The reply that starts the stall is itself held, as are all that follow until catchUp()
        // runs. Held replies are not yet counted in answered_.
        if (faults_.stallAt > 0 && number == faults_.stallAt) {
            note(QStringLiteral("stalls for %1 ms").arg(faults_.stallForMs));
            stalling_ = true;
            QTimer::singleShot(faults_.stallForMs, this, &Simulator::catchUp);
        }
        if (stalling_) {
            held_.append({reply, faults_.replyDelayFor(request)});
            return;
        }
        ++answered_;
        sendPieces(reply, faults_.replyDelayFor(request));
    }

    // The stall is over: every reply held back goes out in order, each its reply delay after
    // the one before.
    void catchUp() {
        stalling_ = false;
        note(QStringLiteral("stall over, %1 replies held").arg(held_.size()));
        int at = 0;
        // The delays add up: replies held with 20, 20 and 30 ms go out 20, 40 and 70 ms from now.
        // The list is emptied before the first reply is sent.
        for (const auto& [reply, delayMs] : std::exchange(held_, {})) {
            at += delayMs;
            ++answered_;
            sendPieces(reply, at);
        }
    }

    // The last piece takes the remainder: 8 bytes in 3 pieces go out as 2, 2 and 4. The reply must
    // not be empty, since clamp() needs an upper bound of at least 1; handleRequest() returns
    // early on an empty one.
    void sendPieces(const QByteArray& reply, int delayMs) {
        const int pieces = std::clamp(faults_.splitPieces, 1, int(reply.size()));
        const qsizetype size = reply.size() / pieces;
        const int generation = generation_;
        // Decided now and captured, because answered_ may have moved on by the time a delayed
        // piece is sent.
        const bool last = faults_.vanishAfter > 0 && answered_ == faults_.vanishAfter;
        const bool firstAnswer = answered_ == 1;
        ++repliesUnderway_;
        for (int i = 0; i < pieces; ++i) {
            const QByteArray piece =
                i + 1 < pieces ? reply.mid(i * size, size) : reply.mid(i * size);
            const bool final = i + 1 == pieces;
            const auto send = [this, piece, final, last, firstAnswer, generation] {
                // Comes before the generation check: a reply whose line has gone must still lower
                // repliesUnderway_, or foreign frames would wait forever.
                if (final)
                    replyFinished();
                // The device was closed or reopened since this piece was scheduled, so it does not
                // belong on the present line.
                if (generation != generation_)
                    return;
                logLine("TX", piece);
                if (!line_.write(piece))
                    note("host not attached, bytes lost");
                if (!final)
                    return;
                if (firstAnswer && faults_.floodSeconds > 0) {
                    note(QStringLiteral("flood for %1 s").arg(faults_.floodSeconds));
                    line_.startFlood(faults_.floodSeconds * 1000);
                }
                if (last)
                    scheduleVanish();
            };
            const int at = replyStartMs(delayMs) + i * faults_.splitGapMs;
            if (at == 0)
                send();
            else
                QTimer::singleShot(at, this, send);
        }
    }

    // Milliseconds from now to the first byte of a reply: its delay, or longer while a foreign
    // frame has just gone out.
    int replyStartMs(int delayMs) const {
        // If a foreign frame went out 10 ms ago, a reply without delay waits the clearance less 10
        // ms. Once the clearance has passed, the difference is negative and the reply's own delay
        // wins.
        if (lastForeignMs_ < 0)
            return delayMs;
        const qint64 clearAt = lastForeignMs_ + LineFaults::kForeignClearanceMs;
        return int(std::max<qint64>(delayMs, clearAt - clock_.elapsed()));
    }

    void replyFinished() {
        --repliesUnderway_;
        lastReplyEndMs_ = clock_.elapsed();
        if (foreignDue_)
            foreignRetry_.start(LineFaults::kForeignClearanceMs);
    }

    // A foreign frame waits while a reply is due or on the line, and until the line has been
    // quiet after it long enough for the host to see the two as separate frames.
    void sendForeignWhenClear() {
        // With a reply underway nothing is lost by returning: foreignDue_ stays set and
        // replyFinished() starts the retry timer. Being a flag and not a count, it turns several
        // ticks during a long reply into one frame.
        if (!foreignDue_ || repliesUnderway_ > 0)
            return;
        const qint64 now = clock_.elapsed();
        if (lastReplyEndMs_ >= 0 && now < lastReplyEndMs_ + LineFaults::kForeignClearanceMs) {
            foreignRetry_.start(int(lastReplyEndMs_ + LineFaults::kForeignClearanceMs - now));
            return;
        }
        // Cleared before the checks below, so a frame that finds no host, a flood or a vanishing
        // device is skipped and the next tick starts afresh.
        foreignDue_ = false;
        if (!line_.hostAttached() || line_.isFlooding() || vanishing_)
            return;
        const QByteArray frame =
            LineFaults::foreignFrame(faults_.foreignShape ? lastRequest_ : QByteArray());
        logLine("TX", frame);
        line_.write(frame);
        lastForeignMs_ = now;
    }

    void scheduleVanish() {
        // Set at once, not after the grace time, so that requests arriving in between get no
        // reply.
        vanishing_ = true;
        // The host gets the last reply before its device goes away.
        QTimer::singleShot(kVanishGraceMs, this, [this] {
            note("device vanishes");
            line_.close();
            // Invalidates pieces still waiting on timers, even while no new line is open yet.
            ++generation_;
            framer_ = RequestFramer();
            removeLink();
            // With vanishForMs at 0 the device stays away, and the process runs on until it is
            // stopped.
            if (faults_.vanishForMs > 0)
                QTimer::singleShot(faults_.vanishForMs, this, &Simulator::comeBack);
        });
    }

    void comeBack() {
        QString error;
        vanishing_ = false;
        // The count of answers starts over, so a requested flood follows the first answer on the
        // new line too. Zeroing vanishAfter makes the device vanish only once. The model is kept,
        // with its registers and its count of requests.
        answered_ = 0;
        faults_.vanishAfter = 0;
        if (!openLine(&error)) {
            std::fprintf(stderr, "qx40sim: %s\n", qPrintable(error));
            QCoreApplication::exit(kNoDeviceExitCode);
        }
    }

    void logLine(const char* direction, const QByteArray& bytes) {
        writeLog(QLatin1String(direction) + u' ' + Module1::GetHEXString(bytes));
    }

    void note(const QString& text) { writeLog(QStringLiteral("-- ") + text); }

    void writeLog(const QString& line) {
        if (!logOpen_)
            return;
        log_.write(line.toUtf8() + '\n');
        // Flushed line by line, so the log can be followed while the simulator runs.
        log_.flush();
    }

    ModuleModel model_;
    LineFaults faults_;
    QString linkPath_;
    PtyLine line_;
    RequestFramer framer_;
    QTimer silence_;
    QTimer drift_;
    QTimer foreign_;
    QTimer foreignRetry_;
    QElapsedTimer clock_;
    QFile log_;
    bool logOpen_ = false;
    bool linked_ = false;
    bool vanishing_ = false;
    bool stalling_ = false;
    // Replies held during a stall, in order of their requests, each with its own delay in
    // milliseconds.
    QList<std::pair<QByteArray, int>> held_;
    QByteArray lastRequest_;
    int answered_ = 0;
    int repliesUnderway_ = 0;
    bool foreignDue_ = false;
    // Here and below, -1 means that none has been sent yet.
    qint64 lastForeignMs_ = -1;
    qint64 lastReplyEndMs_ = -1;
    int generation_ = 0;
    quint32 driftStep_ = 0;
};

bool installStopSignals() {
    // The pipe must exist before the handlers are installed, as they write to it.
    if (::pipe(signalPipe) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A reader of stdout that went away must not end the module.
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

int fail(const QString& message) {
    std::fprintf(stderr, "qx40sim: %s\n", qPrintable(message));
    return kNoDeviceExitCode;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qx40sim"));

    SimulatorCommandLine commandLine;
    if (!commandLine.parse(app.arguments())) {
        std::fprintf(stderr, "qx40sim: %s\nUsage: qx40sim [options]; qx40sim --help lists them.\n",
                     qPrintable(commandLine.errorText()));
        return kUsageExitCode;
    }
    if (commandLine.helpAsked() || commandLine.versionAsked()) {
        const QString text =
            commandLine.helpAsked() ? commandLine.helpText() : programVersion("qx40sim") + u'\n';
        std::fputs(qPrintable(text), stdout);
        return 0;
    }

    // Done before the simulator makes its link. A signal that arrives before exec() waits as a
    // byte in the pipe, and the loop then quits at once, so the destructor still runs.
    if (!installStopSignals())
        return fail(QStringLiteral("cannot watch signals"));
    QSocketNotifier stopNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    Simulator simulator(commandLine.options());
    QString error;
    if (!simulator.start(&error))
        return fail(error);
    return app.exec();
}
