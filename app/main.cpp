#include "serial/qtplatform.h"
#include "ui/frmmain.h"
#include "ui/layout.h"
#include "ui/messenger.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installFontSubstitutes();
    QtPlatform platform;
    DialogMessenger messenger;
    frmMain window(platform, messenger, openUserSettings());
    window.show();
    return app.exec();
}
