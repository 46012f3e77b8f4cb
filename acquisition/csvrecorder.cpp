#include "acquisition/csvrecorder.h"

#include "acquisition/csvrow.h"
#include "platform/regularfile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <algorithm>

namespace {

// The least time between two syncs of a recording.
constexpr std::chrono::seconds kSyncGap{1};

enum class Existing { Empty, Recording, NotRecording, Unreadable };

// What the regular file (or nothing) at `path` holds already: nothing, rows under a header of a
// known layout (set in `layout`), or something else that must not be appended to.
Existing existingContent(const QString& path, QString& error, bool& endsInLineBreak,
                         CsvLayout& layout) {
    endsInLineBreak = true;
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        return Existing::Empty;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return Existing::Unreadable;
    }
    qsizetype longest = 0;
    for (const CsvLayout& known : knownCsvLayouts())
        longest = std::max(longest, csvHeaderLine(known).toUtf8().size());
    const std::optional<CsvLayout> found = csvLayoutOfHeader(file.readLine(longest + 1));
    if (!found)
        return Existing::NotRecording;
    layout = *found;
    // A row cut short by a crash must not run into the next one.
    file.seek(file.size() - 1);
    endsInLineBreak = file.read(1) == "\n";
    return Existing::Recording;
}

} // namespace

RecordingCalls RecordingCalls::system() {
    return {::write, ::fdatasync};
}

// Puts what was handed to the system on the disk, at most once a second, on a thread of its own.
// The recorder's thread only sets a flag: it takes no lock and wakes nobody, so a row never waits
// on the disk, nor on this thread being scheduled. The thread looks at the flag once a second.
class CsvRecorder::Sync {
public:
    Sync(int fd, std::function<int(int)> call)
        : m_fd(fd), m_call(std::move(call)), m_thread([this] { run(); }) {}

    // Syncs what was handed over since the last sync, then ends the thread.
    ~Sync() {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void rowWritten() { m_pending.store(true, std::memory_order_release); }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            const bool ending = m_wake.wait_for(lock, kSyncGap, [this] { return m_ending; });
            if (m_pending.exchange(false, std::memory_order_acquire)) {
                lock.unlock();
                m_call(m_fd);
                lock.lock();
            }
            if (ending)
                return;
        }
    }

    const int m_fd;
    const std::function<int(int)> m_call;
    std::atomic<bool> m_pending = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    std::thread m_thread;
};

CsvRecorder::CsvRecorder(QObject* parent, RecordingCalls calls)
    : QObject(parent), m_calls(std::move(calls)) {}

CsvRecorder::~CsvRecorder() {
    closeFile();
}

bool CsvRecorder::start(const QString& path) {
    stop();
    m_error.clear();
    // A pipe would hold this thread in the open until a reader came.
    if (const std::optional<QString> reason = notRegularFileReason(path)) {
        m_error = tr("无法打开记录文件 %1: %2").arg(path, *reason);
        return false;
    }
    bool endsInLineBreak = true;
    QString readError;
    CsvLayout layout = currentCsvLayout();
    const Existing existing = existingContent(path, readError, endsInLineBreak, layout);
    if (existing == Existing::Unreadable) {
        m_error = tr("无法打开记录文件 %1: %2").arg(path, readError);
        return false;
    }
    if (existing == Existing::NotRecording) {
        m_error = tr("文件 %1 不是温度记录文件(首行不是 %2), 未写入")
                      .arg(path, csvHeaderLine().trimmed());
        return false;
    }
    // Not blocking: a pipe put in the file's place since the look above still does not hold
    // the thread, and is refused below.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        m_error = tr("无法创建记录文件 %1: %2").arg(path, systemErrorText(errno));
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        m_error = tr("无法打开记录文件 %1: %2")
                      .arg(path, notRegularFileReason(path).value_or(tr("不是普通文件")));
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_device = status.st_dev;
    m_inode = status.st_ino;
    const QString first = existing == Existing::Empty ? csvHeaderLine()
                          : endsInLineBreak           ? QString()
                                                      : QStringLiteral("\r\n");
    if (!first.isEmpty() && !writeWhole(first.toUtf8())) {
        m_error = tr("无法写入记录文件 %1: %2").arg(path, m_error);
        closeFile();
        return false;
    }
    m_layout = layout;
    m_words = currentCsvStatusWording();
    m_sync = std::make_unique<Sync>(m_fd, m_calls.sync);
    if (!first.isEmpty())
        m_sync->rowWritten();
    return true;
}

void CsvRecorder::stop() {
    closeFile();
}

void CsvRecorder::closeFile() {
    // The sync uses the descriptor until it ends.
    m_sync.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CsvRecorder::append(const PollSample& sample) {
    if (isRecording())
        appendLine(csvRowLine(sample, m_layout, m_words));
}

void CsvRecorder::appendMarker(const QDateTime& time, const QString& text) {
    if (isRecording())
        appendLine(csvMarkerLine(time, text, m_layout, m_words));
}

void CsvRecorder::appendPause(const QDateTime& time) {
    if (isRecording())
        appendLine(csvPauseLine(time, m_layout, m_words));
}

void CsvRecorder::appendLine(const QString& line) {
    QString reason;
    if (!stillThePathsFile())
        reason = tr("文件已被删除或替换");
    else if (!writeWhole(line.toUtf8()))
        reason = m_error;
    if (reason.isEmpty()) {
        m_sync->rowWritten();
        return;
    }
    m_error = tr("写入记录文件 %1 失败: %2, 记录已停止").arg(m_path, reason);
    closeFile();
    emit failed(m_error);
}

bool CsvRecorder::stillThePathsFile() const {
    struct stat status {};
    return ::stat(QFile::encodeName(m_path).constData(), &status) == 0 &&
           status.st_dev == m_device && status.st_ino == m_inode;
}

bool CsvRecorder::writeWhole(const QByteArray& bytes) {
    const off_t before = ::lseek(m_fd, 0, SEEK_END);
    const size_t size = size_t(bytes.size());
    const ssize_t written = m_calls.write(m_fd, bytes.constData(), size);
    if (written == ssize_t(size))
        return true;
    int error = errno;
    // A write that took part of the row says nothing of why; the rest either goes in after
    // it, or fails and tells.
    if (written >= 0) {
        const size_t rest = size - size_t(written);
        const ssize_t more = m_calls.write(m_fd, bytes.constData() + written, rest);
        if (more == ssize_t(rest))
            return true;
        error = more < 0 ? errno : ENOSPC;
    }
    // The file ends on the last whole row again; should even that fail, the next start of a
    // recording puts the next row on a line of its own.
    if (before >= 0) {
        [[maybe_unused]] const int cut = ::ftruncate(m_fd, before);
    }
    m_error = systemErrorText(error);
    return false;
}
