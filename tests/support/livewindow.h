#pragma once

#include "app/frmmain.h"
#include "platform/qtplatform.h"
#include "recordingfiledialog.h"
#include "recordingmessenger.h"
#include "scripteddialogs.h"

#include <QString>
#include <QTest>

#include <memory>

// The real window on the real serial layer, with `devicePath` as port 1 (see pinSimulatorPort).
// The port map is pinned before the platform is made, because the platform reads it then; the
// window is loaded and shown.
struct LiveWindow {
    explicit LiveWindow(const QString& devicePath, int comPortPosition = 0,
                        int baudratePosition = 5);

    // A new window on the same platform, as the next start of the program would show it.
    void showNewWindow();

    template <class T> T* find(const QString& name) const { return window->findChild<T*>(name); }
    void click(const QString& name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }
    // The monitor box's text, and how many received frames it shows.
    QString monitorText() const;
    int repliesLogged() const;

    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    ScriptedProfileDialogs dialogs;
    std::unique_ptr<QtPlatform> platform;
    std::unique_ptr<frmMain> window;
};
