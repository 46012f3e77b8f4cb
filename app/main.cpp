#include "app/commandline.h"
#include "app/module1.h"
#include "serial/qtplatform.h"
#include "ui/filedialog.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/profiledialogs.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // A write to a reader that has gone (stdout into a closed pipe) fails and is handled where
    // it is made; it must not end the tool with a recording and a port open.
    std::signal(SIGPIPE, SIG_IGN);
    Module1::CommandLineChoices choices;
    if (const std::optional<int> answered = Module1::answerCommandLine(argc, argv, choices))
        return *answered;
    QApplication app(argc, argv);
    installFontSubstitutes();
    const Language language =
        chooseLanguage(systemMessagesLocale(),
                       openUserSettings()->value(QLatin1String(kLanguageSettingsKey)).toString(),
                       choices.language);
    QtPlatform platform;
    DialogMessenger messenger;
    SystemFileDialog fileDialog;
    QtProfileDialogs dialogs;
    return Module1::Main(language, platform, messenger, fileDialog, dialogs);
}
