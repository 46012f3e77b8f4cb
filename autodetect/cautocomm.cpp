#include "autodetect/cautocomm.h"

#include "platform/platform.h"
#include "platform/timer.h"
#include "serial/ccomm.h"
#include "serial/rates.h"
#include "serial/rounding.h"

#include <algorithm>

namespace {

constexpr int kMinReplyWaitMs = 100;

} // namespace

cAutoComm::cAutoComm(Platform& platform, QObject* parent)
    : QObject(parent), m_platform(platform),
      m_baudList(Rates::kSearchRates.begin(), Rates::kSearchRates.end()) {
    for (int port = 1; port <= kLastPort; ++port)
        m_portList.append(port);
}

int cAutoComm::ReplyWait(int frameBytes, int rate) {
    const double wait = roundHalfEven(double(frameBytes) * Rates::kBitsPerByte / rate * 4.5 * 1000);
    return std::max(int(wait), kMinReplyWaitMs);
}

int cAutoComm::ComPort() const {
    return m_portIdx >= 0 && m_portIdx < m_portList.size() ? m_portList[m_portIdx] : 0;
}

int cAutoComm::Baudrate() const {
    return m_baudIdx >= 0 && m_baudIdx < m_baudList.size() ? m_baudList[m_baudIdx] : 0;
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
    const int lastIdx = int(m_baudList.size()) - 1;
    if (m_baudIdx >= lastIdx || m_portIdx < 0) {
        m_baudIdx = -1;
        ++m_portIdx;
        if (m_portIdx >= m_portList.size() || m_baudList.isEmpty()) {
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
        // Each attempt starts from an empty store: what is still there answers an earlier one.
        oComm->GetData();
        oComm->SendData(m_probeFrame);
        if (!letEventsRun())
            return;
        m_step = WaitingForReply;
        rearm(ReplyWait(int(m_probeFrame.size()), rate));
        return;
    }
    emit EndDetect(port, rate, false);
    // A refused rate touched no port: the port's other rates are still worth trying. A port that
    // does not open at all is left for the next one.
    if (result != cComm::RateRefused)
        m_baudIdx = lastIdx;
    rearm(kNextAttemptMs);
    m_step = AttemptDue;
}

void cAutoComm::replyWaitOver() {
    // Above 2400 bits/s the wait is shorter than the silence that ends a frame: a reply that has
    // begun to arrive is given the time to be announced before the attempt is given up.
    if (!m_inGrace && oComm->DataLen() > 0) {
        m_inGrace = true;
        rearm(kReplyGraceMs);
        return;
    }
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
