#pragma once

#include "ctl/ctlarguments.h"
#include "ctl/ctlformat.h"
#include "protocol/replycycle.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class cComm;
class QEventLoop;
class QtPlatform;
class TickCounter;
class Timer;

namespace Ctl {

class Output;

// The line of one run: the real serial layer behind the window's port map (or a device named
// directly), the window's port object, its reply cycle with the queue, and the waits between.
// The monitor's lines (with -v) and the cycle's messages go to stderr.
class CtlSession : public QObject, private ReplyCycleHost {
    Q_OBJECT
public:
    CtlSession(const LineChoice& line, Output& diagnostics, bool verbose,
               QObject* parent = nullptr);
    // Closes the port.
    ~CtlSession() override;

    // How the command line named the line, "COM3" or the device path.
    QString lineName() const;
    // The device behind a port number of the run's port map.
    QString deviceOf(int port);
    // Opens the line at `rate`; false with the reason on stderr.
    bool open(int rate);
    // Closes the line and cancels every request under way or queued.
    void close();
    // Closes the line and opens it again at `rate`, keeping the requests queued meanwhile.
    bool reopen(int rate);
    // The rate the line was last opened at.
    int rate() const;

    ReplyCycle& cycle() { return *m_cycle; }
    // A timer and the tick count of the run's platform, for a poller on the cycle.
    std::unique_ptr<Timer> createTimer();
    const TickCounter& ticks() const;
    // Sends one request through the reply cycle and waits for its end.
    RequestOutcome request(int code, const ReplyCycle::Payload& payload);

    // Runs events until `wake`, a stop or the loss of the line; false after either.
    bool waitForWake();
    void wake();
    // Runs events for `ms`; false when stopped meanwhile.
    bool pause(int ms);
    // Cancels the request under way and every queued one; the waits return and nothing more is
    // sent. For a stop signal and a reader that went away.
    void stop();
    bool stopped() const { return m_stopped; }
    // The line went away outside a search (a device pulled, a network connection refused or
    // dropped): said once on stderr, every request cancelled, nothing more sent.
    bool lineLost() const { return m_lineLost; }

    // The port numbers that can be opened, each with its device, and the devices refused for
    // want of permission.
    QVector<PortEntry> openablePorts(QStringList& denied);

    struct Found {
        // The port number, none for a device named directly.
        std::optional<int> port;
        QString device;
        int rate;
    };
    // The window's search over `ports` (every port of the search when empty; the device alone
    // when one was named) at `rates` (the search's rates when empty), each attempt on stderr.
    std::optional<Found> search(const QVector<qint32>& ports, const QVector<qint32>& rates);

private:
    bool AllowMonitor() const override { return m_verbose; }
    void AddMonitor(const QString& text) override;
    void showInformation(const QString& text) override;

    int portNumber() const;

    LineChoice m_line;
    Output& m_diagnostics;
    bool m_verbose;
    std::unique_ptr<QtPlatform> m_platform;
    std::unique_ptr<Timer> m_pollTimer;
    std::unique_ptr<Timer> m_timer1;
    std::unique_ptr<Timer> m_deadline;
    std::unique_ptr<Timer> m_searchTimer;
    cComm* m_comm = nullptr;
    ReplyCycle* m_cycle = nullptr;
    QEventLoop* m_loop = nullptr;
    bool m_stopped = false;
    bool m_lineLost = false;
    bool m_searching = false;
};

} // namespace Ctl
