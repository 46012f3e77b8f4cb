#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// A read reply: address, function, byte count, then each register high byte first, then the CRC.
// Register k (k = 1 for the first register asked for) lies in bytes 2k+1 and 2k+2.
struct RegisterBytes {
    quint8 high;
    quint8 low;
};

// The bytes of register k, only when both lie before the reply's two CRC bytes: a short reply
// (an exception reply among them) must never show its CRC or missing bytes as a value.
inline std::optional<RegisterBytes> registerAt(const QByteArray& reply, int k) {
    const qsizetype low = 2 * qsizetype(k) + 2;
    if (k < 1 || low >= reply.size() - 2)
        return std::nullopt;
    return RegisterBytes{quint8(reply.at(low - 1)), quint8(reply.at(low))};
}

// The signed value of register k, under the same guard.
inline std::optional<qint16> registerValueAt(const QByteArray& reply, int k) {
    const auto reg = registerAt(reply, k);
    if (!reg)
        return std::nullopt;
    return qint16(quint16(reg->high << 8 | reg->low));
}
