#include "sim/ptyline.h"

#include <QRandomGenerator>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#if defined(__linux__) && defined(TCGETS2)
// The kernel's termios2 (asm/termbits.h clashes with <termios.h>). Unlike cfgetospeed it also
// carries rates set with BOTHER, which is how Qt sets 43000 and 56000.
struct termios2 {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
#define QX40SIM_HAVE_TERMIOS2 1
#endif

PtyLine::PtyLine(QObject* parent) : QObject(parent) {
    reattachPoll_.setInterval(kReattachPollMs);
    connect(&reattachPoll_, &QTimer::timeout, this, &PtyLine::checkReattached);
    floodTimer_.setSingleShot(true);
    connect(&floodTimer_, &QTimer::timeout, this, [this] {
        flooding_ = false;
        updateWriteNotifier();
        emit floodFinished();
    });
}

PtyLine::~PtyLine() {
    close();
}

bool PtyLine::open(QString* error) {
    close();
    const auto fail = [&](const char* step) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(step), qt_error_string(errno));
        close();
        return false;
    };

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return fail("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail("grantpt/unlockpt");
    const char* name = ::ptsname(master_);
    if (!name)
        return fail("ptsname");
    slavePath_ = QString::fromLocal8Bit(name);
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl");

    // Raw 8N1 until the host configures the line; the slave keeps its termios between the
    // host's opens, and Qt restores these when it closes the port.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        return fail("open slave");
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::close(slave);

    readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &PtyLine::onReadable);
    writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &PtyLine::onWritable);
    // Nobody has the slave open yet: wait for the host as after a hang-up.
    hungUp_ = true;
    readNotifier_->setEnabled(false);
    reattachPoll_.start();
    return true;
}

void PtyLine::close() {
    reattachPoll_.stop();
    floodTimer_.stop();
    flooding_ = false;
    delete readNotifier_;
    readNotifier_ = nullptr;
    delete writeNotifier_;
    writeNotifier_ = nullptr;
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    out_.clear();
    hungUp_ = false;
}

int PtyLine::hostBaudRate() const {
    if (master_ < 0)
        return 0;
        // On Linux the termios requests on a master act on its slave, so this is the host's rate.
#ifdef QX40SIM_HAVE_TERMIOS2
    termios2 tio2{};
    if (::ioctl(master_, TCGETS2, &tio2) == 0)
        return int(tio2.c_ospeed);
#endif
    termios tio{};
    if (::tcgetattr(master_, &tio) != 0)
        return 0;
    const speed_t speed = ::cfgetospeed(&tio);
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
    return int(speed);
#else
    static constexpr struct {
        speed_t code;
        int rate;
    } kCodes[] = {{B300, 300},     {B600, 600},      {B1200, 1200},   {B2400, 2400},
                  {B4800, 4800},   {B9600, 9600},    {B19200, 19200}, {B38400, 38400},
                  {B57600, 57600}, {B115200, 115200}};
    for (const auto& entry : kCodes) {
        if (entry.code == speed)
            return entry.rate;
    }
    return 0;
#endif
}

bool PtyLine::write(const QByteArray& bytes) {
    if (!hostAttached())
        return false;
    if (out_.size() + bytes.size() > kMaxQueued)
        return false;
    out_.append(bytes);
    flushPendingOutput();
    return true;
}

void PtyLine::startFlood(int ms) {
    if (!isOpen())
        return;
    flooding_ = true;
    floodTimer_.start(ms);
    updateWriteNotifier();
}

void PtyLine::onReadable() {
    char chunk[512];
    while (true) {
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n > 0) {
            emit bytesReceived(QByteArray(chunk, n));
            // A slot may have closed the line.
            if (master_ < 0)
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // EIO (or 0): the host closed its side.
        enterHangUp();
        return;
    }
}

void PtyLine::onWritable() {
    flushPendingOutput();
    if (flooding_ && out_.isEmpty()) {
        quint32 junk[1024];
        while (true) {
            QRandomGenerator::global()->fillRange(junk);
            const ssize_t n = ::write(master_, junk, sizeof junk);
            if (n > 0 || (n < 0 && errno == EINTR))
                continue;
            if (n < 0 && errno == EIO) {
                enterHangUp();
                return;
            }
            break;
        }
    }
    updateWriteNotifier();
}

void PtyLine::flushPendingOutput() {
    while (!out_.isEmpty()) {
        const ssize_t n = ::write(master_, out_.constData(), size_t(out_.size()));
        if (n > 0) {
            out_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            out_.clear();
        break;
    }
    updateWriteNotifier();
}

void PtyLine::updateWriteNotifier() {
    if (writeNotifier_)
        writeNotifier_->setEnabled(hostAttached() && (flooding_ || !out_.isEmpty()));
}

void PtyLine::enterHangUp() {
    if (hungUp_)
        return;
    hungUp_ = true;
    out_.clear();
    // A hang-up stays readable until the slave is opened again; the notifiers would fire
    // without end, so a slow timer watches for the host coming back instead.
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    flushSlaveInput();
    reattachPoll_.start();
    emit hostClosed();
}

void PtyLine::flushSlaveInput() {
    // What the host left unread would otherwise greet it on its next open; a closed serial port
    // loses such bytes.
    const int slave = ::open(slavePath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        return;
    ::tcflush(slave, TCIFLUSH);
    ::close(slave);
}

void PtyLine::checkReattached() {
    pollfd pfd{master_, POLLIN, 0};
    if (master_ < 0 || ::poll(&pfd, 1, 0) < 0 || (pfd.revents & (POLLHUP | POLLERR)))
        return;
    hungUp_ = false;
    reattachPoll_.stop();
    readNotifier_->setEnabled(true);
    updateWriteNotifier();
    emit hostOpened();
    if (pfd.revents & POLLIN)
        onReadable();
}
