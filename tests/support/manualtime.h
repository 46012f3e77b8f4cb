#pragma once

#include "platform/tickcounter.h"
#include "platform/timer.h"

// Time that moves only when told: a tick counter set by hand and a timer that ticks only when
// fired (and only while it is enabled with an interval, as a real one would). For loops that
// drive the port object and the cycle millions of times without a clock or an event loop.

class ManualTicks final : public TickCounter {
public:
    quint32 GetTickCount() const override { return now; }
    quint32 now = 0;
};

class ManualTimer final : public Timer {
public:
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const override { return m_enabled; }
    void setInterval(int ms) override { m_interval = ms; }
    int interval() const override { return m_interval; }
    void fire() {
        if (m_enabled && m_interval > 0)
            emit tick();
    }

private:
    bool m_enabled = false;
    int m_interval = 0;
};
