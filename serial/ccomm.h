#pragma once

#include "serial/seriallibrary.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVector>

class TickCounter;
class Timer;

// The one gateway to a serial port. Lists the ports that can be opened, opens one 8-N-1 with DTR
// and RTS on, writes frames, and gathers received bytes into its store as the serial library
// tells of their arrival, timing the silence after them on a timer its owner lends it (or, for
// the search, by polling on that timer; see `Reading`). `OnReceive` announces bytes added to the
// store; `OnComm` announces that the line has been silent for more than `FrameGap` ms after
// data: the silence is the only frame delimiter, the bytes are never looked into. `OnPortLost`
// announces that the open port's device went away; the port is closed by then, as by
// `CloseComm`.
class cComm : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadBufSize = 1024;
    static constexpr int kAccBufSize = 20480;
    static constexpr int kMaxPorts = 100;
    // The interval of the polling timer, in ms.
    static constexpr int kPollIntervalMs = 50;
    // The silence after data that ends a frame: more than this many ms.
    static constexpr qint32 FrameGap = 100;
    // The interval of the silence timer: the first whole ms past FrameGap.
    static constexpr int kSilenceTimerMs = FrameGap + 1;
    // The longest a burst can take to be announced after its last byte when polled: up to one
    // tick before that byte is read, then FrameGap and one tick more before a tick finds the
    // silence over.
    static constexpr int kPolledAnnounceMs = FrameGap + 2 * kPollIntervalMs;

    // How received bytes are gathered.
    enum class Reading {
        // Every arrival the library tells of is read at once, all of it, and the lent timer, a
        // single shot restarted by each arrival, ends the burst after the silence: nothing wakes
        // while the line is quiet.
        OnArrival,
        // The lent timer ticks every kPollIntervalMs; each tick makes one read and tests the
        // silence, so a burst is announced at the first tick more than FrameGap after the tick
        // that read its last bytes. The search counts its attempts and waits in these ticks.
        Polled,
    };

    enum OpenResult { Opened = 0, OpenFailed = 1, AlreadyOpen = 2, RateRefused = 3 };

    cComm(SerialLibrary& library, const TickCounter& ticks, QObject* parent = nullptr);
    ~cComm() override;

    // Keeps the timer as the port object's own: disables it and sets its interval for the way
    // of reading, kSilenceTimerMs or kPollIntervalMs.
    void InitObject(Timer* oFrmTimer);
    // OnArrival from construction. Reading what waits and ending a burst under way carry over.
    void setReading(Reading reading);
    Reading reading() const { return m_reading; }
    // Fills `outComPortList` with 100 entries, the openable port numbers first in ascending
    // order, the rest 0; returns how many could be opened.
    int GetComPortList(QVector<qint32>& outComPortList);
    // OpenFailed: the library failed to open or configure the port; RateRefused: the rate has no
    // baud code (no library call made).
    OpenResult OpenComm(int ComPort, int Baudrate);
    // Why the last OpenComm that returned OpenFailed or RateRefused failed: the failing library
    // call's result, or SerialLibrary::RateRefused for a rate without a baud code.
    SerialLibrary::Result OpenFailure() const { return m_openFailure; }
    // Closes the port; keeps the timer running and the received bytes, so a burst that came
    // before still ends.
    void CloseComm();
    // Writes the whole frame under a write time-out sized for 512 bytes at the port's rate,
    // then restores the previous time-out. Called only while a port is open.
    void SendData(QByteArray arrData);
    // Every byte received since the last call, oldest first; one byte of no meaning when none.
    QByteArray GetData();
    // The bytes GetData would hand out now (none when none), left in the store.
    QByteArray PeekData() const { return AccBuf.left(m_dataLen); }

    int DataLen() const { return m_dataLen; }
    // The rate the port was last asked to open at; 0 before the first open.
    int Baudrate() const { return m_requestedBaud; }
    bool PortOpen() const { return m_portOpen; }
    // How many ms longer than over a serial line a reply takes on the open port (a network
    // line's round trip); 0 when no port is open.
    int LineDelayMs() const;
    // False while the open port is a network line still connecting.
    bool LineReady() const;

signals:
    void OnComm();
    // Bytes were added to the store; their burst may still go on. Raised last, after the
    // reads and the silence test, so a subscriber may take the bytes, send and close.
    void OnReceive();
    void OnSend(QByteArray& SendBytes);
    void OnPortLost(int ComPort);

private:
    // SerialLibrary::Ok, or the result of the first library call that failed.
    int SetPortParam();
    void onTimerTick();
    void pollTick();
    void silenceTick();
    void onArrival(int port);
    // One read into the store, what does not fit dropped; a device gone closes the port. The
    // read's result (bytes read, 0 or less for none); `kept` grows by the bytes stored.
    int readOnce(int& kept);
    // Reads until the library has nothing more; when anything came, the silence is timed afresh
    // and OnReceive tells of what was stored. False when nothing came.
    bool takeArrivals();
    void restartSilence(int ms);
    // The rate the write time-outs are sized for: the port's own, or the one asked for when
    // the library reports none.
    int effectiveBaud();

    SerialLibrary& m_library;
    const TickCounter& m_ticks;

    QByteArray ReadBuf;
    qint32 LastRecvTick = 0;
    bool IsIdle = true;
    QByteArray AccBuf;
    qint32 m_dataLen = 0;
    bool m_portOpen = false;
    qint32 PortNo = 1;
    qint16 BaudCode = 12;
    qint16 ParityCode = 0;
    qint16 DataBitsCode = 3;
    qint16 StopBitsCode = 0;
    qint16 HwFlow = 0;
    qint16 SwFlow = 0;
    qint16 DtrState = 1;
    qint16 RtsState = 1;
    QPointer<Timer> oTimer;
    Reading m_reading = Reading::OnArrival;

    int m_requestedBaud = 0;
    SerialLibrary::Result m_openFailure = SerialLibrary::Ok;
};
