#include "protocol/codec.h"
#include "sim/modulemodel.h"
#include "sim/ptyline.h"
#include "sim/requestframer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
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

struct FaultOptions {
    int vanishAfter = 0;
    int vanishForMs = 0;
    int floodSeconds = 0;
    int replyDelayMs = 0;
    int splitPieces = 1;
    int splitGapMs = 0;
    bool badCrc = false;
    bool doubleReply = false;
    bool echo = false;
    // Replies counted from 1: every Nth, and those listed, are never sent.
    int dropEvery = 0;
    QList<int> dropAt;
    QByteArray prefix;
    int foreignEveryMs = 0;
    bool steady = false;
};

// Another device's answer on the same line: two registers from device 5, the first 500.
const QByteArray kForeignFrame = Module1::WithCRC(QByteArray::fromHex("05030401F40000"));

int signalPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Holds the module on the pty and applies the line faults asked for on the command line.
class Simulator : public QObject {
public:
    Simulator(ModuleModel::Options moduleOptions, FaultOptions faults, QString linkPath,
              QString logPath)
        : model_(moduleOptions), faults_(faults), linkPath_(std::move(linkPath)) {
        log_.setFileName(logPath);
        silence_.setSingleShot(true);
        silence_.setInterval(kSilenceMs);
        connect(&silence_, &QTimer::timeout, this, [this] { handleFrames(framer_.silence()); });
        drift_.setInterval(kDriftMs);
        connect(&drift_, &QTimer::timeout, this, [this] { model_.drift(++driftStep_); });
        if (!faults_.steady)
            drift_.start();
        foreign_.setInterval(faults_.foreignEveryMs);
        connect(&foreign_, &QTimer::timeout, this, [this] {
            if (vanishing_ || line_.isFlooding() || !line_.hostAttached())
                return;
            logLine("FX", kForeignFrame);
            line_.write(kForeignFrame);
        });
        if (faults_.foreignEveryMs > 0)
            foreign_.start();
        connect(&line_, &PtyLine::bytesReceived, this, &Simulator::onBytes);
        connect(&line_, &PtyLine::hostOpened, this, [this] { note("host opened the line"); });
        connect(&line_, &PtyLine::hostClosed, this, [this] {
            framer_ = RequestFramer();
            note("host closed the line");
        });
        connect(&line_, &PtyLine::floodFinished, this, [this] { note("flood over"); });
    }

    ~Simulator() override { removeLink(); }

    bool start(QString* error) {
        if (!log_.fileName().isEmpty()) {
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

    bool openLine(QString* error) {
        if (!line_.open(error))
            return false;
        ++generation_;
        if (!linkPath_.isEmpty() && !pointLink(error))
            return false;
        std::printf("%s\n", qPrintable(line_.slavePath()));
        std::fflush(stdout);
        note(QStringLiteral("line at %1, module at %2 bit/s")
                 .arg(line_.slavePath())
                 .arg(model_.baudRate()));
        return true;
    }

    bool pointLink(QString* error) {
        const QByteArray link = QFile::encodeName(linkPath_);
        struct stat st {};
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
        linked_ = true;
        return true;
    }

    void removeLink() {
        if (linked_)
            ::unlink(QFile::encodeName(linkPath_).constData());
        linked_ = false;
    }

    void onBytes(const QByteArray& bytes) {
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

    void handleRequest(const QByteArray& request) {
        logLine("RX", request);
        const int hostRate = line_.hostBaudRate();
        if (hostRate != model_.baudRate()) {
            note(QStringLiteral("ignored: host at %1 bit/s, module at %2 bit/s")
                     .arg(hostRate)
                     .arg(model_.baudRate()));
            return;
        }
        QByteArray reply = model_.handleRequest(request);
        if (reply.isEmpty() || vanishing_)
            return;
        ++replies_;
        if ((faults_.dropEvery > 0 && replies_ % faults_.dropEvery == 0) ||
            faults_.dropAt.contains(replies_)) {
            note(QStringLiteral("reply %1 dropped").arg(replies_));
            return;
        }
        reply.prepend(faults_.prefix);
        if (faults_.badCrc)
            reply[reply.size() - 1] = char(reply.at(reply.size() - 1) ^ 0xFF);
        if (faults_.doubleReply)
            reply += reply;
        if (faults_.echo)
            reply.prepend(request);
        ++answered_;
        sendPieces(reply);
    }

    void sendPieces(const QByteArray& reply) {
        const int pieces = std::clamp(faults_.splitPieces, 1, int(reply.size()));
        const qsizetype size = reply.size() / pieces;
        const int generation = generation_;
        const bool last = faults_.vanishAfter > 0 && answered_ == faults_.vanishAfter;
        const bool firstAnswer = answered_ == 1;
        for (int i = 0; i < pieces; ++i) {
            const QByteArray piece =
                i + 1 < pieces ? reply.mid(i * size, size) : reply.mid(i * size);
            const bool final = i + 1 == pieces;
            const auto send = [this, piece, final, last, firstAnswer, generation] {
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
            const int at = faults_.replyDelayMs + i * faults_.splitGapMs;
            if (at == 0)
                send();
            else
                QTimer::singleShot(at, this, send);
        }
    }

    void scheduleVanish() {
        vanishing_ = true;
        // The host gets the last reply before its device goes away.
        QTimer::singleShot(kVanishGraceMs, this, [this] {
            note("device vanishes");
            line_.close();
            ++generation_;
            framer_ = RequestFramer();
            removeLink();
            if (faults_.vanishForMs > 0)
                QTimer::singleShot(faults_.vanishForMs, this, &Simulator::comeBack);
        });
    }

    void comeBack() {
        QString error;
        vanishing_ = false;
        answered_ = 0;
        faults_.vanishAfter = 0;
        if (!openLine(&error)) {
            std::fprintf(stderr, "qx40sim: %s\n", qPrintable(error));
            QCoreApplication::exit(1);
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
        log_.flush();
    }

    ModuleModel model_;
    FaultOptions faults_;
    QString linkPath_;
    PtyLine line_;
    RequestFramer framer_;
    QTimer silence_;
    QTimer drift_;
    QTimer foreign_;
    QFile log_;
    bool logOpen_ = false;
    bool linked_ = false;
    bool vanishing_ = false;
    int answered_ = 0;
    int replies_ = 0;
    int generation_ = 0;
    quint32 driftStep_ = 0;
};

bool installStopSignals() {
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
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qx40sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates the QX40-K transmitter module at device address 0 on a pseudo-terminal. "
        "The first line printed is the device path to open."));
    parser.addHelpOption();
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Module line rate at start (default 9600)."),
                                  QStringLiteral("RATE"), QStringLiteral("9600"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Channel 1..8 that reads -2048."),
                                   QStringLiteral("CH"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Write every frame to FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Keep a symlink PATH to the device."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption vanishAfter(
        QStringLiteral("vanish-after"),
        QStringLiteral("Remove the device after answering N requests."), QStringLiteral("N"));
    const QCommandLineOption vanishFor(
        QStringLiteral("vanish-for"),
        QStringLiteral("Bring a new device back after MS milliseconds (0: never)."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption flood(
        QStringLiteral("flood"),
        QStringLiteral("After the first answer, send random bytes for SECONDS."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption replyDelay(QStringLiteral("reply-delay"),
                                        QStringLiteral("Wait MS before each reply."),
                                        QStringLiteral("MS"));
    const QCommandLineOption split(QStringLiteral("split"),
                                   QStringLiteral("Write each reply in N pieces."),
                                   QStringLiteral("N"));
    const QCommandLineOption splitGap(QStringLiteral("split-gap"),
                                      QStringLiteral("Milliseconds between reply pieces."),
                                      QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption badCrc(QStringLiteral("bad-crc"),
                                    QStringLiteral("Corrupt the last CRC byte of every reply."));
    const QCommandLineOption exception(QStringLiteral("exception"),
                                       QStringLiteral("Answer every request with exception 04."));
    const QCommandLineOption doubleReply(QStringLiteral("double"),
                                         QStringLiteral("Write every reply twice."));
    const QCommandLineOption echo(QStringLiteral("echo"),
                                  QStringLiteral("Echo each request before its reply."));
    const QCommandLineOption dropEvery(
        QStringLiteral("drop-every"),
        QStringLiteral("Never send every Nth reply (replies counted from 1)."),
        QStringLiteral("N"));
    const QCommandLineOption dropAt(
        QStringLiteral("drop-at"),
        QStringLiteral("Never send the replies of these numbers (from 1, comma-separated)."),
        QStringLiteral("LIST"));
    const QCommandLineOption prefix(QStringLiteral("prefix"),
                                    QStringLiteral("Send the bytes HEX before each reply."),
                                    QStringLiteral("HEX"));
    const QCommandLineOption foreignEvery(
        QStringLiteral("foreign-every"),
        QStringLiteral("Send another device's frame every MS milliseconds."), QStringLiteral("MS"));
    const QCommandLineOption steady(
        QStringLiteral("steady"),
        QStringLiteral("Hold the channel temperatures still (no drift)."));
    parser.addOptions({baud, fault, log, link, vanishAfter, vanishFor, flood, replyDelay, split,
                       splitGap, badCrc, exception, doubleReply, echo, dropEvery, dropAt, prefix,
                       foreignEvery, steady});
    parser.process(app);

    const auto number = [&](const QCommandLineOption& option, int low, int high, int* out) {
        if (!parser.isSet(option) && option.defaultValues().isEmpty())
            return true;
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < low || value > high)
            return false;
        *out = value;
        return true;
    };

    ModuleModel::Options moduleOptions;
    int rate = 9600;
    if (!number(baud, 1, 1000000, &rate) || ModuleModel::baudIndexForRate(rate) < 0)
        return fail(QStringLiteral("--baud must be one of the module's rates except 43000"));
    moduleOptions.baudIndex = ModuleModel::baudIndexForRate(rate);
    if (!number(fault, 1, ModuleModel::kChannels, &moduleOptions.faultChannel))
        return fail(QStringLiteral("--fault must be a channel 1..8"));
    moduleOptions.exceptionReplies = parser.isSet(exception);

    FaultOptions faults;
    if (!number(vanishAfter, 1, 1000000000, &faults.vanishAfter) ||
        !number(vanishFor, 0, 1000000000, &faults.vanishForMs) ||
        !number(flood, 1, 1000000, &faults.floodSeconds) ||
        !number(replyDelay, 0, 1000000, &faults.replyDelayMs) ||
        !number(split, 1, 256, &faults.splitPieces) ||
        !number(splitGap, 0, 1000000, &faults.splitGapMs) ||
        !number(dropEvery, 1, 1000000, &faults.dropEvery) ||
        !number(foreignEvery, 1, 1000000, &faults.foreignEveryMs))
        return fail(QStringLiteral("bad number for a line-fault option"));
    if (parser.isSet(dropAt)) {
        for (const QString& piece : parser.value(dropAt).split(u',')) {
            bool ok = false;
            const int at = piece.trimmed().toInt(&ok);
            if (!ok || at < 1)
                return fail(QStringLiteral("--drop-at takes reply numbers from 1, e.g. 2,5"));
            faults.dropAt.append(at);
        }
    }
    if (parser.isSet(prefix)) {
        const std::optional<QByteArray> bytes =
            Module1::GetByteArrForHexString(parser.value(prefix), QStringLiteral(" "));
        if (!bytes)
            return fail(
                QStringLiteral("--prefix takes hex bytes separated by spaces, e.g. \"00\""));
        faults.prefix = *bytes;
    }
    faults.steady = parser.isSet(steady);
    faults.badCrc = parser.isSet(badCrc);
    faults.doubleReply = parser.isSet(doubleReply);
    faults.echo = parser.isSet(echo);

    if (!installStopSignals())
        return fail(QStringLiteral("cannot watch signals"));
    QSocketNotifier stopNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    Simulator simulator(moduleOptions, faults, parser.value(link), parser.value(log));
    QString error;
    if (!simulator.start(&error))
        return fail(error);
    return app.exec();
}
