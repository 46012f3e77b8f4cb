/*
 * Builds the temperature read requests and turns replies into display texts. Channel and module
 * readings share one register decoder and one text rule, so a fault looks the same in both; the
 * channel decode takes its first channel and register count from the pending code's entry.
 */
#include "protocol/temperatures.h"

#include "protocol/textrules.h"

#include <QtGlobal>

namespace ChannelTemperatures {

using PendingCodes::Panel;

int readCode(int channel) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    return PendingCodes::channelReadCode(Panel::Temperatures, channel);
}

QString readRequest(int channel) {
    const int reg = PendingCodes::find(readCode(channel))->firstRegister;
    // hexByteText keeps only the low 8 bits, so the register needs no mask: channel 3, 0x002A,
    // gives "00 2A".
    return QStringLiteral("00 03 %1 %2 00 01").arg(hexByteText(reg >> 8), hexByteText(reg));
}

QString readAllRequest() {
    return QStringLiteral("00 03 00 28 00 08");
}

std::optional<QVector<ChannelText>> decode(int CurCmd, const QByteArray& RecvBuf,
                                           float& TempValue) {
    const PendingCodes::Entry* read = PendingCodes::find(CurCmd);
    if (!read || read->panel != Panel::Temperatures)
        return std::nullopt;
    // The entry's count lets one call serve both the single read and the read of all channels.
    return decodeRegisterTexts(RecvBuf, PendingCodes::firstChannel(*read), read->count, TempValue,
                               temperatureText);
}

} // namespace ChannelTemperatures

namespace ModuleTemperature {

QString readRequest() {
    return QStringLiteral("00 03 00 05 00 01");
}

std::optional<QString> decode(const QByteArray& RecvBuf, float& TempValue) {
    const QVector<ChannelText> shown =
        decodeRegisterTexts(RecvBuf, 1, 1, TempValue, temperatureText);
    // An empty list must be caught before first(), which requires an element.
    if (shown.isEmpty())
        return std::nullopt;
    return shown.first().text;
}

} // namespace ModuleTemperature
