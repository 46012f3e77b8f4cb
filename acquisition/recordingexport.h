#pragma once

#include "acquisition/trendmodel.h"

#include <QString>
#include <QVector>

#include <optional>

// Writes the polls of `model` in `window` and the markers given, in time order, to a new CSV
// file at `path` in the recording's layout, so that it reads back as a recording does. None when
// it was written; the message to show when not (the file is then left as it was).
std::optional<QString> exportRecordingSpan(const QString& path, const TrendModel& model,
                                           TimeWindow window, const QVector<TrendMarker>& markers);
