#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A serial device server in front of a device, for end-to-end tests: Debian's ser2net on the
// loopback interface, on a free port, with a configuration file of the test's own. It is
// stopped (this process's child, by its pid) when the object goes.
class DeviceServer {
public:
    enum class Mode { Raw, Rfc2217 };

    DeviceServer(Mode mode, QString devicePath);
    ~DeviceServer();

    // Starts the server and waits (at most ten seconds) until it takes connections. The port
    // is chosen at the first start and kept for the later ones.
    bool start();
    // Kills the server at once, as a power cut or a pulled cable would end it.
    void kill();
    // The endpoint as a port pin names it, "tcp://127.0.0.1:PORT" or "rfc2217://...".
    QString endpoint() const;
    // Why the last start failed, for the test's message.
    QString failure() const { return m_failure; }

private:
    bool writeConfiguration();
    bool takesConnections();

    Mode m_mode;
    QString m_devicePath;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_process;
    QString m_failure;
};
