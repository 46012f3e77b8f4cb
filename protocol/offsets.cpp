/*
 * Builds the hex command texts that read and write the channel offsets, and turns replies back
 * into box texts. A typed offset passes through encode to a signed register value, then through
 * bytesText into the two bytes that end a single write or line up in a block write. The texts
 * carry no CRC. For replies, the pending code's table entry decides which channels the registers
 * belong to.
 */
#include "protocol/offsets.h"

#include "protocol/decimalinput.h"
#include "protocol/textrules.h"
#include "serial/rounding.h"

#include <QtGlobal>

namespace Offsets {

namespace {
using PendingCodes::Panel;

// The low bytes of the channels' register addresses as the request texts give them; 0x01FA and
// 0x01FB in mixed case, which the codec reads like any other hex digits.
const char* const kRegisterLow[kChannelCount] = {"F4", "F5", "F6", "F7", "F8", "F9", "Fa", "Fb"};

// Wraps tenthsText as a plain one-argument function that decode can hand over as its display rule.
QString tenthsRule(float rawTenths) {
    return tenthsText(rawTenths);
}
} // namespace

int readCode(int channel) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    return PendingCodes::channelReadCode(Panel::Offsets, channel);
}

QString readRequest(int channel) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    // Channels count from 1 and the table from 0, so channel 3 gives "00 03 01 F6 00 01".
    return QStringLiteral("00 03 01 %1 00 01").arg(QLatin1String(kRegisterLow[channel - 1]));
}

QString readAllRequest() {
    return QStringLiteral("00 03 01 F4 00 08");
}

std::optional<qint16> encode(const QString& boxText, const QString& decimalSeparator) {
    const std::optional<double> number = readDecimal(boxText, decimalSeparator);
    if (!number)
        return std::nullopt;
    const double tenths = roundHalfEven(*number * 10.0);
    // The range is checked after rounding, so 3276.74 is still accepted as 32767. It has to come
    // before the cast, because converting an out-of-range double to qint16 is undefined.
    if (!(tenths >= -32768.0 && tenths <= 32767.0))
        return std::nullopt;
    return qint16(tenths);
}

QString bytesText(qint16 value) {
    // Going through quint16 makes the shift work on the bit pattern; a negative value shifted
    // directly would stay negative.
    const quint16 word = quint16(value);
    return hexByteText(word >> 8) + u' ' + hexByteText(word & 0xFF);
}

std::optional<QString> writeRequest(int channel, const QString& boxText,
                                    const QString& decimalSeparator) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    const std::optional<qint16> value = encode(boxText, decimalSeparator);
    if (!value)
        return std::nullopt;
    return QStringLiteral("00 06 01 %1 %2")
        .arg(QLatin1String(kRegisterLow[channel - 1]), bytesText(*value));
}

QString writeAllRequest(const QVector<qint16>& tenths) {
    Q_ASSERT(tenths.size() == kChannelCount);
    QStringList bytes;
    for (qint16 value : tenths)
        bytes.append(bytesText(value));
    // The fixed part announces eight registers and 0x10 data bytes, so it fits exactly eight
    // values.
    return QStringLiteral("00 10 01 F4 00 08 10 ") + bytes.join(u' ');
}

std::optional<QString> writeAllRequest(const QStringList& boxTexts,
                                       const QString& decimalSeparator) {
    Q_ASSERT(boxTexts.size() == kChannelCount);
    QVector<qint16> tenths;
    for (const QString& text : boxTexts) {
        const std::optional<qint16> value = encode(text, decimalSeparator);
        // The first refused box drops the whole request, so no block is built from some of the
        // channels.
        if (!value)
            return std::nullopt;
        tenths.append(*value);
    }
    return writeAllRequest(tenths);
}

std::optional<QVector<ChannelText>> decode(int CurCmd, const QByteArray& RecvBuf,
                                           float& TempValue) {
    const PendingCodes::Entry* read = PendingCodes::find(CurCmd);
    // Writes and other panels' reads stop here, before the buffer is looked at.
    if (!read || read->panel != Panel::Offsets)
        return std::nullopt;
    // Code 33 reads 0x01F6 and fills channel 3 alone; code 39 starts at channel 1 and fills eight.
    return decodeRegisterTexts(RecvBuf, PendingCodes::firstChannel(*read), read->count, TempValue,
                               tenthsRule);
}

} // namespace Offsets
