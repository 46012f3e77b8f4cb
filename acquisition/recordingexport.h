#pragma once

#include "acquisition/trendmodel.h"

#include <QString>
#include <QVector>

#include <optional>

// Writes the polls of `model` in `window` and the markers of `markers` in it to `path` as a
// recording in the current layout, so that it reads back as a recording does: the header, then
// the rows in the order of their times, a marker after the polls of its moment. The times are
// written in local time (the model keeps each poll's moment, not the offset it was read with).
// Whole or not at all: the file at `path` is replaced only once every row is written. None when
// it was written; the message to show when not (the file is then left as it was).
std::optional<QString> exportRecordingSpan(const QString& path, const TrendModel& model,
                                           TimeWindow window, const QVector<TrendMarker>& markers);
