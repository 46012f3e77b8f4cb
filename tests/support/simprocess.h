#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The module simulator as a real process on a pseudo-terminal, for end-to-end tests. It is
// stopped when the object goes.
class SimulatorProcess {
public:
    explicit SimulatorProcess(QStringList arguments = {});
    ~SimulatorProcess();

    // Starts the simulator and waits (at most ten seconds) for the device path it prints.
    bool start();
    QString devicePath() const { return m_devicePath; }
    // Lines the simulator printed after the device path (a new path after a reconnect).
    QStringList laterLines();
    QProcess& process() { return m_process; }

private:
    QStringList m_arguments;
    QProcess m_process;
    QString m_devicePath;
};

// Writes the port map and the saved selections of the program's settings store (the store of
// the running executable's name), so a real platform made afterwards names `devicePath` as
// port `port`. Numbers 2 to 16 are pinned to a path that does not exist, so the machine's own
// serial devices stay out of the way of a search.
void pinSimulatorPort(const QString& devicePath, int port = 1, int comPortPosition = 0,
                      int baudratePosition = 5);

// True when another open of the device holds its exclusive lock, as the program's open does.
bool lockedElsewhere(const QString& device);
