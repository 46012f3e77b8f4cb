#pragma once

#include "profiles/calibrationresult.h"
#include "profiles/calibrationrunner.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class Messenger;
class PanelHost;
class Platform;
class Poller;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class ReplyCycle;

// What the operator typed for a check, as the dialog's fields hold it.
struct CalibrationInputs {
    std::array<bool, kChannelCount> channels{};
    // Degrees Celsius, the same for every channel chosen.
    QString reference;
    QString tolerance;
    // The stability rule: the readings counted and the span they may have, in degrees.
    QString stableCount;
    QString stableSpan;
    // Seconds.
    QString settleTimeout;
    bool adjust = false;
};

// The settings of `inputs`, or the message that names the first field that is no valid entry.
struct CalibrationInputCheck {
    std::optional<CalibrationSettings> settings;
    QString error;
};
CalibrationInputCheck calibrationSettingsOf(const CalibrationInputs& inputs,
                                            const QString& decimalSeparator);

// The window's channel check "通道校准": the channels, the reference and tolerance, the stability
// rule and the mode; while it runs, a live table per channel (latest reading, spread of the last
// readings, a stable mark, error) and the request lock, which keeps every other sender off the
// line; at the end, the result per channel (as found, offset before and after, as left, the
// verdict). Its polls are the window's acquisition's, so the trend window shows the readings.
// Window-modal: the operator ends a run with "取消" or by closing it, which cancels.
class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    // `poller` is the window's acquisition's, on `cycle`; `host` lends the request lock, the open
    // port's name and rate, and shows the run's replies in the panels.
    CalibrationDialog(ReplyCycle& cycle, Poller& poller, Platform& platform, PanelHost& host,
                      Messenger& messenger, QWidget* parent = nullptr);
    ~CalibrationDialog() override;

    // A run needs an open port: "开始" waits for one.
    void setPortOpen(bool open);
    bool isRunning() const { return m_runner->isRunning(); }

    CalibrationInputs inputs() const;

signals:
    // A run ended, however it ended; from the event loop, once the lock is released.
    void calibrationFinished(const CalibrationResult& result);

protected:
    void reject() override;

private:
    void cmdStartCalibration_Click();
    void onProgress(const CalibrationRunner::ChannelProgress& progress);
    void onStep(CalibrationRunner::Step step);
    void onFinished(const CalibrationResult& result);
    void showResult(const CalibrationResult& result);
    void clearTables();
    void updateControls();

    PanelHost& m_host;
    Messenger& m_messenger;
    CalibrationRunner* m_runner;
    bool m_portOpen = false;
    bool m_locked = false;
    int m_stableCount = 0;

    std::array<QCheckBox*, kChannelCount> m_channelBoxes;
    QLineEdit* m_reference;
    QLineEdit* m_tolerance;
    QLineEdit* m_stableCountBox;
    QLineEdit* m_stableSpan;
    QLineEdit* m_settleTimeout;
    QRadioButton* m_checkOnly;
    QRadioButton* m_checkAndAdjust;
    QTableWidget* m_liveTable;
    QTableWidget* m_resultTable;
    QLabel* m_stepLabel;
    QLabel* m_overallLabel;
    QPushButton* cmdStartCalibration;
};
