#pragma once

#include <QDateTime>

#include <memory>

class QObject;
class SerialLibrary;
class TickCounter;
class Timer;

// Where the outside world enters: the serial library, the tick counter, timers, the wall clock and
// the call that lets pending window events run. The program uses the real ones; tests use virtual
// time and a scripted line.
class Platform {
public:
    virtual ~Platform() = default;

    virtual SerialLibrary& serial() = 0;
    virtual const TickCounter& ticks() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;
    virtual void processPendingEvents() = 0;
    // The local date and time, for what is stamped with it (the acquisition's polls).
    virtual QDateTime wallClock() const { return QDateTime::currentDateTime(); }
};
