/*
 * Reads temperature registers out of replies through registerValueAt, which is asked for registers
 * from 1 on, so channel 1 lands in element 0.
 */
#include "acquisition/pollsample.h"

#include "protocol/replyfields.h"

std::array<std::optional<qint16>, kChannelCount> channelTenthsOf(const QByteArray& reply) {
    std::array<std::optional<qint16>, kChannelCount> tenths;
    for (int channel = 1; channel <= kChannelCount; ++channel)
        tenths[channel - 1] = registerValueAt(reply, channel);
    return tenths;
}

std::optional<qint16> moduleTenthsOf(const QByteArray& reply) {
    return registerValueAt(reply, 1);
}
