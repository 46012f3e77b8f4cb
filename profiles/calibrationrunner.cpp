/*
 * Drives a calibration run through callbacks: it reads the module's configuration, waits for the
 * chosen channels to settle and, when asked to adjust, writes new offsets, reads them back,
 * measures again and puts back those that made a channel worse. Control alternates between queued
 * requests sent through the reply cycle and waits fed by the poller's samples. Each of the two
 * ends by calling the continuation stored in m_then, which starts the next. The poller is stopped
 * before requests are queued. A run ends in finish, which gives the poller back its earlier state
 * and emits the result.
 */
#include "profiles/calibrationrunner.h"

#include "acquisition/poller.h"
#include "platform/timer.h"
#include "profiles/profilejson.h"
#include "protocol/temperatures.h"
#include "protocol/textrules.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

// Finds the shared read that covers the offsets, so the read-back sends the same request as the
// opening read. The list must hold one, because reaching the end of the loop is undefined
// behaviour.
const ConfigurationRead& offsetsRead() {
    for (const ConfigurationRead& read : configurationReads()) {
        if (read.part == ProfileField::Offset)
            return read;
    }
    Q_UNREACHABLE();
}

} // namespace

CalibrationRunner::CalibrationRunner(ReplyCycle& cycle, Poller& poller,
                                     std::unique_ptr<Timer> settleTimer, WallClock wallClock,
                                     QObject* parent)
    : QObject(parent), m_cycle(cycle), m_poller(poller), m_settleTimer(std::move(settleTimer)),
      m_wallClock(std::move(wallClock)) {
    // The timer runs only during a wait: waitForStability switches it on, endWait and finish
    // switch it off.
    m_settleTimer->setEnabled(false);
    connect(m_settleTimer.get(), &Timer::tick, this, &CalibrationRunner::onSettleLimit);
    // These connections outlive a run, so the poller's signals arrive between runs and during
    // requests too. The slots therefore check m_running and m_phase before they act.
    connect(&m_poller, &Poller::sampleTaken, this, &CalibrationRunner::onSample);
    connect(&m_poller, &Poller::requestMissed, this, &CalibrationRunner::onPollMissed);
    connect(&m_poller, &Poller::runningChanged, this, &CalibrationRunner::onPollerRunning);
}

CalibrationRunner::~CalibrationRunner() = default;

// start copies both values into the result, so a call during a run shows only in the next one.
void CalibrationRunner::setLine(const QString& port, int portBaud) {
    m_port = port;
    m_portBaud = portBaud;
}

// Gives the text of the first problem found, or nothing when the settings can be run. start
// refuses settings with a problem. References and tolerances of channels not chosen are not looked
// at.
std::optional<QString> CalibrationRunner::settingsProblem(const CalibrationSettings& settings) {
    if (std::none_of(settings.channels.begin(), settings.channels.end(),
                     [](bool chosen) { return chosen; }))
        return QCoreApplication::translate("CalibrationRunner", "未选择通道");
    // A single reading spans 0 and would count as stable at once, so the rule needs two at least.
    if (settings.stability.count < 2 || settings.stability.count > kMostStableReadings)
        return QCoreApplication::translate("CalibrationRunner", "稳定判据的读数个数应为 2 到 %1")
            .arg(kMostStableReadings);
    if (settings.stability.spanTenths < 0)
        return QCoreApplication::translate("CalibrationRunner", "稳定判据的波动范围不能为负");
    if (settings.settleTimeoutMs <= 0)
        return QCoreApplication::translate("CalibrationRunner", "等待稳定的时限应大于 0");
    for (int i = 0; i < kChannelCount; ++i) {
        if (!settings.channels[std::size_t(i)])
            continue;
        if (settings.toleranceTenths[std::size_t(i)] < 0)
            return QCoreApplication::translate("CalibrationRunner", "CH%1 的允差不能为负")
                .arg(i + 1);
        // The fault value is no temperature a reading could be compared with.
        if (settings.referenceTenths[std::size_t(i)] <= kFaultTemperature)
            return QCoreApplication::translate("CalibrationRunner", "CH%1 的参考温度超出范围")
                .arg(i + 1);
    }
    return std::nullopt;
}

// Returns false, leaving a run under way untouched, when one is active or the settings have a
// problem. True means that the run began, not that it is still going: a listener may cancel it on
// the first step, or the first request may fail at once, and finished is then emitted before this
// returns.
bool CalibrationRunner::start(const CalibrationSettings& settings) {
    if (m_running || settingsProblem(settings))
        return false;
    m_running = true;
    // Requests carry the number of the run that sent them, so onOutcome can drop an answer that
    // belongs to an earlier run.
    ++m_run;
    m_result = CalibrationResult();
    m_result.settings = settings;
    m_result.startedAt = m_wallClock();
    m_result.port = m_port;
    m_result.portBaud = m_portBaud;
    for (int i = 0; i < kChannelCount; ++i) {
        if (!settings.channels[std::size_t(i)])
            continue;
        ChannelCalibration channel;
        channel.channel = i + 1;
        channel.referenceTenths = settings.referenceTenths[std::size_t(i)];
        channel.toleranceTenths = settings.toleranceTenths[std::size_t(i)];
        m_result.channels.append(channel);
    }
    // Noted before readModule stops the poller; finish needs both values to put it back.
    m_pollerWasRunning = m_poller.isRunning();
    // The stability rule counts readings: they come at the period it is meant for, whatever
    // the window's continuous reading was set to.
    m_pollerPeriodMs = m_poller.periodMs();
    m_poller.setPeriodMs(kDefaultPollPeriodMs);
    m_pollFailure.reset();
    readModule();
    return true;
}

// Does nothing without a run. Otherwise finished is emitted before this returns, and no offset is
// written back: one that was sent but not yet confirmed stays NotVerified.
void CalibrationRunner::cancel() {
    if (m_running)
        finish(CalibrationResult::Ending::Cancelled);
}

// Listeners connected directly run inside the emit and may call cancel. Code that goes on after
// this call has to check m_running first.
void CalibrationRunner::setStep(Step step) {
    m_step = step;
    emit stepChanged(step);
}

// Chooses the side by the current step, so it is meant for use during a wait: every step but
// AsLeft gives the as-found side.
ChannelMeasurement& CalibrationRunner::side(int index) {
    ChannelCalibration& channel = m_result.channels[index];
    return m_step == Step::AsLeft ? channel.asLeft : channel.asFound;
}

// The flag is up only during the call. It tells onPollerRunning that the run itself stopped the
// poller, which would otherwise end the run as a closed port.
void CalibrationRunner::stopPolling() {
    m_stoppingPoller = true;
    m_poller.stop();
    m_stoppingPoller = false;
}

void CalibrationRunner::startPolling() {
    // A poll already running started before what the run did last: its next readings may show
    // the offsets as they were.
    stopPolling();
    m_poller.start();
}

// Queues one read for each configuration part, and each reply fills its part of
// m_result.configuration. Only when all are answered does the continuation copy types and offsets
// to the channels and start the as-found wait.
void CalibrationRunner::readModule() {
    setStep(Step::ReadingModule);
    // A listener may have cancelled the run on the step.
    if (!m_running)
        return;
    // Nothing of a poll goes between the run's reads and writes.
    stopPolling();
    std::deque<Request> reads;
    for (const ConfigurationRead& read : configurationReads()) {
        const ProfileField::Kind part = read.part;
        // The part is captured by value because the reply comes after the loop variable is gone.
        reads.push_back({fieldsSubject(configurationFields(part)), read.code, read.request,
                         [this, part](const QByteArray& reply) {
                             takeConfigurationReply(m_result.configuration, part, reply);
                         }});
    }
    runRequests(std::move(reads), [this] {
        for (ChannelCalibration& channel : m_result.channels) {
            channel.typeCode =
                fieldValue(m_result.configuration, {ProfileField::Type, channel.channel});
            channel.offsetBeforeTenths =
                fieldValue(m_result.configuration, {ProfileField::Offset, channel.channel});
        }
        // Taken for all channels, not just the chosen ones: writeOffsets sends the whole set in
        // one request, so a channel that is not adjusted must be sent the value it holds.
        for (int i = 0; i < kChannelCount; ++i) {
            m_heldOffsets[std::size_t(i)] =
                fieldValue(m_result.configuration, {ProfileField::Offset, i + 1}).value_or(0);
        }
        // These are positions in m_result.channels, not channel numbers: with CH2 and CH5 chosen,
        // index 0 is CH2 and index 1 is CH5.
        QVector<int> all;
        for (int index = 0; index < m_result.channels.size(); ++index)
            all.append(index);
        waitForStability(Step::AsFound, all, [this] { afterAsFound(); });
    });
}

// Ends a check-only run, or works out a new offset for each channel with a stable reading and a
// known offset. Channels skipped here keep their held value in m_newOffsets and get no as-left
// reading.
void CalibrationRunner::afterAsFound() {
    if (m_result.settings.mode == CalibrationMode::CheckOnly) {
        finish(CalibrationResult::Ending::Completed);
        return;
    }
    m_newOffsets = m_heldOffsets;
    QVector<int> adjusted;
    for (int index = 0; index < m_result.channels.size(); ++index) {
        ChannelCalibration& channel = m_result.channels[index];
        if (channel.asFound.state != ChannelMeasurement::Stable || !channel.offsetBeforeTenths)
            continue;
        // Taking the error off the offset brings the reading to the reference when the module
        // adds its offset to what it measures; the as-left readings show whether it does.
        const int wanted =
            int(std::lround(*channel.offsetBeforeTenths - channel.asFound.errorTenths));
        // An error too small to move the rounded offset needs no write: 5 held with an error of
        // 0.4 gives 4.6, which is 5 again. The channel stays NotTouched and is judged by its
        // as-found reading.
        if (wanted == *channel.offsetBeforeTenths)
            continue;
        // Only this channel is given up, the others are still adjusted. For example, -120 held
        // with an error of 20 would need -140, below the lowest offset of -128.
        if (!isAdvisedOffset(wanted)) {
            channel.adjustment = ChannelCalibration::Adjustment::OutOfRange;
            continue;
        }
        m_newOffsets[std::size_t(channel.channel - 1)] = wanted;
        adjusted.append(index);
    }
    if (adjusted.isEmpty()) {
        finish(CalibrationResult::Ending::Completed);
        return;
    }
    writeOffsets(Step::Writing, adjusted, m_newOffsets, [this, adjusted] {
        QVector<int> verified;
        // A channel whose read-back showed another value is still NotVerified, and measuring it
        // would say nothing about the offset wanted.
        for (int index : adjusted) {
            if (m_result.channels[index].adjustment ==
                ChannelCalibration::Adjustment::WrittenAndVerified)
                verified.append(index);
        }
        if (verified.isEmpty()) {
            finish(CalibrationResult::Ending::Completed);
            return;
        }
        waitForStability(Step::AsLeft, verified, [this] { afterAsLeft(); });
    });
}

// Compares each adjusted channel with its as-found side and restores the offsets of those that
// moved further from the reference. A channel that did not settle again has no error to compare
// and keeps its new offset.
void CalibrationRunner::afterAsLeft() {
    QVector<int> reversed;
    // Starts from the new offsets, so that restoring one channel does not undo the others written
    // with it.
    std::array<int, kChannelCount> wanted = m_newOffsets;
    for (int index = 0; index < m_result.channels.size(); ++index) {
        ChannelCalibration& channel = m_result.channels[index];
        if (channel.adjustment != ChannelCalibration::Adjustment::WrittenAndVerified ||
            channel.asLeft.state != ChannelMeasurement::Stable)
            continue;
        // Sizes are compared, not signs: going from 15.3 to -0.2 is kept, going from 15.3 to 30.3
        // is restored. An equal error counts as no worse.
        if (std::abs(channel.asLeft.errorTenths) <= std::abs(channel.asFound.errorTenths))
            continue;
        // Signed, so restoredText can tell the direction: 30.3 after 15.3 gives 15.0, a rise of
        // 1.50 degrees.
        channel.restoredErrorChangeTenths =
            channel.asLeft.errorTenths - channel.asFound.errorTenths;
        wanted[std::size_t(channel.channel - 1)] = *channel.offsetBeforeTenths;
        reversed.append(index);
    }
    if (reversed.isEmpty()) {
        finish(CalibrationResult::Ending::Completed);
        return;
    }
    // Nothing is measured after the restore, so the as-left side goes on showing the reading made
    // with the offset that was taken back.
    writeOffsets(Step::Restoring, reversed, wanted,
                 [this] { finish(CalibrationResult::Ending::Completed); });
}

// Writes the full set of offsets, reads it back and then calls `then`, whether or not the values
// matched. `indexes` names the channels whose adjustment is at stake; `step` is Writing or
// Restoring and decides what a match is recorded as.
void CalibrationRunner::writeOffsets(Step step, const QVector<int>& indexes,
                                     const std::array<int, kChannelCount>& wanted, Then then) {
    setStep(step);
    if (!m_running)
        return;
    stopPolling();
    QVector<quint16> registers;
    // Negative offsets travel as 16-bit two's complement: -15 becomes 0xFFF1.
    for (int tenths : wanted)
        registers.append(quint16(qint16(tenths)));
    // Kept in the order of m_result.channels, so that onOutcome can put the adjustments back by
    // index if the module refuses the write.
    m_beforeWrite.clear();
    for (const ChannelCalibration& channel : m_result.channels)
        m_beforeWrite.append(channel.adjustment);
    // Until the read-back shows them, the module may hold the new offsets or not.
    for (int index : indexes)
        m_result.channels[index].adjustment = ChannelCalibration::Adjustment::NotVerified;
    const Request write{fieldsSubject(channelFields(ProfileField::Offset)), PendingCodes::kWrite,
                        ModuleMap::writeRequest(ProfileField::Offset, registers),
                        [this, step](const QByteArray&) {
                            // The write was accepted, so an exception reply to the read-back must
                            // no longer bring back the old adjustments.
                            m_beforeWrite.clear();
                            // A restore announces no separate read-back step; listeners see
                            // Restoring until the run ends.
                            if (step == Step::Writing)
                                setStep(Step::ReadingBack);
                        }};
    const ConfigurationRead& read = offsetsRead();
    const Request readBack{fieldsSubject(configurationFields(read.part)), read.code, read.request,
                           [this, step, indexes, wanted](const QByteArray& reply) {
                               // Decoded into a reading of its own, because m_result.configuration
                               // must keep what was read at the start.
                               ModuleReading shown;
                               takeConfigurationReply(shown, ProfileField::Offset, reply);
                               for (int index : indexes) {
                                   ChannelCalibration& channel = m_result.channels[index];
                                   // A value missing from the reply is unequal as well, so the
                                   // channel stays NotVerified.
                                   if (fieldValue(shown, {ProfileField::Offset, channel.channel}) !=
                                       wanted[std::size_t(channel.channel - 1)])
                                       continue;
                                   channel.adjustment =
                                       step == Step::Restoring
                                           ? ChannelCalibration::Adjustment::Restored
                                           : ChannelCalibration::Adjustment::WrittenAndVerified;
                               }
                               // Covers chosen channels that were not adjusted too, as the reply
                               // shows their offsets as well.
                               for (ChannelCalibration& channel : m_result.channels) {
                                   if (const std::optional<int> held = fieldValue(
                                           shown, {ProfileField::Offset, channel.channel}))
                                       channel.offsetAfterTenths = held;
                               }
                           }};
    runRequests({write, readBack}, std::move(then));
}

// Sends the requests one after another and calls `then` after the last is answered. If one fails,
// finish drops the rest together with the continuation.
void CalibrationRunner::runRequests(std::deque<Request> requests, Then then) {
    m_phase = Phase::Requests;
    m_requests = std::move(requests);
    m_then = std::move(then);
    sendNext();
}

void CalibrationRunner::sendNext() {
    // A listener may have cancelled the run on what the last answer brought.
    if (!m_running)
        return;
    if (m_requests.empty()) {
        m_phase = Phase::Idle;
        // Moved out before the call, because the continuation usually starts another batch or
        // wait, which stores its own m_then. Calling the member directly would replace the
        // function while it runs.
        const Then then = std::exchange(m_then, {});
        then();
        return;
    }
    m_current = std::move(m_requests.front());
    m_requests.pop_front();
    // The outcome may come at once (no port open), inside submit.
    m_cycle.submit(m_current.code, m_current.request, this,
                   [this, run = m_run, code = m_current.code](const RequestOutcome& outcome) {
                       emit replied(code, outcome);
                       if (outcome.kind != RequestOutcome::LateAnswer)
                           onOutcome(run, outcome);
                   });
}

// Takes the outcome of the current request. The checks also cover a listener of replied that
// cancelled the run just before this call.
void CalibrationRunner::onOutcome(quint64 run, const RequestOutcome& outcome) {
    if (run != m_run || !m_running || m_phase != Phase::Requests)
        return;
    if (outcome.kind == RequestOutcome::Answered) {
        // The handler comes before sendNext, because after the last request sendNext calls the
        // continuation, which relies on what the handler stored.
        m_current.take(outcome.reply);
        sendNext();
        return;
    }
    // Refused: the module changed nothing.
    if (outcome.kind == RequestOutcome::Exception && !m_beforeWrite.isEmpty()) {
        // The copy exists only until the write is answered, so this never undoes a write the
        // module accepted. A refused restore returns the channels to WrittenAndVerified.
        for (qsizetype index = 0; index < m_beforeWrite.size(); ++index)
            m_result.channels[index].adjustment = m_beforeWrite.at(index);
    }
    // After any other failure the write may still have reached the module, so the channels stay
    // NotVerified.
    m_beforeWrite.clear();
    if (outcome.kind == RequestOutcome::Cancelled) {
        finish(CalibrationResult::Ending::PortClosed);
        return;
    }
    finish(
        CalibrationResult::Ending::RequestFailed,
        RequestFailure{m_current.subject, outcome.kind, outcome.exceptionCode, m_current.request});
}

// Polls until each listed channel is decided or the time limit passes, then calls `then`. One
// limit covers all the channels together, and it starts before the first sample.
void CalibrationRunner::waitForStability(Step step, const QVector<int>& indexes, Then then) {
    setStep(step);
    if (!m_running)
        return;
    m_phase = Phase::Waiting;
    m_waitingFor = indexes;
    // Emptied so that as-left verdicts do not rest on readings taken with the old offsets.
    m_waits = {};
    m_then = std::move(then);
    m_settleTimer->setInterval(m_result.settings.settleTimeoutMs);
    m_settleTimer->setEnabled(true);
    startPolling();
}

// Judges the channel's recent readings without changing anything. NotMeasured here means not
// decided yet; with limitPassed set, the answer is always one of the other states.
ChannelMeasurement CalibrationRunner::measurementOf(int index, bool limitPassed) const {
    const ChannelCalibration& channel = m_result.channels.at(index);
    const std::deque<qint16>& readings = m_waits[std::size_t(channel.channel - 1)].readings;
    const StabilityRule& rule = m_result.settings.stability;
    ChannelMeasurement measurement;
    const bool allFaults =
        !readings.empty() && std::all_of(readings.begin(), readings.end(),
                                         [](qint16 tenths) { return tenths == kFaultTemperature; });
    // A short run of faults does not decide during the wait: the window must be full of them. At
    // the limit fewer will do, so with a count of 10, four readings that are all faults give
    // Fault, but three faults and one temperature give Unstable.
    if (allFaults && (int(readings.size()) >= rule.count || limitPassed)) {
        measurement.state = ChannelMeasurement::Fault;
        return measurement;
    }
    // One fault reading blocks Stable until it has slid out of the window.
    if (int(readings.size()) >= rule.count &&
        std::find(readings.begin(), readings.end(), kFaultTemperature) == readings.end()) {
        const auto [low, high] = std::minmax_element(readings.begin(), readings.end());
        // A span equal to the limit passes: with 2 allowed, readings from 251 to 253 are stable
        // and readings from 250 to 253 are not.
        if (*high - *low <= rule.spanTenths) {
            measurement.state = ChannelMeasurement::Stable;
            // Seven readings of 15 and three of 16 give 153 / 10 = 15.3, finer than a single
            // register can show.
            measurement.meanTenths =
                std::accumulate(readings.begin(), readings.end(), 0.0) / double(readings.size());
            measurement.errorTenths = measurement.meanTenths - channel.referenceTenths;
            return measurement;
        }
    }
    // This includes a channel that gave no reading at all.
    if (limitPassed)
        measurement.state = ChannelMeasurement::Unstable;
    return measurement;
}

// Makes the snapshot that listeners get after each sample. The spread covers whatever the window
// holds, fault values included, so it can be small before there are enough readings to be stable.
CalibrationRunner::ChannelProgress CalibrationRunner::progressOf(int index) const {
    const ChannelCalibration& channel = m_result.channels.at(index);
    const std::deque<qint16>& readings = m_waits[std::size_t(channel.channel - 1)].readings;
    ChannelProgress progress;
    progress.channel = channel.channel;
    progress.readings = int(readings.size());
    if (readings.empty())
        return progress;
    progress.latestTenths = readings.back();
    progress.fault = readings.back() == kFaultTemperature;
    const auto [low, high] = std::minmax_element(readings.begin(), readings.end());
    progress.spreadTenths = *high - *low;
    const ChannelMeasurement measurement = measurementOf(index, false);
    progress.stable = measurement.state == ChannelMeasurement::Stable;
    // The error comes from the mean once the channel is stable. Until then it is provisional and
    // follows the latest reading alone; during a fault there is none.
    if (progress.stable)
        progress.errorTenths = measurement.errorTenths;
    else if (!progress.fault)
        progress.errorTenths = double(readings.back() - channel.referenceTenths);
    return progress;
}

// Adds one poll's readings to the windows and ends the wait once the last open channel is decided.
void CalibrationRunner::onSample(const PollSample& sample) {
    if (!m_running || m_phase != Phase::Waiting)
        return;
    // onPollMissed noted a failure in this poll; the run ends now that the poller has delivered
    // its sample.
    if (m_pollFailure) {
        finish(CalibrationResult::Ending::RequestFailed, m_pollFailure);
        return;
    }
    bool allDecided = true;
    for (int index : std::as_const(m_waitingFor)) {
        const int channel = m_result.channels.at(index).channel;
        ChannelWait& wait = m_waits[std::size_t(channel - 1)];
        // The first verdict stands: later drift does not change it, and no more progress is
        // reported for the channel.
        if (wait.decided)
            continue;
        // A poll without a value for this channel adds nothing, and the window keeps its earlier
        // readings.
        if (const std::optional<qint16> tenths = sample.channelTenths[std::size_t(channel - 1)]) {
            wait.readings.push_back(*tenths);
            // The window slides: with a count of 10, the eleventh reading drops the first.
            if (int(wait.readings.size()) > m_result.settings.stability.count)
                wait.readings.pop_front();
        }
        const ChannelMeasurement measurement = measurementOf(index, false);
        if (measurement.state != ChannelMeasurement::NotMeasured) {
            wait.decided = true;
            side(index) = measurement;
        }
        allDecided = allDecided && wait.decided;
        emit channelProgress(progressOf(index));
        // A listener may have cancelled the run on the progress just sent.
        if (!m_running)
            return;
    }
    if (allDecided)
        endWait();
}

// Remembers the first request a poll missed, and onSample ends the run with it.
void CalibrationRunner::onPollMissed(const QString& request, const RequestOutcome& outcome) {
    if (!m_running || m_phase != Phase::Waiting || m_pollFailure)
        return;
    // The run ends when the poll does (its sampleTaken follows), so that the poller is not
    // stopped while it is still taking its answers.
    const ModbusRequest moduleRead = ModuleMap::readRequest(ModuleTemperature::kRow);
    // Tells the two kinds of poll request apart by their text; whatever is not the module
    // temperature is reported as the channel temperatures.
    const bool module = request == moduleRead.text();
    m_pollFailure =
        RequestFailure{module ? moduleTemperatureSubject() : channelTemperaturesSubject(),
                       outcome.kind, outcome.exceptionCode,
                       module ? moduleRead : ModuleMap::readRequest(ChannelTemperatures::kRow)};
}

void CalibrationRunner::onPollerRunning(bool running) {
    // The cycle cancelled a poll: the queue was emptied.
    if (!running && !m_stoppingPoller && m_running && m_phase == Phase::Waiting)
        finish(CalibrationResult::Ending::PortClosed);
}

// Settles the channels still open as Fault or Unstable and keeps verdicts already made. The run
// goes on, since one restless channel should not cost the others their result.
void CalibrationRunner::onSettleLimit() {
    if (!m_running || m_phase != Phase::Waiting)
        return;
    for (int index : std::as_const(m_waitingFor)) {
        ChannelWait& wait = m_waits[std::size_t(m_result.channels.at(index).channel - 1)];
        if (!wait.decided)
            side(index) = measurementOf(index, true);
    }
    endWait();
}

// The timer and the poller are stopped before the continuation runs, because it may send requests
// or begin another wait with both.
void CalibrationRunner::endWait() {
    m_settleTimer->setEnabled(false);
    stopPolling();
    m_phase = Phase::Idle;
    const Then then = std::exchange(m_then, {});
    then();
}

// Ends a run whatever the cause. m_running falls first, so signals the poller sends while it is
// stopped or restarted here are ignored.
void CalibrationRunner::finish(CalibrationResult::Ending ending,
                               std::optional<RequestFailure> failure) {
    m_running = false;
    m_phase = Phase::Idle;
    m_settleTimer->setEnabled(false);
    // m_current is left alone: a listener may cancel from inside its handler, which would
    // otherwise be destroyed while running. Clearing m_then is harmless to a running continuation,
    // as those are called from a local copy.
    m_requests.clear();
    m_then = {};
    m_beforeWrite.clear();
    // The poller goes on as the run found it, unless the line is gone.
    stopPolling();
    // Set before the restart, so the poller resumes at its own period and not the run's.
    m_poller.setPeriodMs(m_pollerPeriodMs);
    if (m_pollerWasRunning && ending != CalibrationResult::Ending::PortClosed)
        m_poller.start();
    m_result.ending = ending;
    m_result.failure = std::move(failure);
    m_result.endedAt = m_wallClock();
    // Listeners get a copy, because one may start the next run at once, and start overwrites
    // m_result.
    const CalibrationResult result = m_result;
    emit finished(result);
}

namespace CalibrationTexts {

// A new step needs a case here: a value without one reaches Q_UNREACHABLE, which is undefined
// behaviour. The same holds for the other switches below.
QString stepText(CalibrationRunner::Step step) {
    using Step = CalibrationRunner::Step;
    switch (step) {
    case Step::ReadingModule:
        return QCoreApplication::translate("CalibrationTexts", "读取模块配置");
    case Step::AsFound:
        return QCoreApplication::translate("CalibrationTexts", "等待原始读数稳定");
    case Step::Writing:
        return QCoreApplication::translate("CalibrationTexts", "写入偏移值");
    case Step::ReadingBack:
        return QCoreApplication::translate("CalibrationTexts", "回读偏移值");
    case Step::AsLeft:
        return QCoreApplication::translate("CalibrationTexts", "等待校准后读数稳定");
    case Step::Restoring:
        return QCoreApplication::translate("CalibrationTexts", "恢复原偏移值");
    }
    Q_UNREACHABLE();
}

QString measurementText(ChannelMeasurement::State state) {
    switch (state) {
    case ChannelMeasurement::NotMeasured:
        return QCoreApplication::translate("CalibrationTexts", "未测量");
    case ChannelMeasurement::Stable:
        return QCoreApplication::translate("CalibrationTexts", "稳定");
    case ChannelMeasurement::Unstable:
        return QCoreApplication::translate("CalibrationTexts", "不稳定");
    case ChannelMeasurement::Fault:
        return QCoreApplication::translate("CalibrationTexts", "错误");
    }
    Q_UNREACHABLE();
}

QString adjustmentText(ChannelCalibration::Adjustment adjustment) {
    using Adjustment = ChannelCalibration::Adjustment;
    switch (adjustment) {
    case Adjustment::NotTouched:
        return QCoreApplication::translate("CalibrationTexts", "未改动");
    case Adjustment::WrittenAndVerified:
        return QCoreApplication::translate("CalibrationTexts", "已写入并校验");
    case Adjustment::OutOfRange:
        return QCoreApplication::translate("CalibrationTexts", "超出偏移范围");
    case Adjustment::Restored:
        return QCoreApplication::translate("CalibrationTexts", "已恢复");
    case Adjustment::NotVerified:
        return QCoreApplication::translate("CalibrationTexts", "已写入, 未校验");
    }
    Q_UNREACHABLE();
}

// Meant for Restored channels; on others the change is 0 and would read as a rise of 0.00. The
// sign picks the sentence and the number is shown without it, so -15.0 tenths reads as a fall of
// 1.50.
QString restoredText(const ChannelCalibration& channel) {
    const double change = channel.restoredErrorChangeTenths;
    // The change of the error is the change of the reading: the reference stayed.
    const QString degrees = QString::number(std::abs(change) / 10.0, 'f', 2);
    return (change >= 0 ? QCoreApplication::translate(
                              "CalibrationTexts",
                              "模块未按预期响应偏移调整: 读数升高了 %1 °C, 已恢复原偏移值")
                        : QCoreApplication::translate(
                              "CalibrationTexts",
                              "模块未按预期响应偏移调整: 读数降低了 %1 °C, 已恢复原偏移值"))
        .arg(degrees);
}

// The dash stands for no verdict, which is not a failure: the side was not measured, did not
// settle or had a fault.
QString passText(std::optional<bool> passed) {
    if (!passed)
        return QStringLiteral("—");
    return *passed ? QCoreApplication::translate("CalibrationTexts", "合格")
                   : QCoreApplication::translate("CalibrationTexts", "不合格");
}

QString endingText(const CalibrationResult& result) {
    switch (result.ending) {
    case CalibrationResult::Ending::Completed:
        return QCoreApplication::translate("CalibrationTexts", "完成");
    case CalibrationResult::Ending::Cancelled:
        return QCoreApplication::translate("CalibrationTexts", "已取消");
    case CalibrationResult::Ending::PortClosed:
        return QCoreApplication::translate("CalibrationTexts", "串口已关闭");
    case CalibrationResult::Ending::RequestFailed:
        // The runner supplies a failure with this ending; the general text serves a result that
        // carries none.
        return result.failure ? failureText(*result.failure)
                              : QCoreApplication::translate("CalibrationTexts", "请求失败");
    }
    Q_UNREACHABLE();
}

} // namespace CalibrationTexts
