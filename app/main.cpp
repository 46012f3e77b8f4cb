#include "app/commandline.h"
#include "app/module1.h"
#include "serial/qtplatform.h"
#include "ui/filedialog.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/profiledialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const std::optional<int> answered = Module1::answerInformationOptions(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    installFontSubstitutes();
    QtPlatform platform;
    DialogMessenger messenger;
    SystemFileDialog fileDialog;
    QtProfileDialogs dialogs;
    return Module1::Main(platform, messenger, fileDialog, dialogs);
}
