/*
 * Drives timers and scheduled actions from one queue ordered by time, then by arming order. Only
 * advance() moves the time, running each due entry at its own moment. An armed timer keeps the key
 * of its queue entry, so it can withdraw it when it is changed or destroyed.
 */
#include "virtualtime.h"

void VirtualClock::advance(qint64 ms) {
    const qint64 target = m_now + ms;
    // The queue's head is read afresh each round, so entries added by a callback still run if due:
    // advance(1000) with a 300 ms timer ticks at 300, 600 and 900.
    while (!m_queue.empty() && m_queue.begin()->first.time <= target) {
        auto it = m_queue.begin();
        const Key key = it->first;
        Entry entry = std::move(it->second);
        // Removed before it runs, because the callback may change the queue.
        m_queue.erase(it);
        m_now = key.time;
        if (entry.timer) {
            entry.timer->m_armed = false;
            entry.timer->fire();
        } else if (entry.context) {
            entry.action();
        }
    }
    m_now = target;
}

void VirtualClock::schedule(qint64 delay, QObject* context, std::function<void()> action) {
    m_queue.emplace(Key{m_now + delay, m_seq++}, Entry{context, std::move(action), nullptr});
}

VirtualClock::Key VirtualClock::arm(VirtualTimer* timer, qint64 delay) {
    const Key key{m_now + delay, m_seq++};
    m_queue.emplace(key, Entry{{}, {}, timer});
    return key;
}

void VirtualClock::disarm(const Key& key) {
    m_queue.erase(key);
}

VirtualTimer::VirtualTimer(VirtualClock& clock, QObject* parent) : Timer(parent), m_clock(clock) {}

// The queue holds a plain pointer, so an armed timer must leave it here.
VirtualTimer::~VirtualTimer() {
    if (m_armed)
        m_clock.disarm(m_key);
}

void VirtualTimer::setEnabled(bool enabled) {
    m_enabled = enabled;
    rearm();
}

void VirtualTimer::setInterval(int ms) {
    m_interval = ms;
    rearm();
}

// Counts a full interval from now, so any setter call restarts the wait.
void VirtualTimer::rearm() {
    if (m_armed)
        m_clock.disarm(m_key);
    m_armed = m_enabled && m_interval > 0;
    if (m_armed)
        m_key = m_clock.arm(this, m_interval);
}

void VirtualTimer::fire() {
    // A periodic timer: the next tick is armed before the subscribers run, so one that disables
    // or re-arms the timer has the last word.
    rearm();
    emit tick();
}

std::unique_ptr<Timer> VirtualPlatform::createTimer() {
    return std::make_unique<VirtualTimer>(m_clock);
}

void VirtualPlatform::processPendingEvents() {
    ++processEventsCalls;
    if (onProcessEvents)
        onProcessEvents();
}
