#pragma once

#include "app/frmmain.h"
#include "recordingfiledialog.h"
#include "recordingmessenger.h"
#include "scripteddialogs.h"
#include "scriptedserial.h"
#include "serial/settingsfile.h"
#include "virtualtime.h"

#include <QComboBox>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window in virtual time on a scripted line: ports to offer, a settings store of its
// own, message boxes recorded. The window is loaded by `show`.
struct WindowFixture {
    explicit WindowFixture(std::initializer_list<int> ports = {1}) : serial(clock) {
        serial.addPorts(ports);
    }
    ~WindowFixture() { window.reset(); }

    // The settings store is a file of the test's own, at `path` when it is given first.
    void useSettingsFile(const QString& path) { m_settings = openSettingsFile(path); }
    QSettings& settings() {
        if (!m_settings)
            m_settings = openSettingsFile(m_dir.filePath(QStringLiteral("qx40.conf")));
        return *m_settings;
    }

    frmMain& show() {
        settings().sync();
        window = std::make_unique<frmMain>(platform, messenger, fileDialog, dialogs,
                                           openSettingsFile(settingsFilePath(settings())));
        window->show();
        return *window;
    }

    template <class T> T* find(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }

    void click(const char* name) {
        QWidget* widget = find<QWidget>(name);
        QVERIFY2(widget, name);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Selects the entries and presses the open button.
    void openPort(const QString& port, const QString& rate) {
        find<QComboBox>("ComboPort")->setCurrentText(port);
        find<QComboBox>("Combt")->setCurrentText(rate);
        click("cmdOpenPort");
    }

    // The monitor box's lines (the text's line breaks are shown as '\n').
    QStringList monitorLines() const;

    // The frames of the device panels, in building order.
    static QStringList panelFrameNames();

    VirtualClock clock;
    ScriptedSerialLibrary serial;
    VirtualPlatform platform{clock, serial};
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    ScriptedProfileDialogs dialogs;
    std::unique_ptr<frmMain> window;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

// The main window in virtual time on a serial layer of the caller's (the real one over
// pseudo-terminals), with the tests' answers and a throw-away settings file that holds `saved`
// ("Section/Key" to value) at start; shown.
struct WindowOnSerialLayer {
    explicit WindowOnSerialLayer(SerialLibrary& library, const QHash<QString, QString>& saved = {})
        : platform(clock, library) {
        const QString path = dir.filePath(QStringLiteral("s.conf"));
        {
            const std::unique_ptr<QSettings> settings = openSettingsFile(path);
            for (auto entry = saved.begin(); entry != saved.end(); ++entry)
                settings->setValue(entry.key(), entry.value());
        }
        window = std::make_unique<frmMain>(platform, messenger, fileDialog, dialogs,
                                           openSettingsFile(path));
        window->show();
    }
    ~WindowOnSerialLayer() { window.reset(); }

    std::unique_ptr<QSettings> settings() const {
        return openSettingsFile(dir.filePath(QStringLiteral("s.conf")));
    }

    QComboBox* portList() const {
        return window->findChild<QComboBox*>(QStringLiteral("ComboPort"));
    }

    VirtualClock clock;
    VirtualPlatform platform;
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    ScriptedProfileDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<frmMain> window;
};
