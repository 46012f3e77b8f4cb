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
// is among the first ports without any set-up. Once given, a number names the same device for
// the whole run; a device that appears later gets the lowest free number.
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

    // The device path of a port number, or empty when the number names no device.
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
