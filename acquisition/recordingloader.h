#pragma once

#include "acquisition/trendmodel.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// A recording read back for review.
struct LoadedRecording {
    QString path;
    // Every poll and marker of the file, in a model with room for all of them; whoever shows
    // the recording may take the model out.
    std::shared_ptr<TrendModel> trend;
    // Rows that were no row of the tool's (left out), and the line of the first of them.
    qint64 skippedRows = 0;
    qint64 firstSkippedLine = 0;
    // The last row had no line end: the tool was writing it when it stopped (left out).
    bool tornLastRow = false;
};

// What reading a recording came to: the recording, or why there is none.
struct RecordingLoad {
    std::optional<LoadedRecording> recording;
    // Why the file was refused or could not be read; empty when cancelled.
    QString failure;
};

// Reads the recording at `path` whole. `progress` is told the bytes read and the file's size
// every megabyte or so; it returns false to have the reading given up. A row that is no row of
// the tool's is left out and counted, and the reading goes on: the recorder puts the row after a
// crash on a line of its own, so a recording that was continued holds the cut row in its middle.
// A file without a poll is refused.
RecordingLoad loadRecording(const QString& path,
                            const std::function<bool(qint64 read, qint64 size)>& progress = {});

// The status line of a recording under review: its file, its polls and its time range, and
// what was left out ("文件 温度记录.csv, 3600 行, 从 2026-03-09 08:00:00 到 09:00:00").
QString recordingStatusText(const LoadedRecording& recording);

// Reads a recording on a thread of its own, so the window goes on drawing while a large file
// loads. One reading at a time: a new one, or the loader's end, gives up the one before.
class RecordingLoader : public QObject {
    Q_OBJECT
public:
    explicit RecordingLoader(QObject* parent = nullptr);
    ~RecordingLoader() override;

    void load(const QString& path);
    // Gives up the reading under way; `cancelled` follows once it has stopped.
    void cancel();
    bool isLoading() const { return m_thread != nullptr; }

signals:
    // The bytes read of the file's size, every megabyte or so.
    void progress(qint64 read, qint64 size);
    void loaded(const LoadedRecording& recording);
    void failed(const QString& message);
    void cancelled();

private:
    void finish(quint64 generation, const RecordingLoad& load);
    void stopThread();

    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel = false;
    // Which reading a result belongs to: one given up may still deliver.
    quint64 m_generation = 0;
};
