/*
 * Builds the main window and connects the serial port object, the request cycle, the port panel,
 * the search and the device panels. The constructor creates the widgets and controllers, but the
 * port object is made only when the window is first shown, in Form_Load(). From then on, changes
 * of the port's state pass through SetButtonState() to the panels, and replies through
 * showReply(). Closing or destroying the window runs Form_Unload(), which takes things down once
 * and in a fixed order.
 */
#include "app/frmmain.h"

#include "app/portpanel.h"
#include "app/searchcontroller.h"
#include "panels/acquisitionpanel.h"
#include "panels/calibrationdialog.h"
#include "panels/devicepanels.h"
#include "panels/profilepanel.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "serial/ccomm.h"
#include "serial/portreport.h"
#include "serial/seriallibrary.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/monitorbox.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

namespace {

const QString kMakerHost = QStringLiteral("WWW.LANFENG.EXAMPLE");

const QString kShowTimeKey = QStringLiteral("Monitor/ShowTime");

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
    // The cycle has to exist before buildWindow(), which hands references to it to the panels and
    // the search.
    m_cycle = new ReplyCycle(*m_timer1, *m_replyDeadline, *this, this);
    buildWindow();
}

// Covers a window destroyed without a close event. After a normal close, Form_Unload() returns at
// once.
frmMain::~frmMain() {
    Form_Unload();
}

QString frmMain::windowTitleText() {
    return tr("QX40 热电偶型 调试软件 %1").arg(kMakerHost);
}

// The order of creation matters: the search controller takes the port panel and the list of device
// panels, so it is made after both.
void frmMain::buildWindow() {
    setWindowTitle(windowTitleText());
    setWindowIcon(QIcon(QStringLiteral(":/qx40tool.png")));
    setFont(songFont(14.25));
    setFixedSize(twips(0, 0, 10230, 9420).size());

    Label5 = new QLabel(tr("QX40-K 调试软件"), this);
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

    // AddMonitor() writes to txtMonitor, which is created further down. The log must not be called
    // before that, so not while the port panel is being constructed.
    const auto log = [this](const QString& text) { AddMonitor(text); };
    m_portPanel = new PortPanel(this, m_platform, m_messenger, *m_settings, *m_cycle, log, this);
    connect(m_portPanel, &PortPanel::portStateChanged, this, &frmMain::SetButtonState);

    txtMonitor = new MonitorBox(m_messenger, m_fileDialog, this);
    txtMonitor->setObjectName(QStringLiteral("txtMonitor"));
    txtMonitor->setFont(songFont(9));
    txtMonitor->setPlainText(tr("本软件不支持43000波特率\r\n"
                                "自动查找功能只能接一个设备\r\n"
                                "8种热电偶类型可选择，\r\n"
                                "正负温测量，温度精确到一位小数点\r\n"));
    placeTwips(txtMonitor, 225, 7560, 9690, 1605);
    // The stored choice is applied before the signal is connected, so restoring it does not write
    // it back to the settings.
    txtMonitor->setShowTime(m_settings->value(kShowTimeKey, false).toBool());
    connect(txtMonitor, &MonitorBox::showTimeChanged, this, [this](bool on) {
        m_settings->setValue(kShowTimeKey, on);
        m_settings->sync();
    });

    Command23 = makeButton(this, "Command23", QStringLiteral("CLR"), 8730, 7650, 825, 330);
    Command23->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // The button lies inside the monitor box's area (top 7650 against the box's 7560 to 9165
    // twips), so it must stay above the box to be seen and clicked.
    Command23->raise();
    connect(Command23, &QPushButton::clicked, this, &frmMain::Command23_Click);

    m_panels = makeDevicePanels({this, *m_cycle, m_messenger, m_platform, *m_settings, m_dialogs,
                                 m_fileDialog, *this, this});

    // The cast gives null for panels of other types, so only profile panels are connected.
    for (DevicePanel* panel : m_panels) {
        if (auto* profile = qobject_cast<ProfilePanel*>(panel))
            connect(profile, &ProfilePanel::calibrationRequested, this, &frmMain::openCalibration);
    }

    m_search =
        new SearchController(m_platform, *m_cycle, *m_timer1, *m_portPanel, m_panels, log, this);
    connect(m_portPanel, &PortPanel::searchRequested, m_search, &SearchController::Command1_Click);
    connect(m_search, &SearchController::requestsUnlocked, this, &frmMain::SetButtonState);

    // The monitor box comes first in the tab order, so it holds the focus when the window opens.
    m_portPanel->setTabOrderAfter(txtMonitor);
    txtMonitor->setFocus();
}

// Loads on the first show only, and before the widget becomes visible, so the window appears with
// its port state already set. Centring happens at the same time, so hiding and showing again keeps
// the place the user chose.
void frmMain::setVisible(bool visible) {
    if (visible && !m_loaded) {
        // Set before Form_Load(), so that a nested call to show the window cannot load it a second
        // time.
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
    m_search->makeIdleScanner();
    m_comm = new cComm(m_platform.serial(), m_platform.ticks(), this);
    m_comm->InitObject(m_timerPCComm.get());
    connect(m_comm, &cComm::OnPortLost, this, &frmMain::oComm_OnPortLost);
    // The cycle, the port panel and the search all get the port object before SetButtonState() and
    // the port panel's own Form_Load() run. That last call stays at the end so that whatever it
    // triggers finds everything attached.
    m_cycle->attach(m_comm);
    m_portPanel->attach(m_comm);
    m_search->attach(m_comm);
    SetButtonState();
    m_portPanel->Form_Load();
}

// Does nothing if the window was never shown, as there is no port object to take down then.
void frmMain::Form_Unload() {
    if (m_unloaded || !m_loaded)
        return;
    // Set first, so a close or a call that arrives during the teardown returns at once.
    m_unloaded = true;
    // A check in progress ends before the port closes under it.
    delete m_calibration;
    // The panels hear of the closing while the port object still exists and has not yet been
    // closed here.
    for (DevicePanel* panel : m_panels)
        panel->windowClosing();
    if (m_comm)
        m_comm->CloseComm();
    m_cycle->clear();
    m_search->releaseScanner();
    if (m_comm) {
        // The timer is stopped and the cycle detached before the port object is deleted, so the
        // cycle is not left with a pointer to it.
        m_timerPCComm->setEnabled(false);
        m_cycle->attach(nullptr);
        delete m_comm;
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

// Before Form_Load() there is no port object, which counts as a closed port. The calibration
// dialog is included only once it has been created.
void frmMain::SetButtonState() {
    const bool open = m_comm && m_comm->PortOpen();
    m_portPanel->showPortState(open);
    for (DevicePanel* panel : m_panels)
        panel->portStateChanged(open);
    if (m_calibration)
        m_calibration->setPortOpen(open);
}

// The dialog is created on the first request and reused after that. The panel list must contain an
// acquisition panel, whose poller the dialog works with, and a profile panel, which receives the
// result.
void frmMain::openCalibration() {
    if (!m_calibration) {
        AcquisitionPanel* acquisition = nullptr;
        ProfilePanel* profile = nullptr;
        for (DevicePanel* panel : m_panels) {
            if (auto* found = qobject_cast<AcquisitionPanel*>(panel))
                acquisition = found;
            if (auto* found = qobject_cast<ProfilePanel*>(panel))
                profile = found;
        }
        m_calibration = new CalibrationDialog(*m_cycle, acquisition->poller(), m_platform, *this,
                                              m_messenger, this);
        connect(m_calibration, &CalibrationDialog::calibrationFinished, profile,
                &ProfilePanel::setLastCalibration);
    }
    // Set on each opening, because a dialog just created has not received any earlier port state
    // from SetButtonState().
    m_calibration->setPortOpen(m_comm && m_comm->PortOpen());
    m_calibration->open();
}

cAutoComm* frmMain::oAC() const {
    return m_search->oAC();
}

void frmMain::oComm_OnPortLost(int ComPort) {
    AddMonitor(
        portLostLine(m_platform.serial().deviceName(ComPort), m_platform.serial().lossOf(ComPort)));
    // A search goes on to its next attempt by itself; otherwise the port panel comes back as
    // after the close button, so the open button is there once the device is back.
    if (!m_search->Searching())
        m_portPanel->cmdClosePort_Click();
}

void frmMain::lockRequests() {
    m_search->lockRequests();
}

void frmMain::unlockRequests() {
    m_search->unlockRequests();
}

QString frmMain::openPortName() const {
    return m_portPanel->openPortName();
}

int frmMain::openPortBaud() const {
    return m_portPanel->openPortBaud();
}

// This and the neighbouring one-line methods let the device panels and the calibration dialog,
// which are given *this, reach the port panel and the search through the window.
bool frmMain::reopenPort(int baud) {
    return m_portPanel->reopenPort(baud);
}

void frmMain::Command23_Click() {
    txtMonitor->setPlainText(QStringLiteral(" "));
}

void frmMain::AddMonitor(const QString& text) {
    txtMonitor->AddMonitor(text);
}

void frmMain::showInformation(const QString& text) {
    m_messenger.show(text, Messenger::Icon::Information);
}

// Replies are not filtered here: each panel gets every one and has to tell from CurCmd whether it
// is concerned.
void frmMain::showReply(int CurCmd, const RequestOutcome& outcome) {
    for (DevicePanel* panel : m_panels)
        panel->showReply(CurCmd, outcome);
}
