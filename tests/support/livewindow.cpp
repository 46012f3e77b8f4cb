/*
 * Builds the main window on the real serial platform and counts received frames by the receive
 * label in its monitor text.
 */
#include "livewindow.h"

#include "simprocess.h"

#include <QPlainTextEdit>
#include <QSettings>

LiveWindow::LiveWindow(const QString& devicePath, int comPortPosition, int baudratePosition) {
    pinSimulatorPort(devicePath, 1, comPortPosition, baudratePosition);
    platform = std::make_unique<QtPlatform>();
    showNewWindow();
}

QString LiveWindow::monitorText() const {
    return find<QPlainTextEdit>(QStringLiteral("txtMonitor"))->toPlainText();
}

int LiveWindow::repliesLogged() const {
    return int(monitorText().count(QStringLiteral("接收: ")));
}

void LiveWindow::showNewWindow() {
    // Without this the old window would live on until the new one was built, both on one platform.
    window.reset();
    window =
        std::make_unique<frmMain>(*platform, messenger, fileDialog, dialogs, openUserSettings());
    window->show();
}
