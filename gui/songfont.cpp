/*
 * Registers ordered fallback families in Qt's font substitution table for the two Song font names.
 */
#include "gui/songfont.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes() {
    const QStringList substitutes = {
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("AR PL SungtiL GB"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Source Han Serif SC"),
        QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Noto Sans CJK SC"),
    };
    QFont::insertSubstitutions(QStringLiteral("宋体"), substitutes);
    // Leaves out the first entry, so SimSun is not listed as its own substitute.
    QFont::insertSubstitutions(QStringLiteral("SimSun"), substitutes.mid(1));
}
