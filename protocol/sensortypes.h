#pragma once

#include "protocol/channelreplies.h"
#include "protocol/pendingcodes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Thermocouple types: registers 0x0258 (channel 1) to 0x025F (channel 8); a type's code is its
// index in every channel's list.
namespace SensorTypes {

inline constexpr int kReadAllCode =
    PendingCodes::codeOf(PendingCodes::Panel::SensorTypes, PendingCodes::Kind::AllChannelsRead);

// "K", "J", "R", "S", "T", "E", "B", "N", in code order.
const QStringList& typeTexts();

// The pending code of the read of one channel (1 to 8).
int readCode(int channel);
QString readRequest(int channel);
QString readAllRequest();

// The write of one channel's list selection; none when the list has no selection (or another
// index that is no type), so an invalid type is never written.
std::optional<QString> writeRequest(int channel, int selectedIndex);
// The write of all eight selections in channel order; none when any one is no type.
std::optional<QString> writeAllRequest(const QVector<int>& selectedIndexes);

// The list positions a reply selects under `CurCmd`, or none when the code is no type read. A
// one-channel read takes the whole register, the read-all only each register's low byte; a value
// that is no type selects nothing in its list.
std::optional<QVector<ChannelIndex>> decode(int CurCmd, const QByteArray& RecvBuf);

} // namespace SensorTypes
