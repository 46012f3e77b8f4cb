#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace Ctl {

// Text to one of the process's file descriptors (stdout, stderr) in UTF-8, each write handed to
// the system at once. A reader that has gone away (a closed pipe: `| head`) is noted, once,
// instead of ending the program by SIGPIPE before its port is closed.
class Output {
public:
    explicit Output(int fd) : m_fd(fd) {}

    // Each text followed by a line break; false once the reader has gone.
    bool lines(const QStringList& texts);
    bool line(const QString& text) { return lines({text}); }
    bool broken() const { return m_broken; }

    // Runs once, when the reader is found gone.
    std::function<void()> onBroken;

private:
    int m_fd;
    bool m_broken = false;
};

// SIGINT and SIGTERM become a notice in the event loop, so the program closes its port before it
// ends; SIGPIPE is ignored from `install` on, so a write to a gone reader fails instead.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    bool install();
    // The signal received last, 0 for none.
    int received() const { return m_received; }

signals:
    void stopRequested();

private:
    void onNotice();

    int m_received = 0;
};

// How the program ends: its exit code, or the signal that stopped it.
struct Ending {
    int exitCode = 0;
    int signal = 0;
};

// Ends the process by the signal with its default action (as the shell expects of a program a
// signal stopped: a loop around it stops too), or returns the exit code.
int conclude(const Ending& ending);

} // namespace Ctl
