#pragma once

#include "acquisition/csvrow.h"
#include "acquisition/pollsample.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <sys/types.h>

// The system calls a recording makes, so that a test can stand in for a disk that fills up.
struct RecordingCalls {
    // write(2): the bytes handed to the system, or -1 with errno set.
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    // fdatasync(2): the file's data on the disk; called on a thread of the recorder's own.
    std::function<int(int fd)> sync;

    static RecordingCalls system();
};

// Records polls into a CSV file, one row per poll, each handed to the system in one write as it
// is taken: a crash of the tool loses at most the row in flight. A row that did not go in whole
// (the disk full) is cut off again, so the file always ends on a whole row. The file is only
// ever appended to.
//
// The system is asked to put the recording on the disk at most once a second, on a thread of its
// own: a power cut loses at most the rows of the last second or so. The caller's thread only
// hands a row of about a hundred bytes to the system's file cache and never waits on the disk.
class CsvRecorder : public QObject {
    Q_OBJECT
public:
    explicit CsvRecorder(QObject* parent = nullptr,
                         RecordingCalls calls = RecordingCalls::system());
    ~CsvRecorder() override;

    // Starts recording into `path`, a regular file or none yet. A new or empty file gets the
    // header first; a file that already holds rows is appended to and keeps its header, but
    // only when it begins with the header of a layout this version knows (knownCsvLayouts()),
    // whose columns its rows then take. False, with errorString() telling why, when the file
    // cannot be created or written, is no regular file (a pipe, a device, a folder: refused
    // before anything opens it) or holds something else; the file is then left as it was.
    bool start(const QString& path);
    // Ends the recording once what was handed to the system is on the disk.
    void stop();
    bool isRecording() const { return m_fd >= 0; }
    QString fileName() const { return m_path; }
    QString errorString() const { return m_error; }

    // Writes the poll's row. When it cannot be written, or the path no longer names the file
    // being recorded into (deleted, or another file put in its place), the recording stops and
    // `failed` is raised, once; rows given while not recording are dropped.
    void append(const PollSample& sample);
    // Writes a marker's row ("标记: TEXT" in the status), failing as a poll's row does.
    void appendMarker(const QDateTime& time, const QString& text);
    // Writes a pause's row ("暂停"): the acquisition stopped at `time` while recording.
    void appendPause(const QDateTime& time);

signals:
    void failed(const QString& message);

private:
    class Sync;

    // Writes one line of the recording, or stops it and raises `failed`.
    void appendLine(const QString& line);
    // Hands `bytes` to the system as one piece; false, with m_error the reason and the file cut
    // back to its size before, when it did not all go in.
    bool writeWhole(const QByteArray& bytes);
    // Whether the path still names the file the recording writes into.
    bool stillThePathsFile() const;
    void closeFile();

    RecordingCalls m_calls;
    QString m_path;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::unique_ptr<Sync> m_sync;
    CsvLayout m_layout;
    // The status's words in the language the program spoke when the recording started.
    CsvStatusWording m_words;
    QString m_error;
};
