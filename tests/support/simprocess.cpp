/*
 * Runs the simulator as a child process and prepares the settings and lock checks that tests need
 * around it. The first line on its standard output is the device path, which start() consumes;
 * laterLines() returns what follows, so start() has to come first.
 */
#include "simprocess.h"

#include "serial/qtplatform.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SimulatorProcess::SimulatorProcess(QStringList arguments) : m_arguments(std::move(arguments)) {}

SimulatorProcess::~SimulatorProcess() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first and kills only after three seconds; the second wait reaps the killed process.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool SimulatorProcess::start() {
    // Standard error goes to the test's own, leaving only standard output to be read here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(QX40SIM_PATH), m_arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine()) {
        // Each wait gets only the time left, so output without a line end cannot extend the
        // deadline.
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    m_devicePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return !m_devicePath.isEmpty();
}

QStringList SimulatorProcess::laterLines() {
    QStringList lines;
    // Takes the complete lines already buffered, without waiting for more.
    while (m_process.canReadLine())
        lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return lines;
}

void pinSimulatorPort(const QString& devicePath, int port, int comPortPosition,
                      int baudratePosition) {
    const std::unique_ptr<QSettings> settings = openUserSettings();
    settings->clear();
    for (int n = 1; n <= 16; ++n)
        settings->setValue(QStringLiteral("Ports/COM%1").arg(n),
                           n == port ? devicePath : QStringLiteral("/nonexistent/tty%1").arg(n));
    settings->setValue(QStringLiteral("Config/ComPort"), QString::number(comPortPosition));
    settings->setValue(QStringLiteral("Config/Baudrate"), QString::number(baudratePosition));
    // Written out now, so that a settings object opened later reads these values.
    settings->sync();
}

bool lockedElsewhere(const QString& device) {
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // flock belongs to the open file, so a lock held through another open in this same process is
    // noticed too. If the probe gets the lock, closing the descriptor releases it.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}
