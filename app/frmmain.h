#pragma once

#include "autodetect/cautocomm.h"
#include "panels/devicepanel.h"
#include "protocol/replycycle.h"
#include "serial/ccomm.h"
#include "ui/portcombobox.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class FileDialog;
class Messenger;
class MonitorBox;
class Platform;
class ProfileDialogs;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSettings;
class Timer;

// The working window: owner of the serial link, the port panel, the traffic log and the device
// panels, which place their own frames. Its Load runs when it is first shown, before it becomes
// visible.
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
    cAutoComm* oAC() const { return m_oAC; }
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
    // The ports that can be opened now, with their devices; names the devices newly refused for
    // want of permission.
    QVector<PortComboBox::Port> openablePorts();
    void Command1_Click();
    void oAC_StartDetect(int CurCommPort, int CurBaudrate);
    void oAC_EndDetect(int CurCommPort, int CurBaudrate, bool isOK);
    void oAC_RecvData(QByteArray& outData, bool& isContinue);
    void oAC_AllOK();
    cAutoComm* newScanner();
    void releaseScanner();
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void oComm_OnPortLost(int ComPort);
    void Command23_Click();
    // Says in the monitor box, once, that the settings store failed; `failure` names the step,
    // with "%1" for the file.
    void reportSettingsStatus(const QString& failure);

    bool AllowMonitor() const override { return m_allowMonitor; }
    void showInformation(const QString& text) override;
    void decodeReply(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;

    QString openPortName() const override;
    int openPortBaud() const override;
    bool reopenPort(int baud) override;
    void lockRequests() override;
    void unlockRequests() override;

    Platform& m_platform;
    Messenger& m_messenger;
    FileDialog& m_fileDialog;
    ProfileDialogs& m_dialogs;
    std::unique_ptr<QSettings> m_settings;

    std::unique_ptr<Timer> m_timerPCComm;
    std::unique_ptr<Timer> m_timer1;
    std::unique_ptr<Timer> m_replyDeadline;
    QPointer<cComm> m_comm;
    // Not a child of the window: a scanner can be inside its own tick when the window goes, so
    // it is only ever released with deleteLater.
    QPointer<cAutoComm> m_oAC;
    ReplyCycle* m_cycle = nullptr;
    std::vector<DevicePanel*> m_panels;
    // Holders of the request lock: a search, a profile run.
    int m_requestLocks = 0;
    bool m_allowMonitor = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_settingsFailureSaid = false;
    // How many of the library's refused devices the monitor box has named.
    qsizetype m_deniedNamed = 0;

    QLabel* Label5 = nullptr;
    QGroupBox* Frame1 = nullptr;
    MonitorBox* txtMonitor = nullptr;
    QPushButton* Command23 = nullptr;
    PortComboBox* ComboPort = nullptr;
    QComboBox* Combt = nullptr;
    QPushButton* cmdClosePort = nullptr;
    QPushButton* cmdOpenPort = nullptr;
    QPushButton* Command1 = nullptr;
};
