#pragma once

#include "protocol/channelreplies.h"
#include "protocol/pendingcodes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Calibration offsets: registers 0x01F4 (channel 1) to 0x01FB (channel 8), signed tenths of a
// degree, no fault value. The panel advises -12.8 to 12.7; the module takes the whole range.
namespace Offsets {

inline constexpr int kReadAllCode =
    PendingCodes::codeOf(PendingCodes::Panel::Offsets, PendingCodes::Kind::AllChannelsRead);

// The pending code of the read of one channel (1 to 8).
int readCode(int channel);
QString readRequest(int channel);
QString readAllRequest();

// The register value of a box text: the number (see readDecimal) times ten, halves to the even
// neighbour (0.25 gives 2, 0.35 gives 4). None when the text is no number or the tenths fall
// outside -32768 to 32767.
std::optional<qint16> encode(const QString& boxText, const QString& decimalSeparator);

// The value's high and low byte, "FF F1" for -15.
QString bytesText(qint16 value);

// The write of one channel, or none when its box is refused by `encode`.
std::optional<QString> writeRequest(int channel, const QString& boxText,
                                    const QString& decimalSeparator);
// The write of all eight channels from their register values in channel order.
QString writeAllRequest(const QVector<qint16>& tenths);
// The write of all eight channels from their box texts in channel order, or none when any one
// box is refused.
std::optional<QString> writeAllRequest(const QStringList& boxTexts,
                                       const QString& decimalSeparator);

// The boxes a reply fills under `CurCmd`, or none when the code is no offset read.
std::optional<QVector<ChannelText>> decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue);

} // namespace Offsets
