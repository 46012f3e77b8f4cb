#pragma once

#include "acquisition/pollsample.h"
#include "protocol/replycycle.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class TickCounter;
class Timer;

// The periods the operator picks from, in ms, shortest first.
inline constexpr int kPollPeriodsMs[] = {500, 1000, 2000, 5000, 10000, 30000, 60000};
inline constexpr int kDefaultPollPeriodMs = 1000;

// How a period is listed: "0.5秒", "1秒", "60秒".
QString pollPeriodText(int ms);
// A period read from text (a saved setting), when it is one of kPollPeriodsMs.
std::optional<int> pollPeriodOf(const QString& text);

// What the acquisition has done: "已读取 12 次, 无应答 1 次, 实际周期 1.05秒", after "已停止, "
// when it is not running; the period reads "—" until it has been measured.
QString pollStatusText(bool running, int taken, int missed, std::optional<int> effectivePeriodMs);

// What a poll reads. The window's polls read both; qx40ctl's `read temps` and `read module`
// each read their own.
struct PollReads {
    bool channels = true;
    bool module = true;
};

// Polls the module at a period: each poll submits the read of all channel temperatures and the
// read of the module temperature (those of them its reads name), back to back, to the request
// queue of the reply cycle, and ends when they have ended; a request that is not answered never
// keeps the next from going out. Its replies are decoded and logged by the cycle like those of the
// buttons; the poll itself only collects the registers into a sample.
//
// One poll at a time: a period that comes while the previous poll is still queued or on the
// line (a slow line, or the operator's requests in front of it) is not queued again; the poll
// then starts as soon as the previous one ends, so a period shorter than the exchanges runs at
// the speed of the line. A poll's requests enter the queue behind every request already there,
// so an operator's press during polling goes out before the next poll. While the queue keeps
// quiet after a request that went unanswered, no poll starts: it starts when the quiet is over.
class Poller : public QObject {
    Q_OBJECT
public:
    using WallClock = std::function<QDateTime()>;

    // `periodTimer` drives the polls; `ticks` measures the effective period; `wallClock` stamps
    // each poll.
    Poller(ReplyCycle& cycle, std::unique_ptr<Timer> periodTimer, const TickCounter& ticks,
           WallClock wallClock = &QDateTime::currentDateTime, QObject* parent = nullptr);
    ~Poller() override;

    // Takes effect at once: while running, the next poll comes one new period from now.
    void setPeriodMs(int ms);
    int periodMs() const;

    // Takes effect at the next poll; at least one of the two.
    void setReads(PollReads reads);
    PollReads reads() const { return m_reads; }

    // The first poll goes at once; the counts start again from zero.
    void start();
    // No poll after this one; the poll in flight is forgotten (its requests, already queued,
    // still go out and are shown, but give no sample). Also when the cycle cancels a poll's
    // request: the port closed, a search took the line or the window went.
    void stop();
    bool isRunning() const { return m_running; }

    // Polls that ended, with or without their answers, since the start.
    int pollsTaken() const { return m_taken; }
    // Polls that lacked an answer: a request without a valid reply by its deadline (or with an
    // exception reply).
    int pollsMissed() const { return m_missed; }
    // The mean time between the starts of the latest polls, in ms; none before the second poll.
    std::optional<int> effectivePeriodMs() const;

signals:
    // A request of a poll was not answered: no reply by its deadline, or an exception reply.
    // Comes before the poll's sampleTaken.
    void requestMissed(const QString& request, const RequestOutcome& outcome);
    // Every outcome of a poll's requests, a late answer too, under the request's pending code:
    // for whoever shows the replies as a button's are shown.
    void replied(int CurCmd, const RequestOutcome& outcome);
    // A poll ended; registers it lacked, or did not read, are empty in the sample.
    void sampleTaken(const PollSample& sample);
    void countsChanged();
    void runningChanged(bool running);

private:
    void onPeriod();
    void poll();
    void onAnswer(quint64 number, bool channels, const RequestOutcome& outcome);
    void submit(quint64 number, bool channels);

    ReplyCycle& m_cycle;
    std::unique_ptr<Timer> m_timer;
    const TickCounter& m_ticks;
    WallClock m_wallClock;
    PollReads m_reads;
    bool m_running = false;

    // The poll in flight, if any: its number (answers to earlier ones are ignored), how many of
    // its requests have not ended (none once it is forgotten), whether a period came meanwhile,
    // whether a request of it went unanswered, and its sample.
    quint64 m_pollNumber = 0;
    int m_outstanding = 0;
    bool m_overdue = false;
    bool m_lacking = false;
    PollSample m_sample;

    int m_taken = 0;
    int m_missed = 0;
    // Tick counts of the latest poll starts, oldest first.
    std::deque<quint32> m_starts;
};
