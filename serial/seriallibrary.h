#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The serial port library as the port object uses it: every call takes the port number (1..100)
// first and reports 0 for success. Reads and writes never involve the window system's event loop
// beyond what the call itself needs, and a read returns at once. `bytesArrived` tells when a read
// is worth making, so nobody has to poll.
class SerialLibrary : public QObject {
    Q_OBJECT
public:
    // Call results: 0 success, below 0 a failure of that kind.
    enum Result {
        Ok = 0,
        // The number names no device, or its device is not (or no longer) there.
        NoDevice = -1,
        NotOpen = -2,
        // Another program holds the device.
        Busy = -3,
        // The device is there but this user may not open it.
        NoPermission = -4,
        Failed = -5,
        // The device does not take the rate asked for.
        RateRefused = -6,
        // The path names something that is no serial line: a file, a folder, /dev/null.
        NotSerialLine = -7,
    };

    // Why an open port's line went away, once a read has reported NoDevice.
    enum class Loss {
        // The device itself (an adapter pulled out, a pseudo-terminal closed).
        DeviceGone,
        // A network port's device server did not answer in time, refused the connection, has a
        // name that does not resolve, or cannot be reached.
        ConnectTimedOut,
        ConnectionRefused,
        HostNotFound,
        HostUnreachable,
        // The device server or the network closed a connection that was up.
        ConnectionDropped,
        // The device server does not take COM port control (RFC 2217).
        NoComPortControl,
    };
    // How a port reaches its module.
    enum class LineKind {
        Serial,
        // A device server's TCP port that passes the line through; its rate is the server's own.
        RawNetwork,
        // The same with COM port control: the rate is set on the server.
        Rfc2217Network,
    };

    explicit SerialLibrary(QObject* parent = nullptr) : QObject(parent) {}
    ~SerialLibrary() override = default;

    // 0: the port is open. Any other value: it is not, and says why.
    virtual int sio_open(int port) = 0;
    // Harmless on a port that is not open; the result is not looked at.
    virtual int sio_close(int port) = 0;
    // Rate by baud code 0..19 and line mode (data bits in bits 0-1, stop bits in bit 2, parity in
    // bits 3-5; 3 is 8N1). RateRefused when the device does not take the rate.
    virtual int sio_ioctl(int port, int baud, int mode) = 0;
    // Flow mode: 0 none, 3 hardware (CTS/RTS), 12 software (XON/XOFF), or 3 | 12.
    virtual int sio_flowctrl(int port, int mode) = 0;
    virtual int sio_DTR(int port, int mode) = 0;
    virtual int sio_RTS(int port, int mode) = 0;
    // The port's current rate in bits per second; 0 when unknown or not open.
    virtual int sio_getbaud(int port) = 0;
    // Copies at most `size` bytes that have arrived into `buffer` and returns their number at
    // once: 0 when nothing is waiting, below 0 on error or when the port is not open; NoDevice
    // when the open port's device has gone away (the port stays open until it is closed).
    virtual int sio_read(int port, char* buffer, int size) = 0;
    // Hands the bytes to the port, waiting at most the write time-out.
    virtual int sio_write(int port, const char* buffer, int length) = 0;
    virtual int sio_GetWriteTimeouts(int port, qint32& ms) = 0;
    virtual int sio_SetWriteTimeouts(int port, qint32 ms) = 0;

    // Makes the next port listing look for the machine's devices anew, however recent the last
    // look: a device that appeared since gets the lowest free number then.
    virtual void rescanDevices() {}
    // The device a port number names, for the operator (a tooltip); empty when none.
    virtual QString deviceName(int port) = 0;
    // The devices that exist but refused to open for want of permission, in the order of their
    // first refusal, each once: a user outside the group that owns the serial devices.
    virtual QStringList deniedDevices() const { return {}; }

    // The kind of line a port number names; Serial when it names none.
    virtual LineKind lineKind(int port) {
        Q_UNUSED(port);
        return LineKind::Serial;
    }
    // Why the port's line went away, told after a read reported NoDevice (also once the port
    // is closed, until it is opened again).
    virtual Loss lossOf(int port) const {
        Q_UNUSED(port);
        return Loss::DeviceGone;
    }
    // False while an open network port is still connecting: what is written waits for it.
    virtual bool lineReady(int port) {
        Q_UNUSED(port);
        return true;
    }
    // How many ms longer than over a serial line a reply takes on an open port (the network's
    // round trip); 0 for a serial line.
    virtual int lineDelayMs(int port) {
        Q_UNUSED(port);
        return 0;
    }

signals:
    // Bytes have arrived on an open port, or its device went away: a read now gets them, or
    // reports the device gone. Told once however much came, and later, from the event loop,
    // never inside a call of the library, so a listener may read, write and close at once. A
    // read may find nothing: what arrived may have been read already.
    void bytesArrived(int port);
};
