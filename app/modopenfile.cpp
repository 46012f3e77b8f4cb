/*
 * Turns a path or typed address into a URL the desktop opens.
 */
#include "app/modopenfile.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopOpenFile::ShellOpen(const QString& lpFile, const QString& lpDirectory, int nShowCmd) {
    Q_UNUSED(nShowCmd);
    QDesktopServices::openUrl(QUrl::fromUserInput(lpFile, lpDirectory));
}
