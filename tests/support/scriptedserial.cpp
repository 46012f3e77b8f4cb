/*
 * Plays a serial driver in memory: the test scripts a record for each port, and the sio_ calls
 * read and change that record. A write is stored and handed to the port's peer, which can schedule
 * a reply on the virtual clock. The reply lands in the port's inbound buffer, a queued signal
 * tells of it, and a later read drains the buffer. A port has to be added or denied before an open
 * can find it.
 */
#include "scriptedserial.h"

#include "serial/global.h"
#include "virtualtime.h"

#include <algorithm>

ScriptedSerialLibrary::ScriptedSerialLibrary(VirtualClock& clock) : m_clock(clock) {}

void ScriptedSerialLibrary::addPorts(std::initializer_list<int> ports) {
    for (int port : ports) {
        m_ports[port].known = true;
        m_ports[port].exists = true;
    }
}

void ScriptedSerialLibrary::removePort(int port) {
    Port& p = m_ports[port];
    p.exists = false;
    // Set only on an open port, and cleared by closing it: adding the port again does not revive
    // the handle that was open.
    p.vanished = p.open;
    announce(port);
}

// Sets the line's traits only; the port needs addPorts as well before it can open.
void ScriptedSerialLibrary::makeNetworkPort(int port, LineKind kind, int connectMs, int delayMs) {
    Port& p = m_ports[port];
    p.kind = kind;
    p.connectMs = connectMs;
    p.delayMs = delayMs;
}

void ScriptedSerialLibrary::loseLine(int port, Loss why) {
    Port& p = m_ports[port];
    // The port still exists, so closing and opening it again works, unlike after removePort.
    p.loss = why;
    p.vanished = p.open;
    announce(port);
}

bool ScriptedSerialLibrary::lineReady(int port) {
    const Port& p = portOf(port);
    return !p.open || m_clock.now() >= p.readyAt;
}

void ScriptedSerialLibrary::denyPort(int port) {
    m_ports[port].known = true;
    m_ports[port].exists = true;
    m_ports[port].denied = true;
}

void ScriptedSerialLibrary::failCall(int port, const QString& call, int result) {
    // A later result for the same call replaces this one, so passing Ok lifts the failure.
    m_ports[port].failing.insert(call, result);
}

void ScriptedSerialLibrary::reportBaud(int port, int baud) {
    m_ports[port].reportedBaud = baud;
}

void ScriptedSerialLibrary::deliver(int port, const QByteArray& bytes) {
    m_ports[port].inbound.append(bytes);
    announce(port);
}

void ScriptedSerialLibrary::announce(int port) {
    // Whether the port is open is checked now, not when the signal fires, so a close in between
    // does not hold it back.
    if (isOpen(port))
        m_clock.schedule(0, this, [this, port] { emit bytesArrived(port); });
}

void ScriptedSerialLibrary::deliverAfter(int port, qint64 delayMs, const QByteArray& bytes) {
    m_clock.schedule(delayMs, this, [this, port, bytes] { deliver(port, bytes); });
}

const ScriptedSerialLibrary::Port& ScriptedSerialLibrary::portOf(int port) const {
    // One shared default record, so that asking about an untouched port adds nothing to the map.
    static const Port untouched;
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? untouched : it->second;
}

bool ScriptedSerialLibrary::isOpen(int port) const {
    return portOf(port).open;
}

int ScriptedSerialLibrary::baud(int port) const {
    return portOf(port).baud;
}

QVector<ScriptedSerialLibrary::Write> ScriptedSerialLibrary::writes(int port) const {
    return portOf(port).writes;
}

qint32 ScriptedSerialLibrary::writeTimeout(int port) const {
    return portOf(port).writeTimeout;
}

int ScriptedSerialLibrary::dtr(int port) const {
    return portOf(port).dtr;
}

int ScriptedSerialLibrary::rts(int port) const {
    return portOf(port).rts;
}

int ScriptedSerialLibrary::failure(const Port& p, const QString& call) const {
    // A closed or vanished port comes before a scripted failure, which shows only on a working
    // port.
    if (!p.open || p.vanished)
        return NotOpen;
    return p.failing.value(call, Ok);
}

int ScriptedSerialLibrary::log(const QString& call, int port, int result) {
    calls << QStringLiteral("%1 %2").arg(call).arg(port);
    return result;
}

int ScriptedSerialLibrary::sio_open(int port) {
    Port& p = m_ports[port];
    if (!p.exists)
        return log(QStringLiteral("open"), port, NoDevice);
    if (p.open)
        return log(QStringLiteral("open"), port, Busy);
    if (p.denied) {
        const QString device = deviceName(port);
        // Repeated attempts to open the port list its device once.
        if (!m_denied.contains(device))
            m_denied << device;
        return log(QStringLiteral("open"), port, NoPermission);
    }
    p.open = true;
    // Opened at 1000 with connectMs 200, the line is ready from 1200 on; with 0 it is ready at
    // once.
    p.readyAt = m_clock.now() + p.connectMs;
    // Bytes that came while the port was closed are there for its first read.
    if (!p.inbound.isEmpty())
        announce(port);
    return log(QStringLiteral("open"), port, Ok);
}

int ScriptedSerialLibrary::sio_close(int port) {
    // Unread bytes, rate and line levels outlast the close.
    m_ports[port].open = false;
    m_ports[port].vanished = false;
    return log(QStringLiteral("close"), port, Ok);
}

int ScriptedSerialLibrary::sio_ioctl(int port, int baud, int mode) {
    Port& p = m_ports[port];
    if (const int result = failure(p, QStringLiteral("ioctl")); result != Ok)
        return log(QStringLiteral("ioctl"), port, result);
    // The caller passes a rate code; the record keeps the rate itself, which peers and recorded
    // writes are given.
    p.baud = Global::CodeToBaud(baud);
    lineMode = mode;
    return log(QStringLiteral("ioctl"), port, Ok);
}

int ScriptedSerialLibrary::sio_flowctrl(int port, int mode) {
    Port& p = m_ports[port];
    if (const int result = failure(p, QStringLiteral("flowctrl")); result != Ok)
        return log(QStringLiteral("flowctrl"), port, result);
    flowMode = mode;
    return log(QStringLiteral("flowctrl"), port, Ok);
}

int ScriptedSerialLibrary::sio_DTR(int port, int mode) {
    Port& p = m_ports[port];
    if (const int result = failure(p, QStringLiteral("DTR")); result != Ok)
        return log(QStringLiteral("DTR"), port, result);
    p.dtr = mode;
    return log(QStringLiteral("DTR"), port, Ok);
}

int ScriptedSerialLibrary::sio_RTS(int port, int mode) {
    Port& p = m_ports[port];
    if (const int result = failure(p, QStringLiteral("RTS")); result != Ok)
        return log(QStringLiteral("RTS"), port, result);
    p.rts = mode;
    return log(QStringLiteral("RTS"), port, Ok);
}

int ScriptedSerialLibrary::sio_getbaud(int port) {
    const Port& p = m_ports[port];
    if (!p.open)
        return 0;
    // Negative means no rate was scripted, so a scripted 0 is still reported as 0.
    return p.reportedBaud >= 0 ? p.reportedBaud : p.baud;
}

int ScriptedSerialLibrary::sio_read(int port, char* buffer, int size) {
    Port& p = m_ports[port];
    // Tested first because a vanished port still counts as open; its waiting bytes are not handed
    // out.
    if (p.vanished)
        return NoDevice;
    if (!p.open)
        return NotOpen;
    const int n = std::min(size, int(p.inbound.size()));
    std::copy_n(p.inbound.constData(), n, buffer);
    // With 10 bytes waiting and room for 4, 4 are returned and 6 stay, without a new signal for
    // them.
    p.inbound.remove(0, n);
    return n;
}

int ScriptedSerialLibrary::sio_write(int port, const char* buffer, int length) {
    Port& p = m_ports[port];
    // Logged before the check, so a refused write shows in the calls but not among the writes.
    calls << QStringLiteral("write %1").arg(port);
    if (!p.open || p.vanished)
        return NotOpen;
    const QByteArray bytes(buffer, length);
    p.writes.append({bytes, p.writeTimeout, p.baud});
    // Runs inside the write, after the record is made, so a peer that looks at the writes finds
    // this one.
    if (p.peer)
        p.peer(port, p.baud, bytes);
    return length;
}

int ScriptedSerialLibrary::sio_GetWriteTimeouts(int port, qint32& ms) {
    ms = m_ports[port].writeTimeout;
    return Ok;
}

int ScriptedSerialLibrary::sio_SetWriteTimeouts(int port, qint32 ms) {
    m_ports[port].writeTimeout = ms;
    return Ok;
}

QString ScriptedSerialLibrary::deviceName(int port) {
    return m_ports[port].known ? QStringLiteral("/dev/scripted%1").arg(port) : QString();
}
