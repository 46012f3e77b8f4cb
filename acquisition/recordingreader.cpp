#include "acquisition/recordingreader.h"

#include "platform/regularfile.h"
#include "protocol/textrules.h"

#include <QCoreApplication>
#include <QDate>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {

// A recording is read a block at a time, so that a file of any size takes this much memory.
constexpr qint64 kBlockBytes = 1 << 20;
// A row the tool writes is about a hundred bytes; a marker's text may make it longer, never this
// long. A row that would be longer is no row of the tool's: its quotes are not taken to hold
// line breaks, and a line without a line end this long is dropped whole.
constexpr qsizetype kMaxRowBytes = 64 * 1024;
// The Julian day of 1970-01-01.
constexpr qint64 kEpochJulianDay = 2440588;
constexpr qint64 kMsecsPerDay = 24 * 3600 * 1000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number of `count` digits at `text[at]`, or -1.
int digitsAt(QByteArrayView text, qsizetype at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Splits `record` into its fields (RFC 4180); false when a quoted field is not closed, or is
// followed by anything but a comma. A quoted field's text, without its quotes and with its
// doubled quotes single, is kept in `held`.
bool splitFields(QByteArrayView record, QVarLengthArray<QByteArrayView, 16>& fields,
                 QVarLengthArray<QByteArray, 2>& held) {
    const char* p = record.data();
    const char* const end = p + record.size();
    for (;;) {
        if (p < end && *p == '"') {
            QByteArray text;
            ++p;
            for (;;) {
                const char* quote = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
                if (!quote)
                    return false;
                text.append(p, quote - p);
                p = quote + 1;
                if (p < end && *p == '"') {
                    text.append('"');
                    ++p;
                    continue;
                }
                break;
            }
            if (p < end && *p != ',')
                return false;
            held.append(text);
            fields.append(QByteArrayView(held.back()));
        } else {
            const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
            const char* stop = comma ? comma : end;
            fields.append(QByteArrayView(p, stop - p));
            p = stop;
        }
        if (p == end)
            return true;
        ++p;
    }
}

// Whether `reason` is the channel wording `pattern` ("CH%1 错误") for a channel; which one.
std::optional<int> channelOfReason(const QString& reason, const QString& pattern) {
    const qsizetype slot = pattern.indexOf(QStringLiteral("%1"));
    const QStringView prefix = QStringView(pattern).left(slot);
    const QStringView suffix = QStringView(pattern).mid(slot + 2);
    if (reason.size() <= prefix.size() + suffix.size() || !reason.startsWith(prefix) ||
        !reason.endsWith(suffix))
        return std::nullopt;
    bool ok = false;
    const int channel = QStringView(reason)
                            .mid(prefix.size(), reason.size() - prefix.size() - suffix.size())
                            .toInt(&ok);
    if (!ok || channel < 1 || channel > kChannelCount)
        return std::nullopt;
    return channel;
}

// The faults a status names: bit n - 1 for CHn, bit kChannelCount for the module.
quint16 faultsOfStatus(const QString& status) {
    quint16 faults = 0;
    for (const CsvStatusWording& words : csvStatusWordings()) {
        for (const QString& reason : status.split(words.separator)) {
            if (reason == words.moduleFault)
                faults |= quint16(1u << kChannelCount);
            else if (const std::optional<int> channel = channelOfReason(reason, words.channelFault))
                faults |= quint16(1u << (*channel - 1));
        }
    }
    return faults;
}

bool isPauseStatus(const QString& status) {
    const QList<CsvStatusWording>& wordings = csvStatusWordings();
    return std::any_of(wordings.begin(), wordings.end(),
                       [&](const CsvStatusWording& words) { return status == words.pause; });
}

// The marker's text when `status` is a marker's, e.g. "加热开始" for "标记: 加热开始".
std::optional<QString> markerTextOfStatus(const QString& status) {
    for (const CsvStatusWording& words : csvStatusWordings()) {
        if (status.startsWith(words.marker))
            return status.mid(words.marker.size());
    }
    return std::nullopt;
}

} // namespace

std::optional<RecordingTime> parseRecordingTime(QByteArrayView text) {
    // 2026-03-09T08:00:01.000+08:00
    if (text.size() != 29 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.' ||
        (text[23] != '+' && text[23] != '-') || text[26] != ':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int msec = digitsAt(text, 20, 3);
    const int offsetHours = digitsAt(text, 24, 2);
    const int offsetMinutes = digitsAt(text, 27, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || msec < 0 || offsetHours < 0 || offsetHours > 23 ||
        offsetMinutes < 0 || offsetMinutes > 59 || !QDate::isValid(year, month, day))
        return std::nullopt;
    const int offsetSeconds =
        (text[23] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    const qint64 days = QDate(year, month, day).toJulianDay() - kEpochJulianDay;
    const qint64 clock = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    return RecordingTime{days * kMsecsPerDay + clock - qint64(offsetSeconds) * 1000, offsetSeconds};
}

std::optional<qint16> parseRecordingTenths(QByteArrayView text) {
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        ++at;
    const qsizetype integerStart = at;
    qint64 tenths = 0;
    while (at < text.size() && isDigit(text[at]) && tenths <= 32768) {
        tenths = tenths * 10 + (text[at] - '0');
        ++at;
    }
    if (at == integerStart)
        return std::nullopt;
    tenths *= 10;
    if (at < text.size() && text[at] == '.') {
        if (at + 2 != text.size() || !isDigit(text[at + 1]))
            return std::nullopt;
        tenths += text[at + 1] - '0';
        at += 2;
    }
    if (at != text.size())
        return std::nullopt;
    if (negative)
        tenths = -tenths;
    if (tenths < -32768 || tenths > 32767)
        return std::nullopt;
    return qint16(tenths);
}

RecordingColumns::RecordingColumns(const CsvLayout& layout) {
    for (const QString& name : layout) {
        Column column{Role::Other, 0};
        if (name == QStringLiteral("time"))
            column.role = Role::Time;
        else if (name == QStringLiteral("module"))
            column.role = Role::Module;
        else if (name == QStringLiteral("status"))
            column.role = Role::Status;
        for (int channel = 1; channel <= kChannelCount; ++channel) {
            if (name == QStringLiteral("CH%1").arg(channel))
                column = {Role::Channel, channel};
        }
        m_columns.append(column);
    }
}

RecordingRow RecordingColumns::parse(QByteArrayView record) const {
    RecordingRow row;
    QVarLengthArray<QByteArrayView, 16> fields;
    QVarLengthArray<QByteArray, 2> held;
    if (!splitFields(record, fields, held) || fields.size() != m_columns.size())
        return row;

    std::optional<RecordingTime> time;
    QString status;
    // Series read, bit n - 1 for CHn, bit kChannelCount for the module; empty fields are told
    // apart by the status once all are read.
    std::array<std::optional<qint16>, kChannelCount + 1> tenths;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArrayView text = fields[i];
        const Column& column = m_columns[i];
        switch (column.role) {
        case Role::Time:
            time = parseRecordingTime(text);
            if (!time)
                return row;
            break;
        case Role::Channel:
        case Role::Module: {
            if (text.isEmpty())
                break;
            const std::optional<qint16> value = parseRecordingTenths(text);
            if (!value)
                return row;
            tenths[column.role == Role::Module ? kChannelCount : column.channel - 1] = value;
            break;
        }
        case Role::Status:
            if (!text.isEmpty())
                status = QString::fromUtf8(text);
            break;
        case Role::Other:
            break;
        }
    }
    if (!time)
        return row;

    if (!status.isEmpty()) {
        if (const std::optional<QString> text = markerTextOfStatus(status)) {
            row.kind = RecordingRow::Marker;
            row.marker = {time->msecs, *text};
            return row;
        }
        if (isPauseStatus(status)) {
            row.kind = RecordingRow::Pause;
            return row;
        }
    }
    const quint16 faults = status.isEmpty() ? 0 : faultsOfStatus(status);
    for (int series = 0; series <= kChannelCount; ++series) {
        if (!tenths[series] && (faults & (1u << series)))
            tenths[series] = kFaultTemperature;
    }
    row.kind = RecordingRow::Sample;
    row.sample.time =
        QDateTime::fromMSecsSinceEpoch(time->msecs, Qt::OffsetFromUTC, time->offsetSeconds);
    std::copy(tenths.begin(), tenths.begin() + kChannelCount, row.sample.channelTenths.begin());
    row.sample.moduleTenths = tenths[kChannelCount];
    return row;
}

bool RecordingReader::open(const QString& path, const QList<CsvLayout>& known) {
    m_error.clear();
    m_file.close();
    m_block.clear();
    m_next = 0;
    m_position = 0;
    m_lineNumber = 2;
    m_rowLine = 1;
    m_tornLastRow = false;
    m_discarding = false;
    const QString notRecording =
        QCoreApplication::translate("RecordingReader", "文件 %1 不是温度记录文件(首行不是 %2)")
            .arg(path, csvHeaderLine().trimmed());
    // A pipe would hold the thread in the open until someone wrote into it.
    if (const std::optional<QString> reason = notRegularFileReason(path)) {
        m_error = QCoreApplication::translate("RecordingReader", "无法打开记录文件 %1: %2")
                      .arg(path, *reason);
        return false;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = QCoreApplication::translate("RecordingReader", "无法打开记录文件 %1: %2")
                      .arg(path, m_file.errorString());
        return false;
    }
    m_size = m_file.size();
    qsizetype longest = 0;
    for (const CsvLayout& layout : known)
        longest = std::max(longest, csvHeaderLine(layout).toUtf8().size());
    // Only as much as the longest header is looked at: a file of another kind may have no line
    // end for megabytes.
    const QByteArray start = m_file.read(longest);
    const qsizetype lineEnd = start.indexOf('\n');
    const std::optional<CsvLayout> layout =
        lineEnd < 0 ? std::nullopt : csvLayoutOfHeader(start.left(lineEnd + 1), known);
    if (!layout) {
        m_error = notRecording;
        m_file.close();
        return false;
    }
    m_layout = *layout;
    m_columns.emplace(m_layout);
    m_block = start.mid(lineEnd + 1);
    m_position = start.size();
    return true;
}

bool RecordingReader::readBlock() {
    const qint64 wanted = std::min(kBlockBytes, m_size - m_position);
    if (wanted <= 0)
        return false;
    // What is left of the block is the start of a row that goes on in the next one.
    m_block.remove(0, m_next);
    m_next = 0;
    const qsizetype kept = m_block.size();
    m_block.resize(kept + wanted);
    const qint64 got = m_file.read(m_block.data() + kept, wanted);
    m_block.resize(kept + std::max<qint64>(got, 0));
    if (got <= 0) {
        // The file was cut shorter while it was read.
        if (got < 0)
            m_error = m_file.errorString();
        m_size = m_position;
        return false;
    }
    m_position += got;
    return true;
}

RecordingReader::Record RecordingReader::nextRecord(QByteArrayView& record) {
    qsizetype scanFrom = m_next;
    bool inQuotes = false;
    qint64 breaksInQuotes = 0;
    for (;;) {
        const char* const data = m_block.constData();
        const char* const end = data + m_block.size();
        const char* const rowStart = data + m_next;
        // The row from the current one up to `lineEnd`, which holds `breaks` more line ends.
        const auto rowTo = [&](const char* lineEnd, qint64 breaks) {
            const bool dropped = m_discarding;
            m_discarding = false;
            m_rowLine = m_lineNumber;
            m_lineNumber += breaks + 1;
            m_next = lineEnd + 1 - data;
            const char* rowEnd = lineEnd > rowStart && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
            record = QByteArrayView(rowStart, rowEnd - rowStart);
            return dropped ? Record::Overlong : Record::Row;
        };
        const auto firstLineEnd = [&] {
            return static_cast<const char*>(std::memchr(rowStart, '\n', size_t(end - rowStart)));
        };
        for (const char* p = data + scanFrom;;) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* const stop = lineEnd ? lineEnd : end;
            for (const char* q = p;
                 (q = static_cast<const char*>(std::memchr(q, '"', size_t(stop - q)))); ++q)
                inQuotes = !inQuotes;
            if (!lineEnd)
                break;
            if (!inQuotes)
                return rowTo(lineEnd, breaksInQuotes);
            // A quote that does not close within a row's length holds no line break: the row
            // ends at its first line end.
            if (lineEnd - rowStart > kMaxRowBytes)
                return rowTo(firstLineEnd(), 0);
            ++breaksInQuotes;
            p = lineEnd + 1;
        }
        if (end - rowStart > kMaxRowBytes) {
            if (const char* lineEnd = firstLineEnd())
                return rowTo(lineEnd, 0);
            // No line end in a row's length: the line is dropped as it comes, and read as a
            // malformed row once its end is there.
            m_discarding = true;
            m_next = m_block.size();
            inQuotes = false;
        }
        scanFrom = m_block.size() - m_next;
        if (!readBlock()) {
            if (m_next < m_block.size() || m_discarding) {
                m_tornLastRow = true;
                m_rowLine = m_lineNumber;
            }
            m_next = m_block.size();
            return Record::End;
        }
    }
}

bool RecordingReader::next(RecordingRow& row) {
    QByteArrayView record;
    switch (nextRecord(record)) {
    case Record::End:
        return false;
    case Record::Overlong:
        row = RecordingRow{};
        return true;
    case Record::Row:
        row = m_columns->parse(record);
        return true;
    }
    Q_UNREACHABLE();
}

std::optional<qint64> RecordingReader::countRows() {
    const qint64 resumeAt = m_position;
    // Line ends already in the block, past the current row.
    qint64 lineEnds = std::count(m_block.constBegin() + m_next, m_block.constEnd(), '\n');
    char last = m_block.size() > m_next ? m_block.back() : '\n';
    QByteArray block(qsizetype(kBlockBytes), Qt::Uninitialized);
    for (qint64 at = resumeAt; at < m_size;) {
        const qint64 got = m_file.read(block.data(), std::min(kBlockBytes, m_size - at));
        if (got <= 0) {
            m_error = m_file.errorString();
            return std::nullopt;
        }
        lineEnds += std::count(block.constData(), block.constData() + got, '\n');
        last = block[got - 1];
        at += got;
    }
    if (!m_file.seek(resumeAt)) {
        m_error = m_file.errorString();
        return std::nullopt;
    }
    return lineEnds + (last == '\n' ? 0 : 1);
}
