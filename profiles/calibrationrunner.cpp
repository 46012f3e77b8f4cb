#include "profiles/calibrationrunner.h"

#include "acquisition/poller.h"
#include "platform/timer.h"

#include <QCoreApplication>

#include <cmath>
#include <utility>

CalibrationRunner::CalibrationRunner(ReplyCycle& cycle, Poller& poller,
                                     std::unique_ptr<Timer> settleTimer, WallClock wallClock,
                                     QObject* parent)
    : QObject(parent), m_cycle(cycle), m_poller(poller), m_settleTimer(std::move(settleTimer)),
      m_wallClock(std::move(wallClock)) {}

CalibrationRunner::~CalibrationRunner() = default;

void CalibrationRunner::setLine(const QString& port, int portBaud) {
    m_port = port;
    m_portBaud = portBaud;
}

std::optional<QString> CalibrationRunner::settingsProblem(const CalibrationSettings&) {
    return std::nullopt;
}

bool CalibrationRunner::start(const CalibrationSettings&) {
    return false;
}

void CalibrationRunner::cancel() {}

namespace CalibrationTexts {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("CalibrationTexts", text);
}

} // namespace

QString measurementText(ChannelMeasurement::State state) {
    switch (state) {
    case ChannelMeasurement::NotMeasured:
        return translated("未测量");
    case ChannelMeasurement::Stable:
        return translated("稳定");
    case ChannelMeasurement::Unstable:
        return translated("不稳定");
    case ChannelMeasurement::Fault:
        return translated("错误");
    }
    Q_UNREACHABLE();
}

QString adjustmentText(ChannelCalibration::Adjustment adjustment) {
    using Adjustment = ChannelCalibration::Adjustment;
    switch (adjustment) {
    case Adjustment::NotTouched:
        return translated("未改动");
    case Adjustment::WrittenAndVerified:
        return translated("已写入并校验");
    case Adjustment::OutOfRange:
        return translated("超出偏移范围");
    case Adjustment::Restored:
        return translated("已恢复");
    case Adjustment::NotVerified:
        return translated("已写入, 未校验");
    }
    Q_UNREACHABLE();
}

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

QString passText(std::optional<bool> passed) {
    if (!passed)
        return QStringLiteral("—");
    return *passed ? translated("合格") : translated("不合格");
}

QString endingText(const CalibrationResult& result) {
    switch (result.ending) {
    case CalibrationResult::Ending::Completed:
        return translated("完成");
    case CalibrationResult::Ending::Cancelled:
        return translated("已取消");
    case CalibrationResult::Ending::PortClosed:
        return translated("串口已关闭");
    case CalibrationResult::Ending::RequestFailed:
        return result.failure ? failureText(*result.failure) : translated("请求失败");
    }
    Q_UNREACHABLE();
}

} // namespace CalibrationTexts
