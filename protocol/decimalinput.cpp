/*
 * Takes typed text apart by hand into sign, whole digits, separator and fraction digits, then
 * rebuilds it in one fixed spelling for the C locale to convert. The scan position only moves
 * forward, and the text counts as a number when the scan stops exactly at its end.
 */
#include "protocol/decimalinput.h"

#include <QLocale>

namespace {

// Compares with the ASCII digits, so digits of other scripts end the scan.
qsizetype skipDigits(QStringView text, qsizetype at) {
    while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9')
        ++at;
    return at;
}

// The length of the separator that starts at `at`, 0 when none does.
qsizetype separatorAt(QStringView text, qsizetype at, const QString& decimalSeparator) {
    const QStringView rest = text.mid(at);
    if (rest.startsWith(u'.'))
        return 1;
    if (!decimalSeparator.isEmpty() && rest.startsWith(decimalSeparator))
        return decimalSeparator.size();
    return 0;
}

} // namespace

std::optional<double> readDecimal(const QString& text, const QString& decimalSeparator) {
    const QString trimmed = text.trimmed();
    const QStringView view(trimmed);
    qsizetype at = 0;
    if (at < view.size() && (view.at(at) == u'+' || view.at(at) == u'-'))
        ++at;
    const qsizetype wholeStart = at;
    at = skipDigits(view, at);
    const QStringView whole = view.mid(wholeStart, at - wholeStart);
    QStringView fraction;
    if (const qsizetype separator = separatorAt(view, at, decimalSeparator)) {
        const qsizetype fractionStart = at + separator;
        at = skipDigits(view, fractionStart);
        fraction = view.mid(fractionStart, at - fractionStart);
    }
    // One side of the separator may be empty, as in "5." or ".5", but a lone sign or separator is
    // refused.
    if (at != view.size() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    // With a comma as the separator, "-,5" becomes "-0.5" here.
    QString canonical = view.left(wholeStart).toString();
    canonical += whole.isEmpty() ? QStringView(u"0") : whole;
    canonical += u'.';
    canonical += fraction.isEmpty() ? QStringView(u"0") : fraction;
    bool ok = false;
    const double value = QLocale::c().toDouble(canonical, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}
