#pragma once

#include "protocol/channelreplies.h"

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <optional>

// What one poll took: the read-all of the channel temperatures and the module temperature.
struct PollSample {
    // The wall clock when the poll was taken.
    QDateTime time;
    // Temperature registers in tenths, -2048 for a faulty sensor; none for a register the poll
    // did not get (no reply by the deadline, or an exception reply).
    std::array<std::optional<qint16>, kChannelCount> channelTenths;
    std::optional<qint16> moduleTenths;
};

// The registers a reply to the read-all temperature request shows, channel 1 first.
std::array<std::optional<qint16>, kChannelCount> channelTenthsOf(const QByteArray& reply);
// The register a reply to the module temperature request shows.
std::optional<qint16> moduleTenthsOf(const QByteArray& reply);
