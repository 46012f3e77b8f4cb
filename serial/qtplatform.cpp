#include "serial/qtplatform.h"

#include "platform/timer.h"
#include "serial/settingsfile.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

const QString kToolName = QStringLiteral("qx40tool");

std::unique_ptr<QSettings> openSettingsOf(const QString& name) {
    return std::make_unique<QSettings>(settingsFileFormat(), QSettings::UserScope, name, name);
}

} // namespace

std::unique_ptr<QSettings> openUserSettings() {
    return openSettingsOf(QCoreApplication::applicationName());
}

std::unique_ptr<QSettings> openToolSettings() {
    return openSettingsOf(kToolName);
}

QtPlatform::QtPlatform() : QtPlatform(PortMap::fromSettings(*openUserSettings())) {}

QtPlatform::QtPlatform(PortMap portMap) : m_serial(std::move(portMap)) {}

QtPlatform::~QtPlatform() = default;

std::unique_ptr<Timer> QtPlatform::createTimer() {
    return std::make_unique<WindowTimer>();
}

void QtPlatform::processPendingEvents() {
    QCoreApplication::processEvents();
}
