#include "serial/qtseriallibrary.h"

#include "platform/timer.h"
#include "serial/global.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// Qt keeps what the driver delivered until it is read; the port object reads it all at each
// arrival (1024 bytes a tick while the search polls), so a few reads' worth is plenty. When it is
// full, Qt stops reading and the rest waits in the driver, which keeps memory bounded when a line
// floods us.
constexpr qint64 kDriverReadBuffer = 16384;

bool isPseudoTerminal(const QString& device) {
    return device.startsWith(QLatin1String("/dev/pts/")) ||
           device.startsWith(QLatin1String("/dev/ttys"));
}

QSerialPort::DataBits dataBitsOf(int mode) {
    switch (mode & 0x03) {
    case 0:
        return QSerialPort::Data5;
    case 1:
        return QSerialPort::Data6;
    case 2:
        return QSerialPort::Data7;
    default:
        return QSerialPort::Data8;
    }
}

QSerialPort::Parity parityOf(int mode) {
    switch (mode & 0x38) {
    case 0x08:
        return QSerialPort::OddParity;
    case 0x18:
        return QSerialPort::EvenParity;
    case 0x28:
        return QSerialPort::MarkParity;
    case 0x38:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

Rfc2217Codec::Parity comPortParityOf(int mode) {
    switch (parityOf(mode)) {
    case QSerialPort::OddParity:
        return Rfc2217Codec::Parity::Odd;
    case QSerialPort::EvenParity:
        return Rfc2217Codec::Parity::Even;
    case QSerialPort::MarkParity:
        return Rfc2217Codec::Parity::Mark;
    case QSerialPort::SpaceParity:
        return Rfc2217Codec::Parity::Space;
    default:
        return Rfc2217Codec::Parity::None;
    }
}

} // namespace

QtSerialLibrary::QtSerialLibrary(PortMap portMap, QObject* parent)
    : SerialLibrary(parent), m_portMap(std::move(portMap)) {}

QtSerialLibrary::~QtSerialLibrary() = default;

SerialLibrary::Result QtSerialLibrary::resultOf(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
        return Ok;
    case QSerialPort::DeviceNotFoundError:
    // On an open port: the device went away (an unplugged adapter, a closed pseudo-terminal).
    // Depending on how the read that noticed it ended, Qt reports one or the other.
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
        return NoDevice;
    case QSerialPort::PermissionError:
#ifdef Q_OS_WIN
        // Windows refuses the access to a port that another program has open.
        return Busy;
#else
        return NoPermission;
#endif
    case QSerialPort::OpenError:
        return Busy;
    case QSerialPort::NotOpenError:
        return NotOpen;
    default:
        return Failed;
    }
}

QtSerialLibrary::Port* QtSerialLibrary::openPort(int port) {
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? nullptr : it->second.get();
}

int QtSerialLibrary::sio_open(int port) {
    if (m_ports.count(port) || m_lines.count(port))
        return Busy;
    const QString named = m_portMap.devicePath(port);
    if (named.isEmpty())
        return NoDevice;
    if (NetworkEndpoint::looksLikeEndpoint(named)) {
        const std::optional<NetworkEndpoint> endpoint = NetworkEndpoint::parse(named);
        if (!endpoint)
            return NoDevice;
        auto line = std::make_unique<NetworkLine>(*endpoint, std::make_unique<TcpLineSocket>(),
                                                  std::make_unique<WindowTimer>(), m_ticks);
        // Queued, as for a serial port: a listener may close the number, which releases the line.
        connect(
            line.get(), &NetworkLine::changed, this, [this, port] { emit bytesArrived(port); },
            Qt::QueuedConnection);
        m_lines.emplace(port, std::move(line));
        m_losses.erase(port);
        return Ok;
    }
    // Lock files go by the device's name: another program's lock keeps us out only when we open
    // the device under its own name, not through a link to it.
    const QString path = PortMap::canonicalDevice(named);
    auto entry = std::make_unique<Port>();
    entry->path = path;
    entry->serial.setPortName(path);
    entry->serial.setReadBufferSize(kDriverReadBuffer);
#ifdef Q_OS_UNIX
    // A port listing opens and closes every number. Taking a device through Qt writes a lock
    // file to disk and sets the line up; here the device is only looked at, and it is taken by
    // the first call that uses it, which for the port object is the one that sets its rate.
    const Result result = lookAt(path);
#else
    const Result result = take(port, *entry);
#endif
    if (result != Ok)
        return result;
    m_ports.emplace(port, std::move(entry));
    return Ok;
}

#ifdef Q_OS_UNIX
SerialLibrary::Result QtSerialLibrary::lookAt(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case EACCES:
        case EPERM:
            return denied(path);
        // Another program opened it exclusively.
        case EBUSY:
            return Busy;
        case EISDIR:
            return NotSerialLine;
        default:
            return NoDevice;
        }
    }
    Result result = Ok;
    if (!::isatty(fd))
        result = NotSerialLine;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        result = Busy;
    ::close(fd);
    return result;
}
#endif

SerialLibrary::Result QtSerialLibrary::denied(const QString& path) {
    if (!m_denied.contains(path))
        m_denied << path;
    return NoPermission;
}

SerialLibrary::Result QtSerialLibrary::take(int port, Port& entry) {
    const QString& path = entry.path;
    if (!entry.serial.open(QIODevice::ReadWrite)) {
        const Result result = resultOf(entry.serial.error());
        if (result != NoPermission)
            return result;
#ifdef Q_OS_UNIX
        // Qt reports a lock file that another program holds (lock files go by the device's file
        // name alone) as a permission error too; only a device that is there and that this user
        // may not read and write is one that a group membership would open.
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0)
            return Busy;
        if (errno != EACCES)
            return NoDevice;
#endif
        return denied(path);
    }
#ifdef Q_OS_UNIX
    // Qt's lock file only keeps out programs that use the same lock files, and its exclusive
    // mode does not stop root. A device whose advisory lock another program holds (a terminal
    // program, a second instance of this tool) is busy too. The lock goes with the descriptor
    // when the port closes, so our own reopen is never refused.
    if (::flock(int(entry.serial.handle()), LOCK_EX | LOCK_NB) != 0) {
        entry.serial.close();
        return Busy;
    }
#endif
    entry.pseudoTerminal = isPseudoTerminal(path);
    connect(&entry.serial, &QSerialPort::errorOccurred, this,
            [this, port](QSerialPort::SerialPortError error) { onError(port, error); });
    // Queued: a listener that closes the number would otherwise release the Qt port inside its
    // own signal.
    connect(
        &entry.serial, &QSerialPort::readyRead, this, [this, port] { emit bytesArrived(port); },
        Qt::QueuedConnection);
    return Ok;
}

QtSerialLibrary::Port* QtSerialLibrary::usablePort(int port, int& result) {
    Port* p = openPort(port);
    if (!p) {
        result = NotOpen;
        return nullptr;
    }
    if (p->vanished) {
        result = NoDevice;
        return nullptr;
    }
    if (!p->serial.isOpen() && p->refused == Ok)
        p->refused = take(port, *p);
    result = p->refused;
    return result == Ok ? p : nullptr;
}

int QtSerialLibrary::sio_close(int port) {
    m_ports.erase(port);
    m_lines.erase(port);
    return Ok;
}

NetworkLine* QtSerialLibrary::networkLine(int port) {
    const auto it = m_lines.find(port);
    return it == m_lines.end() ? nullptr : it->second.get();
}

NetworkLine* QtSerialLibrary::usableLine(int port, int& result) {
    NetworkLine* line = networkLine(port);
    if (!line)
        return nullptr;
    if (line->state() == NetworkLine::State::Lost) {
        m_losses[port] = line->loss();
        result = NoDevice;
        return nullptr;
    }
    line->connectToServer();
    result = Ok;
    return line;
}

SerialLibrary::LineKind QtSerialLibrary::lineKind(int port) {
    const NetworkLine* line = networkLine(port);
    const std::optional<NetworkEndpoint> endpoint =
        line ? line->endpoint() : NetworkEndpoint::parse(m_portMap.devicePath(port));
    if (!endpoint)
        return LineKind::Serial;
    return endpoint->kind == NetworkEndpoint::Kind::Raw ? LineKind::RawNetwork
                                                        : LineKind::Rfc2217Network;
}

SerialLibrary::Loss QtSerialLibrary::lossOf(int port) const {
    const auto it = m_losses.find(port);
    return it == m_losses.end() ? Loss::DeviceGone : it->second;
}

bool QtSerialLibrary::lineReady(int port) {
    const NetworkLine* line = networkLine(port);
    return !line || line->state() == NetworkLine::State::Ready ||
           line->state() == NetworkLine::State::Lost;
}

int QtSerialLibrary::lineDelayMs(int port) {
    const NetworkLine* line = networkLine(port);
    return line ? line->delayMs() : 0;
}

int QtSerialLibrary::sio_ioctl(int port, int baud, int mode) {
    int result = Ok;
    if (NetworkLine* line = usableLine(port, result)) {
        const int rate = Global::CodeToBaud(baud);
        if (rate <= 0)
            return Failed;
        line->setLine(rate, dataBitsOf(mode), comPortParityOf(mode),
                      (mode & 0x04) ? Rfc2217Codec::StopBits::Two : Rfc2217Codec::StopBits::One);
        return Ok;
    }
    if (result != Ok)
        return result;
    Port* p = usablePort(port, result);
    if (!p)
        return result;
    const int rate = Global::CodeToBaud(baud);
    if (rate <= 0)
        return Failed;
    if (!p->serial.setBaudRate(rate))
        return RateRefused;
    const bool ok =
        p->serial.setDataBits(dataBitsOf(mode)) && p->serial.setParity(parityOf(mode)) &&
        p->serial.setStopBits((mode & 0x04) ? QSerialPort::TwoStop : QSerialPort::OneStop);
    return ok ? Ok : Failed;
}

int QtSerialLibrary::sio_flowctrl(int port, int mode) {
    int result = Ok;
    if (NetworkLine* line = usableLine(port, result)) {
        Rfc2217Codec::Control flow = Rfc2217Codec::Control::NoFlowControl;
        if (mode & 0x03)
            flow = Rfc2217Codec::Control::HardwareFlowControl;
        else if (mode & 0x0C)
            flow = Rfc2217Codec::Control::SoftwareFlowControl;
        line->setControl(flow);
        return Ok;
    }
    if (result != Ok)
        return result;
    Port* p = usablePort(port, result);
    if (!p)
        return result;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mode & 0x03)
        flow = QSerialPort::HardwareControl;
    else if (mode & 0x0C)
        flow = QSerialPort::SoftwareControl;
    return p->serial.setFlowControl(flow) ? Ok : Failed;
}

int QtSerialLibrary::setModemLine(int port, int mode, bool (QSerialPort::*setter)(bool),
                                  std::array<Rfc2217Codec::Control, 2> offOn) {
    int result = Ok;
    // A device server sets the line of its serial side, when it takes COM port control.
    if (NetworkLine* line = usableLine(port, result)) {
        line->setControl(offOn[mode ? 1 : 0]);
        return Ok;
    }
    if (result != Ok)
        return result;
    Port* p = usablePort(port, result);
    if (!p)
        return result;
    if ((p->serial.*setter)(mode != 0))
        return Ok;
    // A pseudo-terminal has no modem lines and refuses the request; there is nothing to set, so
    // the port opens like a real one.
    if (p->pseudoTerminal) {
        p->serial.clearError();
        return Ok;
    }
    return Failed;
}

int QtSerialLibrary::sio_DTR(int port, int mode) {
    return setModemLine(port, mode, &QSerialPort::setDataTerminalReady,
                        {Rfc2217Codec::Control::DtrOff, Rfc2217Codec::Control::DtrOn});
}

int QtSerialLibrary::sio_RTS(int port, int mode) {
    return setModemLine(port, mode, &QSerialPort::setRequestToSend,
                        {Rfc2217Codec::Control::RtsOff, Rfc2217Codec::Control::RtsOn});
}

int QtSerialLibrary::sio_getbaud(int port) {
    int result = Ok;
    if (const NetworkLine* line = networkLine(port))
        return line->rate();
    Port* p = usablePort(port, result);
    return p ? int(p->serial.baudRate()) : 0;
}

int QtSerialLibrary::sio_read(int port, char* buffer, int size) {
    int result = Ok;
    if (NetworkLine* line = networkLine(port)) {
        // What arrived before the line was lost is read first.
        const int n = line->read(buffer, size);
        if (n > 0 || line->state() != NetworkLine::State::Lost)
            return n;
        m_losses[port] = line->loss();
        return NoDevice;
    }
    Port* p = usablePort(port, result);
    return p ? int(p->serial.read(buffer, size)) : result;
}

int QtSerialLibrary::sio_write(int port, const char* buffer, int length) {
    int result = Ok;
    if (NetworkLine* line = usableLine(port, result))
        return line->write(QByteArrayView(buffer, length)) ? length : int(Failed);
    if (result != Ok)
        return result;
    Port* p = usablePort(port, result);
    if (!p)
        return result;
    const qint64 written = p->serial.write(buffer, length);
    if (written < 0)
        return Failed;
    const QDeadlineTimer deadline(p->writeTimeoutMs);
    while (p->serial.isOpen() && p->serial.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!p->serial.waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }
    return int(written);
}

int QtSerialLibrary::sio_GetWriteTimeouts(int port, qint32& ms) {
    // A network line never waits for its writes: the socket sends them from the event loop.
    if (networkLine(port)) {
        ms = 0;
        return Ok;
    }
    Port* p = openPort(port);
    if (!p)
        return NotOpen;
    ms = p->writeTimeoutMs;
    return Ok;
}

int QtSerialLibrary::sio_SetWriteTimeouts(int port, qint32 ms) {
    if (networkLine(port))
        return Ok;
    Port* p = openPort(port);
    if (!p)
        return NotOpen;
    p->writeTimeoutMs = ms;
    return Ok;
}

QString QtSerialLibrary::deviceName(int port) {
    return m_portMap.devicePath(port);
}

void QtSerialLibrary::onError(int port, QSerialPort::SerialPortError error) {
    // Qt raises a read error of a device that went away again on every wake-up of its read
    // notifier, a busy loop. Closing the Qt port stops it; the port number stays open for the
    // caller, whose next read reports the device gone. The Qt port is only closed here, inside
    // its own signal: it goes when the caller closes the number.
    if (resultOf(error) != NoDevice)
        return;
    if (Port* p = openPort(port)) {
        p->vanished = true;
        p->serial.close();
        // The next read reports it; the listener is told to make one.
        QMetaObject::invokeMethod(
            this, [this, port] { emit bytesArrived(port); }, Qt::QueuedConnection);
    }
}
