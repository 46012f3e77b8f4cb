/*
 * Picks the start language and supplies texts in it by two separate routes. installLanguage()
 * changes what the whole application translates to, while textIn() asks a translator of its own
 * that is never installed, so its answer does not depend on the window's language.
 */
#include "platform/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace {

const QString kEnglishTranslation = QStringLiteral(":/i18n/qx40tool_en.qm");

// Loaded once, at the first English request, and never deleted, so the reference stays valid until
// the program ends. After a failed load the translator is empty and textIn() falls back to the
// source text.
const QTranslator& englishTranslator() {
    static const QTranslator* const translator = [] {
        auto* loaded = new QTranslator;
        if (!loaded->load(kEnglishTranslation))
            qWarning("The English translation is not in the program");
        return loaded;
    }();
    return *translator;
}

} // namespace

QString textIn(Language language, const char* context, const char* source) {
    if (language == Language::English) {
        const QString translated = englishTranslator().translate(context, source);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(source);
}

QString languageKey(Language language) {
    switch (language) {
    case Language::Chinese:
        return QStringLiteral("zh");
    case Language::English:
        return QStringLiteral("en");
    }
    Q_UNREACHABLE();
}

std::optional<Language> languageOfKey(const QString& key) {
    // Compared through languageKey(), so both directions share one spelling. Case matters: "EN"
    // names no language.
    for (Language language : {Language::Chinese, Language::English}) {
        if (key == languageKey(language))
            return language;
    }
    return std::nullopt;
}

Language chooseLanguage(QStringView systemLocale, QStringView setting,
                        std::optional<Language> option) {
    if (option)
        return *option;
    if (const std::optional<Language> set = languageOfKey(setting.toString()))
        return *set;
    // Two letters alone are not enough: "zh_CN" passes by its "_", while "zho" has an "o" there
    // and gives English. The size test comes first, so that index 2 is read only when it exists.
    const QStringView language = systemLocale.left(2);
    const bool chinese = language.compare(u"zh", Qt::CaseInsensitive) == 0 &&
                         (systemLocale.size() == 2 || systemLocale[2] == u'_' ||
                          systemLocale[2] == u'-' || systemLocale[2] == u'.');
    return chinese ? Language::Chinese : Language::English;
}

QString systemMessagesLocale() {
    // An empty list gives an empty string, which chooseLanguage() takes as not Chinese.
    return QLocale::system().uiLanguages().value(0);
}

void installLanguage(QCoreApplication& application, Language language) {
    if (language == Language::Chinese)
        return;
    // Installing does not hand over ownership; the application, as parent, keeps the translator
    // alive.
    auto* translator = new QTranslator(&application);
    if (!translator->load(kEnglishTranslation) ||
        !QCoreApplication::installTranslator(translator)) {
        qWarning("The English translation is not in the program");
        delete translator;
    }
}
