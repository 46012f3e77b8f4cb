#include "protocol/replycycle.h"

#include "platform/timer.h"
#include "protocol/codec.h"
#include "protocol/replymatch.h"
#include "serial/ccomm.h"
#include "serial/rates.h"

#include <cmath>
#include <utility>

namespace {

RequestOutcome ended(RequestOutcome::Kind kind) {
    RequestOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

} // namespace

ReplyCycle::ReplyCycle(Timer& Timer1, Timer& deadline, ReplyCycleHost& host, QObject* parent)
    : QObject(parent), m_timer1(&Timer1), m_deadline(&deadline), m_host(host) {
    connect(&Timer1, &Timer::tick, this, &ReplyCycle::onTimer1Tick);
    deadline.setEnabled(false);
    connect(&deadline, &Timer::tick, this, &ReplyCycle::onDeadline);
}

void ReplyCycle::attach(cComm* oComm) {
    if (m_comm)
        disconnect(m_comm, nullptr, this, nullptr);
    m_comm = oComm;
    if (oComm) {
        connect(oComm, &cComm::OnComm, this, &ReplyCycle::oComm_OnComm);
        connect(oComm, &cComm::OnReceive, this, &ReplyCycle::oComm_OnReceive);
    }
}

int ReplyCycle::replyDeadlineMs(const QByteArray& request, int rate, int replyDelayMs) {
    const int answerBytes =
        ReplyMatch::answerLength(request).value_or(ReplyMatch::kExceptionLength);
    const double bits = double(request.size() + answerBytes) * Rates::kBitsPerByte;
    const int lineMs = int(std::ceil(bits * 1000 / (rate > 0 ? rate : Rates::kHostRates.front())));
    return replyDelayMs + lineMs + cComm::kPolledAnnounceMs + kAnswerMarginMs;
}

int ReplyCycle::quietWindowMs(int deadlineMs) {
    return deadlineMs + cComm::kPolledAnnounceMs;
}

void ReplyCycle::submit(int code, Payload payload, QObject* context, Completion done) {
    Request request{code, std::move(payload), context, std::move(done)};
    if (m_lineLent) {
        finish(std::move(request), ended(RequestOutcome::Cancelled));
        return;
    }
    m_queue.push_back(std::move(request));
    sendNext();
}

bool ReplyCycle::isPending(int code) const {
    if (m_outstanding && m_outstanding->code == code)
        return true;
    for (const Request& request : m_queue) {
        if (request.code == code)
            return true;
    }
    return false;
}

int ReplyCycle::pendingCount() const {
    return int(m_queue.size()) + (m_outstanding ? 1 : 0);
}

void ReplyCycle::clear() {
    // What already came answers the request it was sent for: a reply that arrived whole before
    // the port went away still reaches its boxes.
    if (!m_lineLent)
        takeEarlierBytes();
    if (m_deadline)
        m_deadline->setEnabled(false);
    endQuiet();
    m_lastDeadlineMs = 0;
    m_resynchronising = false;
    m_sources = {};
    // Completions may submit again: the queue is emptied before any of them runs.
    std::optional<Request> outstanding = std::exchange(m_outstanding, std::nullopt);
    std::deque<Request> queued = std::exchange(m_queue, {});
    if (outstanding)
        finish(std::move(*outstanding), ended(RequestOutcome::Cancelled));
    for (Request& request : queued)
        finish(std::move(request), ended(RequestOutcome::Cancelled));
}

void ReplyCycle::lendLineToSearch() {
    m_lineLent = true;
    m_curCmd = kIgnoreReplies;
    clear();
}

void ReplyCycle::takeLineBack() {
    m_lineLent = false;
}

void ReplyCycle::sendNext() {
    while (!m_outstanding && !m_lineLent && !m_quiet && !m_queue.empty()) {
        // Bytes no request waits for are judged before the next one goes out, so they are
        // never credited to it; they may keep the line quiet.
        takeEarlierBytes();
        if (m_quiet || m_outstanding)
            return;
        Request next = std::move(m_queue.front());
        m_queue.pop_front();
        m_curCmd = next.code;
        m_judgedAgainst.reset();
        // The message box of a closed port lets window events run: a request submitted meanwhile
        // may already be on its way when this one ends.
        const std::optional<QByteArray> frame = SendCmd(next.payload);
        if (!frame) {
            finish(std::move(next), ended(RequestOutcome::Cancelled));
            continue;
        }
        m_judgedAgainst = Sent{next.code, *frame, next.context, next.done};
        if (next.code == PendingCodes::kWrite)
            ++m_writesSent;
        m_outstanding = std::move(next);
        if (m_deadline && m_comm && m_timer1) {
            // A network line adds its round trip (and, while it connects, the connect) to the
            // way of every reply.
            m_lastDeadlineMs = m_fixedDeadlineMs ? *m_fixedDeadlineMs
                                                 : replyDeadlineMs(*frame, m_comm->Baudrate(),
                                                                   m_timer1->interval()) +
                                                       m_comm->LineDelayMs();
            m_deadline->setEnabled(false);
            m_deadline->setInterval(m_lastDeadlineMs);
            m_deadline->setEnabled(true);
        }
    }
}

std::optional<QByteArray> ReplyCycle::SendCmd(const Payload& payload) {
    const std::optional<QByteArray> frame =
        std::holds_alternative<QString>(payload)
            ? Module1::BuildFrame(std::get<QString>(payload))
            : Module1::WithCRC(std::get<ModbusRequest>(payload).payload());
    if (!frame || !m_comm)
        return std::nullopt;
    if (!m_comm->PortOpen()) {
        m_host.showInformation(tr("串口未打开!"));
        return std::nullopt;
    }
    m_comm->SendData(*frame);
    log(tr("发送: \r\n") + Module1::GetHEXString(*frame));
    return frame;
}

void ReplyCycle::takeEarlierBytes() {
    if (!m_comm || m_comm->DataLen() == 0)
        return;
    // Their burst is judged now, not at the reply delay's tick.
    if (m_timer1)
        m_timer1->setEnabled(false);
    judge(m_comm->GetData());
}

void ReplyCycle::oComm_OnComm() {
    // A burst whose answer was taken at its last byte leaves nothing for the reply delay; a
    // delay armed then could fall into the next request's answer and take half of it.
    if (m_curCmd == kIgnoreReplies || !m_timer1 || !m_comm || m_comm->DataLen() == 0)
        return;
    m_timer1->setEnabled(false);
    m_timer1->setEnabled(true);
}

void ReplyCycle::oComm_OnReceive() {
    // Only for the request waiting, and only while the line is in step: a late answer to one
    // that has ended, like anything that is not a complete answer, is judged when its burst is
    // over.
    if (m_lineLent || !m_outstanding || !m_judgedAgainst || !m_comm || m_resynchronising)
        return;
    if (!ReplyMatch::holdsCompleteReply(m_judgedAgainst->frame, m_comm->PeekData(), m_sources))
        return;
    if (m_timer1)
        m_timer1->setEnabled(false);
    judge(m_comm->GetData());
    sendNext();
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
    // Bytes taken before a request went out leave nothing for this tick.
    if (m_comm->DataLen() == 0)
        return;
    judge(m_comm->GetData());
    sendNext();
}

void ReplyCycle::judge(const QByteArray& burst) {
    m_recvBuf = burst;
    const QByteArray request = m_judgedAgainst ? m_judgedAgainst->frame : QByteArray();
    const ReplyMatch::Match match = ReplyMatch::match(request, burst, m_sources);
    const QString hex = Module1::GetHEXString(burst);
    switch (match.kind) {
    case ReplyMatch::Match::Foreign:
        // Another unit's frame says nothing of this module: no wait ends, no quiet is broken.
        log(tr("其他设备的数据: ") + hex);
        if (m_quietTimeUp) {
            endQuiet();
            emit quietOver();
        }
        return;
    case ReplyMatch::Match::Answer:
    case ReplyMatch::Match::Exception:
        if (m_judgedAgainst) {
            credit(*std::exchange(m_judgedAgainst, std::nullopt), match);
            return;
        }
        break;
    case ReplyMatch::Match::Ambiguous:
        if (m_judgedAgainst) {
            log(tr("应答无法对应: ") + hex);
            if (m_outstanding)
                endUnanswered(RequestOutcome::Unmatched);
            else
                keepQuiet();
            return;
        }
        break;
    case ReplyMatch::Match::Invalid:
        break;
    }
    log(tr("接收数据无效: ") + hex);
    // Bytes no request waits for say the line is out of step.
    if (!m_outstanding)
        keepQuiet();
}

void ReplyCycle::credit(const Sent& to, const ReplyMatch::Match& match) {
    const bool answered = match.kind == ReplyMatch::Match::Answer;
    if (answered) {
        if (const std::optional<quint16> station =
                ReplyMatch::stationAddressIn(to.frame, match.frame))
            m_sources.stationAddress = station;
    }
    log(tr("接收: \r\n") + Module1::GetHEXString(m_recvBuf));
    if (!answered)
        log(tr("异常应答: ") + ReplyMatch::exceptionText(match.exceptionCode));
    // A late answer to a request whose deadline has passed reaches that request's controls, but
    // the request has already ended; the line stays quiet a while longer, from before the
    // completion runs, so a request it submits waits for the quiet too.
    if (!m_outstanding) {
        keepQuiet();
        if (answered && to.done && to.context)
            to.done({RequestOutcome::LateAnswer, match.frame, 0});
        return;
    }
    m_resynchronising = false;
    if (m_deadline)
        m_deadline->setEnabled(false);
    finish(*std::exchange(m_outstanding, std::nullopt),
           {answered ? RequestOutcome::Answered : RequestOutcome::Exception, match.frame,
            match.exceptionCode});
}

void ReplyCycle::onDeadline() {
    if (m_deadline)
        m_deadline->setEnabled(false);
    if (m_quiet) {
        onQuietEnd();
        return;
    }
    if (!m_outstanding)
        return;
    log(tr("无应答"));
    endUnanswered(RequestOutcome::NoReply);
    sendNext();
}

void ReplyCycle::endUnanswered(RequestOutcome::Kind kind) {
    // The window is kept before the completion runs: a request it submits waits for it.
    m_resynchronising = true;
    keepQuiet();
    finish(*std::exchange(m_outstanding, std::nullopt), ended(kind));
}

void ReplyCycle::keepQuiet() {
    // Nothing sent on this port yet: nothing can be out of step.
    if (!m_deadline || m_lastDeadlineMs <= 0)
        return;
    m_quiet = true;
    m_quietTimeUp = false;
    m_deadline->setEnabled(false);
    m_deadline->setInterval(quietWindowMs(m_lastDeadlineMs));
    m_deadline->setEnabled(true);
}

void ReplyCycle::onQuietEnd() {
    // A burst under way is judged when its silence is over: unless it is another unit's, it
    // starts the window again.
    if (m_comm && m_comm->DataLen() > 0) {
        m_quietTimeUp = true;
        return;
    }
    endQuiet();
    emit quietOver();
    sendNext();
}

void ReplyCycle::endQuiet() {
    m_quiet = false;
    m_quietTimeUp = false;
    m_judgedAgainst.reset();
}

void ReplyCycle::finish(Request request, const RequestOutcome& outcome) {
    if (request.done && request.context)
        request.done(outcome);
}

void ReplyCycle::log(const QString& text) {
    if (m_host.AllowMonitor())
        m_host.AddMonitor(text);
}
