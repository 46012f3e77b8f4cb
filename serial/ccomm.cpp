#include "serial/ccomm.h"

#include "platform/tickcounter.h"
#include "platform/timer.h"
#include "serial/global.h"
#include "serial/rounding.h"
#include "serial/seriallibrary.h"

#include <algorithm>

cComm::cComm(SerialLibrary& library, const TickCounter& ticks, QObject* parent)
    : QObject(parent), m_library(library), m_ticks(ticks) {
    ReadBuf = QByteArray(kReadBufSize, '\0');
    AccBuf = QByteArray(kAccBufSize, '\0');
    connect(&library, &SerialLibrary::bytesArrived, this, &cComm::onArrival);
}

cComm::~cComm() {
    if (oTimer)
        oTimer->setEnabled(false);
    CloseComm();
}

void cComm::InitObject(Timer* oFrmTimer) {
    if (oTimer)
        disconnect(oTimer, nullptr, this, nullptr);
    oFrmTimer->setEnabled(false);
    oFrmTimer->setInterval(m_reading == Reading::Polled ? kPollIntervalMs : kSilenceTimerMs);
    oTimer = oFrmTimer;
    connect(oFrmTimer, &Timer::tick, this, &cComm::onTimerTick);
}

void cComm::setReading(Reading reading) {
    if (reading == m_reading)
        return;
    m_reading = reading;
    if (!oTimer)
        return;
    oTimer->setEnabled(false);
    if (reading == Reading::Polled) {
        oTimer->setInterval(kPollIntervalMs);
        // As after an open: polling runs while a port is open, and after a close.
        oTimer->setEnabled(m_portOpen || !IsIdle);
        return;
    }
    oTimer->setInterval(kSilenceTimerMs);
    // Polling left bytes in the library that no arrival will tell of again; a burst under way
    // goes on being timed.
    if (!takeArrivals() && !IsIdle)
        oTimer->setEnabled(true);
}

int cComm::GetComPortList(QVector<qint32>& outComPortList) {
    outComPortList = QVector<qint32>(kMaxPorts, 0);
    int count = 0;
    for (int n = 1; n <= kMaxPorts; ++n) {
        if (m_library.sio_open(n) == SerialLibrary::Ok)
            outComPortList[count++] = n;
        m_library.sio_close(n);
    }
    return count;
}

namespace {

// A library result as one of the kinds the callers tell apart.
SerialLibrary::Result failureOf(int result) {
    switch (result) {
    case SerialLibrary::NoDevice:
    case SerialLibrary::NotOpen:
    case SerialLibrary::Busy:
    case SerialLibrary::NoPermission:
    case SerialLibrary::RateRefused:
    case SerialLibrary::NotSerialLine:
        return SerialLibrary::Result(result);
    default:
        return SerialLibrary::Failed;
    }
}

} // namespace

cComm::OpenResult cComm::OpenComm(int ComPort, int Baudrate) {
    if (m_portOpen)
        return AlreadyOpen;
    PortNo = ComPort;
    const int code = Global::BaudToCode(Baudrate);
    if (code == -1) {
        m_openFailure = SerialLibrary::RateRefused;
        return RateRefused;
    }
    BaudCode = qint16(code);
    m_requestedBaud = Baudrate;
    // Reading on arrival needs no timer for the open: bytes already waiting are told of.
    const bool polled = oTimer && m_reading == Reading::Polled;
    if (polled)
        oTimer->setEnabled(false);
    int result = m_library.sio_open(PortNo);
    if (result == SerialLibrary::Ok)
        result = SetPortParam();
    if (result != SerialLibrary::Ok) {
        m_library.sio_close(PortNo);
        m_openFailure = failureOf(result);
        return OpenFailed;
    }
    m_openFailure = SerialLibrary::Ok;
    m_portOpen = true;
    if (polled)
        oTimer->setEnabled(true);
    return Opened;
}

int cComm::SetPortParam() {
    const int lineMode = ParityCode | DataBitsCode | StopBitsCode;
    const int flowMode = (HwFlow == 1 ? 3 : 0) | (SwFlow == 1 ? 12 : 0);
    if (const int result = m_library.sio_ioctl(PortNo, BaudCode, lineMode);
        result != SerialLibrary::Ok)
        return result;
    if (const int result = m_library.sio_flowctrl(PortNo, flowMode); result != SerialLibrary::Ok)
        return result;
    if (const int result = m_library.sio_DTR(PortNo, DtrState); result != SerialLibrary::Ok)
        return result;
    if (HwFlow == 0) {
        if (const int result = m_library.sio_RTS(PortNo, RtsState); result != SerialLibrary::Ok)
            return result;
    }
    qint32 timeout = qint32(roundHalfEven(1000.0 / effectiveBaud()));
    timeout = std::max(timeout, 1) * 3;
    timeout = std::max(timeout, 100);
    m_library.sio_SetWriteTimeouts(PortNo, timeout);
    return SerialLibrary::Ok;
}

int cComm::effectiveBaud() {
    const int rate = m_library.sio_getbaud(PortNo);
    if (rate > 0)
        return rate;
    return m_requestedBaud > 0 ? m_requestedBaud : Global::CodeToBaud(BaudCode);
}

int cComm::LineDelayMs() const {
    return m_portOpen ? m_library.lineDelayMs(PortNo) : 0;
}

bool cComm::LineReady() const {
    return !m_portOpen || m_library.lineReady(PortNo);
}

void cComm::CloseComm() {
    m_library.sio_close(PortNo);
    m_portOpen = false;
}

void cComm::SendData(QByteArray arrData) {
    qint32 saved = 0;
    m_library.sio_GetWriteTimeouts(PortNo, saved);
    const double t = std::max(1000.0 / effectiveBaud(), 1.0);
    m_library.sio_SetWriteTimeouts(PortNo, qint32(roundHalfEven(t * 256 * 2)));
    m_library.sio_write(PortNo, arrData.constData(), int(arrData.size()));
    m_library.sio_SetWriteTimeouts(PortNo, saved);
    emit OnSend(arrData);
}

QByteArray cComm::GetData() {
    QByteArray copy = m_dataLen > 0 ? AccBuf.left(m_dataLen) : AccBuf.left(1);
    m_dataLen = 0;
    return copy;
}

void cComm::onTimerTick() {
    if (m_reading == Reading::Polled)
        pollTick();
    else
        silenceTick();
}

int cComm::readOnce(int& kept) {
    const int n = m_library.sio_read(PortNo, ReadBuf.data(), kReadBufSize);
    if (n == SerialLibrary::NoDevice && m_portOpen) {
        // The timer goes on as after any close, so a burst that ended just before still ends.
        CloseComm();
        emit OnPortLost(PortNo);
    }
    if (n > 0) {
        // The store has no room beyond its fixed size: later bytes of an overlong burst are
        // dropped, and the burst is still announced with what was kept.
        const int room = kAccBufSize - m_dataLen;
        const int stored = std::min(std::min(n, kReadBufSize), room);
        std::copy_n(ReadBuf.constData(), stored, AccBuf.data() + m_dataLen);
        m_dataLen += stored;
        kept += stored;
        IsIdle = false;
        LastRecvTick = qint32(m_ticks.GetTickCount());
    }
    return n;
}

bool cComm::takeArrivals() {
    int kept = 0;
    bool came = false;
    while (readOnce(kept) > 0)
        came = true;
    if (!came)
        return false;
    restartSilence(kSilenceTimerMs);
    if (kept > 0)
        emit OnReceive();
    return true;
}

void cComm::restartSilence(int ms) {
    if (!oTimer)
        return;
    oTimer->setInterval(ms);
    oTimer->setEnabled(true);
}

void cComm::pollTick() {
    int kept = 0;
    readOnce(kept);
    if (!IsIdle) {
        const quint32 now = m_ticks.GetTickCount();
        if (TickCounter::elapsed(quint32(LastRecvTick), now) > quint32(FrameGap)) {
            IsIdle = true;
            emit OnComm();
        }
    }
    if (kept > 0)
        emit OnReceive();
}

void cComm::onArrival(int port) {
    if (port != PortNo || m_reading != Reading::OnArrival)
        return;
    // Told once however much came: everything waiting is read now.
    takeArrivals();
}

void cComm::silenceTick() {
    // Bytes the library holds but has not yet told of belong to the burst.
    if (takeArrivals())
        return;
    const quint32 silent = TickCounter::elapsed(quint32(LastRecvTick), m_ticks.GetTickCount());
    if (!IsIdle && silent <= quint32(FrameGap)) {
        // The timer and the tick counter are different clocks: it may come a little early.
        restartSilence(kSilenceTimerMs - int(silent));
        return;
    }
    if (oTimer)
        oTimer->setEnabled(false);
    if (!IsIdle) {
        IsIdle = true;
        emit OnComm();
    }
}
