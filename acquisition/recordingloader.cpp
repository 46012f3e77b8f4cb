/*
 * Reads a recording row by row into a trend model, words a status line for the result, and runs
 * the reading on a worker thread. The worker touches the loader through the atomic cancel flag,
 * which it polls at progress steps, and through calls queued to the loader's thread, where the
 * signals are emitted. A generation number, raised by each load, lets a result that was queued
 * before a newer load be dropped.
 */
#include "acquisition/recordingloader.h"

#include "acquisition/recordingreader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

// How often a reading tells its progress and looks whether it is to stop.
constexpr qint64 kProgressBytes = 1 << 20;

QString localTimeText(qint64 msecs, bool withDate) {
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(
        withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss"));
}

} // namespace

RecordingLoad loadRecording(const QString& path,
                            const std::function<bool(qint64 read, qint64 size)>& progress) {
    RecordingReader reader;
    if (!reader.open(path))
        return {std::nullopt, reader.errorString()};
    const std::optional<qint64> rows = reader.countRows();
    if (!rows)
        return {std::nullopt,
                QCoreApplication::translate("RecordingLoader", "读取记录文件 %1 失败: %2")
                    .arg(path, reader.errorString())};
    LoadedRecording recording;
    recording.path = path;
    // The count is an upper bound, as it takes in marker, pause and malformed rows too: 3 polls
    // and 1 marker give 4. A file with nothing after its header counts 0 and still gets a model
    // for 1 row; it is refused further down as empty.
    recording.trend = std::make_shared<TrendModel>(std::max<qint64>(*rows, 1));
    qint64 told = 0;
    RecordingRow row;
    while (reader.next(row)) {
        switch (row.kind) {
        case RecordingRow::Sample:
            recording.trend->append(row.sample);
            break;
        case RecordingRow::Marker:
            recording.trend->addMarker(row.marker);
            break;
        case RecordingRow::Pause:
            recording.trend->pauseBeforeNextPoll();
            break;
        case RecordingRow::Malformed:
            // The count is tested before it is raised, so the line number is taken at the first
            // malformed row and kept.
            if (recording.skippedRows++ == 0)
                recording.firstSkippedLine = reader.lineNumber();
            break;
        }
        if (progress && reader.position() - told >= kProgressBytes) {
            told = reader.position();
            // A result with neither a recording nor a failure text is how finish() recognises a
            // cancelled reading.
            if (!progress(told, reader.size()))
                return {};
        }
    }
    // next() returns false both at the end and on a read error; the error text tells them apart.
    if (!reader.errorString().isEmpty())
        return {std::nullopt,
                QCoreApplication::translate("RecordingLoader", "读取记录文件 %1 失败: %2")
                    .arg(path, reader.errorString())};
    // Brings the progress to the full size even for a file under a megabyte, and is the last point
    // where the reading can be given up.
    if (progress && !progress(reader.size(), reader.size()))
        return {};
    if (recording.trend->isEmpty())
        return {std::nullopt,
                QCoreApplication::translate("RecordingLoader", "记录文件 %1 中没有可读的数据行")
                    .arg(path)};
    recording.tornLastRow = reader.tornLastRow();
    return {recording, QString()};
}

// The model must hold a poll, which loadRecording ensures. The end shows its date only when it
// falls on another local day than the start.
QString recordingStatusText(const LoadedRecording& recording) {
    const TrendModel& trend = *recording.trend;
    const QDate firstDay = QDateTime::fromMSecsSinceEpoch(trend.firstTime()).date();
    const QDate lastDay = QDateTime::fromMSecsSinceEpoch(trend.lastTime()).date();
    QStringList parts{QCoreApplication::translate("RecordingLoader", "文件 %1, %2 行, 从 %3 到 %4")
                          .arg(QFileInfo(recording.path).fileName())
                          .arg(trend.size())
                          .arg(localTimeText(trend.firstTime(), true),
                               localTimeText(trend.lastTime(), lastDay != firstDay))};
    if (!trend.markers().isEmpty())
        parts.append(QCoreApplication::translate("RecordingLoader", "%1 个标记")
                         .arg(trend.markers().size()));
    if (recording.skippedRows > 0)
        parts.append(QCoreApplication::translate("RecordingLoader",
                                                 "%1 行无法读取, 已跳过(第一处在第 %2 行)")
                         .arg(recording.skippedRows)
                         .arg(recording.firstSkippedLine));
    if (recording.tornLastRow)
        parts.append(QCoreApplication::translate("RecordingLoader", "最后一行不完整, 已忽略"));
    return parts.join(QStringLiteral("; "));
}

RecordingLoader::RecordingLoader(QObject* parent) : QObject(parent) {}

RecordingLoader::~RecordingLoader() {
    stopThread();
}

// Blocks the caller until the worker has ended. The worker only queues calls to this thread and
// never waits for it, so the two cannot deadlock.
void RecordingLoader::stopThread() {
    if (!m_thread)
        return;
    m_cancel = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void RecordingLoader::load(const QString& path) {
    stopThread();
    // Cleared only after the old worker has been joined, or that worker could miss its
    // cancellation.
    m_cancel = false;
    const quint64 generation = ++m_generation;
    m_thread = QThread::create([this, path, generation] {
        const RecordingLoad load = loadRecording(path, [this](qint64 read, qint64 size) {
            QMetaObject::invokeMethod(
                this, [this, read, size] { emit progress(read, size); }, Qt::QueuedConnection);
            return !m_cancel.load();
        });
        QMetaObject::invokeMethod(
            this, [this, generation, load] { finish(generation, load); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void RecordingLoader::cancel() {
    m_cancel = true;
}

void RecordingLoader::finish(quint64 generation, const RecordingLoad& load) {
    if (generation != m_generation)
        return;
    // The thread has handed over its result and is ending.
    stopThread();
    // The thread is already gone here, so isLoading() is false in the slots.
    if (load.recording)
        emit loaded(*load.recording);
    else if (!load.failure.isEmpty())
        emit failed(load.failure);
    else
        emit cancelled();
}
