// A recording opened for review as "打开记录…" does, up to the review window's first paint: the
// loader on its thread to the filled model, then the window made over it, shown and painted
// (a process of its own, beside qx40bench_recording's loading alone, which needs no widgets).
//
//   qx40bench_review PATH   prints loaded_ms and painted_ms, both from the request
#include "acquisition/recordingloader.h"
#include "timedload.h"
#include "ui/filedialog.h"
#include "ui/messenger.h"
#include "ui/trendwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: qx40bench_review PATH\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("bench.conf")), QSettings::IniFormat);
    DialogMessenger messenger;
    SystemFileDialog fileDialog;
    std::unique_ptr<TrendWindow> window;
    return timeRecordingLoad(app, path,
                             [&](const LoadedRecording& recording, const QElapsedTimer& clock) {
                                 std::printf("loaded_ms %.1f\n", clock.nsecsElapsed() / 1e6);
                                 const TrendReview review{path, recordingStatusText(recording)};
                                 window = std::make_unique<TrendWindow>(
                                     std::make_unique<TrendModel>(std::move(*recording.trend)),
                                     review, settings, messenger, fileDialog);
                                 window->show();
                                 const bool exposed = QTest::qWaitForWindowExposed(window.get());
                                 QCoreApplication::processEvents();
                                 std::printf("painted_ms %.1f\n", clock.nsecsElapsed() / 1e6);
                                 return exposed;
                             });
}
