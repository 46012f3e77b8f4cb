#pragma once

#include "platform/language.h"
#include "profiles/applyplan.h"
#include "profiles/calibrationresult.h"
#include "profiles/moduleprofile.h"
#include "profiles/toolversion.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

// The command line of qx40ctl: its commands, its options and every check made on their values
// before anything is sent. Pure: no port, no file, no output.
namespace Ctl {

// How the program ends, as the manual page lists it.
enum ExitCode {
    kDone = 0,
    kUsage = kUsageExitCode,
    kPortUnavailable = 2,
    kNoReply = 3,
    kVerifyFailed = 4,
};

enum class Command {
    Help,
    Version,
    Ports,
    Search,
    Read,
    Write,
    ProfileSave,
    ProfileApply,
    ProfileDiff,
    Raw,
    Calibrate,
};

// What a read takes from the module: a row of the module map, read whole in one request.
struct ReadPart {
    int row;
    static const ReadPart Temps;
    static const ReadPart Module;
    static const ReadPart StationAddress;
    static const ReadPart Baud;
    static const ReadPart Offsets;
    static const ReadPart Types;
    friend bool operator==(const ReadPart&, const ReadPart&) = default;
};
inline constexpr ReadPart ReadPart::Temps{ModuleMap::indexOf("temps")};
inline constexpr ReadPart ReadPart::Module{ModuleMap::indexOf("module")};
inline constexpr ReadPart ReadPart::StationAddress{ProfileField::StationAddress};
inline constexpr ReadPart ReadPart::Baud{ProfileField::Baud};
inline constexpr ReadPart ReadPart::Offsets{ProfileField::Offset};
inline constexpr ReadPart ReadPart::Types{ProfileField::Type};

// The parts in the order `read all` reads and prints them.
const QVector<ReadPart>& allReadParts();
// The part's key in JSON output, the profile file's where it has one: "temps", "module",
// "station_address", "baud", "offsets", "types".
QString readPartKey(ReadPart part);

// One write of the `write` command: the request as the window's panels build it, and what the
// read-back must show for it to count as done.
struct WriteRequest {
    QString request;
    ReadPart readBack = ReadPart::Offsets;
    QVector<std::pair<ProfileField, int>> expected;
    // A new baud setting: the module answers at this rate from its reply on.
    std::optional<int> newRate;
};

// The port a command talks through: a port number of the port map (the window's numbers), or a
// device path given directly.
struct LineChoice {
    int port = 1;
    QString device;
    int rate = 9600;
    // The wait for each reply in ms; none for the reply cycle's own deadline.
    std::optional<int> timeoutMs;
};

struct Invocation {
    Command command = Command::Help;
    LineChoice line;
    bool json = false;
    bool verbose = false;

    QVector<ReadPart> parts;
    // --watch: the period of the repeated reads in ms.
    std::optional<int> watchMs;
    // --count: how many rounds; none repeats until stopped.
    std::optional<int> count;
    QString csvPath;

    QVector<qint32> searchPorts;
    QVector<qint32> searchRates;

    std::optional<WriteRequest> write;

    QString profilePath;
    ApplyOptions applyOptions;
    bool dryRun = false;

    // The hex command text of `raw`, its bytes separated by single spaces.
    QString rawRequest;

    // `calibrate`: the channels, reference, tolerance, stability rule, settle limit and mode.
    CalibrationSettings calibration;
    // --record: the record of the run (PDF, or HTML by its name) and its language; empty for
    // none.
    QString recordPath;
    Language recordLanguage = Language::Chinese;
};

struct Parsed {
    // Set when the arguments are good.
    std::optional<Invocation> invocation;
    // The one message that says what is wrong, naming the value; empty when good.
    QString error;
};

// Reads the arguments (without the program's name). `decimalSeparator` is the user's, accepted
// beside "." in offsets and periods as the window's boxes accept it.
Parsed parseArguments(const QStringList& arguments, const QString& decimalSeparator);

// The language --language asks for, read before the rest is checked so that every message of
// the run, the errors of the other arguments included, is in it; none without the option or
// with a value that names no language (which parseArguments then refuses).
std::optional<Language> languageOption(const QStringList& arguments);

QString helpText();
QString versionText();
// Every command's words ("ports", "write type"), in the order the help and the manual page list
// them.
QStringList commandNames();

} // namespace Ctl
