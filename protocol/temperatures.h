#pragma once

#include "protocol/channelreplies.h"
#include "protocol/pendingcodes.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Live channel temperatures: registers 0x0028 (channel 1) to 0x002F (channel 8), tenths of a
// degree, -2048 for a faulty channel.
namespace ChannelTemperatures {

inline constexpr int kReadAllCode =
    PendingCodes::codeOf(PendingCodes::Panel::Temperatures, PendingCodes::Kind::AllChannelsRead);
// The row of the module map.
inline constexpr int kRow = ModuleMap::indexOf(PendingCodes::Panel::Temperatures);

// The pending code of the read of one channel (1 to 8).
int readCode(int channel);
QString readRequest(int channel);
QString readAllRequest();

// The boxes a reply fills under `CurCmd`, or none when the code is no temperature read.
std::optional<QVector<ChannelText>> decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue);

} // namespace ChannelTemperatures

// The module's own temperature: register 0x0005, like a channel temperature.
namespace ModuleTemperature {

inline constexpr int kReadCode =
    PendingCodes::codeOf(PendingCodes::Panel::ModuleTemperature, PendingCodes::Kind::ValueRead);
inline constexpr int kRow = ModuleMap::indexOf(PendingCodes::Panel::ModuleTemperature);

QString readRequest();

// The text of `NtcTemp`, or none when the reply holds no whole register before its CRC.
std::optional<QString> decode(const QByteArray& RecvBuf, float& TempValue);

} // namespace ModuleTemperature
