#pragma once

#include "profiles/applyplan.h"
#include "profiles/moduleprofile.h"
#include "protocol/replycycle.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

// Reads a module's whole configuration, or applies a profile to it: the reads, the plan's
// writes one at a time, the read-back and the verdict on each field. Every request goes through
// the reply cycle's queue and waits for the one before it. The first write that is not answered
// stops the writes; the read-back still runs, so the verdict shows what the module holds. A read
// that gets no reply ends that round of reads (the line is gone); an exception reply only leaves
// its fields unknown.
class ProfileApplier : public QObject {
    Q_OBJECT
public:
    struct Report {
        ModuleReading before;
        QVector<PlannedWrite> plan;
        // One per write sent, in plan order.
        QVector<WriteState> states;
        ModuleReading readBack;
        // Every field's verdict, after an apply that wrote; empty otherwise.
        QVector<FieldResult> results;
        // How the first request that was not answered ended, and its hex command text.
        std::optional<RequestOutcome::Kind> failure;
        QString failedRequest;
    };

    explicit ProfileApplier(ReplyCycle& cycle, QObject* parent = nullptr);

    // Reads the configuration into the report's `before`.
    void read();
    // Reads, plans and, unless `dryRun`, writes and reads back. Nothing is written when the
    // first reads did not show the whole configuration.
    void apply(const ModuleProfile& profile, const ApplyOptions& options, bool dryRun = false);
    bool isRunning() const { return m_stage != Stage::Idle; }

signals:
    // The module has acknowledged its new baud setting and answers at `rate` from now on. Raised
    // before the read-back's first request is queued: a handler that reopens the port at `rate`
    // lets the read-back verify the setting.
    void baudWritten(int rate);
    void finished(const ProfileApplier::Report& report);

private:
    enum class Stage { Idle, ReadingBefore, Writing, ReadingBack };

    void start(Stage stage);
    void readNext(int index);
    void readsDone();
    void writeNext(int index);
    void startReadBack();
    void noteFailure(const RequestOutcome& outcome, const QString& request);
    void finish();

    ReplyCycle& m_cycle;
    Stage m_stage = Stage::Idle;
    bool m_applying = false;
    bool m_dryRun = false;
    ModuleProfile m_profile;
    ApplyOptions m_options;
    Report m_report;
};
