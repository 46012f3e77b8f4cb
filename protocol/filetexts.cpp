#include "protocol/filetexts.h"

#include "protocol/textrules.h"

QString fileTenthsText(qint64 rawTenths) {
    QString text = tenthsText(float(rawTenths), QStringLiteral("."));
    if (rawTenths % 10 == 0)
        text.append(QStringLiteral(".0"));
    return text;
}

QString fileTimestamp(const QDateTime& time) {
    if (!time.isValid())
        return QString();
    const int offsetSeconds = time.offsetFromUtc();
    // Date and time taken apart at the time's own offset: a local time rebuilt from them could
    // fall into a daylight-saving gap and move.
    const QDateTime shifted = time.toOffsetFromUtc(offsetSeconds);
    const int offsetMinutes = qAbs(offsetSeconds) / 60;
    return shifted.date().toString(Qt::ISODate) + u'T' +
           shifted.time().toString(Qt::ISODateWithMs) + (offsetSeconds < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(offsetMinutes / 60, 2, 10, QLatin1Char('0'))
               .arg(offsetMinutes % 60, 2, 10, QLatin1Char('0'));
}
