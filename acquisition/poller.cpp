/*
 * Runs polls one at a time and gathers the answers of each into a sample. A timer tick leads
 * through onPeriod to poll, which submits the requests; their outcomes come back to onAnswer, and
 * the last one emits the sample. The count of outstanding requests bars a second poll, and the
 * overdue flag remembers a poll that could not start, to be made up for when the current one ends
 * or the quiet is over.
 */
#include "acquisition/poller.h"

#include "platform/tickcounter.h"
#include "platform/timer.h"
#include "protocol/replycycle.h"
#include "protocol/temperatures.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QCoreApplication>

namespace {

// The effective period is the mean over this many intervals between poll starts.
constexpr std::size_t kMeasuredIntervals = 8;

} // namespace

// The 'g' format drops trailing zeros: 500 gives 0.5 and 60000 gives 60.
QString pollPeriodText(int ms) {
    // Written with a full stop, as the list's captions are, whatever the region.
    return QString::number(ms / 1000.0, 'g', 3) + QCoreApplication::translate("Poller", "秒");
}

std::optional<int> pollPeriodOf(const QString& text) {
    bool ok = false;
    const int ms = text.toInt(&ok);
    // A number alone is not enough: 750 parses but is not in the list, so it is refused like text
    // that is no number.
    if (!ok || std::find(std::begin(kPollPeriodsMs), std::end(kPollPeriodsMs), ms) ==
                   std::end(kPollPeriodsMs))
        return std::nullopt;
    return ms;
}

QString pollStatusText(bool running, int taken, int missed, std::optional<int> effectivePeriodMs) {
    const QString period = effectivePeriodMs
                               ? QString::number(*effectivePeriodMs / 1000.0, 'f', 2) +
                                     QCoreApplication::translate("Poller", "秒")
                               : QStringLiteral("—");
    return QCoreApplication::translate("Poller", "%1已读取 %2 次, 无应答 %3 次, 实际周期 %4")
        .arg(running ? QString() : QCoreApplication::translate("Poller", "已停止, "))
        .arg(taken)
        .arg(missed)
        .arg(period);
}

Poller::Poller(ReplyCycle& cycle, std::unique_ptr<Timer> periodTimer, const TickCounter& ticks,
               WallClock wallClock, QObject* parent)
    : QObject(parent), m_cycle(cycle), m_timer(std::move(periodTimer)), m_ticks(ticks),
      m_wallClock(std::move(wallClock)) {
    m_timer->setEnabled(false);
    m_timer->setInterval(kDefaultPollPeriodMs);
    connect(m_timer.get(), &Timer::tick, this, &Poller::onPeriod);
    // Only a poll that was held back starts here; without the test, the end of each quiet would
    // add a poll between two periods.
    connect(&cycle, &ReplyCycle::quietOver, this, [this] {
        if (m_overdue)
            poll();
    });
}

Poller::~Poller() = default;

void Poller::setPeriodMs(int ms) {
    m_timer->setInterval(ms);
}

int Poller::periodMs() const {
    return m_timer->interval();
}

void Poller::setReads(PollReads reads) {
    // With neither read, a poll would have nothing outstanding and so never end: no sample, no
    // count.
    Q_ASSERT(reads.channels || reads.module);
    m_reads = reads;
}

void Poller::start() {
    if (m_running)
        return;
    m_running = true;
    m_taken = 0;
    m_missed = 0;
    m_starts.clear();
    m_overdue = false;
    m_timer->setEnabled(true);
    emit runningChanged(true);
    emit countsChanged();
    // Comes after the signals, when the counts are already zero; should a listener have called
    // stop, poll sees that and does nothing.
    poll();
}

void Poller::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_timer->setEnabled(false);
    // With nothing outstanding, onAnswer drops the answers still to come for the forgotten poll.
    m_outstanding = 0;
    m_overdue = false;
    emit runningChanged(false);
}

std::optional<int> Poller::effectivePeriodMs() const {
    if (m_starts.size() < 2)
        return std::nullopt;
    const quint32 span = TickCounter::elapsed(m_starts.front(), m_starts.back());
    // One interval fewer than starts: 9 starts spanning 8400 ms give 1050 ms.
    return int(span / (m_starts.size() - 1));
}

void Poller::onPeriod() {
    if (m_outstanding > 0) {
        // A flag and not a count: at a period of 500 ms, the ticks at 500 and 1000 during a poll
        // of 1300 ms lead to one poll at 1300, not two.
        m_overdue = true;
        return;
    }
    poll();
}

void Poller::poll() {
    if (!m_running || m_outstanding > 0)
        return;
    // The queue holds requests back while it keeps quiet after one went unanswered: the poll
    // starts when the line is in step again, so it is stamped with the time it is read at.
    if (m_cycle.isQuiet()) {
        m_overdue = true;
        return;
    }
    m_overdue = false;
    // The full count is set before the first submit, so one answer cannot end a poll that still
    // has a request to send.
    m_outstanding = int(m_reads.channels) + int(m_reads.module);
    m_lacking = false;
    m_sample = PollSample{m_wallClock(), {}, std::nullopt};
    m_starts.push_back(m_ticks.GetTickCount());
    // Nine starts bound the eight intervals measured; older ones fall out.
    if (m_starts.size() > kMeasuredIntervals + 1)
        m_starts.pop_front();
    // Each request carries this number back to onAnswer, so an answer from before a stop and
    // restart cannot enter the new poll's sample.
    const quint64 number = ++m_pollNumber;
    if (m_reads.channels)
        submit(number, true);
    if (m_reads.module)
        submit(number, false);
}

void Poller::submit(quint64 number, bool channels) {
    const int code = channels ? ChannelTemperatures::kReadAllCode : ModuleTemperature::kReadCode;
    m_cycle.submit(
        code,
        ModuleMap::readRequest(channels ? ChannelTemperatures::kRow : ModuleTemperature::kRow),
        this, [this, number, channels, code](const RequestOutcome& outcome) {
            // Emitted before onAnswer sifts the outcomes, so those that no longer count towards a
            // poll are shown too.
            emit replied(code, outcome);
            onAnswer(number, channels, outcome);
        });
}

void Poller::onAnswer(quint64 number, bool channels, const RequestOutcome& outcome) {
    // A late answer is shown, but its poll has already counted it missed.
    if (outcome.kind == RequestOutcome::LateAnswer || m_outstanding == 0 || number != m_pollNumber)
        return;
    // A cancelled poll gives no sample and counts neither as taken nor as missed. A second
    // cancellation of the same poll ends at the check above, as stop leaves nothing outstanding.
    if (outcome.kind == RequestOutcome::Cancelled) {
        stop();
        return;
    }
    if (outcome.kind == RequestOutcome::Answered) {
        if (channels)
            m_sample.channelTenths = channelTenthsOf(outcome.reply);
        else
            m_sample.moduleTenths = moduleTenthsOf(outcome.reply);
    } else {
        // A flag, so a poll that lacks both answers raises requestMissed twice but adds one to the
        // missed count.
        m_lacking = true;
        emit requestMissed(
            ModuleMap::readRequest(channels ? ChannelTemperatures::kRow : ModuleTemperature::kRow)
                .text(),
            outcome);
    }
    if (--m_outstanding > 0)
        return;
    ++m_taken;
    if (m_lacking)
        ++m_missed;
    // A copy: a listener may start the next poll, which fills m_sample anew.
    const PollSample taken = m_sample;
    emit sampleTaken(taken);
    emit countsChanged();
    // The listeners have run by now: if one stopped the poller or started a poll, the flag is
    // clear or poll returns at its own checks.
    if (m_overdue)
        poll();
}
