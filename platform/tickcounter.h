#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// A 32-bit millisecond tick count. Differences are taken modulo 2^32, so a wrap-around between
// two readings does not matter.
class TickCounter {
public:
    virtual ~TickCounter() = default;
    virtual quint32 GetTickCount() const = 0;

    static quint32 elapsed(quint32 from, quint32 to) { return to - from; }
};

// Milliseconds of a monotonic clock since the counter was made, cut to 32 bits.
class MonotonicTickCounter final : public TickCounter {
public:
    MonotonicTickCounter() { m_clock.start(); }
    quint32 GetTickCount() const override { return quint32(m_clock.elapsed()); }

private:
    QElapsedTimer m_clock;
};
