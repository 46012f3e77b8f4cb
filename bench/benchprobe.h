#pragma once

#include "support/processstatus.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>

// What the whole-process benchmarks share, so the tool and its floor are measured the same way.
namespace BenchProbe {

inline qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Milliseconds since the launcher read the clock just before it started this process; the
// launcher passes its reading in QX40_BENCH_T0_NS (CLOCK_MONOTONIC is one clock for the machine).
inline double msSinceLaunch() {
    const qint64 t0 = qgetenv("QX40_BENCH_T0_NS").toLongLong();
    return t0 > 0 ? double(monotonicNs() - t0) / 1e6 : -1.0;
}

inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline void report(const char* key, double value) {
    std::printf("%s %.4f\n", key, value);
    std::fflush(stdout);
}

// Calls `painted` once, when the first window named `windowName` has been painted and its
// backing store flushed: the first paint of the window itself is followed, still inside the same
// repaint, by its children's paints and the flush; a zero timer runs once that has returned.
class PaintProbe : public QObject {
public:
    PaintProbe(QString windowName, std::function<void(QWidget*)> painted)
        : m_windowName(std::move(windowName)), m_painted(std::move(painted)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType() &&
            watched->objectName() == m_windowName) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow()) {
                m_done = true;
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, window, [this, window] { m_painted(window); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_windowName;
    std::function<void(QWidget*)> m_painted;
    bool m_done = false;
};

// After the window shows: the resident memory at +2 s, then `openPort`, one second to settle,
// and the CPU time of `idleSeconds` with the port open and nothing on the line.
inline void runSession(QWidget* window, int idleSeconds, std::function<bool()> openPort) {
    QTimer::singleShot(2000, Qt::PreciseTimer, window, [=] {
        report("rss_kib", double(statusKiB("VmRSS")));
        report("rss_anon_kib", double(statusKiB("RssAnon")));
        report("port_open", openPort() ? 1 : 0);
        QTimer::singleShot(1000, Qt::PreciseTimer, window, [=] {
            const double cpu0 = cpuSeconds();
            const qint64 wall0 = monotonicNs();
            QTimer::singleShot(idleSeconds * 1000, Qt::PreciseTimer, window, [=] {
                const double cpu = cpuSeconds() - cpu0;
                const double wall = double(monotonicNs() - wall0) / 1e9;
                report("idle_cpu_ms", cpu * 1000.0);
                report("idle_wall_s", wall);
                report("idle_core_percent", 100.0 * cpu / wall);
                QCoreApplication::exit(0);
            });
        });
    });
}

} // namespace BenchProbe
