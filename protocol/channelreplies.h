#pragma once

#include "protocol/pendingcodes.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// What a reply decode puts into the control of one channel (1 to 8): a box text or a list
// position. A decode lists only the channels it fills, in the order it fills them.
struct ChannelText {
    int channel;
    QString text;
    friend bool operator==(const ChannelText&, const ChannelText&) = default;
};

struct ChannelIndex {
    int channel;
    int index;
    friend bool operator==(const ChannelIndex&, const ChannelIndex&) = default;
};

inline constexpr int kChannelCount = PendingCodes::kChannels;

// Registers 1 to `count` of a read reply, given to channels `firstChannel` onwards: each goes
// through byte_to_Integer into `TempValue` and is shown by `rule`. A register whose bytes do not
// both lie before the CRC is skipped altogether, so `TempValue` and its box keep what they hold.
QVector<ChannelText> decodeRegisterTexts(const QByteArray& RecvBuf, int firstChannel, int count,
                                         float& TempValue, QString (*rule)(float));
