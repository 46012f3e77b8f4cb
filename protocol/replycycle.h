#pragma once

#include "protocol/modulemap.h"
#include "protocol/pendingcodes.h"
#include "protocol/replymatch.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <variant>

class cComm;
class Timer;

// What the command-and-reply cycle needs of the window (or other program) it belongs to.
class ReplyCycleHost {
public:
    virtual ~ReplyCycleHost() = default;
    virtual bool AllowMonitor() const = 0;
    virtual void AddMonitor(const QString& text) = 0;
    // A modal information box with the application's title.
    virtual void showInformation(const QString& text) = 0;
};

// How one request ended.
struct RequestOutcome {
    // NoReply: none came by its deadline. Unmatched: what came held more than one answer, so
    // which request each answers could not be told ("应答无法对应"); none is credited to it.
    // LateAnswer ends nothing: the answer to a request that had already ended unanswered, come
    // in the quiet window after it, so that it still reaches that request's controls.
    enum Kind { Answered, Exception, NoReply, Unmatched, Cancelled, LateAnswer };
    Kind kind = Cancelled;
    // The answering frame, CRC included, echo and stray bytes set aside: the answer (also a late
    // one), or the exception reply.
    QByteArray reply;
    // The Modbus exception code, for an exception.
    quint8 exceptionCode = 0;
};

// One request on the line at a time, each reply credited to the request it answers.
//
// Requests are queued and sent in order, each when the line is free: from its send it is
// outstanding until a burst that answers it (ReplyMatch) has been judged or its deadline has
// passed. Bytes that complete its answer (ReplyMatch::holdsCompleteReply) are taken and judged
// as soon as they are in the port object. Anything else waits for the end of its burst, which
// restarts the reply delay on `Timer1`, whose tick takes the bytes and judges them: an answer is
// logged and handed to its request's completion, which decodes it, an exception is logged with
// its meaning, whole frames of other units only ("其他设备的数据") and anything else
// ("接收数据无效") are logged and the request stays outstanding; a burst holding more than one
// answer ("应答无法对应") ends it unanswered. Only frames from the module's addresses
// (ReplyMatch::Sources) answer: 0, and the station address once read from the module or written to
// it on this port.
//
// Modbus-RTU numbers no transaction, so a request that ended without a credited answer (no reply
// by its deadline, or an ambiguous one) leaves the line out of step: its answer may still come.
// The queue then keeps a quiet window: the next request goes out only once the line has been
// silent for quietWindowMs of that request's deadline (other units' frames apart, which do not
// answer and would otherwise hold the queue for ever). Bytes in the window restart it and are
// judged against the unanswered request alone: its answer reaches its own controls, and anything
// else is logged. The request after the window has its answer judged only when its burst is over,
// so that a module catching up on requests it missed is seen as more than one answer in one burst
// and credits nothing. Once the window has passed, the unanswered request is forgotten: a reply
// that begins later still than its deadline and the window after it answers nothing, or, if the
// next request has the same answer shape, cannot be told from that request's own answer. Closing
// the port, a search and closing the window empty the queue and forget the module's address.
class ReplyCycle : public QObject {
    Q_OBJECT
public:
    // Received frames are ignored (a search owns the line).
    static constexpr int kIgnoreReplies = PendingCodes::kIgnoreReplies;
    // The interval of `Timer1` when the window loads: the wait after a burst before its bytes
    // are taken, in ms.
    static constexpr int kReplyDelayMs = 300;
    // How long the module may take to begin its answer, on top of the line times.
    static constexpr int kAnswerMarginMs = 2000;

    // Runs once per request with the outcome that ends it, unless its context object is gone by
    // then; it is the only way an answer leaves the queue. A request that ended unanswered runs
    // it once more, with LateAnswer, if its answer comes in the quiet window after it: a
    // completion that holds nothing past its request's end returns at once on that.
    using Completion = std::function<void(const RequestOutcome&)>;
    // What goes on the line: a request built by the core, or the hex command text a specified
    // button built from its text boxes.
    using Payload = std::variant<ModbusRequest, QString>;

    // `deadline` is the timer that ends the wait for each outstanding request, and the quiet
    // window after one that went unanswered.
    ReplyCycle(Timer& Timer1, Timer& deadline, ReplyCycleHost& host, QObject* parent = nullptr);

    // The port object the requests go through and the replies come from; it subscribes to its
    // bursts. The window attaches it when it loads.
    void attach(cComm* oComm);

    // Queues a request: `code` is its pending reply code (the decode of its answer, 0 when an
    // answer is only logged), `payload` what it sends. It is sent when every request queued
    // before it has ended; a hex command text that is no frame is cancelled at its turn unsent.
    // With no port open it ends at its turn with "串口未打开!" and Cancelled; while a search owns
    // the line it is cancelled at once.
    // `done` runs with its outcome unless `context` is gone by then; none for a request whose
    // outcome nobody awaits.
    void submit(int code, Payload payload, QObject* context, Completion done);

    // True while a request of this code is queued or outstanding.
    bool isPending(int code) const;
    // Requests queued or outstanding.
    int pendingCount() const;
    // Write requests (pending code kWrite) put on the line so far: a reading taken earlier may
    // no longer be what the module holds once this has moved.
    int writesSent() const { return m_writesSent; }

    // Judges the bytes already received, then cancels the outstanding request and every queued
    // one, in that order, and forgets the unanswered request, the quiet window and the module's
    // station address: later bytes answer nothing. For the port's close and the window's.
    void clear();
    // A search takes the line: the queue is emptied, received frames are ignored, and requests
    // submitted meanwhile are cancelled until `takeLineBack`. Frames stay ignored after it until
    // the next request goes out.
    void lendLineToSearch();
    void takeLineBack();

    // How long a request waits for its answer from its send, in ms: the reply delay, the
    // request's and its answer's line time at `rate` (10 bits a byte, rounded up), the silence
    // that ends the answer's burst as a polled port object announces it at the latest
    // (cComm::kPolledAnnounceMs, also when bytes are read on arrival, so a deadline does not
    // depend on how they are read), and `kAnswerMarginMs` for the module. An unknown rate counts
    // as the slowest, 300 bit/s.
    static int replyDeadlineMs(const QByteArray& request, int rate, int replyDelayMs);
    // The quiet window after a request of deadline `deadlineMs` went unanswered: the deadline
    // once more, so an answer that begins by twice the deadline after its request still reaches
    // that request's controls, and the time a burst that has begun takes to be announced at the
    // latest (cComm::kPolledAnnounceMs), so one under way as the window ends is seen in it.
    static int quietWindowMs(int deadlineMs);
    // Every request sent from now on waits `ms` for its answer instead, and a quiet window after
    // one follows from `ms`; none goes back to replyDeadlineMs. For a caller told how long to wait
    // (a command line's time-out).
    void setFixedDeadline(std::optional<int> ms) { m_fixedDeadlineMs = ms; }
    // The wait of the request sent last, in ms: its deadline, with a network line's round trip
    // (cComm::LineDelayMs) on top unless the deadline is fixed; 0 before the first on this port.
    int lastDeadlineMs() const { return m_lastDeadlineMs; }

    // The code of the request last sent; kIgnoreReplies while a search owns the line.
    int CurCmd() const { return m_curCmd; }
    // True while the queue holds its next request back until the line has been quiet.
    bool isQuiet() const { return m_quiet; }
    // The bytes of the burst judged last.
    const QByteArray& RecvBuf() const { return m_recvBuf; }

signals:
    // The quiet window has passed: requests go out again.
    void quietOver();

public:
    void oComm_OnComm();
    void oComm_OnReceive();
    void onTimer1Tick();
    void ParseReply();

private:
    struct Request {
        int code = 0;
        Payload payload;
        QPointer<QObject> context;
        Completion done;
    };
    struct Sent {
        int code = 0;
        QByteArray frame;
        // The request's own, for an answer that comes after it ended.
        QPointer<QObject> context;
        Completion done;
    };

    // Frames, writes and logs one request; shows "串口未打开!" when no port is open. The frame
    // written, or none when nothing was sent.
    std::optional<QByteArray> SendCmd(const Payload& payload);
    void sendNext();
    void takeEarlierBytes();
    // Judges one burst against the outstanding request, or in the quiet window against the
    // unanswered one, and ends the outstanding request when the burst answers it or is
    // ambiguous.
    void judge(const QByteArray& burst);
    // Logs the answer or exception to `to`, learns the station address from it, and ends `to`
    // when it is the outstanding request, or hands it a late answer when it has ended.
    void credit(const Sent& to, const ReplyMatch::Match& match);
    void onDeadline();
    // The outstanding request ends without a credited answer (NoReply or Unmatched); the quiet
    // window begins.
    void endUnanswered(RequestOutcome::Kind kind);
    // (Re)starts the quiet window.
    void keepQuiet();
    void onQuietEnd();
    void endQuiet();
    void finish(Request request, const RequestOutcome& outcome);
    void log(const QString& text);

    QPointer<cComm> m_comm;
    QPointer<Timer> m_timer1;
    QPointer<Timer> m_deadline;
    ReplyCycleHost& m_host;
    int m_curCmd = 0;
    QByteArray m_recvBuf;

    std::deque<Request> m_queue;
    std::optional<Request> m_outstanding;
    // What bytes are judged against: the outstanding request, or in the quiet window the request
    // that ended unanswered; none otherwise.
    std::optional<Sent> m_judgedAgainst;
    bool m_quiet = false;
    // The window's time is up, but a burst that came in it is still to be judged.
    bool m_quietTimeUp = false;
    // The deadline of the request last sent; 0 before the first on this port.
    int m_lastDeadlineMs = 0;
    // Set from a request that ended unanswered to the next credited answer: the request then
    // outstanding has its answer judged only when its burst is over.
    bool m_resynchronising = false;
    ReplyMatch::Sources m_sources;
    bool m_lineLent = false;
    int m_writesSent = 0;
    std::optional<int> m_fixedDeadlineMs;
};
