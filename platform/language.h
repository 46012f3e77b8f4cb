#pragma once

#include <QString>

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
