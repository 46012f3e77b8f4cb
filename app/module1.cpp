#include "app/module1.h"

#include "app/frmsplash.h"
#include "app/modopenfile.h"
#include "serial/qtplatform.h"
#include "ui/filedialog.h"
#include "ui/frmmain.h"

#include <QApplication>
#include <QSettings>

#include <memory>

namespace Module1 {

bool SplashActive = false;

int Main(Platform& platform, Messenger& messenger) {
    SplashActive = true;
    DesktopOpenFile shell;
    SystemFileDialog fileDialog;
    // Created by the splash at its 15th tick, and kept until the event loop and the splash have
    // ended, so nothing still running from the loop outlives it. A splash closed earlier ends
    // the program without it.
    std::unique_ptr<frmMain> mainWindow;
    frmSplash splash(platform, shell, [&] {
        if (!mainWindow)
            mainWindow =
                std::make_unique<frmMain>(platform, messenger, fileDialog, openUserSettings());
        mainWindow->show();
    });
    splash.show();
    return QApplication::exec();
}

} // namespace Module1
