#pragma once

#include <QString>
#include <QtGlobal>

// A labelled moment of a trend ("加热开始"), at milliseconds since the epoch.
struct TrendMarker {
    qint64 msecs;
    QString text;
};
