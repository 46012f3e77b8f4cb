#include "profiles/profileapplier.h"

#include "protocol/pendingcodes.h"

#include <utility>

ProfileApplier::ProfileApplier(ReplyCycle& cycle, QObject* parent)
    : QObject(parent), m_cycle(cycle) {}

void ProfileApplier::read() {
    m_applying = false;
    start(Stage::ReadingBefore);
}

void ProfileApplier::apply(const ModuleProfile& profile, const ApplyOptions& options, bool dryRun) {
    m_applying = true;
    m_dryRun = dryRun;
    m_profile = profile;
    m_options = options;
    start(Stage::ReadingBefore);
}

void ProfileApplier::start(Stage stage) {
    Q_ASSERT(!isRunning());
    m_report = Report{};
    m_stage = stage;
    readNext(0);
}

void ProfileApplier::readNext(int index) {
    const QVector<ConfigurationRead>& reads = configurationReads();
    if (index == reads.size()) {
        readsDone();
        return;
    }
    const ConfigurationRead& next = reads.at(index);
    m_cycle.submit(next.code, next.request, this, [this, index](const RequestOutcome& outcome) {
        const ConfigurationRead& read = configurationReads().at(index);
        ModuleReading& into = m_stage == Stage::ReadingBack ? m_report.readBack : m_report.before;
        if (outcome.kind == RequestOutcome::Answered) {
            takeConfigurationReply(into, read.part, outcome.reply);
        } else {
            noteFailure(outcome, read.request);
            if (outcome.kind == RequestOutcome::Cancelled) {
                finish();
                return;
            }
            if (outcome.kind == RequestOutcome::NoReply) {
                readsDone();
                return;
            }
        }
        readNext(index + 1);
    });
}

void ProfileApplier::readsDone() {
    if (m_stage == Stage::ReadingBack) {
        m_report.results = verifyApply(m_profile, m_report.before, m_report.plan, m_report.states,
                                       m_report.readBack);
        finish();
        return;
    }
    if (!m_applying || m_report.failure) {
        finish();
        return;
    }
    m_report.plan = applyPlan(m_profile, m_report.before, m_options);
    if (m_dryRun) {
        finish();
        return;
    }
    m_stage = Stage::Writing;
    writeNext(0);
}

void ProfileApplier::writeNext(int index) {
    if (index == m_report.plan.size()) {
        startReadBack();
        return;
    }
    m_cycle.submit(PendingCodes::kWrite, m_report.plan.at(index).request, this,
                   [this, index](const RequestOutcome& outcome) {
                       if (outcome.kind == RequestOutcome::Answered) {
                           m_report.states.append(WriteState::Acknowledged);
                           writeNext(index + 1);
                           return;
                       }
                       m_report.states.append(WriteState::Failed);
                       noteFailure(outcome, m_report.plan.at(index).request);
                       if (outcome.kind == RequestOutcome::Cancelled)
                           finish();
                       else
                           startReadBack();
                   });
}

void ProfileApplier::startReadBack() {
    m_stage = Stage::ReadingBack;
    for (qsizetype i = 0; i < m_report.states.size(); ++i) {
        if (m_report.states.at(i) == WriteState::Acknowledged &&
            m_report.plan.at(i).fields.contains(ProfileField{ProfileField::Baud})) {
            emit baudWritten(m_profile.baud);
        }
    }
    readNext(0);
}

void ProfileApplier::noteFailure(const RequestOutcome& outcome, const QString& request) {
    if (m_report.failure)
        return;
    m_report.failure = outcome.kind;
    m_report.failedRequest = request;
}

void ProfileApplier::finish() {
    m_stage = Stage::Idle;
    // A handler may start the next round at once.
    const Report report = std::exchange(m_report, Report{});
    emit finished(report);
}
