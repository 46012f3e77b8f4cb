#pragma once

#include "profiles/calibrationresult.h"
#include "protocol/replycycle.h"

#include <QDateTime>
#include <QObject>
#include <QString>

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
// trend, a recording) sees them; the runner starts and stops it and leaves it as it found it. The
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
    ReplyCycle& m_cycle;
    Poller& m_poller;
    std::unique_ptr<Timer> m_settleTimer;
    WallClock m_wallClock;
    QString m_port;
    int m_portBaud = 0;
    bool m_running = false;
};

// The texts of a result, as the dialog, the record and qx40ctl show them.
namespace CalibrationTexts {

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
