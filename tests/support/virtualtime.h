#pragma once

#include "platform/platform.h"
#include "platform/tickcounter.h"
#include "platform/timer.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class VirtualTimer;
class SerialLibrary;

// Virtual milliseconds. Nothing happens between calls of `advance`; during it, due timers tick
// and scheduled actions run in time order (ties in the order they were armed).
class VirtualClock final : public TickCounter {
public:
    // `tickBase` is what the 32-bit tick counter reads at virtual time 0, so a test can place the
    // counter just before 2^31 or 2^32.
    explicit VirtualClock(quint32 tickBase = 0) : m_tickBase(tickBase) {}

    quint32 GetTickCount() const override { return m_tickBase + quint32(m_now); }
    qint64 now() const { return m_now; }

    void advance(qint64 ms);
    // Runs `action` at virtual time now + `delay`, unless `context` is gone by then.
    void schedule(qint64 delay, QObject* context, std::function<void()> action);

private:
    friend class VirtualTimer;
    struct Key {
        qint64 time;
        quint64 seq;
        bool operator<(const Key& o) const { return time != o.time ? time < o.time : seq < o.seq; }
    };
    struct Entry {
        QPointer<QObject> context;
        std::function<void()> action;
        VirtualTimer* timer = nullptr;
    };
    Key arm(VirtualTimer* timer, qint64 delay);
    void disarm(const Key& key);

    quint32 m_tickBase;
    qint64 m_now = 0;
    quint64 m_seq = 0;
    std::map<Key, Entry> m_queue;
};

class VirtualTimer final : public Timer {
    Q_OBJECT
public:
    explicit VirtualTimer(VirtualClock& clock, QObject* parent = nullptr);
    ~VirtualTimer() override;

    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return m_enabled; }
    void setInterval(int ms) override;
    int interval() const override { return m_interval; }

    // Virtual time of the next tick, or -1 when none is due.
    qint64 nextTick() const { return m_armed ? m_key.time : -1; }

private:
    friend class VirtualClock;
    void rearm();
    void fire();

    VirtualClock& m_clock;
    bool m_enabled = false;
    int m_interval = 0;
    bool m_armed = false;
    VirtualClock::Key m_key{};
};

// A platform in virtual time over a given serial library. `onProcessEvents` stands in for the
// window events that would run where the program lets pending events run.
class VirtualPlatform final : public Platform {
public:
    VirtualPlatform(VirtualClock& clock, SerialLibrary& serial)
        : m_clock(clock), m_serial(serial) {}

    SerialLibrary& serial() override { return m_serial; }
    const TickCounter& ticks() const override { return m_clock; }
    std::unique_ptr<Timer> createTimer() override;
    void processPendingEvents() override;
    // Runs with the virtual clock from kWallClockStart.
    QDateTime wallClock() const override { return kWallClockStart.addMSecs(m_clock.now()); }

    // Virtual time 0 on the wall clock: a Monday morning, local time.
    inline static const QDateTime kWallClockStart{QDate(2026, 3, 9), QTime(8, 0)};

    std::function<void()> onProcessEvents;
    int processEventsCalls = 0;

private:
    VirtualClock& m_clock;
    SerialLibrary& m_serial;
};
