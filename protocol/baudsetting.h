#pragma once

#include "protocol/pendingcodes.h"
#include "serial/rates.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The module's baud-rate setting: register 0x0003, an index into the rate list of `bt`, which is
// the host rate list.
namespace BaudSetting {

inline constexpr int kReadCode =
    PendingCodes::codeOf(PendingCodes::Panel::BaudRate, PendingCodes::Kind::ValueRead);
// "43000" is listed but never chosen: the selection moves to "9600" instead.
inline constexpr int kUnsupportedIndex = *Rates::hostRateIndex(43000);
inline constexpr int kReplacementIndex = *Rates::hostRateIndex(9600);

// The host rates as texts, in index order.
const QStringList& rateTexts();

// The selection `bt` keeps once the 43000 guard has looked at `index`.
inline int guarded(int index) {
    return index == kUnsupportedIndex ? kReplacementIndex : index;
}

QString readRequest();

// "00 06 00 03 00 " followed by the index as a byte; none for no selection or an index the
// module must not be given.
std::optional<QString> writeRequest(int selectedIndex);

// The index the reply selects: the register's low byte when it is a host rate position (the high
// byte is disregarded); none when it is beyond the list or the reply holds no whole register before
// its CRC.
std::optional<int> decode(const QByteArray& RecvBuf);

} // namespace BaudSetting
