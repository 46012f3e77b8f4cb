/*
 * Reads a module's configuration, or applies a profile to it, as a chain of requests sent one
 * after another. An apply reads the module, waits for confirm, writes everything but the baud
 * rate, reads back, and changes the rate last if nothing speaks against it. Each stage hands run a
 * list of steps and a callback; runNext submits a step, onOutcome passes on its reply or drops the
 * rest, and the callback chooses the next stage. Results gather in m_snapshot or m_report, and
 * m_phase decides which calls are accepted. The free functions turn reports into text.
 */
#include "profiles/profileapplier.h"

#include "acquisition/pollsample.h"
#include "protocol/pendingcodes.h"
#include "protocol/replymatch.h"
#include "protocol/temperatures.h"

#include <utility>

#include <QCoreApplication>

namespace {

// How a write that got no answer stands: refused by an exception reply, or unknown.
WriteState unansweredState(const RequestFailure& failure) {
    // Only an exception reply proves that the module refused. After silence or a cancelled request
    // the write may still have taken effect, so it counts as unanswered and not as failed.
    return failure.kind == RequestOutcome::Exception ? WriteState::Failed : WriteState::Unanswered;
}

bool writesBaud(const PlannedWrite& write) {
    return write.fields.contains(ProfileField{ProfileField::Baud});
}

QString labels(const QVector<FieldResult>& results, FieldOutcome outcome) {
    QStringList names;
    for (const FieldResult& result : results) {
        if (result.outcome == outcome)
            names.append(fieldLabel(result.field));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

// Needs at least one field, and for several it looks only at the first and last, so they must be a
// run of channels of one row. For the types of CH1 to CH8 the prefix "CH1 " is cut from the first
// label and "CH1~CH8 " put in its place.
QString fieldsSubject(const QVector<ProfileField>& fields) {
    if (fields.size() == 1)
        return fieldLabel(fields.first());
    const QString first = fieldLabel(fields.first());
    const QString prefix = QStringLiteral("CH%1 ").arg(fields.first().channel);
    return QStringLiteral("CH%1~CH%2 %3")
        .arg(fields.first().channel)
        .arg(fields.last().channel)
        .arg(first.mid(prefix.size()));
}

QString channelTemperaturesSubject() {
    return quantityLabel(ChannelTemperatures::kRow);
}

QString moduleTemperatureSubject() {
    return quantityLabel(ModuleTemperature::kRow);
}

QString failureText(const RequestFailure& failure) {
    QString what;
    switch (failure.kind) {
    case RequestOutcome::NoReply:
        what = QCoreApplication::translate("ProfileApplier", "无应答");
        break;
    case RequestOutcome::Unmatched:
        what = QCoreApplication::translate("ProfileApplier", "应答无法对应");
        break;
    case RequestOutcome::Exception:
        what = QCoreApplication::translate("ProfileApplier", "异常应答 ") +
               ReplyMatch::exceptionText(failure.exceptionCode);
        break;
    // The applier makes no failure from the first two kinds: runNext holds back late answers, and
    // onOutcome takes an answered request as success.
    case RequestOutcome::Answered:
    case RequestOutcome::LateAnswer:
    case RequestOutcome::Cancelled:
        what = QCoreApplication::translate("ProfileApplier", "已取消");
        break;
    }
    return failure.subject + QStringLiteral(": ") + what;
}

// Walks the states and not the plan, because the states may be fewer: a plan of three writes that
// stops at the second has two. An unanswered baud write gives none, since the module's rate is
// then unknown.
std::optional<int> ApplyReport::newBaud() const {
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (writesBaud(plan.at(i)) && states.at(i) == WriteState::Acknowledged)
            return fieldValue(profile, {ProfileField::Baud});
    }
    return std::nullopt;
}

// Only fields the later reading shows replace those read back, so a partial reading loses nothing.
// This is how the rate forgotten in writeBaud can still be verified, after which all results are
// worked out anew.
void ApplyReport::takeLaterReading(const ModuleReading& later) {
    for (ProfileField field : profileFields()) {
        if (const std::optional<int> shown = fieldValue(later, field))
            setFieldValue(readBack, field, *shown);
    }
    results = verifyApply(profile, before, plan, states, readBack);
}

bool ApplyReport::allVerified() const {
    for (const FieldResult& result : results) {
        if (result.outcome != FieldOutcome::Same && result.outcome != FieldOutcome::WrittenVerified)
            return false;
    }
    // No results means that nothing was compared, which does not count as verified.
    return !results.isEmpty();
}

QString applyHeadline(const ApplyReport& report) {
    // Nothing has been written when the first read fails, so this failure stands alone and the
    // field results are left out.
    if (report.readFailure)
        return QCoreApplication::translate("ProfileApplier", "读取模块配置失败, 未写入: ") +
               failureText(*report.readFailure);
    QStringList problems;
    if (report.stoppedAt)
        problems.append(QCoreApplication::translate("ProfileApplier", "写入中止于 ") +
                        failureText(*report.stoppedAt));
    if (report.readBackFailure)
        problems.append(QCoreApplication::translate("ProfileApplier", "回读失败: ") +
                        failureText(*report.readBackFailure));
    for (FieldOutcome outcome : {FieldOutcome::Failed, FieldOutcome::Unconfirmed,
                                 FieldOutcome::Unverified, FieldOutcome::NotWritten}) {
        const QString fields = labels(report.results, outcome);
        if (!fields.isEmpty())
            problems.append(outcomeText(outcome) + QStringLiteral(": ") + fields);
    }
    if (!problems.isEmpty())
        return problems.join(QStringLiteral("; "));
    // Reached without problems only; an empty plan then means that there was nothing to write.
    return report.plan.isEmpty()
               ? QCoreApplication::translate("ProfileApplier", "模块已与配置相同, 未写入")
               : QCoreApplication::translate("ProfileApplier", "配置已写入并校验");
}

QString resultLine(const FieldResult& result) {
    // One call with all five texts replaces the placeholders in a single pass, so a percent sign
    // in a value is left as it is.
    return QCoreApplication::translate("ProfileApplier", "%1: %2 → %3, 回读 %4, %5")
        .arg(fieldLabel(result.field), shownValueText(result.field, result.before),
             fieldValueText(result.field, result.wanted),
             shownValueText(result.field, result.after), outcomeText(result.outcome));
}

ProfileApplier::ProfileApplier(ReplyCycle& cycle, QObject* parent)
    : QObject(parent), m_cycle(cycle) {}

// The steps keep a reference to the reading and fill it as replies arrive, long after this
// returns. It must outlive them, which is why callers pass parts of m_snapshot or m_report and not
// locals.
QVector<ProfileApplier::Step> ProfileApplier::configurationSteps(ModuleReading& into) {
    QVector<Step> steps;
    for (const ConfigurationRead& read : configurationReads()) {
        const ProfileField::Kind part = read.part;
        steps.append({fieldsSubject(configurationFields(part)), read.code, read.request,
                      [&into, part](const QByteArray& reply) {
                          takeConfigurationReply(into, part, reply);
                      }});
    }
    return steps;
}

ProfileApplier::Step ProfileApplier::writeStep(const PlannedWrite& write) {
    // Records the state of an acknowledged write only; the stage's callback appends that of a
    // failed one. Each write sent thus gets one state, in the order of the plan, and the two lists
    // can be matched by index.
    return {fieldsSubject(write.fields), PendingCodes::kWrite, write.request,
            [this](const QByteArray&) { m_report.states.append(WriteState::Acknowledged); }};
}

bool ProfileApplier::read(ReadScope scope) {
    if (isBusy())
        return false;
    m_phase = Phase::Reading;
    m_snapshot = ModuleSnapshot();
    QVector<Step> steps = configurationSteps(m_snapshot.configuration);
    // The temperatures come after the configuration, so when one of them fails the configuration
    // is already in the snapshot.
    if (scope == ReadScope::ConfigurationAndTemperatures) {
        steps.append({channelTemperaturesSubject(), ChannelTemperatures::kReadAllCode,
                      ModuleMap::readRequest(ChannelTemperatures::kRow),
                      [this](const QByteArray& reply) {
                          m_snapshot.channelTenths = channelTenthsOf(reply);
                      }});
        steps.append(
            {moduleTemperatureSubject(), ModuleTemperature::kReadCode,
             ModuleMap::readRequest(ModuleTemperature::kRow),
             [this](const QByteArray& reply) { m_snapshot.moduleTenths = moduleTenthsOf(reply); }});
    }
    run(steps, [this](const std::optional<RequestFailure>& failure) {
        m_snapshot.failure = failure;
        // Idle is set before the signal, so a slot may start the next read or apply at once. The
        // signal carries a copy because such a read resets m_snapshot.
        m_phase = Phase::Idle;
        const ModuleSnapshot snapshot = m_snapshot;
        emit readFinished(snapshot);
    });
    return true;
}

bool ProfileApplier::apply(const ModuleProfile& profile) {
    if (isBusy())
        return false;
    m_phase = Phase::Applying;
    m_report = ApplyReport();
    m_report.profile = profile;
    run(configurationSteps(m_report.before), [this](const std::optional<RequestFailure>& failure) {
        if (failure) {
            m_report.readFailure = failure;
            finishApply();
            return;
        }
        // Set before the signal, so that a slot which calls confirm or cancel directly is not
        // ignored.
        m_phase = Phase::AwaitingConfirmation;
        emit confirmationNeeded(m_report.profile, m_report.before);
    });
    return true;
}

// Has an effect only while the confirmation is awaited: requests under way go on, and no
// applyFinished is emitted.
void ProfileApplier::cancel() {
    if (m_phase == Phase::AwaitingConfirmation)
        m_phase = Phase::Idle;
}

void ProfileApplier::confirm(const ApplyOptions& options) {
    if (m_phase != Phase::AwaitingConfirmation)
        return;
    m_phase = Phase::Applying;
    m_report.options = options;
    // The plan is made against the values just read, not against an earlier reading.
    m_report.plan = applyPlan(m_report.profile, m_report.before, options);
    QVector<Step> writes;
    for (const PlannedWrite& write : m_report.plan) {
        // The baud write is held back for writeBaud. The states match the plan by index only if it
        // stands last there, and readBack looks for it at that place too.
        if (!writesBaud(write))
            writes.append(writeStep(write));
    }
    // With no writes to send, run calls back at once and the read-back follows directly.
    run(writes, [this](const std::optional<RequestFailure>& failure) {
        if (failure) {
            // The failed write gets its state here, and the writes after it get none. Unless the
            // request was cancelled the module is still read back, to show which values it holds
            // now.
            m_report.states.append(unansweredState(*failure));
            m_report.stoppedAt = failure;
            // The queue was emptied (the port closed, the window closing): nothing more goes out.
            if (failure->kind == RequestOutcome::Cancelled) {
                finishApply();
                return;
            }
        }
        readBack();
    });
}

void ProfileApplier::readBack() {
    run(configurationSteps(m_report.readBack),
        [this](const std::optional<RequestFailure>& failure) {
            m_report.readBackFailure = failure;
            // The test for an empty plan must come first, since last() needs an element.
            const bool baudPlanned = !m_report.plan.isEmpty() && writesBaud(m_report.plan.last());
            // A baud write dropped here stays in the plan without a state.
            if (!baudPlanned || failure || m_report.stoppedAt) {
                finishApply();
                return;
            }
            // The line is lost to the new rate once the baud write is answered: it goes only when
            // everything written so far is known to be in place.
            for (const FieldResult& result :
                 verifyApply(m_report.profile, m_report.before, m_report.plan, m_report.states,
                             m_report.readBack)) {
                // The rate itself is passed over because its write is still due. A field that was
                // not written does not hold the rate back either; only the three outcomes listed
                // here do.
                if (result.field.kind != ProfileField::Baud &&
                    (result.outcome == FieldOutcome::Failed ||
                     result.outcome == FieldOutcome::Unconfirmed ||
                     result.outcome == FieldOutcome::Unverified)) {
                    finishApply();
                    return;
                }
            }
            writeBaud();
        });
}

// There is no read-back after this write, as the module may already be at the new rate. The result
// for the rate rests on the write's state until takeLaterReading brings a reading that shows it.
void ProfileApplier::writeBaud() {
    run({writeStep(m_report.plan.last())}, [this](const std::optional<RequestFailure>& failure) {
        if (failure) {
            m_report.states.append(unansweredState(*failure));
            m_report.stoppedAt = failure;
        }
        // The rate read back before this write is the old one.
        forgetFieldValue(m_report.readBack, {ProfileField::Baud});
        finishApply();
    });
}

// Every path of an apply ends here except cancel. After a failed first read the plan and the
// states are still empty.
void ProfileApplier::finishApply() {
    m_report.results = verifyApply(m_report.profile, m_report.before, m_report.plan,
                                   m_report.states, m_report.readBack);
    m_phase = Phase::Idle;
    // A slot may call apply again, which resets m_report, so the signal gets a copy.
    const ApplyReport report = m_report;
    emit applyFinished(report);
}

// Replaces any steps and callback still held, so a stage starts the next one only from its own
// callback.
void ProfileApplier::run(const QVector<Step>& steps, StepsDone done) {
    m_steps.assign(steps.begin(), steps.end());
    m_stepsDone = std::move(done);
    runNext();
}

void ProfileApplier::runNext() {
    if (m_steps.empty()) {
        // The callback is moved out of the member before it is called, because it may call run for
        // the next stage, as confirm's does through readBack. That would otherwise overwrite the
        // function while it is running.
        const StepsDone done = std::exchange(m_stepsDone, {});
        done(std::nullopt);
        return;
    }
    // Kept as a member because onOutcome needs the subject and request for a failure and the take
    // function for a reply.
    m_current = std::move(m_steps.front());
    m_steps.pop_front();
    // The outcome may come at once (the line lent to a search, no port open), inside submit.
    m_cycle.submit(m_current.code, m_current.request, this,
                   [this, code = m_current.code](const RequestOutcome& outcome) {
                       // The code is captured by value: when a late answer comes, m_current may
                       // already be another step. Listeners get the reply before the step is
                       // handled, and so before any finished signal it leads to.
                       emit replied(code, outcome);
                       // A late answer is shown, but its step has already failed.
                       if (outcome.kind != RequestOutcome::LateAnswer)
                           onOutcome(outcome);
                   });
}

void ProfileApplier::onOutcome(const RequestOutcome& outcome) {
    if (outcome.kind != RequestOutcome::Answered) {
        // One failure ends the stage, and the steps left are never sent.
        m_steps.clear();
        const StepsDone done = std::exchange(m_stepsDone, {});
        done(RequestFailure{m_current.subject, outcome.kind, outcome.exceptionCode,
                            m_current.request});
        return;
    }
    // The reply is taken before runNext, which overwrites m_current and, after the last step,
    // calls the callback that relies on what was taken.
    m_current.take(outcome.reply);
    runNext();
}
