#pragma once

#include <QByteArray>
#include <QList>

// Requests chosen by their number among those that begin with `pattern` (device address first,
// CRC excluded; empty: every request), so a fault stays on the request it is meant for when
// other requests come before it: "every read from register 0x0028" is every first request
// beginning with 00 03 00 28.
struct RequestChoice {
    QByteArray pattern{};
    int every = 0;   // every Nth of them; 0 none
    QList<int> at{}; // the ones numbered so, from 1
    int heard = 0;   // how many of them were heard so far

    bool isEmpty() const { return every == 0 && at.isEmpty(); }
    // Counts `request` when it begins with the pattern; true when it is one of those chosen.
    bool choose(const QByteArray& request) {
        if (!request.startsWith(pattern))
            return false;
        ++heard;
        return (every > 0 && heard % every == 0) || at.contains(heard);
    }
};
