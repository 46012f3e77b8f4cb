#pragma once

#include "profiles/calibrationresult.h"
#include "protocol/replycycle.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Poller;
struct PollSample;
class Timer;

// Checks chosen channels against a reference and, when asked, trims their offsets until they read
// true: the window's calibration dialog and qx40ctl's `calibrate` run the same.
//
// The readings come from a Poller on the same reply cycle, so whatever else listens to it (the
// trend, a recording) sees them; the runner starts and stops it, polls at kDefaultPollPeriodMs
// (the stability rule counts readings a second apart) and leaves it as it found it, running or
// not, at its own period. The
// held offsets and types are read from the module at the start. A wait for stability ends when
// every channel it waits for is stable (its last `count` readings span at most `spanTenths`) or
// at fault (its last `count` readings are all the fault value), or when the settle limit passes:
// the rest are "不稳定". New offsets go out in one write of all eight offset registers (the
// offsets not adjusted written as they were read), are read back, and the as-left readings are
// measured. A channel whose as-left error is larger than its as-found error gets its as-found
// offset back, read back in turn.
//
// A request that is not answered (no reply, an exception reply), a poll that is not answered,
// the queue emptied (the port closed) or cancel end the run at once; the result then tells which
// offsets were written and verified, which restored, which not touched, and which were written
// without a confirmation (NotVerified).
class CalibrationRunner : public QObject {
    Q_OBJECT
public:
    using WallClock = std::function<QDateTime()>;

    // The most readings a stability rule may ask for: far more than any bench needs.
    static constexpr int kMostStableReadings = 1000;

    // Where a run is.
    enum class Step {
        // Reading the station address, baud setting, types and offsets the module holds.
        ReadingModule,
        // Waiting for the as-found readings to settle.
        AsFound,
        // Writing the new offsets.
        Writing,
        // Reading the offsets back.
        ReadingBack,
        // Waiting for the as-left readings to settle.
        AsLeft,
        // Writing the as-found offsets back to channels the module moved the wrong way, and
        // reading them back.
        Restoring,
    };

    // What the latest poll showed of a chosen channel during a wait for stability.
    struct ChannelProgress {
        int channel = 0;
        // The latest reading in tenths; none when the poll lacked it.
        std::optional<qint16> latestTenths;
        // The latest reading is the sensor fault value.
        bool fault = false;
        // The span (largest minus smallest) of the readings in the stability window so far, and
        // how many there are (up to the rule's count).
        int spreadTenths = 0;
        int readings = 0;
        bool stable = false;
        // The mean of the stable window minus the reference once stable, the latest reading
        // minus the reference before; none for a fault or no reading.
        std::optional<double> errorTenths;
    };

    // `cycle` carries the run's own reads and writes; `poller` polls on the same cycle (the
    // window's, so the trend and a recording see the readings); `settleTimer` measures the
    // settle limit; `wallClock` stamps the start and end of a run.
    CalibrationRunner(ReplyCycle& cycle, Poller& poller, std::unique_ptr<Timer> settleTimer,
                      WallClock wallClock = &QDateTime::currentDateTime, QObject* parent = nullptr);
    ~CalibrationRunner() override;

    // The line as the result names it: "COM1" (or the device) and the host's rate in bits/s.
    void setLine(const QString& port, int portBaud);

    // Starts a run; false, with nothing sent, while one runs or when the settings are not usable
    // (settingsProblem).
    bool start(const CalibrationSettings& settings);
    // Ends the run at once with Ending::Cancelled; nothing when none runs.
    void cancel();
    bool isRunning() const { return m_running; }

    // Why a run cannot start with `settings` ("未选择通道", ...); none when it can.
    static std::optional<QString> settingsProblem(const CalibrationSettings& settings);

signals:
    void stepChanged(CalibrationRunner::Step step);
    // After each poll of a wait for stability, once per channel the wait is for.
    void channelProgress(const CalibrationRunner::ChannelProgress& progress);
    // Every outcome of the run's own reads and writes, a late answer too, under the request's
    // pending code: for whoever shows the replies as a button's are shown (the poll's come from
    // the Poller).
    void replied(int CurCmd, const RequestOutcome& outcome);
    void finished(const CalibrationResult& result);

private:
    enum class Phase { Idle, Requests, Waiting };

    // One read or write of the run and what its answer brings.
    struct Request {
        QString subject;
        int code = 0;
        ModbusRequest request;
        std::function<void(const QByteArray& reply)> take;
    };

    // The readings of one channel during a wait for stability, the latest last.
    struct ChannelWait {
        std::deque<qint16> readings;
        bool decided = false;
    };

    using Then = std::function<void()>;

    // Runs `requests` in order, then `then`; the first not answered ends the run.
    void runRequests(std::deque<Request> requests, Then then);
    void sendNext();
    void onOutcome(quint64 run, const RequestOutcome& outcome);

    // Polls until every channel of `indexes` (positions in the result's channels) is decided or
    // the settle limit passes, each measurement into the step's side (as found or as left).
    void waitForStability(Step step, const QVector<int>& indexes, Then then);
    void onSample(const PollSample& sample);
    void onPollMissed(const QString& request, const RequestOutcome& outcome);
    void onPollerRunning(bool running);
    void onSettleLimit();
    // The measurement the wait so far shows of a channel, and its progress.
    ChannelMeasurement measurementOf(int index, bool limitPassed) const;
    ChannelProgress progressOf(int index) const;
    void endWait();

    void readModule();
    void afterAsFound();
    // Writes all eight offsets (the channels of `indexes` from `wanted`, the others as the
    // module holds them), reads them back and takes what shows.
    void writeOffsets(Step step, const QVector<int>& indexes,
                      const std::array<int, kChannelCount>& wanted, Then then);
    void afterAsLeft();
    void finish(CalibrationResult::Ending ending,
                std::optional<RequestFailure> failure = std::nullopt);

    void setStep(Step step);
    // Starts or stops the poller, telling its stop apart from one the cycle caused.
    void stopPolling();
    void startPolling();
    ChannelMeasurement& side(int index);

    ReplyCycle& m_cycle;
    Poller& m_poller;
    std::unique_ptr<Timer> m_settleTimer;
    WallClock m_wallClock;
    QString m_port;
    int m_portBaud = 0;
    bool m_running = false;

    // Counts the runs, so answers to a run already ended are told apart.
    quint64 m_run = 0;
    Phase m_phase = Phase::Idle;
    Step m_step = Step::ReadingModule;
    CalibrationResult m_result;
    bool m_pollerWasRunning = false;
    int m_pollerPeriodMs = 0;
    bool m_stoppingPoller = false;

    std::deque<Request> m_requests;
    Request m_current;
    Then m_then;
    // The adjustments as they were before the write on the line: an exception reply means the
    // module refused it and nothing changed.
    QVector<ChannelCalibration::Adjustment> m_beforeWrite;

    QVector<int> m_waitingFor;
    std::array<ChannelWait, kChannelCount> m_waits;
    std::optional<RequestFailure> m_pollFailure;
    // The held offsets the as-found readings were taken with, and the new ones, CH1 first.
    std::array<int, kChannelCount> m_heldOffsets{};
    std::array<int, kChannelCount> m_newOffsets{};
};

// The texts of a result, as the dialog, the record and qx40ctl show them.
namespace CalibrationTexts {

// What a step does: "读取模块配置", "等待原始读数稳定", "写入偏移值", "回读偏移值",
// "等待校准后读数稳定", "恢复原偏移值".
QString stepText(CalibrationRunner::Step step);
// "稳定", "不稳定", "错误", "未测量".
QString measurementText(ChannelMeasurement::State state);
// "未改动", "已写入并校验", "超出偏移范围", "已恢复", "已写入, 未校验".
QString adjustmentText(ChannelCalibration::Adjustment adjustment);
// For a restored channel: that the module did not answer the adjustment as expected, and which
// way the reading moved ("读数升高了 0.80 °C" or "读数降低了 ...").
QString restoredText(const ChannelCalibration& channel);
// "合格", "不合格", "—" (not judged).
QString passText(std::optional<bool> passed);
// How the run ended: "完成", "已取消", "串口已关闭", or the request that failed.
QString endingText(const CalibrationResult& result);

} // namespace CalibrationTexts
