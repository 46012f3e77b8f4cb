#pragma once

#include "acquisition/trendmarker.h"
#include "acquisition/trendmodel.h"

#include <QString>
#include <QVector>

#include <optional>

// Writes the polls of `trend` in `window` and the markers in it to `path` as a recording in the
// current layout (header, then the rows in the order of their times, a marker after the polls of
// its moment), whole or not at all: the file at `path` is replaced only once every row is
// written. The message of the failure, or nullopt.
std::optional<QString> exportRecordingSpan(const QString& path, const TrendModel& trend,
                                           TimeWindow window, const QVector<TrendMarker>& markers);
