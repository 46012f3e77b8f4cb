#pragma once

#include "acquisition/csvrow.h"
#include "acquisition/pollsample.h"
#include "acquisition/trendmodel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <array>
#include <optional>

// Reading a recording back: the rows the tool wrote, under any header it knows, as the polls and
// markers they were written from.

// What one row of a recording holds.
struct RecordingRow {
    enum Kind { Sample, Marker, Pause, Malformed };
    Kind kind = Malformed;
    PollSample sample;
    TrendMarker marker;
};

// How the columns of one layout are read: what each of them is.
class RecordingColumns {
public:
    explicit RecordingColumns(const CsvLayout& layout);

    // The row `record` (one row of the file, its line end taken off) holds, as csvRowLine and
    // csvMarkerLine write it: the time with its offset, each temperature in °C with one decimal,
    // an empty temperature a fault when the status gives "CHn 错误" ("模块温度错误") for it and a
    // missed reading otherwise, a column the layout lacks a missed reading too. A row whose
    // status is "标记: TEXT" is a marker, one whose status is "暂停" a pause. Malformed: a row with
    // another number of fields, a time or a temperature that is not written so.
    RecordingRow parse(QByteArrayView record) const;

private:
    enum class Role { Time, Channel, Module, Status, Other };
    struct Column {
        Role role;
        int channel;
    };
    QVector<Column> m_columns;
};

// The milliseconds since the epoch and the offset from UTC in seconds of a time as
// fileTimestamp writes it ("2026-03-09T08:00:01.000+08:00"), or none.
struct RecordingTime {
    qint64 msecs;
    int offsetSeconds;
};
std::optional<RecordingTime> parseRecordingTime(QByteArrayView text);

// A temperature as a recording writes it ("23.5", "-0.3", "100.0") in tenths, or none.
std::optional<qint16> parseRecordingTenths(QByteArrayView text);

// Reads a recording row by row, holding at most a block of it at a time, however large the file.
// The file is read up to the size it had when it was opened, so the rows a running recording adds
// meanwhile are left for the next reading.
class RecordingReader {
public:
    // Opens the recording at `path`: false, with errorString() telling why, for anything that is
    // not a recording the tool writes (no regular file, no header of a known layout in its first
    // line, a file that cannot be read). `known` are the layouts taken.
    bool open(const QString& path, const QList<CsvLayout>& known = knownCsvLayouts());
    QString errorString() const { return m_error; }
    CsvLayout layout() const { return m_layout; }

    // The bytes of the file and those read so far, the header included.
    qint64 size() const { return m_size; }
    qint64 position() const { return m_position - (m_block.size() - m_next); }

    // The next row after the header, with its line number (the header is line 1); false at the
    // end or when the file could not be read any further (errorString() then says why). A last
    // row without its line end is one the tool was writing when it stopped: it is not returned,
    // and tornLastRow() tells.
    bool next(RecordingRow& row);
    qint64 lineNumber() const { return m_rowLine; }
    bool tornLastRow() const { return m_tornLastRow; }

    // The upper bound of the rows after the header: their line ends, and one for a last row
    // without its own. Reads the file once more, from the current position on.
    std::optional<qint64> countRows();

private:
    // Reads the next block of the file; false at its size (or on a read error).
    bool readBlock();
    // The next row's bytes, its line end taken off, valid until the next call; a line too long
    // for a row is dropped and told as Overlong.
    enum class Record { Row, Overlong, End };
    Record nextRecord(QByteArrayView& record);

    QFile m_file;
    QString m_error;
    CsvLayout m_layout;
    std::optional<RecordingColumns> m_columns;
    qint64 m_size = 0;
    qint64 m_position = 0;
    QByteArray m_block;
    qsizetype m_next = 0;
    // Dropping a line too long for a row, up to its end.
    bool m_discarding = false;
    // The line the next row begins on, and the one the row returned last began on.
    qint64 m_lineNumber = 2;
    qint64 m_rowLine = 1;
    bool m_tornLastRow = false;
};
