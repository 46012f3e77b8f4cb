/*
 * Takes one recording from the file dialog to the viewer while the window stays usable. open()
 * replaces any progress dialog and starts the loader, whose signals drive the rest: progress moves
 * the bar, and loaded, failed or cancelled removes it. The callback gets a recording only on
 * success.
 */
#include "ui/recordingreview.h"

#include "ui/filedialog.h"
#include "ui/messenger.h"

#include <QFileInfo>
#include <QProgressDialog>

namespace {

// The progress dialog's steps: a file's bytes may be more than an int counts.
constexpr int kProgressSteps = 1000;
// A recording read in less than this shows no progress dialog at all.
constexpr int kProgressDelayMs = 400;

} // namespace

RecordingReview::RecordingReview(Messenger& messenger, FileDialog& fileDialog, ShowRecording show,
                                 QObject* parent)
    : QObject(parent), m_messenger(messenger), m_fileDialog(fileDialog), m_show(std::move(show)),
      m_loader(this) {
    connect(&m_loader, &RecordingLoader::progress, this, &RecordingReview::onProgress);
    connect(&m_loader, &RecordingLoader::loaded, this, [this](const LoadedRecording& recording) {
        closeProgress();
        m_show(recording);
    });
    connect(&m_loader, &RecordingLoader::failed, this, [this](const QString& message) {
        closeProgress();
        m_messenger.show(message, Messenger::Icon::Information);
    });
    connect(&m_loader, &RecordingLoader::cancelled, this, &RecordingReview::closeProgress);
}

RecordingReview::~RecordingReview() {
    // The dialog may belong to another window, which outlives the reading.
    delete m_progress;
}

void RecordingReview::open(QWidget* window, const QString& folder) {
    const QString path = m_fileDialog.openFileName(
        window, {tr("打开记录"), folder, tr("CSV 文件 (*.csv);;所有文件 (*)")});
    if (path.isEmpty())
        return;
    closeProgress();
    m_progress = new QProgressDialog(tr("正在读取记录 %1…").arg(QFileInfo(path).fileName()),
                                     tr("取消"), 0, kProgressSteps, window);
    m_progress->setWindowTitle(tr("打开记录"));
    m_progress->setWindowModality(Qt::NonModal);
    m_progress->setMinimumDuration(kProgressDelayMs);
    // Reaching the last step must not close or reset the dialog: it stays until the loader reports
    // an end and closeProgress() removes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, &m_loader, &RecordingLoader::cancel);
    m_loader.load(path);
}

QProgressDialog* RecordingReview::progressDialog() const {
    return m_progress;
}

void RecordingReview::onProgress(qint64 read, qint64 size) {
    // The product is made in 64 bits before the division: 3,000,000,000 of 6,000,000,000 bytes
    // gives step 500. A size of zero is skipped, as nothing can be divided by it.
    if (m_progress && size > 0)
        m_progress->setValue(int(read * kProgressSteps / size));
}

void RecordingReview::closeProgress() {
    // deleteLater() keeps the dialog valid until control is back in the event loop, in case this
    // runs from its own canceled signal. The pointer is cleared at once, so late progress finds no
    // dialog.
    if (m_progress)
        m_progress->deleteLater();
    m_progress = nullptr;
}
