#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The frame codec: how a request given as hex command text becomes bytes on the line and how a
// received frame is judged. Pure functions, no state.
namespace Module1 {

// Reads a hex command text: leading and trailing spaces (0x20 only) are ignored, the rest is split
// at every exact occurrence of `Delimiter`, and every piece must be a hexadecimal number 0..FF.
// Returns no array when a piece is empty, holds a non-hex character or exceeds FF.
std::optional<QByteArray> GetByteArrForHexString(const QString& inHexString,
                                                 const QString& Delimiter);

// CRC-16/MODBUS over the first `Nums` bytes of `Data`, computed bit by bit. With `Nums` 0 or
// less the result is FF FF. `Nums` must not exceed the size of `Data`.
void GetCRC(const QByteArray& Data, int Nums, quint8& crcL, quint8& crcH);

// True when the first `Nums` bytes of `Data` form a frame whose last two bytes are the CRC of
// the others (low byte first). Fewer than three bytes never pass.
bool CheckCRC(const QByteArray& Data, int Nums);

// Every byte as two upper-case hex digits, separated by one space; empty for an empty array.
QString GetHEXString(const QByteArray& bData);

// The payload followed by its CRC, low byte first: a complete frame.
QByteArray WithCRC(QByteArray payload);

// The payload of a hex command text with its two CRC bytes appended, as the senders build it.
std::optional<QByteArray> BuildFrame(const QString& hexCommandText);

} // namespace Module1
