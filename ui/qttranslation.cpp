/*
 * Loads Qt's Chinese catalogue once per application and keeps it as a named child, which is how a
 * later call knows that it is installed.
 */
#include "ui/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtChineseTranslation(QCoreApplication& application) {
    const QString catalogue = QStringLiteral("qtbase_zh_CN");
    if (application.findChild<QTranslator*>(catalogue, Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new QTranslator(&application);
    translator->setObjectName(catalogue);
    if (!translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleting the translator also removes the child that the search above would find, so a
        // later call tries again.
        delete translator;
        return false;
    }
    return true;
}

void installWindowLanguage(QCoreApplication& application, Language language) {
    installLanguage(application, language);
    if (language == Language::Chinese)
        installQtChineseTranslation(application);
}
