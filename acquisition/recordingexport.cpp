#include "acquisition/recordingexport.h"

#include "acquisition/csvrow.h"
#include "platform/regularfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace {

QString failure(const QString& path, const QString& reason) {
    return QCoreApplication::translate("RecordingExport", "无法写入数据文件 %1: %2")
        .arg(path, reason);
}

} // namespace

std::optional<QString> exportRecordingSpan(const QString& path, const TrendModel& model,
                                           TimeWindow window, const QVector<TrendMarker>& markers) {
    // The export replaces the file at `path` by a new one: a pipe or a device in its place is
    // someone's, not a file to replace.
    if (const std::optional<QString> reason = notRegularFileReason(path))
        return failure(path, *reason);
    QVector<TrendMarker> shown;
    std::copy_if(
        markers.begin(), markers.end(), std::back_inserter(shown),
        [&](const TrendMarker& m) { return m.msecs >= window.from && m.msecs <= window.to; });
    std::stable_sort(shown.begin(), shown.end(),
                     [](const TrendMarker& a, const TrendMarker& b) { return a.msecs < b.msecs; });

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    file.write(csvHeaderLine().toUtf8());
    auto nextMarker = shown.cbegin();
    const auto writeMarkersBefore = [&](qint64 msecs) {
        for (; nextMarker != shown.cend() && nextMarker->msecs < msecs; ++nextMarker)
            file.write(
                csvMarkerLine(QDateTime::fromMSecsSinceEpoch(nextMarker->msecs), nextMarker->text)
                    .toUtf8());
    };
    // A pause is written after the last poll before it, as the recorder writes it when the
    // polls stop; one before the first poll of the span breaks no line in it.
    const QVector<qint64> pauseEnds = model.pollsAfterPauses(window);
    std::optional<QDateTime> previous;
    for (const PollSample& poll : model.polls(window)) {
        const qint64 msecs = poll.time.toMSecsSinceEpoch();
        if (previous && std::binary_search(pauseEnds.begin(), pauseEnds.end(), msecs))
            file.write(csvPauseLine(*previous).toUtf8());
        writeMarkersBefore(msecs);
        file.write(csvRowLine(poll).toUtf8());
        previous = poll.time;
    }
    writeMarkersBefore(window.to + 1);
    // QSaveFile remembers a write that failed and then refuses to commit.
    if (!file.commit())
        return failure(path, file.errorString());
    return std::nullopt;
}
