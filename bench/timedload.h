#pragma once

#include "acquisition/recordingloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <cstdio>
#include <functional>

// Reads the recording at `path` on the loader's thread, as "打开记录…" does, and hands it to
// `loaded` with the clock started at the request; runs `app` until then. Returns the process's
// status: 1 when the file was refused or `loaded` returned false.
inline int
timeRecordingLoad(QCoreApplication& app, const QString& path,
                  const std::function<bool(const LoadedRecording&, const QElapsedTimer&)>& loaded) {
    RecordingLoader loader;
    QElapsedTimer clock;
    int status = 0;
    QObject::connect(&loader, &RecordingLoader::loaded, &app,
                     [&](const LoadedRecording& recording) {
                         if (!loaded(recording, clock))
                             status = 1;
                         app.quit();
                     });
    QObject::connect(&loader, &RecordingLoader::failed, &app, [&](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        status = 1;
        app.quit();
    });
    clock.start();
    loader.load(path);
    app.exec();
    return status;
}
