#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSettings;

// Gives the port numbers 1..100 their devices. Numbers pinned in the settings store (section
// "Ports", key "COM<N>", value a device path) keep their device; the other numbers go, in
// ascending order, to the machine's serial devices, USB adapters first, so a plugged-in adapter
// is among the first ports without any set-up. Terminals that are no serial line get no number.
// Once given, a number names the same device for the whole run; a device that appears later gets
// the lowest free number.
class PortMap {
public:
    // The machine's serial device paths, in no particular order.
    using DeviceLister = std::function<QStringList()>;
    // Milliseconds of a monotonic clock; the listing is asked again at most once a second.
    using Clock = std::function<qint64()>;

    PortMap(QHash<int, QString> pinned, DeviceLister lister, Clock clock = steadyMilliseconds);

    // Reads the pinned numbers from the "Ports" section; lists devices through Qt SerialPort.
    static PortMap fromSettings(QSettings& settings);
    // The stable order in which unpinned devices receive numbers.
    static QStringList orderDevices(QStringList paths);
    // False for the terminals that open like a serial port but are no line to a device: the
    // pseudo-terminal multiplexer, the controlling terminal, the console, the virtual consoles
    // and the kernel's log terminal. `device` is a path whose links are followed.
    static bool isSerialLine(const QString& device);
    // The device a path names once its links are followed (a pin under /dev/serial/by-id/ names
    // a /dev/ttyUSB device); the path itself while it names nothing.
    static QString canonicalDevice(const QString& path);

    // The device path of a port number, or empty when the number names no device or one that
    // is no serial line.
    QString devicePath(int port);
    // The next lookup of a number without a device lists the machine's devices, however recent
    // the last listing.
    void rescanOnNextLookup() { m_lastScan.reset(); }

private:
    static qint64 steadyMilliseconds();
    void rescan();

    QHash<int, QString> m_assigned;
    DeviceLister m_lister;
    Clock m_clock;
    std::optional<qint64> m_lastScan;
};
