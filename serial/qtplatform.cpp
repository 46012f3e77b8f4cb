/*
 * Opens the settings stores and supplies the platform's timers and event processing through Qt.
 * Both stores take the same path, which checks the file before a QSettings object reads it.
 */
#include "serial/qtplatform.h"

#include "platform/timer.h"
#include "serial/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kToolName = QStringLiteral("qx40tool");

std::unique_ptr<QSettings> openSettingsOf(const QString& name) {
    // The file Qt reads first for the name: it is looked at before Qt opens it.
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(name + u'/' + name + QStringLiteral(".conf"));
    if (isRefusedSettingsFile(path))
        return refusedSettingsStore(path);
    return std::make_unique<QSettings>(settingsFileFormat(), QSettings::UserScope, name, name);
}

} // namespace

std::unique_ptr<QSettings> openUserSettings() {
    return openSettingsOf(QCoreApplication::applicationName());
}

std::unique_ptr<QSettings> openToolSettings() {
    return openSettingsOf(kToolName);
}

// The application name must be set before this runs, because it selects the file the pins are read
// from. The store is needed only while the port map is built and is released afterwards.
QtPlatform::QtPlatform() : QtPlatform(PortMap::fromSettings(*openUserSettings())) {}

QtPlatform::QtPlatform(PortMap portMap) : m_serial(std::move(portMap)) {}

QtPlatform::~QtPlatform() = default;

std::unique_ptr<Timer> QtPlatform::createTimer() {
    return std::make_unique<WindowTimer>();
}

void QtPlatform::processPendingEvents() {
    QCoreApplication::processEvents();
}
