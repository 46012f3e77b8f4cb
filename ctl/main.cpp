#include "ctl/ctlarguments.h"
#include "ctl/ctlrun.h"
#include "gui/recorddocument.h"
#include "platform/language.h"
#include "serial/qtplatform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>

#include <memory>

int main(int argc, char** argv) {
    const Ctl::Ending ending = [&] {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        // A record is a PDF laid out with Qt Gui's fonts, which needs a QGuiApplication: on the
        // offscreen platform, so that no display is needed; without a record qx40ctl loads no
        // platform at all.
        std::unique_ptr<QCoreApplication> app;
        if (Ctl::recordRequested(arguments)) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        QCoreApplication::setApplicationName(QStringLiteral("qx40ctl"));
        const QStringList commandLine = QCoreApplication::arguments().mid(1);
        installLanguage(
            *app, chooseLanguage(
                      systemMessagesLocale(),
                      openToolSettings()->value(QLatin1String(kLanguageSettingsKey)).toString(),
                      Ctl::languageOption(commandLine)));
        return Ctl::run(commandLine, &saveRecordFiles);
    }();
    return Ctl::conclude(ending);
}
