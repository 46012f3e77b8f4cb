#pragma once

#include "serial/portmap.h"
#include "serial/seriallibrary.h"

#include <QObject>
#include <QSerialPort>

#include <map>
#include <memory>

// The serial library over Qt SerialPort. Port numbers name devices through the port map.
class QtSerialLibrary final : public QObject, public SerialLibrary {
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
    QString deviceName(int port) override;
    QStringList deniedDevices() const override { return m_denied; }

    // What a failure of a Qt port means to the library's callers.
    static Result resultOf(QSerialPort::SerialPortError error);

private:
    struct Port {
        QSerialPort serial;
        qint32 writeTimeoutMs = 100;
        bool pseudoTerminal = false;
        // The device went away under the open port.
        bool vanished = false;
    };

    // The open port of a number, or none. A port whose device went away stays listed (reads
    // report it) until the caller closes it.
    Port* openPort(int port);
    int setModemLine(int port, int mode, bool (QSerialPort::*setter)(bool));
    void onError(int port, QSerialPort::SerialPortError error);

    PortMap m_portMap;
    std::map<int, std::unique_ptr<Port>> m_ports;
    QStringList m_denied;
};
