#pragma once

#include "acquisition/recordingloader.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FileDialog;
class Messenger;
class QProgressDialog;
class QWidget;

// Opens a recording for review: the file dialog, the reading on the loader's thread with a
// progress dialog that can give it up (the windows go on drawing meanwhile), then `show` with
// what was read. A file that is no recording, or cannot be read, is refused with a message.
class RecordingReview : public QObject {
    Q_OBJECT
public:
    using ShowRecording = std::function<void(const LoadedRecording&)>;

    RecordingReview(Messenger& messenger, FileDialog& fileDialog, ShowRecording show,
                    QObject* parent = nullptr);
    ~RecordingReview() override;

    // Asks for a recording, the dialog over `window` in `folder`, and reads the one chosen; a
    // reading under way is given up.
    void open(QWidget* window, const QString& folder);

    // The progress of the reading under way, none between readings.
    QProgressDialog* progressDialog() const;
    const RecordingLoader& loader() const { return m_loader; }

private:
    void onProgress(qint64 read, qint64 size);
    void closeProgress();

    Messenger& m_messenger;
    FileDialog& m_fileDialog;
    ShowRecording m_show;
    RecordingLoader m_loader;
    QPointer<QProgressDialog> m_progress;
};
