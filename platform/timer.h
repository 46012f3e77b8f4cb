#pragma once

#include <QObject>

class QTimer;

// A window timer as the program uses it: an enabled flag and an interval in milliseconds.
// Interval 0 never ticks. Enabling it, or changing the interval while it is enabled, restarts
// the countdown from the full interval. Every subscriber of `tick` runs, in subscription order
// (direct connections on the one window thread).
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;

signals:
    void tick();
};

// The program's timer, over QTimer.
class WindowTimer final : public Timer {
    Q_OBJECT
public:
    explicit WindowTimer(QObject* parent = nullptr);

    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return m_enabled; }
    void setInterval(int ms) override;
    int interval() const override { return m_interval; }

private:
    void restart();

    QTimer* m_timer;
    bool m_enabled = false;
    int m_interval = 0;
};
