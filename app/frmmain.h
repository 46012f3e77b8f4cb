#pragma once

#include "panels/devicepanel.h"
#include "protocol/replycycle.h"
#include "serial/ccomm.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class CalibrationDialog;
class FileDialog;
class Messenger;
class MonitorBox;
class Platform;
class PortPanel;
class ProfileDialogs;
class QLabel;
class QPushButton;
class QSettings;
class SearchController;
class Timer;
class cAutoComm;

// The working window: owner of the serial link and the traffic log, and the place where the
// port panel, the search and the device panels, which place their own frames, are put together.
// Its Load runs when it is first shown, before it becomes visible.
class frmMain : public QWidget, private ReplyCycleHost, private PanelHost {
    Q_OBJECT
public:
    // `settings` is the per-user store of the saved selections and the port map; `dialogs` asks
    // what the module configuration panel needs to know.
    frmMain(Platform& platform, Messenger& messenger, FileDialog& fileDialog,
            ProfileDialogs& dialogs, std::unique_ptr<QSettings> settings,
            QWidget* parent = nullptr);
    ~frmMain() override;

    void AddMonitor(const QString& text) override;
    void SetButtonState();

    cComm* oComm() const { return m_comm; }
    cAutoComm* oAC() const;
    ReplyCycle* cycle() const { return m_cycle; }
    Timer* Timer1() const { return m_timer1.get(); }
    Timer* timerPCComm() const { return m_timerPCComm.get(); }

    static QString windowTitleText();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void Form_Load();
    void Form_Unload();
    void oComm_OnPortLost(int ComPort);
    void Command23_Click();
    // "校准…": the channel check, on the acquisition's polls; its result goes to "报告…".
    void openCalibration();

    bool AllowMonitor() const override { return m_allowMonitor; }
    void showInformation(const QString& text) override;

    QString openPortName() const override;
    int openPortBaud() const override;
    bool reopenPort(int baud) override;
    void lockRequests() override;
    void unlockRequests() override;
    void showReply(int CurCmd, const RequestOutcome& outcome) override;

    Platform& m_platform;
    Messenger& m_messenger;
    FileDialog& m_fileDialog;
    ProfileDialogs& m_dialogs;
    std::unique_ptr<QSettings> m_settings;

    std::unique_ptr<Timer> m_timerPCComm;
    std::unique_ptr<Timer> m_timer1;
    std::unique_ptr<Timer> m_replyDeadline;
    QPointer<cComm> m_comm;
    ReplyCycle* m_cycle = nullptr;
    PortPanel* m_portPanel = nullptr;
    SearchController* m_search = nullptr;
    std::vector<DevicePanel*> m_panels;
    // Made at the first "校准…" and kept, with what was typed, for the next.
    QPointer<CalibrationDialog> m_calibration;
    bool m_allowMonitor = false;
    bool m_loaded = false;
    bool m_unloaded = false;

    QLabel* Label5 = nullptr;
    MonitorBox* txtMonitor = nullptr;
    QPushButton* Command23 = nullptr;
};
