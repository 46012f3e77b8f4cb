#include "app/frmmain.h"

#include "autodetect/searchreply.h"
#include "panels/devicepanels.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "protocol/codec.h"
#include "serial/ccomm.h"
#include "serial/portreport.h"
#include "serial/rates.h"
#include "serial/seriallibrary.h"
#include "serial/settingsfile.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/monitorbox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace {

const QString kMakerHost = QStringLiteral("WWW.LANFENG.EXAMPLE");

const QString kShowTimeKey = QStringLiteral("Monitor/ShowTime");

const QString kMonitorWelcome = QStringLiteral("本软件不支持43000波特率\r\n"
                                               "自动查找功能只能接一个设备\r\n"
                                               "8种热电偶类型可选择，\r\n"
                                               "正负温测量，温度精确到一位小数点\r\n");

const QString kComPortKey = QStringLiteral("Config/ComPort");
const QString kComPortDeviceKey = QStringLiteral("Config/ComPortDevice");
const QString kBaudrateKey = QStringLiteral("Config/Baudrate");

// A saved list position: a whole number in decimal text, or none when the value is missing or
// is not one (the program itself only ever stores positions it listed). A whole number too
// large for a position is a position without an entry, -1.
std::optional<int> savedPosition(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const int position = text.toInt(&ok);
    if (ok)
        return position;
    const QStringView digits = text.startsWith(u'-') || text.startsWith(u'+')
                                   ? QStringView(text).mid(1)
                                   : QStringView(text);
    const bool wholeNumber = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                                              [](QChar c) { return c.isDigit(); });
    if (wholeNumber)
        return -1;
    return std::nullopt;
}

} // namespace

frmMain::frmMain(Platform& platform, Messenger& messenger, FileDialog& fileDialog,
                 ProfileDialogs& dialogs, std::unique_ptr<QSettings> settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_platform(platform), m_messenger(messenger), m_fileDialog(fileDialog), m_dialogs(dialogs),
      m_settings(std::move(settings)), m_timerPCComm(platform.createTimer()),
      m_timer1(platform.createTimer()), m_replyDeadline(platform.createTimer()) {
    setObjectName(QStringLiteral("frmMain"));
    m_timerPCComm->setObjectName(QStringLiteral("timerPCComm"));
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // The port object's timer is enabled with no interval: it does not tick until the port
    // object gives it one.
    m_timerPCComm->setEnabled(true);
    m_timer1->setInterval(ReplyCycle::kReplyDelayMs);
    m_timer1->setEnabled(false);
    m_cycle = new ReplyCycle(*m_timer1, *m_replyDeadline, *this, this);
    buildWindow();
}

frmMain::~frmMain() {
    Form_Unload();
}

QString frmMain::windowTitleText() {
    return QStringLiteral("QX40 热电偶型 调试软件 ") + kMakerHost;
}

void frmMain::buildWindow() {
    setWindowTitle(windowTitleText());
    setWindowIcon(QIcon(QStringLiteral(":/qx40tool.png")));
    setFont(songFont(14.25));
    setFixedSize(twips(0, 0, 10230, 9420).size());

    Label5 = new QLabel(QStringLiteral("QX40-K 调试软件"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label5->setFont(songFont(27.75, true));
    Label5->setAutoFillBackground(true);
    QPalette labelPalette = Label5->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    // The system colour of an active window's border in the classic desktop scheme.
    labelPalette.setColor(QPalette::Window, QColor(180, 180, 180));
    Label5->setPalette(labelPalette);
    placeTwips(Label5, 225, 120, 9600, 615);

    Frame1 = makeFrame(this, "Frame1", QStringLiteral("通迅口"), 240, 840, 3930, 1095, 9);

    txtMonitor = new MonitorBox(m_messenger, m_fileDialog, this);
    txtMonitor->setObjectName(QStringLiteral("txtMonitor"));
    txtMonitor->setFont(songFont(9));
    txtMonitor->setPlainText(kMonitorWelcome);
    placeTwips(txtMonitor, 225, 7560, 9690, 1605);
    txtMonitor->setShowTime(m_settings->value(kShowTimeKey, false).toBool());
    connect(txtMonitor, &MonitorBox::showTimeChanged, this, [this](bool on) {
        m_settings->setValue(kShowTimeKey, on);
        m_settings->sync();
    });

    Command23 = makeButton(this, "Command23", QStringLiteral("CLR"), 8730, 7650, 825, 330);
    Command23->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    Command23->raise();
    connect(Command23, &QPushButton::clicked, this, &frmMain::Command23_Click);

    ComboPort = new PortComboBox(Frame1);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    ComboPort->setLister([this]() -> std::optional<QVector<PortComboBox::Port>> {
        // A listing opens and closes every port: not while one is in use, by a search too.
        if (!m_comm || m_comm->PortOpen())
            return std::nullopt;
        m_platform.serial().rescanDevices();
        return openablePorts();
    });
    ComboPort->setFont(songFont(9));
    placeTwips(ComboPort, 120, 240, 975, 300);

    Combt = new QComboBox(Frame1);
    Combt->setObjectName(QStringLiteral("Combt"));
    Combt->setFont(songFont(10.5));
    for (int rate : Rates::kHostRates)
        Combt->addItem(QString::number(rate));
    Combt->setCurrentIndex(-1);
    Combt->setToolTip(QStringLiteral("不支持43000"));
    placeTwips(Combt, 1200, 240, 1215, 330);

    cmdClosePort = makeButton(Frame1, "cmdClosePort", QStringLiteral("关闭"), 480, 600, 555, 345);
    cmdClosePort->setFont(songFont(9));
    connect(cmdClosePort, &QPushButton::clicked, this, &frmMain::cmdClosePort_Click);
    cmdOpenPort = makeButton(Frame1, "cmdOpenPort", QStringLiteral("打开"), 1440, 585, 585, 345);
    cmdOpenPort->setFont(songFont(9));
    connect(cmdOpenPort, &QPushButton::clicked, this, &frmMain::cmdOpenPort_Click);
    Command1 = makeButton(Frame1, "Command1", QStringLiteral("自动查找"), 2475, 225, 1335, 735);
    Command1->setToolTip(QStringLiteral("请先关闭串口"));
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);

    m_panels = makeDevicePanels({this, *m_cycle, m_messenger, m_platform, *m_settings, m_dialogs,
                                 m_fileDialog, *this, this});

    // The monitor box comes first in the tab order, so it holds the focus when the window opens.
    setTabOrder(txtMonitor, ComboPort);
    setTabOrder(ComboPort, Combt);
    setTabOrder(Combt, cmdClosePort);
    setTabOrder(cmdClosePort, cmdOpenPort);
    setTabOrder(cmdOpenPort, Command1);
    txtMonitor->setFocus();
}

void frmMain::setVisible(bool visible) {
    if (visible && !m_loaded) {
        m_loaded = true;
        Form_Load();
        if (const QScreen* shown = screen())
            move(shown->availableGeometry().center() - rect().center());
    }
    QWidget::setVisible(visible);
    if (visible)
        txtMonitor->setFocus();
}

void frmMain::Form_Load() {
    m_allowMonitor = true;
    m_oAC = newScanner();
    m_comm = new cComm(m_platform.serial(), m_platform.ticks(), this);
    m_comm->InitObject(m_timerPCComm.get());
    connect(m_comm, &cComm::OnPortLost, this, &frmMain::oComm_OnPortLost);
    m_cycle->attach(m_comm);
    SetButtonState();

    const QVector<PortComboBox::Port> ports = openablePorts();
    const qsizetype n = ports.size();
    if (n <= 0) {
        m_messenger.show(QStringLiteral("未发现串口!"), Messenger::Icon::Information,
                         QStringLiteral("警告"));
    } else {
        ComboPort->setPorts(ports);
        const QVariant device = m_settings->value(kComPortDeviceKey);
        ComboPort->setCurrentIndex(PortComboBox::savedEntry(
            ports, savedPosition(*m_settings, kComPortKey).value_or(0),
            device.isValid() ? std::optional<QString>(device.toString()) : std::nullopt));
    }
    // A rate position with no entry cannot have been saved by this program: it reads as missing.
    const int rate = savedPosition(*m_settings, kBaudrateKey).value_or(0);
    Combt->setCurrentIndex(rate >= 0 && rate < Combt->count() ? rate : 0);
    reportSettingsStatus(QStringLiteral("无法读取设置文件 %1: 端口固定与上次的选择未能恢复"));
}

QVector<PortComboBox::Port> frmMain::openablePorts() {
    QVector<qint32> numbers;
    const int n = m_comm->GetComPortList(numbers);
    const QStringList denied = m_platform.serial().deniedDevices();
    if (denied.size() > m_deniedNamed) {
        AddMonitor(noPermissionLine(denied.mid(m_deniedNamed)));
        m_deniedNamed = denied.size();
    }
    QVector<PortComboBox::Port> ports;
    for (int i = 0; i < n; ++i)
        ports.append({numbers[i], m_platform.serial().deviceName(numbers[i])});
    return ports;
}

void frmMain::Form_Unload() {
    if (m_unloaded || !m_loaded)
        return;
    m_unloaded = true;
    for (DevicePanel* panel : m_panels)
        panel->windowClosing();
    if (m_comm)
        m_comm->CloseComm();
    m_cycle->clear();
    releaseScanner();
    if (m_comm) {
        m_timerPCComm->setEnabled(false);
        m_cycle->attach(nullptr);
        delete m_comm;
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmMain::SetButtonState() {
    const bool open = m_comm && m_comm->PortOpen();
    ComboPort->setEnabled(!open);
    cmdOpenPort->setEnabled(!open);
    cmdClosePort->setEnabled(open);
    for (DevicePanel* panel : m_panels)
        panel->portStateChanged(open);
}

void frmMain::cmdOpenPort_Click() {
    const std::optional<int> port = ComboPort->currentPort();
    if (!port || !m_comm)
        return;
    // Only a stored rate position with no entry could leave the rate list empty; opening then
    // has no rate to use.
    if (Combt->currentIndex() < 0)
        return;
    const int baud = Combt->currentText().toInt();
    m_comm->OpenComm(*port, baud);
    if (m_comm->PortOpen() &&
        m_platform.serial().lineKind(*port) == SerialLibrary::LineKind::RawNetwork)
        AddMonitor(fixedRateLine(m_platform.serial().deviceName(*port)));
    if (!m_comm->PortOpen()) {
        AddMonitor(openFailedLine(*port, m_comm->OpenFailure(),
                                  m_platform.serial().deviceName(*port), baud));
        // A device refused for want of permission has just been named.
        m_deniedNamed = m_platform.serial().deniedDevices().size();
    }
    SetButtonState();
    m_settings->setValue(kComPortKey, QString::number(ComboPort->currentIndex()));
    m_settings->setValue(kComPortDeviceKey, ComboPort->currentDevice());
    m_settings->setValue(kBaudrateKey, QString::number(Combt->currentIndex()));
    m_settings->sync();
    reportSettingsStatus(QStringLiteral("无法保存设置文件 %1: 本次的选择下次启动时不会恢复"));
    Command1->setEnabled(false);
}

void frmMain::cmdClosePort_Click() {
    if (m_comm)
        m_comm->CloseComm();
    m_cycle->clear();
    SetButtonState();
    Command1->setEnabled(true);
}

void frmMain::oComm_OnPortLost(int ComPort) {
    AddMonitor(
        portLostLine(m_platform.serial().deviceName(ComPort), m_platform.serial().lossOf(ComPort)));
    // A search goes on to its next attempt by itself; otherwise the port panel comes back as
    // after the close button, so the open button is there once the device is back.
    if (!m_oAC || !m_oAC->Searching())
        cmdClosePort_Click();
}

cAutoComm* frmMain::newScanner() {
    auto* scanner = new cAutoComm(m_platform);
    connect(scanner, &cAutoComm::StartDetect, this, &frmMain::oAC_StartDetect);
    connect(scanner, &cAutoComm::EndDetect, this, &frmMain::oAC_EndDetect);
    connect(scanner, &cAutoComm::RecvData, this, &frmMain::oAC_RecvData);
    connect(scanner, &cAutoComm::AllOK, this, &frmMain::oAC_AllOK);
    return scanner;
}

void frmMain::releaseScanner() {
    if (!m_oAC)
        return;
    disconnect(m_oAC, nullptr, this, nullptr);
    // The scanner may be the caller, inside its own tick: it goes once that tick has returned.
    m_oAC->deleteLater();
    m_oAC = nullptr;
}

void frmMain::Command1_Click() {
    for (DevicePanel* panel : m_panels)
        panel->clearForSearch();
    const QByteArray probe = Module1::BuildFrame(SearchReply::kProbeRequest).value();
    Command1->setEnabled(false);
    lockRequests();
    m_cycle->lendLineToSearch();
    releaseScanner();
    m_oAC = newScanner();
    m_oAC->InitComm(m_comm, m_timer1.get(), probe);
    // A raw network port is tried at the rate chosen: the tool cannot set its server's.
    if (Combt->currentIndex() >= 0)
        m_oAC->SetFixedRate(Combt->currentText().toInt());
    m_oAC->StartAutoDetect();
}

// A search or a profile run relies on nothing else using the port until it ends: every panel's
// buttons and the open button are locked meanwhile (the search button is off while a port is
// open). The lock is released when its last holder lets go.
void frmMain::lockRequests() {
    if (m_requestLocks++ > 0)
        return;
    for (DevicePanel* panel : m_panels)
        panel->lockRequests();
    cmdOpenPort->setEnabled(false);
}

void frmMain::unlockRequests() {
    if (m_requestLocks == 0 || --m_requestLocks > 0)
        return;
    for (DevicePanel* panel : m_panels)
        panel->unlockRequests();
    SetButtonState();
}

QString frmMain::openPortName() const {
    return m_comm && m_comm->PortOpen() ? ComboPort->currentText() : QString();
}

int frmMain::openPortBaud() const {
    return m_comm && m_comm->PortOpen() ? m_comm->Baudrate() : 0;
}

bool frmMain::reopenPort(int baud) {
    const std::optional<int> rate = Rates::hostRateIndex(baud);
    if (!rate)
        return false;
    cmdClosePort_Click();
    Combt->setCurrentIndex(*rate);
    cmdOpenPort_Click();
    return m_comm && m_comm->PortOpen();
}

void frmMain::oAC_StartDetect(int CurCommPort, int CurBaudrate) {
    AddMonitor(QStringLiteral("开始检测: COM-%1, 波特率 = %2").arg(CurCommPort).arg(CurBaudrate));
}

void frmMain::oAC_EndDetect(int CurCommPort, int CurBaudrate, bool isOK) {
    AddMonitor(QStringLiteral("完成检测: COM-%1, 波特率 = %2, %3")
                   .arg(CurCommPort)
                   .arg(CurBaudrate)
                   .arg(isOK ? QStringLiteral("通讯正常") : QStringLiteral("通讯超时")));
}

void frmMain::oAC_RecvData(QByteArray& outData, bool& isContinue) {
    AddMonitor(QStringLiteral("收到: \r\n    ") + Module1::GetHEXString(outData));
    if (!m_oAC)
        return;
    isContinue = !SearchReply::isModuleAnswer(outData, m_oAC->ProbeFrame());
    if (isContinue)
        return;
    ComboPort->selectPort(m_oAC->ComPort());
    // Every search rate is a host rate (checked where the lists are written), so the found
    // rate always has its entry.
    Combt->setCurrentIndex(Rates::hostRateIndex(m_oAC->Baudrate()).value());
}

void frmMain::oAC_AllOK() {
    AddMonitor(QStringLiteral("检测完成!"));
    releaseScanner();
    m_cycle->takeLineBack();
    Command1->setEnabled(true);
    unlockRequests();
}

void frmMain::Command23_Click() {
    txtMonitor->setPlainText(QStringLiteral(" "));
}

void frmMain::reportSettingsStatus(const QString& failure) {
    // The store keeps its first error for good: the load or the save that meets it says so, and
    // no later save repeats it.
    if (m_settingsFailureSaid || m_settings->status() == QSettings::NoError)
        return;
    m_settingsFailureSaid = true;
    AddMonitor(failure.arg(QDir::toNativeSeparators(settingsFilePath(*m_settings))));
}

void frmMain::AddMonitor(const QString& text) {
    txtMonitor->AddMonitor(text);
}

void frmMain::showInformation(const QString& text) {
    m_messenger.show(text, Messenger::Icon::Information);
}

void frmMain::decodeReply(int CurCmd, const QByteArray& RecvBuf, float& TempValue) {
    const PendingCodes::Entry* pending = PendingCodes::find(CurCmd);
    // A write's answer is only logged: no panel decodes it.
    if (!pending || pending->panel == PendingCodes::Panel::None)
        return;
    for (DevicePanel* panel : m_panels) {
        if (panel->owner() == pending->panel)
            panel->decode(CurCmd, RecvBuf, TempValue);
    }
}
