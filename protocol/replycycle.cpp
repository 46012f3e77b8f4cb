#include "protocol/replycycle.h"

#include "platform/timer.h"
#include "protocol/codec.h"
#include "serial/ccomm.h"

ReplyCycle::ReplyCycle(Timer& Timer1, ReplyCycleHost& host, QObject* parent)
    : QObject(parent), m_timer1(&Timer1), m_host(host) {
    connect(&Timer1, &Timer::tick, this, &ReplyCycle::onTimer1Tick);
}

void ReplyCycle::attach(cComm* oComm) {
    if (m_comm)
        disconnect(m_comm, nullptr, this, nullptr);
    m_comm = oComm;
    if (oComm)
        connect(oComm, &cComm::OnComm, this, &ReplyCycle::oComm_OnComm);
}

void ReplyCycle::SendCmd(const QString& text) {
    const std::optional<QByteArray> frame = Module1::BuildFrame(text);
    if (!frame || !m_comm)
        return;
    if (m_comm->PortOpen()) {
        m_comm->SendData(*frame);
        if (m_host.AllowMonitor())
            m_host.AddMonitor(QStringLiteral("发送: \r\n") + Module1::GetHEXString(*frame));
    } else {
        m_host.showInformation(QStringLiteral("串口未打开!"));
    }
}

void ReplyCycle::oComm_OnComm() {
    if (m_curCmd == kIgnoreReplies || !m_timer1)
        return;
    m_timer1->setEnabled(false);
    m_timer1->setEnabled(true);
}

void ReplyCycle::onTimer1Tick() {
    if (m_timer1)
        m_timer1->setEnabled(false);
    if (m_curCmd != kIgnoreReplies)
        ParseReply();
}

void ReplyCycle::ParseReply() {
    if (m_curCmd == kIgnoreReplies || !m_comm)
        return;
    m_recvBuf = m_comm->GetData();
    if (m_recvBuf.size() < 2)
        return;
    if (!Module1::CheckCRC(m_recvBuf, int(m_recvBuf.size())))
        return;
    m_host.decodeReply(m_curCmd, m_recvBuf, m_tempValue);
    if (m_host.AllowMonitor())
        m_host.AddMonitor(QStringLiteral("接收: \r\n") + Module1::GetHEXString(m_recvBuf));
}
