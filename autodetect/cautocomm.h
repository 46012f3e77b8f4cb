#pragma once

#include "protocol/replycycle.h"
#include "serial/ccomm.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVector>

class Platform;
class Timer;

// The automatic search: tries ports 1 to 16 and the network ports pinned above them (or the ports
// it is given) and, on each, the search rates (or the rates it is given), sending one probe per
// attempt until a module answers. A raw network port, whose rate is its device server's, is
// tried once, at the fixed rate; a network port is probed once its connection is up, and one
// whose connection fails is left for the next. A state machine on ticks of a borrowed timer,
// driving a borrowed port object, which polls while it is borrowed; it owns neither. Each event
// runs every subscriber before the scanner goes on; a handler of `RecvData` that sets `isContinue`
// lets the search go on.
//
// Borrowed objects are held by guarded pointers and looked at again after every point where
// pending window events run, so a window closed in the middle of a search leaves the scanner
// idle instead of using what the window released.
class cAutoComm : public QObject {
    Q_OBJECT
public:
    static constexpr int kLastPort = 16;
    // The reply delay the search leaves on its timer between attempts and after a reply.
    static constexpr int kNextAttemptMs = 10;
    static constexpr int kReplyTakeMs = ReplyCycle::kReplyDelayMs;
    // How long an attempt whose reply has begun to arrive keeps waiting for the port object to
    // announce it.
    static constexpr int kReplyGraceMs = cComm::kPolledAnnounceMs;

    // `platform` lets pending window events run at the two points of each attempt.
    explicit cAutoComm(Platform& platform, QObject* parent = nullptr);

    void InitComm(cComm* oFrmComm, Timer* oFrmTimer, const QByteArray& arrSendBuff);
    // The ports and the rates to try in place of the default ports (1 to kLastPort and the
    // network ports above) and the search rates, each in the order given; set before the search
    // starts. An empty list finds nothing.
    void SetPortList(QVector<qint32> ports);
    void SetBaudList(QVector<qint32> rates) { m_baudList = std::move(rates); }
    // The one rate tried on a raw network port (the rate chosen for the port); the first search
    // rate when none is given.
    void SetFixedRate(int rate) { m_fixedRate = rate; }
    // The first attempt begins one reply delay (kReplyTakeMs) later.
    void StartAutoDetect();

    // Between StartAutoDetect and the end of the search.
    bool Searching() const { return m_step != Idle; }
    // The port of the current attempt; 0 before the first.
    int ComPort() const;
    // The rate of the current attempt; 0 before the first.
    int Baudrate() const;
    const QByteArray& ProbeFrame() const { return m_probeFrame; }
    const QVector<qint32>& BaudList() const { return m_baudList; }

    // 4.5 times the time the request needs on the line at 10 bits per byte, in whole ms (a half
    // to the even neighbour), at least 100 ms.
    static int ReplyWait(int frameBytes, int rate);

signals:
    void RecvData(QByteArray& outData, bool& isContinue);
    void StartDetect(int CurCommPort, int CurBaudrate);
    void EndDetect(int CurCommPort, int CurBaudrate, bool isOK);
    void AllOK();

private:
    enum StepCode {
        Idle = 0,
        AttemptDue = 1,
        WaitingForReply = 2,
        ReplyComplete = 3,
        WaitingForLine = 4,
    };

    void oComm_OnComm();
    void oTimer_Tick();
    void nextAttempt();
    void replyWaitOver();
    void sendProbe();
    void lineWaitOver();
    // The current port's remaining rates are not tried.
    void skipPort();
    QVector<qint32> defaultPorts();
    QVector<qint32> ratesOf(int port);
    void takeReply();

    void rearm(int ms);
    // Lets pending window events run; false when the scanner or a borrowed object went meanwhile
    // and the tick must end without touching anything more.
    bool letEventsRun();
    void detach();
    void finish();

    Platform& m_platform;
    int m_step = Idle;
    QVector<qint32> m_portList;
    QVector<qint32> m_baudList;
    bool m_portsGiven = false;
    int m_fixedRate = 0;
    // The rates of the current port.
    QVector<qint32> m_portRates;
    int m_portIdx = -1;
    int m_baudIdx = -1;
    QByteArray m_probeFrame;
    QByteArray m_recvBytes;
    bool m_continueFlag = false;
    QPointer<cComm> oComm;
    QPointer<Timer> oTimer;
    // The reply wait of the current attempt ran out while its reply was still arriving.
    bool m_inGrace = false;
};
