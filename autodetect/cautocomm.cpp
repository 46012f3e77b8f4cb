#include "autodetect/cautocomm.h"

#include "platform/platform.h"
#include "platform/timer.h"
#include "serial/ccomm.h"
#include "serial/rates.h"
#include "serial/rounding.h"
#include "serial/seriallibrary.h"

#include <algorithm>

namespace {

constexpr int kMinReplyWaitMs = 100;

} // namespace

cAutoComm::cAutoComm(Platform& platform, QObject* parent)
    : QObject(parent), m_platform(platform),
      m_baudList(Rates::kSearchRates.begin(), Rates::kSearchRates.end()) {}

void cAutoComm::SetPortList(QVector<qint32> ports) {
    m_portList = std::move(ports);
    m_portsGiven = true;
}

QVector<qint32> cAutoComm::defaultPorts() {
    QVector<qint32> ports;
    for (int port = 1; port <= cComm::kMaxPorts; ++port) {
        if (port <= kLastPort ||
            m_platform.serial().lineKind(port) != SerialLibrary::LineKind::Serial)
            ports.append(port);
    }
    return ports;
}

QVector<qint32> cAutoComm::ratesOf(int port) {
    if (m_platform.serial().lineKind(port) != SerialLibrary::LineKind::RawNetwork)
        return m_baudList;
    if (m_fixedRate > 0)
        return {m_fixedRate};
    return m_baudList.isEmpty() ? m_baudList : QVector<qint32>{m_baudList.first()};
}

int cAutoComm::ReplyWait(int frameBytes, int rate) {
    const double wait = roundHalfEven(double(frameBytes) * Rates::kBitsPerByte / rate * 4.5 * 1000);
    return std::max(int(wait), kMinReplyWaitMs);
}

int cAutoComm::ComPort() const {
    return m_portIdx >= 0 && m_portIdx < m_portList.size() ? m_portList[m_portIdx] : 0;
}

int cAutoComm::Baudrate() const {
    return m_baudIdx >= 0 && m_baudIdx < m_portRates.size() ? m_portRates[m_baudIdx] : 0;
}

void cAutoComm::InitComm(cComm* oFrmComm, Timer* oFrmTimer, const QByteArray& arrSendBuff) {
    if (oFrmComm)
        oFrmComm->CloseComm();
    if (oFrmTimer) {
        oFrmTimer->setEnabled(false);
        oFrmTimer->setInterval(kReplyTakeMs);
    }
    detach();
    oComm = oFrmComm;
    oTimer = oFrmTimer;
    // The window subscribed to both when it loaded, so its handlers run before these: its tick
    // handler disables the timer, and the re-arming done here must have the last word.
    if (oComm) {
        // The attempts' waits and the grace are counted against a port object that polls.
        oComm->setReading(cComm::Reading::Polled);
        connect(oComm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm);
    }
    if (oTimer)
        connect(oTimer, &Timer::tick, this, &cAutoComm::oTimer_Tick);
    m_probeFrame = arrSendBuff;
    m_step = Idle;
    m_portIdx = -1;
    m_baudIdx = -1;
}

void cAutoComm::StartAutoDetect() {
    if (!m_portsGiven)
        m_portList = defaultPorts();
    m_step = AttemptDue;
    m_portIdx = -1;
    m_baudIdx = -1;
    if (oTimer)
        oTimer->setEnabled(true);
}

void cAutoComm::oComm_OnComm() {
    // Bytes already dropped as stale by the current attempt are no answer to it.
    if (!oComm || oComm->DataLen() == 0)
        return;
    rearm(kReplyTakeMs);
    m_step = ReplyComplete;
}

void cAutoComm::oTimer_Tick() {
    if (!oTimer)
        return;
    oTimer->setEnabled(false);
    if (!oComm)
        return;
    switch (m_step) {
    case AttemptDue:
        nextAttempt();
        break;
    case WaitingForLine:
        lineWaitOver();
        break;
    case WaitingForReply:
        replyWaitOver();
        break;
    case ReplyComplete:
        takeReply();
        break;
    default:
        break;
    }
}

void cAutoComm::nextAttempt() {
    if (m_baudIdx >= int(m_portRates.size()) - 1 || m_portIdx < 0) {
        m_baudIdx = -1;
        ++m_portIdx;
        if (m_portIdx >= m_portList.size()) {
            finish();
            return;
        }
        m_portRates = ratesOf(ComPort());
        if (m_portRates.isEmpty()) {
            finish();
            return;
        }
    }
    ++m_baudIdx;
    m_inGrace = false;
    const int port = ComPort();
    const int rate = Baudrate();
    emit StartDetect(port, rate);

    oComm->CloseComm();
    if (!letEventsRun())
        return;
    const cComm::OpenResult result = oComm->OpenComm(port, rate);
    if (oComm->PortOpen()) {
        if (oComm->LineReady()) {
            sendProbe();
            return;
        }
        // A network port connects first: the probe's wait starts once it can go out.
        m_step = WaitingForLine;
        rearm(cComm::kPollIntervalMs);
        return;
    }
    emit EndDetect(port, rate, false);
    // A refused rate touched no port: the port's other rates are still worth trying. A port that
    // does not open at all is left for the next one.
    if (result != cComm::RateRefused)
        skipPort();
    rearm(kNextAttemptMs);
    m_step = AttemptDue;
}

void cAutoComm::sendProbe() {
    // Each attempt starts from an empty store: what is still there answers an earlier one.
    oComm->GetData();
    oComm->SendData(m_probeFrame);
    if (!letEventsRun())
        return;
    m_step = WaitingForReply;
    rearm(ReplyWait(int(m_probeFrame.size()), Baudrate()) + oComm->LineDelayMs());
}

void cAutoComm::lineWaitOver() {
    if (!oComm->PortOpen()) {
        // The connection failed (the port object closed the port): no rate helps on this port.
        skipPort();
        rearm(kNextAttemptMs);
        m_step = AttemptDue;
        emit EndDetect(ComPort(), Baudrate(), false);
        return;
    }
    if (oComm->LineReady()) {
        sendProbe();
        return;
    }
    // The line's own connect time-out ends this wait.
    rearm(cComm::kPollIntervalMs);
}

void cAutoComm::skipPort() {
    m_baudIdx = int(m_portRates.size()) - 1;
}

void cAutoComm::replyWaitOver() {
    // Above 2400 bits/s the wait is shorter than the silence that ends a frame: a reply that has
    // begun to arrive is given the time to be announced before the attempt is given up.
    if (!m_inGrace && oComm->DataLen() > 0) {
        m_inGrace = true;
        rearm(kReplyGraceMs);
        return;
    }
    // A network port whose connection went meanwhile gives no answer at another rate either.
    if (!oComm->PortOpen())
        skipPort();
    oComm->CloseComm();
    rearm(kNextAttemptMs);
    m_step = AttemptDue;
    emit EndDetect(ComPort(), Baudrate(), false);
}

void cAutoComm::takeReply() {
    m_recvBytes = oComm->GetData();
    m_continueFlag = false;
    oComm->CloseComm();
    emit RecvData(m_recvBytes, m_continueFlag);
    // A reply that the handlers pass over is no answer: the attempt ends as if none had come.
    emit EndDetect(ComPort(), Baudrate(), !m_continueFlag);
    if (m_continueFlag) {
        rearm(kNextAttemptMs);
        m_step = AttemptDue;
    } else {
        finish();
    }
}

void cAutoComm::rearm(int ms) {
    if (!oTimer)
        return;
    oTimer->setEnabled(false);
    oTimer->setInterval(ms);
    oTimer->setEnabled(true);
}

bool cAutoComm::letEventsRun() {
    const QPointer<cAutoComm> self(this);
    m_platform.processPendingEvents();
    if (!self)
        return false;
    if (oComm && oTimer)
        return true;
    if (oComm)
        oComm->CloseComm();
    detach();
    m_step = Idle;
    return false;
}

void cAutoComm::detach() {
    if (oComm) {
        oComm->setReading(cComm::Reading::OnArrival);
        disconnect(oComm, nullptr, this, nullptr);
    }
    if (oTimer)
        disconnect(oTimer, nullptr, this, nullptr);
}

void cAutoComm::finish() {
    // A finished scanner hears nothing more, so a release that takes effect later is harmless.
    detach();
    m_step = Idle;
    emit AllOK();
}
