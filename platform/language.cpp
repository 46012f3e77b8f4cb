#include "platform/language.h"

#include <QTranslator>

namespace {

const QTranslator& englishTranslator() {
    static const QTranslator* const translator = [] {
        auto* loaded = new QTranslator;
        if (!loaded->load(QStringLiteral(":/i18n/qx40tool_en.qm")))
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
