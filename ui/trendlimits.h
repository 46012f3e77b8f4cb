#pragma once

#include "acquisition/trendmodel.h"

#include <QString>

#include <array>
#include <optional>

class QSettings;
class QWidget;

// A channel's optional alarm limits in °C. They only mark: a reading beyond one is shown as such
// in the trend's legend and the temperature box's tooltip, with no sound and no dialog.
struct ChannelLimits {
    std::optional<double> low;
    std::optional<double> high;
    bool operator==(const ChannelLimits&) const = default;
};

using TrendLimits = std::array<ChannelLimits, kChannelCount>;

enum class LimitState { Within, Above, Below };

// Where a reading lies against its limits; a reading without a value is within them.
LimitState limitState(const SeriesReading& reading, const ChannelLimits& limits);

// "超上限 80.0℃" / "超下限 10.0℃"; empty within the limits.
QString limitStateText(LimitState state, const ChannelLimits& limits);

// The tooltip of a temperature box showing `boxText` ("23.5", "错误"): the limit passed, empty
// within the limits or without a value.
QString boxLimitTip(const QString& boxText, const ChannelLimits& limits);

// The limits kept in the settings under [Trend] as CH1Low, CH1High ... CH8High, each a number in
// °C written with a full stop; a key that is missing or holds no number is no limit.
TrendLimits loadTrendLimits(const QSettings& settings);
void saveTrendLimits(QSettings& settings, const TrendLimits& limits);

// A limit typed by the operator: empty is none, a number with "." or the region's own decimal
// sign is a limit; anything else is refused (nullopt in the outer optional).
std::optional<std::optional<double>> parsedLimit(const QString& text);
