/*
 * Converts the station address between box text, request text and reply; a write passes through
 * encode first, which bounds the number.
 */
#include "protocol/stationaddress.h"

#include "protocol/decimalinput.h"
#include "protocol/replyfields.h"
#include "protocol/textrules.h"
#include "serial/rounding.h"

namespace StationAddress {

QString readRequest() {
    return QStringLiteral("00 03 00 01 00 01");
}

std::optional<quint16> encode(const QString& boxText, const QString& decimalSeparator) {
    const std::optional<double> number = readDecimal(boxText, decimalSeparator);
    if (!number)
        return std::nullopt;
    const double whole = roundHalfEven(*number);
    // Tested after rounding and before the cast: 65535.4 passes as 65535, 65535.5 becomes 65536
    // and is refused. The negated form also refuses NaN.
    if (!(whole >= 0.0 && whole <= 65535.0))
        return std::nullopt;
    return quint16(whole);
}

QString writeRequest(quint16 address) {
    // 258 gives "01 02", high byte first.
    return QStringLiteral("00 06 00 01 %1 %2")
        .arg(hexByteText(address / 256), hexByteText(address % 256));
}

std::optional<QString> decode(const QByteArray& RecvBuf) {
    const auto reg = registerAt(RecvBuf, 1);
    if (!reg)
        return std::nullopt;
    return QString::number(reg->high * 256 + reg->low);
}

} // namespace StationAddress
