#pragma once

#include "protocol/modulemap.h"

#include <cstddef>
#include <iterator>

// The pending reply code `CurCmd`: set by a button before its request goes out, it says how the
// next reply is decoded and which panel shows it. Every code the program uses is in this table.
namespace PendingCodes {

// The panel that decodes the replies under a code: the panel of a module map row.
using Panel = ModuleMap::Panel;

enum class Kind {
    // A search owns the line: received frames are not even taken.
    IgnoreReplies,
    // A write: its reply is logged, nothing is shown.
    Write,
    // A read of one channel's register.
    ChannelRead,
    // A read of all eight channels' registers.
    AllChannelsRead,
    // A read of one register that is no channel's.
    ValueRead,
    // A read of a quantity no panel shows: only the request's own completion takes its answer.
    UnshownRead,
};

struct Entry {
    int code;
    // The register address the request starts at and the number of registers it reads.
    int firstRegister;
    int count;
    Kind kind;
    Panel panel;
};

inline constexpr int kChannels = ModuleMap::kChannels;

inline constexpr Entry kTable[] = {
    {-1, 0, 0, Kind::IgnoreReplies, Panel::None},
    {0, 0, 0, Kind::Write, Panel::None},
    {1, 0, 0, Kind::UnshownRead, Panel::None},
    {2, 0x0028, 1, Kind::ChannelRead, Panel::Temperatures},
    {3, 0x0029, 1, Kind::ChannelRead, Panel::Temperatures},
    {4, 0x002A, 1, Kind::ChannelRead, Panel::Temperatures},
    {5, 0x002B, 1, Kind::ChannelRead, Panel::Temperatures},
    {6, 0x0028, kChannels, Kind::AllChannelsRead, Panel::Temperatures},
    {8, 0x0005, 1, Kind::ValueRead, Panel::ModuleTemperature},
    {9, 0x0001, 1, Kind::ValueRead, Panel::StationAddress},
    {10, 0x0003, 1, Kind::ValueRead, Panel::BaudRate},
    {11, 0x002C, 1, Kind::ChannelRead, Panel::Temperatures},
    {12, 0x002D, 1, Kind::ChannelRead, Panel::Temperatures},
    {13, 0x002E, 1, Kind::ChannelRead, Panel::Temperatures},
    {14, 0x002F, 1, Kind::ChannelRead, Panel::Temperatures},
    {20, 0x0258, 1, Kind::ChannelRead, Panel::SensorTypes},
    {21, 0x0259, 1, Kind::ChannelRead, Panel::SensorTypes},
    {22, 0x025A, 1, Kind::ChannelRead, Panel::SensorTypes},
    {23, 0x025B, 1, Kind::ChannelRead, Panel::SensorTypes},
    {24, 0x025C, 1, Kind::ChannelRead, Panel::SensorTypes},
    {25, 0x025D, 1, Kind::ChannelRead, Panel::SensorTypes},
    {26, 0x025E, 1, Kind::ChannelRead, Panel::SensorTypes},
    {27, 0x025F, 1, Kind::ChannelRead, Panel::SensorTypes},
    {28, 0x0258, kChannels, Kind::AllChannelsRead, Panel::SensorTypes},
    {31, 0x01F4, 1, Kind::ChannelRead, Panel::Offsets},
    {32, 0x01F5, 1, Kind::ChannelRead, Panel::Offsets},
    {33, 0x01F6, 1, Kind::ChannelRead, Panel::Offsets},
    {34, 0x01F7, 1, Kind::ChannelRead, Panel::Offsets},
    {35, 0x01F8, 1, Kind::ChannelRead, Panel::Offsets},
    {36, 0x01F9, 1, Kind::ChannelRead, Panel::Offsets},
    {37, 0x01FA, 1, Kind::ChannelRead, Panel::Offsets},
    {38, 0x01FB, 1, Kind::ChannelRead, Panel::Offsets},
    {39, 0x01F4, kChannels, Kind::AllChannelsRead, Panel::Offsets},
};

// The look-ups that run at compile time work with positions in the table, not pointers: the
// compiler's null-pointer checks of the sanitizer builds do not allow pointer tests there.
inline constexpr int kNotFound = -1;

constexpr int positionOf(int code) {
    for (int i = 0; i < int(std::size(kTable)); ++i) {
        if (kTable[i].code == code)
            return i;
    }
    return kNotFound;
}

constexpr int positionOf(Panel panel, Kind kind) {
    for (int i = 0; i < int(std::size(kTable)); ++i) {
        if (kTable[i].panel == panel && kTable[i].kind == kind)
            return i;
    }
    return kNotFound;
}

// The entry of a code, or none when the program never sets it.
inline const Entry* find(int code) {
    const int position = positionOf(code);
    return position == kNotFound ? nullptr : &kTable[position];
}

// The channel (1 to 8) of the first register an entry reads: a channel read counts from the
// register its panel's read-all starts at.
constexpr int firstChannel(const Entry& entry) {
    if (entry.kind != Kind::ChannelRead)
        return 1;
    const int all = positionOf(entry.panel, Kind::AllChannelsRead);
    return all == kNotFound ? 0 : entry.firstRegister - kTable[all].firstRegister + 1;
}

// What the look-ups below give for a read the table does not have: a code no button sets.
inline constexpr int kNoSuchCode = -2;

// The code of a panel's read of one channel (1 to 8).
constexpr int channelReadCode(Panel panel, int channel) {
    for (const Entry& entry : kTable) {
        if (entry.panel == panel && entry.kind == Kind::ChannelRead &&
            firstChannel(entry) == channel)
            return entry.code;
    }
    return kNoSuchCode;
}

constexpr int codeOf(Panel panel, Kind kind) {
    const int position = positionOf(panel, kind);
    return position == kNotFound ? kNoSuchCode : kTable[position].code;
}

inline constexpr int kIgnoreReplies = codeOf(Panel::None, Kind::IgnoreReplies);
inline constexpr int kWrite = codeOf(Panel::None, Kind::Write);
inline constexpr int kUnshownRead = codeOf(Panel::None, Kind::UnshownRead);

constexpr bool codesAreUnique() {
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        for (std::size_t j = i + 1; j < std::size(kTable); ++j) {
            if (kTable[i].code == kTable[j].code)
                return false;
        }
    }
    return true;
}
static_assert(codesAreUnique(), "a pending code would stand for two kinds of reply");

// A panel with channel reads reads every channel exactly once, each one register inside the
// block of its read-all.
constexpr bool channelReadsAreComplete() {
    for (const Entry& all : kTable) {
        if (all.kind != Kind::AllChannelsRead)
            continue;
        for (int channel = 1; channel <= kChannels; ++channel) {
            int found = 0;
            for (const Entry& entry : kTable) {
                if (entry.panel == all.panel && entry.kind == Kind::ChannelRead &&
                    firstChannel(entry) == channel && entry.count == 1)
                    ++found;
            }
            if (found != 1)
                return false;
        }
    }
    for (const Entry& entry : kTable) {
        if (entry.kind == Kind::ChannelRead &&
            (firstChannel(entry) < 1 || firstChannel(entry) > kChannels))
            return false;
    }
    return true;
}
static_assert(channelReadsAreComplete(), "a channel read is missing, doubled or outside its block");

// Every read under a code lies inside the map's row of its panel: a value read reads the whole
// row, a read-all the whole block, a channel read one register of it.
constexpr bool readsFollowTheMap() {
    for (const Entry& entry : kTable) {
        if (entry.panel == Panel::None)
            continue;
        const int row = ModuleMap::indexOf(entry.panel);
        if (row == ModuleMap::kNotFound)
            return false;
        const ModuleMap::Quantity& q = ModuleMap::quantity(row);
        switch (entry.kind) {
        case Kind::ValueRead:
        case Kind::AllChannelsRead:
            if (entry.firstRegister != q.firstRegister || entry.count != q.count ||
                (entry.kind == Kind::AllChannelsRead) != (q.count == kChannels))
                return false;
            break;
        case Kind::ChannelRead:
            if (q.count != kChannels || entry.firstRegister < q.firstRegister ||
                entry.firstRegister >= q.firstRegister + q.count)
                return false;
            break;
        case Kind::IgnoreReplies:
        case Kind::Write:
        case Kind::UnshownRead:
            return false;
        }
    }
    // Every quantity of the map a panel shows can be read whole under a code of its panel.
    for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
        const ModuleMap::Quantity& q = ModuleMap::quantity(row);
        if (q.panel != Panel::None &&
            positionOf(q.panel, q.count == kChannels ? Kind::AllChannelsRead : Kind::ValueRead) ==
                kNotFound)
            return false;
    }
    return true;
}
static_assert(readsFollowTheMap(),
              "a pending code reads registers its panel's map row does not hold");

// The code under which a quantity of the map is read whole: its panel's own read, so the
// answer shows in the panel too.
constexpr int wholeReadCode(int row) {
    const ModuleMap::Quantity& q = ModuleMap::quantity(row);
    if (q.panel == Panel::None)
        return kUnshownRead;
    return codeOf(q.panel, q.count == kChannels ? Kind::AllChannelsRead : Kind::ValueRead);
}

} // namespace PendingCodes
