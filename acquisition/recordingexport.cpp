#include "acquisition/recordingexport.h"

#include "acquisition/csvrow.h"

#include <QCoreApplication>
#include <QSaveFile>

std::optional<QString> exportRecordingSpan(const QString& path, const TrendModel& model,
                                           TimeWindow window, const QVector<TrendMarker>& markers) {
    QString text = csvHeaderLine();
    qsizetype nextMarker = 0;
    const auto markersUntil = [&](qint64 msecs) {
        for (; nextMarker < markers.size() && markers[nextMarker].msecs <= msecs; ++nextMarker) {
            const TrendMarker& marker = markers[nextMarker];
            text += csvMarkerLine(QDateTime::fromMSecsSinceEpoch(marker.msecs), marker.text);
        }
    };
    for (const PollSample& poll : model.polls(window)) {
        markersUntil(poll.time.toMSecsSinceEpoch() - 1);
        text += csvRowLine(poll);
    }
    markersUntil(std::numeric_limits<qint64>::max());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return std::nullopt;
    return QCoreApplication::translate("RecordingExport", "无法写入文件 %1: %2")
        .arg(path, file.errorString());
}
