/*
 * Turns finished measurements into verdicts. A side of a channel has a verdict only when its
 * reading was stable, and the adjustment decides which side counts for the run.
 */
#include "profiles/calibrationresult.h"

#include <cmath>

namespace {

std::optional<bool> withinTolerance(const ChannelMeasurement& measurement, int toleranceTenths) {
    if (measurement.state != ChannelMeasurement::Stable)
        return std::nullopt;
    // The limit itself passes: an error of exactly -10.0 is within a tolerance of 10, 10.1 is not.
    return std::abs(measurement.errorTenths) <= toleranceTenths;
}

} // namespace

std::optional<bool> ChannelCalibration::passedAsFound() const {
    return withinTolerance(asFound, toleranceTenths);
}

std::optional<bool> ChannelCalibration::passedAsLeft() const {
    return withinTolerance(asLeft, toleranceTenths);
}

bool CalibrationResult::passed() const {
    if (ending != Ending::Completed || channels.isEmpty())
        return false;
    for (const ChannelCalibration& channel : channels) {
        switch (channel.adjustment) {
        case ChannelCalibration::Adjustment::NotVerified:
        case ChannelCalibration::Adjustment::Restored:
        case ChannelCalibration::Adjustment::OutOfRange:
            return false;
        case ChannelCalibration::Adjustment::WrittenAndVerified:
            // An empty optional is unequal to true, so an as-left side that was unstable, faulty
            // or not measured fails the run too.
            if (channel.passedAsLeft() != true)
                return false;
            break;
        case ChannelCalibration::Adjustment::NotTouched:
            if (channel.passedAsFound() != true)
                return false;
            break;
        }
    }
    return true;
}
