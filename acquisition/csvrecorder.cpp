#include "acquisition/csvrecorder.h"

#include "acquisition/csvrow.h"

#include <QFileInfo>

#include <algorithm>

namespace {

enum class Existing { Empty, Recording, NotRecording, Unreadable };

// What `path` holds already: nothing (or no file), rows under a header of a known layout (set in
// `layout`), or something else that must not be appended to.
Existing existingContent(const QString& path, QString& error, bool& endsInLineBreak,
                         CsvLayout& layout) {
    endsInLineBreak = true;
    const QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("是一个目录");
        return Existing::Unreadable;
    }
    if (!info.exists() || info.size() == 0)
        return Existing::Empty;
    QFile file(path);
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

bool CsvRecorder::start(const QString& path) {
    stop();
    m_error.clear();
    bool endsInLineBreak = true;
    QString readError;
    CsvLayout layout = currentCsvLayout();
    const Existing existing = existingContent(path, readError, endsInLineBreak, layout);
    if (existing == Existing::Unreadable) {
        m_error = QStringLiteral("无法打开记录文件 %1: %2").arg(path, readError);
        return false;
    }
    if (existing == Existing::NotRecording) {
        m_error = QStringLiteral("文件 %1 不是温度记录文件(首行不是 %2), 未写入")
                      .arg(path, csvHeaderLine().trimmed());
        return false;
    }
    m_file.setFileName(path);
    // Unbuffered: every row goes to the system in one write, and a refused one is not kept
    // back to come out later.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = QStringLiteral("无法创建记录文件 %1: %2").arg(path, m_file.errorString());
        return false;
    }
    const QString first = existing == Existing::Empty ? csvHeaderLine()
                          : endsInLineBreak           ? QString()
                                                      : QStringLiteral("\r\n");
    if (!first.isEmpty() && !write(first)) {
        m_error = QStringLiteral("无法写入记录文件 %1: %2").arg(path, m_error);
        m_file.close();
        return false;
    }
    m_layout = layout;
    return true;
}

void CsvRecorder::stop() {
    m_file.close();
}

void CsvRecorder::append(const PollSample& sample) {
    if (!isRecording())
        return;
    if (write(csvRowLine(sample, m_layout)))
        return;
    const QString message =
        QStringLiteral("写入记录文件 %1 失败: %2, 记录已停止").arg(m_file.fileName(), m_error);
    m_error = message;
    m_file.close();
    emit failed(message);
}

bool CsvRecorder::write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (m_file.write(bytes) != bytes.size()) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}
