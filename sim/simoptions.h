#pragma once

#include "sim/modulemodel.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

// What the simulator does to the module's replies on their way to the host. Requests are
// numbered from 1 in the order the module hears them (ModuleModel::requestsHeard).
struct LineFaults {
    int vanishAfter = 0; // replies sent before the device goes away; 0 never
    int vanishForMs = 0; // until a new device appears; 0 never
    int floodSeconds = 0;
    int replyDelayMs = 0;
    int splitPieces = 1;
    int splitGapMs = 0;
    bool badCrc = false;
    bool doubleReply = false;
    bool echo = false;
    int dropEvery = 0; // 0: none
    QList<int> dropAt{};
    QByteArray prefix{}; // written just before each reply
    int foreignEveryMs = 0;

    // True when the reply to request `number` goes missing.
    bool dropsReplyTo(int number) const;

    // What --foreign-every sends: a valid frame of another device on the bus.
    static QByteArray foreignFrame();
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
    bool readLine();
    bool refuse(const QString& message);

    QCommandLineParser m_parser;
    SimulatorOptions m_options;
    QString m_error;
};
