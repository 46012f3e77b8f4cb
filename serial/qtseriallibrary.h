#pragma once

#include "platform/tickcounter.h"
#include "serial/networkline.h"
#include "serial/portmap.h"
#include "serial/seriallibrary.h"

#include <QSerialPort>

#include <array>
#include <map>
#include <memory>

// The serial library over Qt SerialPort. Port numbers name devices through the port map; a number
// pinned to a device server's endpoint is a network line over Qt Network instead, which opens
// without connecting (a port listing opens every number) and connects at its first setting.
class QtSerialLibrary final : public SerialLibrary {
    Q_OBJECT
public:
    explicit QtSerialLibrary(PortMap portMap, QObject* parent = nullptr);
    ~QtSerialLibrary() override;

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
    void rescanDevices() override { m_portMap.rescanOnNextLookup(); }
    QString deviceName(int port) override;
    QStringList deniedDevices() const override { return m_denied; }
    LineKind lineKind(int port) override;
    Loss lossOf(int port) const override;
    bool lineReady(int port) override;
    int lineDelayMs(int port) override;

    // What a failure of a Qt port means to the library's callers.
    static Result resultOf(QSerialPort::SerialPortError error);

private:
    struct Port {
        // The device's own path, its links followed (Qt keeps a shortened name).
        QString path;
        QSerialPort serial;
        qint32 writeTimeoutMs = 100;
        bool pseudoTerminal = false;
        // The device went away under the open port.
        bool vanished = false;
        // Why the device could not be taken, once that was tried.
        Result refused = Ok;
    };

    // The open port of a number, or none. A port whose device went away stays listed (reads
    // report it) until the caller closes it.
    Port* openPort(int port);
    // The open port of a number with its device taken (on first use), or none, with `result`
    // saying why.
    Port* usablePort(int port, int& result);
#ifdef Q_OS_UNIX
    // Whether the device could be taken now, without taking it: it is there and a terminal,
    // this user may read and write it, and no other program holds it exclusively or locked.
    Result lookAt(const QString& path);
#endif
    // Opens the device through Qt and holds it: Ok, or why not.
    Result take(int port, Port& entry);
    // Notes a device this user may not open.
    Result denied(const QString& path);
    // Sets DTR or RTS: through `setter` on a serial device, as the control `offOn` names for
    // `mode` 0 and 1 on a network line.
    int setModemLine(int port, int mode, bool (QSerialPort::*setter)(bool),
                     std::array<Rfc2217Codec::Control, 2> offOn);
    NetworkLine* networkLine(int port);
    // The network line of an open number, connecting from now on, or none; `result` says why
    // none, when the number is a network port whose line is lost.
    NetworkLine* usableLine(int port, int& result);
    void onError(int port, QSerialPort::SerialPortError error);

    PortMap m_portMap;
    std::map<int, std::unique_ptr<Port>> m_ports;
    // The network lines' clock, made before them and gone after them.
    MonotonicTickCounter m_ticks;
    std::map<int, std::unique_ptr<NetworkLine>> m_lines;
    // Why each network port's line was last lost, kept past its close until it opens again.
    std::map<int, Loss> m_losses;
    QStringList m_denied;
};
