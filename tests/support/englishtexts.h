#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

// The program's English translation installed for as long as it lives, as `--language en`
// installs it at start: texts made meanwhile are English, those made after it are Chinese again.
class EnglishTexts {
public:
    EnglishTexts() {
        if (m_translator.load(QStringLiteral(":/i18n/qx40tool_en.qm")))
            QCoreApplication::installTranslator(&m_translator);
    }
    ~EnglishTexts() { QCoreApplication::removeTranslator(&m_translator); }
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

    bool installed() const { return !m_translator.isEmpty(); }

private:
    QTranslator m_translator;
};
