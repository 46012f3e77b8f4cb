#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class QCoreApplication;

// The languages the program speaks. Its texts are written in Chinese, the source language of
// its translations; English comes from the translation compiled into the program as
// ":/i18n/qx40tool_en.qm". What the user sees follows the translators installed in the
// application; a text that must be in a language of its own (a record made in English from a
// Chinese window) asks for it here.
enum class Language { Chinese, English };

// `source` of `context` (as tr() and QCoreApplication::translate name them) in `language`: the
// source itself in Chinese, its English translation otherwise (the source when the translation
// has none).
QString textIn(Language language, const char* context, const char* source);

// "zh" and "en": the language as the settings file, the command line and a record's data name
// it; none for any other text.
QString languageKey(Language language);
std::optional<Language> languageOfKey(const QString& key);

// The language the programs start in: the command line's choice, else the settings file's
// ([Config] Language), else the system's. A system locale of the Chinese language ("zh_CN",
// "zh-Hant-TW", "zh") speaks Chinese, any other ("en_US", "de_DE", "C", none) English: the
// translation the programs carry is English. A setting that names no language is passed over.
Language chooseLanguage(QStringView systemLocale, QStringView setting,
                        std::optional<Language> option);

// The locale the system asks the user's messages in: the first of its interface languages, as
// Qt reads them from LANGUAGE, LC_ALL, LC_MESSAGES and LANG ("zh-CN", "en-US", "C").
QString systemMessagesLocale();

// The settings key of the choice, in the settings file's [Config] section.
inline constexpr char kLanguageSettingsKey[] = "Config/Language";

// Makes the program's own texts speak `language` from now on: English installs the compiled
// translation into the application, Chinese needs none (the sources are Chinese). Once, at
// start, before the first text is made.
void installLanguage(QCoreApplication& application, Language language);
