#pragma once

#include "app/frmmain.h"
#include "recordingfiledialog.h"
#include "recordingmessenger.h"
#include "scripteddialogs.h"
#include "serial/qtplatform.h"
#include "simprocess.h"

#include <QString>
#include <QTest>

#include <memory>
#include <optional>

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

// The real window with COM1 on a simulator started with `simulatorArguments`, at 9600.
struct SimulatorWindow {
    explicit SimulatorWindow(const QStringList& simulatorArguments = {})
        : sim(simulatorArguments) {}

    // Starts the simulator, shows the window on it and presses the open button.
    bool open() {
        if (!sim.start())
            return false;
        live.emplace(sim.devicePath());
        click(QStringLiteral("cmdOpenPort"));
        return live->window->oComm()->PortOpen();
    }

    template <class T> T* find(const QString& name) const { return live->find<T>(name); }
    void click(const QString& name) { live->click(name); }
    int repliesLogged() const { return live->repliesLogged(); }

    SimulatorProcess sim;
    std::optional<LiveWindow> live;
};
