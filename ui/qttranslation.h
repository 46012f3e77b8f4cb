#pragma once

#include "platform/language.h"

class QCoreApplication;

// Qt's own texts (the file dialogs' labels and buttons, the text boxes' context menus) in
// Simplified Chinese like the rest of the window: Qt's translation from Debian's
// qt6-translations-l10n, in Qt's translations folder. False when it is not there; those texts
// then stay English. Installed once however often it is called.
bool installQtChineseTranslation(QCoreApplication& application);

// The window's texts and Qt's own in `language`: Qt's are English without a translation, so
// only Chinese loads one.
void installWindowLanguage(QCoreApplication& application, Language language);
