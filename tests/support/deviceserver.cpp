/*
 * Runs a ser2net process between a serial device and a loopback TCP port for tests. A start finds
 * the program, writes its configuration into a temporary directory, launches it and then probes
 * the port until a connection succeeds. The port number is shared by the configuration, the probe
 * and the endpoint text, so the endpoint is meaningful only once a start has chosen it. Killing
 * the server leaves port and directory in place, so a later start serves the same endpoint again.
 */
#include "deviceserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A port the system has just given out and taken back: free unless another program takes it
// in the moment between.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    // Port 0 lets the system pick; the probe closes on return, which frees the number for ser2net.
    // A result of 0 means no port was found.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

DeviceServer::DeviceServer(Mode mode, QString devicePath)
    : m_mode(mode), m_devicePath(std::move(devicePath)) {}

DeviceServer::~DeviceServer() {
    kill();
}

QString DeviceServer::endpoint() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_mode == Mode::Raw ? QStringLiteral("tcp") : QStringLiteral("rfc2217"))
        .arg(m_port);
}

bool DeviceServer::writeConfiguration() {
    if (m_port == 0)
        m_port = freeLoopbackPort();
    QFile file(m_dir.filePath(QStringLiteral("ser2net.yaml")));
    if (m_port == 0 || !file.open(QIODevice::WriteOnly))
        return false;
    // One connection at a time, a new one taking the device from the old (the search connects
    // anew for every rate); no lock files, so parallel tests never meet in /var/lock.
    const QString accepter =
        m_mode == Mode::Raw ? QStringLiteral("tcp") : QStringLiteral("telnet(rfc2217),tcp");
    // The "%YAML" directive survives arg(), which replaces only a percent sign followed by a
    // digit. The device path goes in last, so no later arg() can alter it.
    const QString text = QStringLiteral("%YAML 1.1\n"
                                        "---\n"
                                        "default:\n"
                                        "  name: nouucplock\n"
                                        "  value: true\n"
                                        "  class: serialdev\n"
                                        "connection: &module\n"
                                        "  accepter: %1,127.0.0.1,%2\n"
                                        "  connector: serialdev,%3,9600n81,local\n"
                                        "  options:\n"
                                        "    kickolduser: true\n")
                             .arg(accepter)
                             .arg(m_port)
                             .arg(m_devicePath);
    // The file is flushed and closed as it goes out of scope, before start() launches the reader.
    return file.write(text.toUtf8()) > 0;
}

bool DeviceServer::start() {
    const QString program = QStandardPaths::findExecutable(
        QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (program.isEmpty()) {
        m_failure = QStringLiteral("ser2net is not installed (scripts/setup.sh installs it)");
        return false;
    }
    if (!m_dir.isValid() || !writeConfiguration()) {
        m_failure = QStringLiteral("no configuration file or no free port");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -n ser2net stays in the foreground, so m_process is the server itself and kill()
    // reaches it.
    m_process.start(program, {QStringLiteral("-n"), QStringLiteral("-c"),
                              m_dir.filePath(QStringLiteral("ser2net.yaml")), QStringLiteral("-P"),
                              m_dir.filePath(QStringLiteral("ser2net.pid"))});
    if (!m_process.waitForStarted(10000)) {
        m_failure = QStringLiteral("ser2net did not start");
        return false;
    }
    // A started process may not be listening yet, hence the probe.
    if (!takesConnections()) {
        m_failure = QStringLiteral("ser2net takes no connection on port %1").arg(m_port);
        kill();
        return false;
    }
    return true;
}

bool DeviceServer::takesConnections() {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200)) {
            socket.abort();
            return true;
        }
        // A refused connection returns at once; this wait paces the retries and lets QProcess
        // notice an early exit, which ends the loop before the deadline.
        m_process.waitForFinished(50);
    }
    return false;
}

void DeviceServer::kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waiting reaps the child and brings the state back to NotRunning, which a following start()
    // needs.
    m_process.waitForFinished(5000);
}
