#pragma once

#include "platform/platform.h"
#include "platform/tickcounter.h"
#include "serial/qtseriallibrary.h"

class QSettings;

// The settings store: per user, under the executable's name as organisation and application, a
// file in the settings file format (on Linux ~/.config/<name>/<name>.conf).
std::unique_ptr<QSettings> openUserSettings();
// The store of the window's program, which the command-line tool shares: the same port pins and
// the same file.
std::unique_ptr<QSettings> openToolSettings();

// The real world: Qt SerialPort behind the port map, a monotonic tick counter, window timers.
class QtPlatform final : public Platform {
public:
    // The port map of the user's settings store.
    QtPlatform();
    explicit QtPlatform(PortMap portMap);
    ~QtPlatform() override;

    SerialLibrary& serial() override { return m_serial; }
    const TickCounter& ticks() const override { return m_ticks; }
    std::unique_ptr<Timer> createTimer() override;
    void processPendingEvents() override;

private:
    MonotonicTickCounter m_ticks;
    QtSerialLibrary m_serial;
};
