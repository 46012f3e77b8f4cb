#include "app/portpanel.h"

#include "platform/platform.h"
#include "protocol/replycycle.h"
#include "serial/ccomm.h"
#include "serial/portreport.h"
#include "serial/rates.h"
#include "serial/seriallibrary.h"
#include "serial/settingsfile.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/messenger.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace {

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

PortPanel::PortPanel(QWidget* window, Platform& platform, Messenger& messenger, QSettings& settings,
                     ReplyCycle& cycle, Log log, QObject* parent)
    : QObject(parent), m_platform(platform), m_messenger(messenger), m_settings(settings),
      m_cycle(cycle), m_log(std::move(log)) {
    Frame1 = makeFrame(window, "Frame1", tr("通迅口"), 240, 840, 3930, 1095, 9);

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
    Combt->setToolTip(tr("不支持43000"));
    placeTwips(Combt, 1200, 240, 1215, 330);

    cmdClosePort = makeButton(Frame1, "cmdClosePort", tr("关闭"), 480, 600, 555, 345);
    cmdClosePort->setFont(songFont(9));
    connect(cmdClosePort, &QPushButton::clicked, this, &PortPanel::cmdClosePort_Click);
    cmdOpenPort = makeButton(Frame1, "cmdOpenPort", tr("打开"), 1440, 585, 585, 345);
    cmdOpenPort->setFont(songFont(9));
    connect(cmdOpenPort, &QPushButton::clicked, this, &PortPanel::cmdOpenPort_Click);
    Command1 = makeButton(Frame1, "Command1", tr("自动查找"), 2475, 225, 1335, 735);
    Command1->setToolTip(tr("请先关闭串口"));
    connect(Command1, &QPushButton::clicked, this, &PortPanel::searchRequested);
}

void PortPanel::setTabOrderAfter(QWidget* before) {
    QWidget::setTabOrder(before, ComboPort);
    QWidget::setTabOrder(ComboPort, Combt);
    QWidget::setTabOrder(Combt, cmdClosePort);
    QWidget::setTabOrder(cmdClosePort, cmdOpenPort);
    QWidget::setTabOrder(cmdOpenPort, Command1);
}

void PortPanel::Form_Load() {
    const QVector<PortComboBox::Port> ports = openablePorts();
    const qsizetype n = ports.size();
    if (n <= 0) {
        m_messenger.show(tr("未发现串口!"), Messenger::Icon::Information, tr("警告"));
    } else {
        ComboPort->setPorts(ports);
        const QVariant device = m_settings.value(kComPortDeviceKey);
        ComboPort->setCurrentIndex(PortComboBox::savedEntry(
            ports, savedPosition(m_settings, kComPortKey).value_or(0),
            device.isValid() ? std::optional<QString>(device.toString()) : std::nullopt));
    }
    // A rate position with no entry cannot have been saved by this program: it reads as missing.
    const int rate = savedPosition(m_settings, kBaudrateKey).value_or(0);
    Combt->setCurrentIndex(rate >= 0 && rate < Combt->count() ? rate : 0);
    reportSettingsStatus(tr("无法读取设置文件 %1: 端口固定与上次的选择未能恢复"));
}

QVector<PortComboBox::Port> PortPanel::openablePorts() {
    QVector<qint32> numbers;
    const int n = m_comm->GetComPortList(numbers);
    const QStringList denied = m_platform.serial().deniedDevices();
    if (denied.size() > m_deniedNamed) {
        m_log(noPermissionLine(denied.mid(m_deniedNamed)));
        m_deniedNamed = denied.size();
    }
    QVector<PortComboBox::Port> ports;
    for (int i = 0; i < n; ++i)
        ports.append({numbers[i], m_platform.serial().deviceName(numbers[i])});
    return ports;
}

void PortPanel::showPortState(bool open) {
    ComboPort->setEnabled(!open);
    cmdOpenPort->setEnabled(!open);
    cmdClosePort->setEnabled(open);
}

void PortPanel::lockOpen() {
    cmdOpenPort->setEnabled(false);
}

void PortPanel::cmdOpenPort_Click() {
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
        m_log(fixedRateLine(m_platform.serial().deviceName(*port)));
    if (!m_comm->PortOpen()) {
        m_log(openFailedLine(*port, m_comm->OpenFailure(), m_platform.serial().deviceName(*port),
                             baud));
        // A device refused for want of permission has just been named.
        m_deniedNamed = m_platform.serial().deniedDevices().size();
    }
    emit portStateChanged();
    m_settings.setValue(kComPortKey, QString::number(ComboPort->currentIndex()));
    m_settings.setValue(kComPortDeviceKey, ComboPort->currentDevice());
    m_settings.setValue(kBaudrateKey, QString::number(Combt->currentIndex()));
    m_settings.sync();
    reportSettingsStatus(tr("无法保存设置文件 %1: 本次的选择下次启动时不会恢复"));
    Command1->setEnabled(false);
}

void PortPanel::cmdClosePort_Click() {
    if (m_comm)
        m_comm->CloseComm();
    m_cycle.clear();
    emit portStateChanged();
    Command1->setEnabled(true);
}

QString PortPanel::openPortName() const {
    return m_comm && m_comm->PortOpen() ? ComboPort->currentText() : QString();
}

int PortPanel::openPortBaud() const {
    return m_comm && m_comm->PortOpen() ? m_comm->Baudrate() : 0;
}

bool PortPanel::reopenPort(int baud) {
    const std::optional<int> rate = Rates::hostRateIndex(baud);
    if (!rate)
        return false;
    cmdClosePort_Click();
    Combt->setCurrentIndex(*rate);
    cmdOpenPort_Click();
    return m_comm && m_comm->PortOpen();
}

void PortPanel::showFound(int port, int baud) {
    ComboPort->selectPort(port);
    // Every search rate is a host rate (checked where the lists are written), so the found
    // rate always has its entry.
    Combt->setCurrentIndex(Rates::hostRateIndex(baud).value());
}

std::optional<int> PortPanel::chosenRate() const {
    if (Combt->currentIndex() < 0)
        return std::nullopt;
    return Combt->currentText().toInt();
}

void PortPanel::setSearchEnabled(bool enabled) {
    Command1->setEnabled(enabled);
}

void PortPanel::reportSettingsStatus(const QString& failure) {
    // The store keeps its first error for good: the load or the save that meets it says so, and
    // no later save repeats it.
    if (m_settingsFailureSaid || m_settings.status() == QSettings::NoError)
        return;
    m_settingsFailureSaid = true;
    m_log(failure.arg(QDir::toNativeSeparators(settingsFilePath(m_settings))));
}
