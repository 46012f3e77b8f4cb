#include "app/module1.h"

#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/modopenfile.h"
#include "serial/qtplatform.h"
#include "ui/qttranslation.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>

#include <memory>

namespace Module1 {

bool SplashActive = false;

int Main(Language language, Platform& platform, Messenger& messenger, FileDialog& fileDialog,
         ProfileDialogs& dialogs) {
    installWindowLanguage(*QCoreApplication::instance(), language);
    SplashActive = true;
    DesktopOpenFile shell;
    // Created by the splash at its 15th tick, and kept until the event loop and the splash have
    // ended, so nothing still running from the loop outlives it. A splash closed earlier ends
    // the program without it.
    std::unique_ptr<frmMain> mainWindow;
    // The splash goes, with its picture and its window's backing store, as soon as it has closed
    // rather than at the end of the run; one still open when the event loop is told to end goes
    // after the loop.
    const QPointer<frmSplash> splash = new frmSplash(platform, shell, [&] {
        if (!mainWindow)
            mainWindow = std::make_unique<frmMain>(platform, messenger, fileDialog, dialogs,
                                                   openUserSettings());
        mainWindow->show();
    });
    splash->setAttribute(Qt::WA_DeleteOnClose);
    int exitCode = 0;
    {
        // Qt ends the program when its last window closes, but a splash closed before the window
        // system has finished showing it may not count, and the program would run on with no
        // window: a splash that goes before the main window came ends the program itself.
        const QObject loopRunning;
        QObject::connect(splash, &QObject::destroyed, &loopRunning, [&mainWindow] {
            if (!mainWindow)
                QCoreApplication::quit();
        });
        splash->show();
        exitCode = QApplication::exec();
    }
    delete splash;
    return exitCode;
}

} // namespace Module1
