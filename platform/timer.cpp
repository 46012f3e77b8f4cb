/*
 * Drives a QTimer from two stored values, the enabled flag and the interval; each setter ends in
 * restart(), so they may be called in either order.
 */
#include "platform/timer.h"

#include <QTimer>

WindowTimer::WindowTimer(QObject* parent) : Timer(parent), m_timer(new QTimer(this)) {
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &Timer::tick);
}

void WindowTimer::setEnabled(bool enabled) {
    m_enabled = enabled;
    restart();
}

void WindowTimer::setInterval(int ms) {
    m_interval = ms;
    restart();
}

void WindowTimer::restart() {
    // A QTimer started with 0 would fire on each pass of the event loop, so 0 has to stop it.
    if (m_enabled && m_interval > 0)
        m_timer->start(m_interval);
    else
        m_timer->stop();
}
