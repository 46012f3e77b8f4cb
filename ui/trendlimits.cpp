/*
 * Judges temperatures against optional limits, words the verdict, and carries limits between
 * memory, settings and typed text. limitState() decides and limitStateText() words the decision;
 * boxLimitTip() chains the two for a number read back from a box's text. Stored numbers are
 * written and read in the C locale, so a change of region does not alter their meaning.
 */
#include "ui/trendlimits.h"

#include <QCoreApplication>

#include <QLocale>
#include <QSettings>

#include <cmath>

namespace {

QString limitKey(int channel, const char* end) {
    return QStringLiteral("Trend/CH%1%2").arg(channel).arg(QLatin1String(end));
}

std::optional<double> storedLimit(const QSettings& settings, const QString& key) {
    bool ok = false;
    const double value = QLocale::c().toDouble(settings.value(key).toString().trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString degreesText(double celsius) {
    return QLocale::c().toString(celsius, 'f', 1) + QStringLiteral("℃");
}

} // namespace

LimitState limitState(const SeriesReading& reading, const ChannelLimits& limits) {
    if (reading.state != SeriesReading::Value)
        return LimitState::Within;
    // Both comparisons are strict: with a high limit of 80.0 a reading of 80.0 is within and 80.1
    // is above.
    if (limits.high && reading.celsius > *limits.high)
        return LimitState::Above;
    if (limits.low && reading.celsius < *limits.low)
        return LimitState::Below;
    return LimitState::Within;
}

// Above and Below dereference their limit unchecked, so `state` has to come from limitState() with
// the same `limits`.
QString limitStateText(LimitState state, const ChannelLimits& limits) {
    switch (state) {
    case LimitState::Above:
        return QCoreApplication::translate("TrendLimits", "超上限 %1")
            .arg(degreesText(*limits.high));
    case LimitState::Below:
        return QCoreApplication::translate("TrendLimits", "超下限 %1")
            .arg(degreesText(*limits.low));
    case LimitState::Within:
        break;
    }
    return {};
}

QString boxLimitTip(const QString& boxText, const ChannelLimits& limits) {
    bool ok = false;
    const double celsius = QLocale::c().toDouble(boxText.trimmed(), &ok);
    if (!ok)
        return {};
    const SeriesReading reading{SeriesReading::Value, celsius};
    return limitStateText(limitState(reading, limits), limits);
}

TrendLimits loadTrendLimits(const QSettings& settings) {
    TrendLimits limits;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        limits[size_t(channel - 1)] = {storedLimit(settings, limitKey(channel, "Low")),
                                       storedLimit(settings, limitKey(channel, "High"))};
    }
    return limits;
}

void saveTrendLimits(QSettings& settings, const TrendLimits& limits) {
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const ChannelLimits& channelLimits = limits[size_t(channel - 1)];
        const auto keep = [&](const char* end, const std::optional<double>& value) {
            // An emptied limit removes its key; otherwise the old number would be back at the next
            // load.
            if (value)
                settings.setValue(limitKey(channel, end), QLocale::c().toString(*value, 'g', 10));
            else
                settings.remove(limitKey(channel, end));
        };
        keep("Low", channelLimits.low);
        keep("High", channelLimits.high);
    }
}

std::optional<std::optional<double>> parsedLimit(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::optional<double>();
    bool ok = false;
    // The C notation is tried first, so "23.5" works in any region; "23,5" fails here and is read
    // by the region's locale where the comma is its decimal sign.
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return std::optional<double>(value);
}
