#pragma once

#include "protocol/pendingcodes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class cComm;
class Timer;

// What the command-and-reply cycle needs of the window it belongs to.
class ReplyCycleHost {
public:
    virtual ~ReplyCycleHost() = default;
    virtual bool AllowMonitor() const = 0;
    virtual void AddMonitor(const QString& text) = 0;
    // A modal information box with the application's title.
    virtual void showInformation(const QString& text) = 0;
    // Decodes a reply that passed the length and CRC gates under the pending code.
    virtual void decodeReply(int CurCmd, const QByteArray& RecvBuf, float& TempValue) = 0;
};

// One request out, its reply in. A request is framed, written and logged; the end of each
// received burst restarts the reply delay on `Timer1`, whose tick takes the bytes, drops them
// when they are too short or fail the CRC, decodes them under the pending code and logs them.
// There is no queue and no matching other than the pending code `CurCmd`.
class ReplyCycle : public QObject {
    Q_OBJECT
public:
    // Received frames are ignored (a search owns the line).
    static constexpr int kIgnoreReplies = PendingCodes::kIgnoreReplies;
    // The interval of `Timer1` when the window loads: the wait after a burst before its bytes
    // are taken, in ms.
    static constexpr int kReplyDelayMs = 300;

    ReplyCycle(Timer& Timer1, ReplyCycleHost& host, QObject* parent = nullptr);

    // The port object the requests go through and the replies come from; it subscribes to its
    // bursts. The window attaches it when it loads.
    void attach(cComm* oComm);

    int CurCmd() const { return m_curCmd; }
    void setCurCmd(int code) { m_curCmd = code; }
    const QByteArray& RecvBuf() const { return m_recvBuf; }
    float TempValue() const { return m_tempValue; }

    // Frames, writes and logs one request; shows "串口未打开!" and sends nothing when no port is
    // open. A malformed text sends nothing (the panels only build well-formed ones).
    void SendCmd(const QString& text);

    void oComm_OnComm();
    void onTimer1Tick();
    void ParseReply();

private:
    QPointer<cComm> m_comm;
    QPointer<Timer> m_timer1;
    ReplyCycleHost& m_host;
    int m_curCmd = 0;
    QByteArray m_recvBuf;
    float m_tempValue = 0;
};
