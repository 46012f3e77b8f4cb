/*
 * Converts register bytes to signed numbers, and numbers to decimal or hex text.
 */
#include "protocol/textrules.h"

#include <QCoreApplication>
#include <QLocale>

void byte_to_Integer(float& Nums, quint8 a, quint8 B) {
    // F8 00 is 63488, above 32767, so it becomes -2048.
    qint32 v = qint32(a) * 256 + qint32(B);
    if (v > 32767)
        v -= 65536;
    Nums = float(v);
}

QString userDecimalSeparator() {
    return QLocale::system().decimalPoint();
}

QString tenthsText(float rawTenths, const QString& decimalSeparator) {
    const qint64 raw = qint64(rawTenths);
    // The sign is written separately because -5 / 10 is 0 and would lose it: -5 must read "-0.5".
    const qint64 magnitude = raw < 0 ? -raw : raw;
    QString text;
    if (raw < 0)
        text.append(u'-');
    text.append(QString::number(magnitude / 10));
    if (magnitude % 10 != 0) {
        text.append(decimalSeparator);
        text.append(QString::number(magnitude % 10));
    }
    return text;
}

QString tenthsText(float rawTenths) {
    return tenthsText(rawTenths, userDecimalSeparator());
}

QString temperatureText(float rawTenths) {
    // Exact comparison works because a float holds every 16-bit whole number exactly; without this
    // test the fault would read as -204.8.
    if (rawTenths == float(kFaultTemperature))
        return QCoreApplication::translate("TextRules", "错误");
    return tenthsText(rawTenths);
}

QString hexByteText(qint64 value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const quint8 b = quint8(quint64(value) & 0xFF);
    const QChar digits[2] = {QLatin1Char(kDigits[b >> 4]), QLatin1Char(kDigits[b & 0x0F])};
    // The length is passed because the array has no terminator.
    return QString(digits, 2);
}
