#include "app/module1.h"
#include "platform/qtplatform.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/profiledialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installFontSubstitutes();
    QtPlatform platform;
    DialogMessenger messenger;
    QtProfileDialogs dialogs;
    return Module1::Main(platform, messenger, dialogs);
}
