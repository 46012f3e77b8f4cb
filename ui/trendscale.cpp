/*
 * Computes the steps, ticks, label formats and windows of the trend's axes from plain numbers,
 * without touching the chart. A step from niceTimeStep() is meant for timeTicks(), and one from
 * niceValueStep() for valueLabelDecimals(). No state is kept between calls; timeTicks() alone also
 * depends on the local time zone.
 */
#include "ui/trendscale.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

// A range of 50 in 7 intervals wants 7.14; its decade is 1, and of 1, 2, 5 and 10 the first large
// enough is 10. A positive `resolution` keeps the logarithm defined when the range is zero.
double niceValueStep(double range, int maxIntervals, double resolution) {
    const double wanted = std::max(range / std::max(1, maxIntervals), resolution);
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        // A little slack: 0.3 / 3 must give 0.1, not 0.2, in floating point.
        if (factor * decade >= wanted * (1.0 - 1e-9))
            return factor * decade;
    }
    return 10.0 * decade;
}

qint64 niceTimeStep(qint64 spanMs, int maxIntervals) {
    constexpr qint64 second = 1000;
    constexpr qint64 minute = 60 * second;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    constexpr qint64 steps[] = {second,      2 * second,  5 * second, 10 * second, 15 * second,
                                30 * second, minute,      2 * minute, 5 * minute,  10 * minute,
                                15 * minute, 30 * minute, hour,       2 * hour,    3 * hour,
                                6 * hour,    12 * hour,   day};
    const qint64 intervals = std::max(1, maxIntervals);
    for (const qint64 step : steps) {
        if (spanMs <= step * intervals)
            return step;
    }
    // Division rounded up to whole days: ten days in at most 4 intervals give a step of 3 days.
    return (spanMs + day * intervals - 1) / (day * intervals) * day;
}

QVector<qint64> timeTicks(TimeWindow window, qint64 step) {
    QVector<qint64> ticks;
    if (step <= 0 || window.to < window.from)
        return ticks;
    // Round times are the local clock's: shifted by the offset from UTC at the window's start.
    const qint64 offset =
        qint64(QDateTime::fromMSecsSinceEpoch(window.from).offsetFromUtc()) * 1000;
    const qint64 local = window.from + offset;
    // The division drops the part below a step: from 10:07:30 with a step of 5 minutes this gives
    // 10:05, which lies before the window and is moved on to 10:10. For a negative `local` it
    // rounds towards zero, hence the step back.
    qint64 tick = local / step * step - offset;
    if (local % step != 0 && local < 0)
        tick -= step;
    if (tick < window.from)
        tick += step;
    for (; tick <= window.to; tick += step)
        ticks.append(tick);
    return ticks;
}

QString timeLabelFormat(qint64 spanMs, bool crossesMidnight) {
    if (crossesMidnight || spanMs > 24 * 60 * 60 * 1000LL)
        return QStringLiteral("MM-dd HH:mm");
    if (spanMs <= 10 * 60 * 1000LL)
        return QStringLiteral("mm:ss");
    return QStringLiteral("HH:mm");
}

ValueRange paddedValueRange(ValueRange data) {
    // Lines from 20 to 30 get a margin of 0.5; lines from 20 to 21 would get 0.05 and are given
    // 0.2.
    const double margin = std::max(0.2, (data.high - data.low) / 20.0);
    return {data.low - margin, data.high + margin};
}

int valueLabelDecimals(double step) {
    int decimals = 0;
    // Adds decimals until the scaled step is whole, three at most: 0.5 becomes 5 after one. The
    // tolerance absorbs floating-point error.
    while (decimals < 3 && std::abs(step * std::pow(10.0, decimals) -
                                    std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

TimeWindow zoomedWindow(TimeWindow window, double factor, qint64 around) {
    const double span = double(window.to - window.from);
    const double newSpan = std::max(double(kShortestZoomMs), span * factor);
    // The share of the window left of `around` is kept: 0 to 10000 with factor 0.8 around 2500 has
    // a share of 0.25 and becomes 500 to 8500. An empty window is widened evenly to both sides.
    const double share = span > 0 ? double(around - window.from) / span : 0.5;
    const qint64 from = around - qint64(std::llround(newSpan * share));
    return {from, from + qint64(std::llround(newSpan))};
}

TimeWindow pannedWindow(TimeWindow window, qint64 msecs) {
    return {window.from + msecs, window.to + msecs};
}
