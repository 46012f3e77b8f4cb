/*
 * Turns the event-driven serial layer into calls that block: a request, pause or search starts its
 * work, then runs a nested event loop until a callback calls wake(). Requests go through the
 * ReplyCycle, which drives the cComm it is attached to, while a search lends the line to a
 * cAutoComm and takes it back afterwards. The stopped and line-lost flags are shared by the waits:
 * once either is set, nothing here clears it, and later requests and waits return at once. Results
 * go back to the caller, while notices and failures go to the diagnostics output.
 */
#include "ctl/ctlsession.h"

#include "autodetect/cautocomm.h"
#include "autodetect/searchreply.h"
#include "ctl/ctlio.h"
#include "platform/timer.h"
#include "protocol/codec.h"
#include "serial/ccomm.h"
#include "serial/portreport.h"
#include "serial/qtplatform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

namespace Ctl {

namespace {

// The number a device named on the command line goes by inside the port map.
constexpr int kDevicePort = 1;

// A named device becomes the sole entry of the map, under kDevicePort, with a lister that returns
// nothing. Otherwise the numbers come from the tool's settings.
PortMap portMapOf(const LineChoice& line) {
    if (!line.device.isEmpty())
        return PortMap({{kDevicePort, line.device}}, [] { return QStringList(); });
    return PortMap::fromSettings(*openToolSettings());
}

} // namespace

CtlSession::CtlSession(const LineChoice& line, Output& diagnostics, bool verbose, QObject* parent)
    : QObject(parent), m_line(line), m_diagnostics(diagnostics), m_verbose(verbose),
      m_platform(std::make_unique<QtPlatform>(portMapOf(line))),
      m_pollTimer(m_platform->createTimer()), m_timer1(m_platform->createTimer()),
      m_deadline(m_platform->createTimer()), m_searchTimer(m_platform->createTimer()) {
    m_timer1->setInterval(ReplyCycle::kReplyDelayMs);
    m_timer1->setEnabled(false);
    m_cycle = new ReplyCycle(*m_timer1, *m_deadline, *this, this);
    m_cycle->setFixedDeadline(line.timeoutMs);
    m_comm = new cComm(m_platform->serial(), m_platform->ticks(), this);
    m_comm->InitObject(m_pollTimer.get());
    m_cycle->attach(m_comm);
    // As in the window: the line's loss is said once and ends what was under way on it.
    // A search goes on to its next attempt; anything else ends: the waits return.
    connect(m_comm, &cComm::OnPortLost, this, [this](int port) {
        m_diagnostics.line(QStringLiteral("qx40ctl: ") +
                           portLostLine(deviceOf(port), m_platform->serial().lossOf(port)));
        // A loss during a search leaves the flag unset, because a set flag would make
        // waitForWake() fail and end the whole search.
        if (!m_searching)
            m_lineLost = true;
        m_cycle->clear();
        wake();
    });
}

// The order matters: requests end while the port object still exists, then the cycle lets go of it
// before it is deleted. Left to its QObject parent, m_comm would be deleted only after the
// members, and so after the m_platform whose serial library and ticks it was given.
CtlSession::~CtlSession() {
    close();
    m_pollTimer->setEnabled(false);
    m_cycle->attach(nullptr);
    delete m_comm;
}

int CtlSession::portNumber() const {
    return m_line.device.isEmpty() ? m_line.port : kDevicePort;
}

QString CtlSession::lineName() const {
    return m_line.device.isEmpty() ? QStringLiteral("COM%1").arg(m_line.port) : m_line.device;
}

QString CtlSession::deviceOf(int port) {
    return m_platform->serial().deviceName(port);
}

bool CtlSession::open(int rate) {
    const cComm::OpenResult result = m_comm->OpenComm(portNumber(), rate);
    if (result == cComm::Opened) {
        if (m_platform->serial().lineKind(portNumber()) == SerialLibrary::LineKind::RawNetwork)
            AddMonitor(fixedRateLine(deviceOf(portNumber())));
        return true;
    }
    if (result == cComm::RateRefused) {
        m_diagnostics.line(
            QCoreApplication::translate("Ctl", "qx40ctl: 串口不支持波特率 %1").arg(rate));
        return false;
    }
    m_diagnostics.line(QStringLiteral("qx40ctl: ") +
                       openFailureText(lineName(), deviceOf(portNumber()), m_comm->OpenFailure()));
    return false;
}

void CtlSession::close() {
    m_cycle->clear();
    m_comm->CloseComm();
}

// Unlike close(), this leaves the cycle alone, so it belongs between requests, as when a write has
// changed the module's rate.
bool CtlSession::reopen(int rate) {
    m_comm->CloseComm();
    return open(rate);
}

std::unique_ptr<Timer> CtlSession::createTimer() {
    return m_platform->createTimer();
}

const TickCounter& CtlSession::ticks() const {
    return m_platform->ticks();
}

int CtlSession::rate() const {
    // Asked of the port object rather than of m_line, so it follows a reopen() at another rate.
    return m_comm->Baudrate();
}

RequestOutcome CtlSession::request(int code, const ReplyCycle::Payload& payload) {
    std::optional<RequestOutcome> result;
    if (m_stopped || m_lineLost)
        return RequestOutcome{};
    m_cycle->submit(code, payload, this, [this, &result](const RequestOutcome& outcome) {
        // The request has ended and `result` with it: a late answer is only logged here.
        if (outcome.kind == RequestOutcome::LateAnswer)
            return;
        result = outcome;
        wake();
    });
    // The result is tested before each wait because wake() does nothing when no loop is running:
    // an outcome delivered during submit() would otherwise be waited for in vain. A wake meant for
    // something else just goes round again.
    while (!result && waitForWake()) {
    }
    return result.value_or(RequestOutcome{});
}

// True means only that something woke the loop, not that the awaited thing happened, so callers
// repeat it around their own condition. False means stopped or line lost, and the caller must give
// up.
bool CtlSession::waitForWake() {
    if (m_stopped || m_lineLost)
        return false;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return !m_stopped && !m_lineLost;
}

void CtlSession::wake() {
    if (m_loop)
        m_loop->quit();
}

bool CtlSession::pause(int ms) {
    if (m_stopped || m_lineLost)
        return false;
    // The shot is not withdrawn if something else wakes the loop first. The pause then ends early,
    // still returning true, and the later shot may wake another wait, which its caller's condition
    // absorbs.
    QTimer::singleShot(ms, this, &CtlSession::wake);
    return waitForWake();
}

void CtlSession::stop() {
    // Set before the cycle is cleared, so completions that run during clear() already see the
    // session as stopped. The final wake() covers waits with no request behind them, such as a
    // pause.
    m_stopped = true;
    // Every request's completion runs here with Cancelled.
    m_cycle->clear();
    wake();
}

QVector<PortEntry> CtlSession::openablePorts(QStringList& denied) {
    QVector<qint32> ports;
    const int count = m_comm->GetComPortList(ports);
    QVector<PortEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append({ports[i], m_platform->serial().deviceName(ports[i])});
    denied = m_platform->serial().deniedDevices();
    return entries;
}

std::optional<CtlSession::Found> CtlSession::search(const QVector<qint32>& ports,
                                                    const QVector<qint32>& rates) {
    std::optional<Found> found;
    m_cycle->lendLineToSearch();
    m_searching = true;
    cAutoComm scanner(*m_platform);
    scanner.InitComm(m_comm, m_searchTimer.get(),
                     Module1::BuildFrame(SearchReply::kProbeRequest).value());
    // A named device takes precedence over a list of ports, since the map then knows kDevicePort
    // alone. With neither, no list is set here.
    if (!m_line.device.isEmpty())
        scanner.SetPortList({kDevicePort});
    else if (!ports.isEmpty())
        scanner.SetPortList(ports);
    if (!rates.isEmpty())
        scanner.SetBaudList(rates);
    // A raw network port is tried at the line's rate, as the window tries it at the one chosen.
    scanner.SetFixedRate(m_line.rate);
    connect(&scanner, &cAutoComm::EndDetect, this, [this](int port, int rate, bool isOK) {
        const QString name =
            m_line.device.isEmpty() ? QStringLiteral("COM%1").arg(port) : m_line.device;
        m_diagnostics.line(QStringLiteral("%1, %2 bit/s: %3")
                               .arg(name)
                               .arg(rate)
                               .arg(isOK ? QCoreApplication::translate("Ctl", "模块应答")
                                         : QCoreApplication::translate("Ctl", "无应答")));
    });
    connect(&scanner, &cAutoComm::RecvData, this,
            [&scanner, &found](QByteArray& outData, bool& isContinue) {
                // An answer that is not the module's asks the scanner to continue. The first that
                // is fixes the port and rate in `found`, and its device name is filled in after
                // the scan.
                isContinue = !SearchReply::isModuleAnswer(outData, scanner.ProbeFrame());
                if (!isContinue)
                    found = Found{scanner.ComPort(), QString(), scanner.Baudrate()};
            });
    bool ended = false;
    connect(&scanner, &cAutoComm::AllOK, this, [this, &ended] {
        ended = true;
        wake();
    });
    scanner.StartAutoDetect();
    // A lost line also wakes this loop without ending the scan, hence the separate `ended` flag.
    while (!ended && waitForWake()) {
    }
    m_searching = false;
    m_searchTimer->setEnabled(false);
    m_comm->CloseComm();
    m_cycle->takeLineBack();
    if (found) {
        found->device = deviceOf(*found->port);
        // The number is cleared only after it has served to look up the device. For a device named
        // on the command line it is 1, an internal key that must not be reported as a port.
        if (!m_line.device.isEmpty())
            found->port.reset();
    }
    return found;
}

void CtlSession::AddMonitor(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_diagnostics.line(lines);
}

void CtlSession::showInformation(const QString& text) {
    m_diagnostics.line(QStringLiteral("qx40ctl: ") + text);
}

} // namespace Ctl
