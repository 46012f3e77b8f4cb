// A recording read back from any bytes: every row is refused or read as a poll or a marker that
// the writer writes again as a row read back the same, and a file under the header never gives
// more rows than its line ends count nor holds more than a row's length of a line.
#include "acquisition/csvrow.h"
#include "acquisition/recordingloader.h"
#include "acquisition/recordingreader.h"
#include "fuzzline.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

bool samePoll(const PollSample& a, const PollSample& b) {
    return a.time.toMSecsSinceEpoch() == b.time.toMSecsSinceEpoch() &&
           a.time.offsetFromUtc() == b.time.offsetFromUtc() && a.channelTenths == b.channelTenths &&
           a.moduleTenths == b.moduleTenths;
}

// The row the writer makes of `row`, read back: the same poll or marker.
void checkRewritten(const RecordingColumns& columns, const RecordingRow& row) {
    if (row.kind == RecordingRow::Malformed)
        return;
    const QString line =
        row.kind == RecordingRow::Sample
            ? csvRowLine(row.sample)
            : csvMarkerLine(QDateTime::fromMSecsSinceEpoch(row.marker.msecs), row.marker.text);
    const QByteArray bytes = line.toUtf8();
    FUZZ_REQUIRE(bytes.endsWith("\r\n"));
    const RecordingRow again = columns.parse(QByteArrayView(bytes).chopped(2));
    FUZZ_REQUIRE(again.kind == row.kind);
    if (row.kind == RecordingRow::Sample) {
        FUZZ_REQUIRE(samePoll(again.sample, row.sample));
    } else {
        FUZZ_REQUIRE(again.marker.msecs == row.marker.msecs);
        FUZZ_REQUIRE(again.marker.text == row.marker.text);
    }
}

// The file each input is read from, removed when the fuzzer ends.
const QString& recordingPath() {
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_recording-%1.csv").arg(getpid()));
    // Registered once the path is made, so it runs before the path is destroyed.
    [[maybe_unused]] static const bool removedAtExit =
        std::atexit([] { QFile::remove(recordingPath()); }) == 0;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const RecordingColumns columns(currentCsvLayout());
    for (const QByteArray& line : input.split('\n'))
        checkRewritten(columns, columns.parse(line.endsWith('\r') ? line.chopped(1) : line));

    const QString& path = recordingPath();
    QFile file(path);
    FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(csvHeaderLine().toUtf8() + input);
    file.close();
    const qint64 lineEnds = input.count('\n') + (input.endsWith('\n') || input.isEmpty() ? 0 : 1);
    RecordingReader reader;
    FUZZ_REQUIRE(reader.open(path));
    RecordingRow row;
    qint64 rows = 0;
    while (reader.next(row)) {
        ++rows;
        FUZZ_REQUIRE(reader.lineNumber() >= 2 && reader.lineNumber() <= lineEnds + 1);
        checkRewritten(columns, row);
    }
    FUZZ_REQUIRE(reader.errorString().isEmpty());
    FUZZ_REQUIRE(rows + (reader.tornLastRow() ? 1 : 0) <= lineEnds);
    // A quote left open to the end makes a row torn that has its line end.
    if (!input.isEmpty() && !input.endsWith('\n'))
        FUZZ_REQUIRE(reader.tornLastRow());
    if (input.isEmpty())
        FUZZ_REQUIRE(!reader.tornLastRow());
    const RecordingLoad load = loadRecording(path);
    if (load.recording)
        FUZZ_REQUIRE(load.recording->trend->size() <= load.recording->trend->capacity());
    return 0;
}
