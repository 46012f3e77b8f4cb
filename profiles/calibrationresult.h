#pragma once

#include "profiles/moduleprofile.h"
#include "profiles/profileapplier.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// What a channel check against a reference asks for and what it found: the calibration runner
// fills it, the dialog shows it, the record and qx40ctl's output are made from it. Temperatures
// and offsets are in tenths of a degree Celsius, the unit of the module's registers.

// A channel is stable when its last `count` readings span at most `spanTenths`.
struct StabilityRule {
    int count = 10;
    int spanTenths = 2;
    friend bool operator==(const StabilityRule&, const StabilityRule&) = default;
};

enum class CalibrationMode { CheckOnly, CheckAndAdjust };

struct CalibrationSettings {
    // CH1 first: which channels are checked, against which reference and within which tolerance
    // (± that many tenths).
    std::array<bool, kChannelCount> channels{};
    std::array<int, kChannelCount> referenceTenths{};
    std::array<int, kChannelCount> toleranceTenths = {10, 10, 10, 10, 10, 10, 10, 10};
    StabilityRule stability;
    // How long a wait for stability may last before the channel is reported "不稳定".
    int settleTimeoutMs = 120000;
    CalibrationMode mode = CalibrationMode::CheckOnly;
    friend bool operator==(const CalibrationSettings&, const CalibrationSettings&) = default;
};

// One wait for a channel to settle.
struct ChannelMeasurement {
    enum State {
        // Not measured: the run ended before, or the step does not apply (no as-left without an
        // adjustment).
        NotMeasured,
        Stable,
        // "不稳定": the readings did not settle within the time limit.
        Unstable,
        // "错误": the module reports a sensor fault on the channel.
        Fault,
    };
    State state = NotMeasured;
    // The mean of the stable readings, and that mean minus the reference; set when Stable.
    double meanTenths = 0.0;
    double errorTenths = 0.0;
};

struct ChannelCalibration {
    // 1 to 8.
    int channel = 0;
    int referenceTenths = 0;
    int toleranceTenths = 10;
    // The thermocouple type code the module held (a position in SensorTypes::typeTexts()).
    std::optional<int> typeCode;
    ChannelMeasurement asFound;
    ChannelMeasurement asLeft;
    // As the module held it before the run (read, never taken from the window's boxes) and as it
    // holds it at the end (read back); none when not known.
    std::optional<int> offsetBeforeTenths;
    std::optional<int> offsetAfterTenths;

    enum class Adjustment {
        // Check only, a fault, not stable, no change needed (the new offset rounds to the one
        // held), or the run ended first.
        NotTouched,
        // The new offset was written, read back and the as-left reading measured.
        WrittenAndVerified,
        // "超出偏移范围": the offset needed lies outside -12.8..12.7 and was not written.
        OutOfRange,
        // The module moved the reading away from the reference: the as-found offset was written
        // back and read back.
        Restored,
        // Written, but the run ended before the read-back (or the restore) confirmed it: the
        // module may hold an offset that nobody checked.
        NotVerified,
    };
    Adjustment adjustment = Adjustment::NotTouched;
    // For Restored: the change of the error the adjustment caused (as-left error minus as-found
    // error, in tenths), which says which way the module moved.
    double restoredErrorChangeTenths = 0.0;

    // Within tolerance; none when not measured (or a fault, not stable).
    std::optional<bool> passedAsFound() const;
    std::optional<bool> passedAsLeft() const;
};

struct CalibrationResult {
    CalibrationSettings settings;
    QDateTime startedAt;
    QDateTime endedAt;
    // "COM1" (or the device's name) and the host's rate in bits/s.
    QString port;
    int portBaud = 0;
    // The configuration as read at the start: station address, baud setting, types, offsets.
    ModuleReading configuration;
    // The chosen channels, in order.
    QVector<ChannelCalibration> channels;

    enum class Ending { Completed, Cancelled, PortClosed, RequestFailed };
    Ending ending = Ending::Completed;
    // For RequestFailed: the request that got no answer, or an exception reply.
    std::optional<RequestFailure> failure;

    // Every chosen channel passes (as left where it was adjusted, as found otherwise), the run
    // completed and no adjustment is left unverified.
    bool passed() const;
};
