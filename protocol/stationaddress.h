#pragma once

#include "protocol/pendingcodes.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The module's station address: register 0x0001, an unsigned 16-bit whole number.
namespace StationAddress {

inline constexpr int kReadCode =
    PendingCodes::codeOf(PendingCodes::Panel::StationAddress, PendingCodes::Kind::ValueRead);

QString readRequest();

// The address a box text stands for: a decimal number (see readDecimal) brought to a whole
// number with halves to the even neighbour, so "2.5" is 2. None unless the result is 0 to 65535:
// an address the operator did not type is never written.
std::optional<quint16> encode(const QString& boxText, const QString& decimalSeparator);

// "00 06 00 01 " followed by the high and the low byte of the address.
QString writeRequest(quint16 address);

// The text of `fhGPRSaddr`, or none when the reply holds no whole register before its CRC.
std::optional<QString> decode(const QByteArray& RecvBuf);

} // namespace StationAddress
