#pragma once

#include "serial/seriallibrary.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>

class VirtualClock;

// A serial library whose ports and line are scripted by the test. Every call is logged, bytes
// written are recorded with the write time-out in force, and received bytes are delivered by
// the test, at once or at a virtual time.
class ScriptedSerialLibrary final : public SerialLibrary {
    Q_OBJECT
public:
    struct Write {
        QByteArray bytes;
        qint32 timeoutMs;
        int baud;
    };
    // Answers a write on a port: called with the port, its rate and the bytes written.
    using Peer = std::function<void(int port, int baud, const QByteArray& written)>;

    explicit ScriptedSerialLibrary(VirtualClock& clock);

    // Makes port numbers openable (all others fail to open).
    void addPorts(std::initializer_list<int> ports);
    // The port's device goes away; an open port stays open, its reads report the device gone.
    void removePort(int port);
    // Makes a port exist but refuse to open for want of permission.
    void denyPort(int port);
    // Makes a call fail on a port with that result: "ioctl", "flowctrl", "DTR" or "RTS".
    void failCall(int port, const QString& call, int result = SerialLibrary::Failed);
    // The rate sio_getbaud reports for an open port; 0 stands for a library that reports none.
    void reportBaud(int port, int baud);
    void setPeer(int port, Peer peer) { m_ports[port].peer = std::move(peer); }
    // Makes a port a network line of that kind: after each open it connects for `connectMs` of
    // virtual time (lineReady is false meanwhile), and each reply takes `delayMs` longer.
    void makeNetworkPort(int port, LineKind kind, int connectMs = 0, int delayMs = 0);
    // The open network port's connection goes, for `why`: its reads report the line gone. The
    // port can be opened again.
    void loseLine(int port, Loss why);

    // Received bytes that wait for the next read. An open port tells of them as a real one
    // does: at once in virtual time, but from the clock's queue, never inside the call.
    void deliver(int port, const QByteArray& bytes);
    void deliverAfter(int port, qint64 delayMs, const QByteArray& bytes);

    bool isOpen(int port) const;
    int baud(int port) const;
    QVector<Write> writes(int port) const;
    qint32 writeTimeout(int port) const;
    // The levels last given to a port's DTR and RTS lines (1 on, 0 off), -1 when never set.
    int dtr(int port) const;
    int rts(int port) const;
    QStringList calls;

    int sio_open(int port) override;
    int sio_close(int port) override;
    int sio_ioctl(int port, int baud, int mode) override;
    int sio_flowctrl(int port, int mode) override;
    int sio_DTR(int port, int mode) override;
    int sio_RTS(int port, int mode) override;
    int sio_getbaud(int port) override;
    int sio_read(int port, char* buffer, int size) override;
    int sio_write(int port, const char* buffer, int length) override;
    int sio_GetWriteTimeouts(int port, qint32& ms) override;
    int sio_SetWriteTimeouts(int port, qint32 ms) override;
    QString deviceName(int port) override;
    QStringList deniedDevices() const override { return m_denied; }
    LineKind lineKind(int port) override { return portOf(port).kind; }
    Loss lossOf(int port) const override { return portOf(port).loss; }
    bool lineReady(int port) override;
    int lineDelayMs(int port) override { return portOf(port).open ? portOf(port).delayMs : 0; }

    int lineMode = -1;
    int flowMode = -1;

private:
    struct Port {
        // Added once: the number keeps naming its device after the device went away.
        bool known = false;
        bool exists = false;
        bool denied = false;
        bool open = false;
        bool vanished = false;
        int baud = 0;
        int reportedBaud = -1;
        int dtr = -1;
        int rts = -1;
        qint32 writeTimeout = 0;
        QByteArray inbound;
        QVector<Write> writes;
        QHash<QString, int> failing;
        Peer peer;
        LineKind kind = LineKind::Serial;
        int connectMs = 0;
        int delayMs = 0;
        qint64 readyAt = 0;
        Loss loss = Loss::DeviceGone;
    };
    // The port as the test left it, or one never touched (closed, nothing set or written).
    const Port& portOf(int port) const;
    // The result a configuring call gives on the port.
    int failure(const Port& p, const QString& call) const;
    // Tells of an arrival (or of the device gone) on an open port.
    void announce(int port);
    int log(const QString& call, int port, int result);

    VirtualClock& m_clock;
    std::map<int, Port> m_ports;
    QStringList m_denied;
};
