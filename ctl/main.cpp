#include "ctl/ctlarguments.h"
#include "ctl/ctlrun.h"
#include "platform/language.h"
#include "serial/qtplatform.h"

#include <QCoreApplication>
#include <QSettings>

int main(int argc, char** argv) {
    const Ctl::Ending ending = [&] {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("qx40ctl"));
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        installLanguage(
            app, chooseLanguage(
                     systemMessagesLocale(),
                     openToolSettings()->value(QLatin1String(kLanguageSettingsKey)).toString(),
                     Ctl::languageOption(arguments)));
        return Ctl::run(arguments);
    }();
    return Ctl::conclude(ending);
}
