#pragma once

#include "serial/seriallibrary.h"
#include "support/manualtime.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// A fuzz target's own line (with the manual clock and timers of support/manualtime.h): cheaper than
// the tests' scripted backend (nothing is logged, so millions of inputs keep memory flat) and
// driven only by the target.

// Port 1 exists; what the target delivers waits for the port object's reads.
class FuzzLine final : public SerialLibrary {
public:
    int sio_open(int port) override {
        if (port != 1 || m_open)
            return -1;
        m_open = true;
        return 0;
    }
    int sio_close(int port) override {
        if (port == 1)
            m_open = false;
        return 0;
    }
    int sio_ioctl(int, int, int) override { return m_open ? 0 : -1; }
    int sio_flowctrl(int, int) override { return m_open ? 0 : -1; }
    int sio_DTR(int, int) override { return m_open ? 0 : -1; }
    int sio_RTS(int, int) override { return m_open ? 0 : -1; }
    int sio_getbaud(int) override { return m_open ? 9600 : 0; }
    int sio_read(int port, char* buffer, int size) override {
        if (port != 1 || !m_open)
            return NotOpen;
        const int n = std::min(size, int(inbound.size()));
        std::copy_n(inbound.constData(), n, buffer);
        inbound.remove(0, n);
        handedOut += n;
        return n;
    }
    int sio_write(int, const char*, int length) override {
        written += length;
        return m_open ? length : -1;
    }
    int sio_GetWriteTimeouts(int, qint32& ms) override {
        ms = m_writeTimeout;
        return 0;
    }
    int sio_SetWriteTimeouts(int, qint32 ms) override {
        m_writeTimeout = ms;
        return 0;
    }
    QString deviceName(int) override { return {}; }

    QByteArray inbound;
    qint64 handedOut = 0;
    qint64 written = 0;

private:
    bool m_open = false;
    qint32 m_writeTimeout = 0;
};

// A broken invariant is a finding: libFuzzer reports the abort with the input that caused it.
[[noreturn]] inline void fuzzFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}
#define FUZZ_REQUIRE(condition) ((condition) ? void() : fuzzFailed(#condition, __FILE__, __LINE__))
