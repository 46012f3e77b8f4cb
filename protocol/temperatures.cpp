#include "protocol/temperatures.h"

#include "protocol/textrules.h"

#include <QtGlobal>

namespace ChannelTemperatures {

namespace {
constexpr int kReadCodes[kChannelCount] = {2, 3, 4, 5, 11, 12, 13, 14};
constexpr int kFirstRegister = 0x28;
} // namespace

int readCode(int channel) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    return kReadCodes[channel - 1];
}

QString readRequest(int channel) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    return QStringLiteral("00 03 00 %1 00 01").arg(hexByteText(kFirstRegister + channel - 1));
}

QString readAllRequest() {
    return QStringLiteral("00 03 00 28 00 08");
}

std::optional<QVector<ChannelText>> decode(int CurCmd, const QByteArray& RecvBuf,
                                           float& TempValue) {
    if (CurCmd == kReadAllCode)
        return decodeRegisterTexts(RecvBuf, 1, kChannelCount, TempValue, temperatureText);
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        if (CurCmd == kReadCodes[channel - 1])
            return decodeRegisterTexts(RecvBuf, channel, 1, TempValue, temperatureText);
    }
    return std::nullopt;
}

} // namespace ChannelTemperatures

namespace ModuleTemperature {

QString readRequest() {
    return QStringLiteral("00 03 00 05 00 01");
}

std::optional<QString> decode(const QByteArray& RecvBuf, float& TempValue) {
    const QVector<ChannelText> shown =
        decodeRegisterTexts(RecvBuf, 1, 1, TempValue, temperatureText);
    if (shown.isEmpty())
        return std::nullopt;
    return shown.first().text;
}

} // namespace ModuleTemperature
