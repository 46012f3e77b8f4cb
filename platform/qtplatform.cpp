/*
 * Provides the real platform over Qt: the serial library with the user's port map, window timers
 * and event processing.
 */
#include "platform/qtplatform.h"

#include "platform/timer.h"
#include "serial/settingsfile.h"

#include <QCoreApplication>
#include <QSettings>

std::unique_ptr<QSettings> openUserSettings() {
    // The name serves as both organization and application, so it must be set before a QtPlatform
    // is made.
    const QString name = QCoreApplication::applicationName();
    return std::make_unique<QSettings>(settingsFileFormat(), QSettings::UserScope, name, name);
}

namespace {
PortMap portMapFromUserSettings() {
    const std::unique_ptr<QSettings> settings = openUserSettings();
    return PortMap::fromSettings(*settings);
}
} // namespace

QtPlatform::QtPlatform() : m_serial(portMapFromUserSettings()) {}

QtPlatform::~QtPlatform() = default;

std::unique_ptr<Timer> QtPlatform::createTimer() {
    return std::make_unique<WindowTimer>();
}

// Event handlers run inside this call, so the caller's state may have changed when it returns.
void QtPlatform::processPendingEvents() {
    QCoreApplication::processEvents();
}
