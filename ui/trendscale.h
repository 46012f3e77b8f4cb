#pragma once

#include "acquisition/trendmodel.h"

#include <QString>
#include <QVector>

// The rules of the trend's axes, apart from the chart: where the ticks go, how the time is
// written and how far the value axis reaches beyond the lines.

// The smallest step of 1, 2 or 5 × 10ⁿ that cuts `range` into at most `maxIntervals` parts, and
// never below `resolution` (the tenth of a degree the module reads).
double niceValueStep(double range, int maxIntervals, double resolution = 0.1);

// The same for time: the smallest step of the clock's own (1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10,
// 15, 30 min; 1, 2, 3, 6, 12 h; then whole days) that cuts `spanMs` into at most `maxIntervals`.
qint64 niceTimeStep(qint64 spanMs, int maxIntervals);

// The ticks of `step` inside `window`, on the local clock's round times (a step of an hour falls
// on the full hour of the local time, a day on midnight).
QVector<qint64> timeTicks(TimeWindow window, qint64 step);

// The time axis' label format: minutes and seconds for up to ten minutes, the clock for up to a
// day within one date, the date with the clock beyond.
QString timeLabelFormat(qint64 spanMs, bool crossesMidnight);

// The value axis for lines between data.low and data.high: widened by a twentieth of their
// range on either side, and at least by a fifth of a degree, so no line runs along the frame.
ValueRange paddedValueRange(ValueRange data);

// Decimals for the labels of a value step: none for whole degrees, one for tenths and so on.
int valueLabelDecimals(double step);

// The shortest window a zoom goes down to.
inline constexpr qint64 kShortestZoomMs = 2000;

// `window` zoomed by `factor` (below 1 in, above 1 out) around `around`, which keeps its place
// on the screen; never shorter than kShortestZoomMs.
TimeWindow zoomedWindow(TimeWindow window, double factor, qint64 around);
// `window` moved later by `msecs` (earlier when negative).
TimeWindow pannedWindow(TimeWindow window, qint64 msecs);
