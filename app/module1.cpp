#include "app/module1.h"

#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/modopenfile.h"
#include "platform/qtplatform.h"

#include <QApplication>
#include <QSettings>

#include <memory>

namespace Module1 {

bool SplashActive = false;

int Main(Platform& platform, Messenger& messenger, ProfileDialogs& dialogs) {
    SplashActive = true;
    DesktopOpenFile shell;
    // Created by the splash at its 15th tick, and kept until the event loop and the splash have
    // ended, so nothing still running from the loop outlives it. A splash closed earlier ends
    // the program without it.
    std::unique_ptr<frmMain> mainWindow;
    frmSplash splash(platform, shell, [&] {
        if (!mainWindow)
            mainWindow =
                std::make_unique<frmMain>(platform, messenger, dialogs, openUserSettings());
        mainWindow->show();
    });
    splash.show();
    return QApplication::exec();
}

} // namespace Module1
