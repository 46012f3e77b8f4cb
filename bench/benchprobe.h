#pragma once

#include "support/processstatus.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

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

// Voluntary context switches, the times a thread gave up the processor to wait: for an idle
// program, its wake-ups. Of the main thread (/proc/self/status), or of every thread the process
// has had, those that have ended included (getrusage).
inline long voluntarySwitches(bool everyThread) {
    if (!everyThread)
        return statusValue("voluntary_ctxt_switches");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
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
// and the CPU time and the wake-ups of `idleSeconds` with the port open and nothing on the
// line.
inline void runSession(QWidget* window, int idleSeconds, std::function<bool()> openPort) {
    QTimer::singleShot(2000, Qt::PreciseTimer, window, [=] {
        report("rss_kib", double(statusValue("VmRSS")));
        report("rss_anon_kib", double(statusValue("RssAnon")));
        report("port_open", openPort() ? 1 : 0);
        QTimer::singleShot(1000, Qt::PreciseTimer, window, [=] {
            const double cpu0 = cpuSeconds();
            const long main0 = voluntarySwitches(false);
            const long all0 = voluntarySwitches(true);
            const qint64 wall0 = monotonicNs();
            QTimer::singleShot(idleSeconds * 1000, Qt::PreciseTimer, window, [=] {
                const double cpu = cpuSeconds() - cpu0;
                const double wall = double(monotonicNs() - wall0) / 1e9;
                report("idle_wakeups_per_s", double(voluntarySwitches(false) - main0) / wall);
                report("idle_wakeups_all_per_s", double(voluntarySwitches(true) - all0) / wall);
                report("idle_cpu_ms", cpu * 1000.0);
                report("idle_wall_s", wall);
                report("idle_core_percent", 100.0 * cpu / wall);
                QCoreApplication::exit(0);
            });
        });
    });
}

// For the click driver (bench/clickdriver.cpp), once `window` is the only window shown (the
// splash gone): where the window's client area is on the screen with its X window, and where
// each of the temperature frame's buttons and boxes is in it. Written whole or not at all.
inline void writePlacesWhenAlone(QWidget* window, const QString& path) {
    const auto alone = [window] {
        for (const QWidget* shown : QApplication::topLevelWidgets()) {
            if (shown != window && shown->isVisible())
                return false;
        }
        return true;
    };
    if (!alone()) {
        QTimer::singleShot(50, window, [=] { writePlacesWhenAlone(window, path); });
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    file.write(QStringLiteral("window %1 %2 %3\n")
                   .arg(window->winId())
                   .arg(origin.x())
                   .arg(origin.y())
                   .toUtf8());
    QStringList names = {QStringLiteral("Command8"), QStringLiteral("Command12")};
    for (int channel = 1; channel <= 8; ++channel)
        names << QStringLiteral("CH%1").arg(channel);
    for (const QString& name : names) {
        if (const QWidget* control = window->findChild<QWidget*>(name)) {
            const QRect r(control->mapTo(window, QPoint(0, 0)), control->size());
            file.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                           .arg(name)
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .toUtf8());
        }
    }
    file.commit();
}

// After the window shows: `openPort` (the program ends when it fails), then the places for the
// click driver, which the program waits on until it is ended. (The option that names the file
// is not "geometry": Qt takes that one for the window's own placement.)
inline void runClickTarget(QWidget* window, const QString& placesPath,
                           const std::function<bool()>& openPort) {
    if (!openPort()) {
        QCoreApplication::exit(1);
        return;
    }
    writePlacesWhenAlone(window, placesPath);
}

} // namespace BenchProbe
