#pragma once

#include "sim/modulemodel.h"
#include "sim/requestchoice.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

// What the simulator does to the module's replies on their way to the host. Requests are
// numbered from 1 in the order the module hears them (ModuleModel::requestsHeard).
struct LineFaults {
    // A reply delay for the requests that begin with `pattern` (device address first, CRC
    // excluded), e.g. 00 03 00 28 for every read from register 0x0028.
    struct DelayRule {
        QByteArray pattern;
        int ms = 0;
    };

    int vanishAfter = 0; // replies sent before the device goes away; 0 never
    int vanishForMs = 0; // until a new device appears; 0 never
    int floodSeconds = 0;
    int replyDelayMs = 0;          // for every request no rule names
    QList<DelayRule> delayRules{}; // the first that matches counts
    int splitPieces = 1;
    int splitGapMs = 0;
    bool badCrc = false;
    bool doubleReply = false;
    bool echo = false;
    // The replies that go missing: --drop-every and --drop-at, each counting the requests that
    // begin with its own pattern.
    RequestChoice dropEvery{};
    RequestChoice dropAt{};
    QByteArray prefix{}; // written just before each reply
    int foreignEveryMs = 0;
    // The foreign frame has the shape of the answer to the request the module heard last.
    bool foreignShape = false;
    // From the request of this number on (0 never), the module answers nothing for
    // `stallForMs`, then every request it heard meanwhile, in order, each its reply delay after
    // the one before.
    int stallAt = 0;
    int stallForMs = 0;

    // Counts `request` (a whole frame, answered) and tells whether its reply goes missing.
    bool dropsReplyTo(const QByteArray& request);
    // The delay before the reply to `request` (a whole frame) begins.
    int replyDelayFor(const QByteArray& request) const;

    // What --foreign-every sends: a valid frame of another device on the bus, the device at
    // address 5. With --foreign-shape and a request heard, the answer that device would give to
    // that request, every register read 500; otherwise a read answer of two registers.
    static QByteArray foreignFrame(const QByteArray& lastRequest = {});
    // The host ends a frame after more than 100 ms of silence (up to 50 ms later while a search
    // polls the line); this much quiet between a foreign frame and a reply keeps them apart.
    static constexpr int kForeignClearanceMs = 200;
};

struct SimulatorOptions {
    ModuleModel::Options module;
    LineFaults line;
    QString linkPath;
    QString logPath;
};

// The simulator's command line: options only, every value checked.
class SimulatorCommandLine {
public:
    SimulatorCommandLine();

    // `arguments` begins with the program name. False with errorText() when an option is
    // unknown, a value is out of range or malformed, or a positional argument is given.
    bool parse(const QStringList& arguments);
    QString errorText() const { return m_error; }
    bool helpAsked() const;
    bool versionAsked() const;
    QString helpText() const { return m_parser.helpText(); }
    const SimulatorOptions& options() const { return m_options; }

private:
    bool readModule();
    bool readCourses();
    bool readChannelValues();
    bool readLine();
    bool readReplyDelays();
    bool refuse(const QString& message);

    QCommandLineParser m_parser;
    SimulatorOptions m_options;
    QString m_error;
};
