// Opening a recording for review: a recording of the tool's format written once, then read back
// into a trend model by the loader on its thread, beside the floor of any reading of it (its
// bytes read in the same blocks and its line ends counted). Each mode is a process of its own, so
// that its whole time and its peak memory can be taken from outside.
//
//   qx40bench_recording write PATH ROWS   a recording of ROWS polls a second apart
//   qx40bench_recording load PATH         prints loaded_ms, polls, markers, skipped
//   qx40bench_recording read PATH         prints read_ms, lines
#include "acquisition/csvrow.h"
#include "acquisition/recordingloader.h"
#include "protocol/textrules.h"
#include "timedload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: qx40bench_recording write PATH ROWS | load PATH | read PATH\n", stderr);
    return 2;
}

// Polls as a heating channel, a falling one, a faulty spell, a missed poll every 45th and a
// marker an hour, so the reading meets every kind of row.
int writeRecording(const QString& path, qint64 rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    file.write(csvHeaderLine().toUtf8());
    const QDateTime start(QDate(2026, 3, 9), QTime(8, 0), Qt::OffsetFromUTC, 8 * 3600);
    for (qint64 row = 0; row < rows; ++row) {
        const QDateTime time = start.addMSecs(row * 1000);
        if (row % 3600 == 1800) {
            file.write(csvMarkerLine(time, QStringLiteral("标记 %1").arg(row / 3600)).toUtf8());
            continue;
        }
        PollSample sample{time, {}, qint16(265)};
        for (int channel = 0; channel < kChannelCount; ++channel)
            sample.channelTenths[channel] = qint16(200 + channel * 10 + (row + channel * 7) % 300);
        if (row % 600 < 20)
            sample.channelTenths[4] = kFaultTemperature;
        if (row % 45 == 44)
            sample.channelTenths = {};
        file.write(csvRowLine(sample).toUtf8());
    }
    return file.flush() ? 0 : 1;
}

int loadRecordingOnce(const QString& path, int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return timeRecordingLoad(
        app, path, [](const LoadedRecording& recording, const QElapsedTimer& clock) {
            std::printf("loaded_ms %.1f\npolls %lld\nmarkers %lld\nskipped %lld\n",
                        clock.nsecsElapsed() / 1e6, qlonglong(recording.trend->size()),
                        qlonglong(recording.trend->markers().size()),
                        qlonglong(recording.skippedRows));
            return true;
        });
}

int readFloor(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 lines = 0;
    for (qint64 got; (got = file.read(block.data(), block.size())) > 0;)
        lines += std::count(block.constData(), block.constData() + got, '\n');
    std::printf("read_ms %.1f\nlines %lld\n", clock.nsecsElapsed() / 1e6, qlonglong(lines));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "write" && argc == 4)
        return writeRecording(path, QByteArray(argv[3]).toLongLong());
    if (mode == "load" && argc == 3)
        return loadRecordingOnce(path, argc, argv);
    if (mode == "read" && argc == 3)
        return readFloor(path);
    return usage();
}
