#pragma once

#include "profiles/applyplan.h"
#include "profiles/moduleprofile.h"
#include "protocol/replycycle.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <deque>
#include <functional>
#include <optional>

// Reading a module whole and applying a profile to it, one request at a time through the reply
// cycle: what the window's profile buttons and the command line both run.

// A request of a sequence that did not get its answer; the sequence stopped there.
struct RequestFailure {
    // What the request reads or writes: "站地址", "CH1~CH8 偏移值", "CH1~CH8 温度".
    QString subject;
    // Exception, NoReply, Unmatched or Cancelled.
    RequestOutcome::Kind kind = RequestOutcome::Cancelled;
    quint8 exceptionCode = 0;
    // The request that went unanswered, for a caller that names the frame itself.
    ModbusRequest request = {};
};

// What a request reads or writes: "站地址" for one field, "CH1~CH8 偏移值" for a channel range.
QString fieldsSubject(const QVector<ProfileField>& fields);
// "CH1~CH8 温度" and "模块温度", the reads of the temperatures.
QString channelTemperaturesSubject();
QString moduleTemperatureSubject();

// "CH1~CH8 偏移值: 无应答", "站地址: 异常应答 02 非法数据地址", "波特率: 已取消".
QString failureText(const RequestFailure& failure);

// What a read of the module showed.
struct ModuleSnapshot {
    ModuleReading configuration;
    // Temperature registers in tenths (-2048 for a fault); none when not read.
    std::array<std::optional<qint16>, kChannelCount> channelTenths;
    std::optional<qint16> moduleTenths;
    // The read that was not answered; the reads after it were not sent.
    std::optional<RequestFailure> failure;
};

// How an apply went, field by field.
struct ApplyReport {
    ModuleProfile profile;
    ApplyOptions options;
    // What the module held before, as read at the start.
    ModuleReading before;
    QVector<PlannedWrite> plan;
    // Follows `plan`; shorter when the apply stopped.
    QVector<WriteState> states;
    ModuleReading readBack;
    // The read at the start that was not answered: nothing was written.
    std::optional<RequestFailure> readFailure;
    // The write the apply stopped at.
    std::optional<RequestFailure> stoppedAt;
    // The read-back read that was not answered.
    std::optional<RequestFailure> readBackFailure;
    QVector<FieldResult> results;

    // The rate the module was told to use, when that write was acknowledged: it answers at that
    // rate only from then on.
    std::optional<int> newBaud() const;
    // Takes what a later read showed (after the port was reopened at the new rate) into the
    // read-back, field by field where it knows the value, and judges the fields again.
    void takeLaterReading(const ModuleReading& later);
    // True when every field of the profile reads back as the profile has it.
    bool allVerified() const;
};

// The line that sums up an apply: "配置已写入并校验", or each thing that went wrong, "写入中止于
// CH1~CH8 偏移值: 无应答; 未写入: CH1 偏移值, ...".
QString applyHeadline(const ApplyReport& report);
// One field's result: "CH3 传感器类型: K → J, 回读 J, 已写入并校验" ("?" for a value not known).
QString resultLine(const FieldResult& result);

class ProfileApplier : public QObject {
    Q_OBJECT
public:
    enum class ReadScope {
        Configuration,
        // The configuration, then the channel temperatures and the module temperature.
        ConfigurationAndTemperatures,
    };

    explicit ProfileApplier(ReplyCycle& cycle, QObject* parent = nullptr);

    // Between a start and its end signal; a start meanwhile is refused with false.
    bool isBusy() const { return m_phase != Phase::Idle; }

    // Reads the module and ends with readFinished. The requests go under the panels' own read
    // codes, so a window shows what they read in its controls.
    bool read(ReadScope scope);

    // Reads the configuration, then asks with confirmationNeeded. After confirm: the writes of
    // applyPlan in its order, each waiting for its answer; a write not answered (no reply, an
    // exception) stops the writes there, and the configuration is read back whatever happened;
    // when the queue is emptied (the port closed) the apply ends at once. A baud write goes last,
    // only once every other field has read back as the profile has it, since from then on the
    // module answers at the new rate only; its field stays unverified until a later read at that
    // rate (ApplyReport::takeLaterReading). Ends with applyFinished, also when the first read is
    // not answered (nothing written).
    bool apply(const ModuleProfile& profile);
    // Goes on from confirmationNeeded with these options, or ends there without a signal.
    void confirm(const ApplyOptions& options);
    void cancel();

signals:
    void readFinished(const ModuleSnapshot& snapshot);
    // What the module holds now beside the profile; answer with confirm or cancel.
    void confirmationNeeded(const ModuleProfile& profile, const ModuleReading& current);
    void applyFinished(const ApplyReport& report);
    // Every outcome of the run's requests, a late answer too, under the request's pending code:
    // for whoever shows the replies as a button's are shown.
    void replied(int CurCmd, const RequestOutcome& outcome);

private:
    enum class Phase { Idle, Reading, Applying, AwaitingConfirmation };

    struct Step {
        QString subject;
        int code;
        ModbusRequest request;
        // Takes what the answer shows.
        std::function<void(const QByteArray& reply)> take;
    };

    using StepsDone = std::function<void(const std::optional<RequestFailure>& failure)>;

    static QVector<Step> configurationSteps(ModuleReading& into);
    Step writeStep(const PlannedWrite& write);
    // Runs `steps` in order; `done` runs after the last is answered or at the first that is not.
    void run(const QVector<Step>& steps, StepsDone done);
    void runNext();
    void onOutcome(const RequestOutcome& outcome);

    void readBack();
    void writeBaud();
    void finishApply();

    ReplyCycle& m_cycle;
    Phase m_phase = Phase::Idle;

    std::deque<Step> m_steps;
    Step m_current;
    StepsDone m_stepsDone;

    ModuleSnapshot m_snapshot;
    ApplyReport m_report;
};
