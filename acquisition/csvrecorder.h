#pragma once

#include "acquisition/csvrow.h"
#include "acquisition/pollsample.h"

#include <QFile>
#include <QObject>
#include <QString>

// Records polls into a CSV file, one row per poll, each handed to the system as it is taken: a
// crash of the tool loses at most the row in flight. The file is only ever appended to.
//
// Writing is synchronous on the caller's thread: a row is about a hundred bytes into the system's
// file cache, with no sync to the disk.
class CsvRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts recording into `path`. A new or empty file gets the header first; a file that
    // already holds rows is appended to and keeps its header, but only when it begins with the
    // header of a layout this version knows (knownCsvLayouts()), whose columns its rows then
    // take. False, with errorString() telling why, when the file cannot be
    // created or written or holds something else; the file is then left as it was.
    bool start(const QString& path);
    void stop();
    bool isRecording() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    QString errorString() const { return m_error; }

    // Writes the poll's row. When it cannot be written the recording stops and `failed` is
    // raised, once; rows given while not recording are dropped.
    void append(const PollSample& sample);

signals:
    void failed(const QString& message);

private:
    // Hands `text` to the system; false with m_error set when any of it did not reach it.
    bool write(const QString& text);

    QFile m_file;
    CsvLayout m_layout;
    QString m_error;
};
