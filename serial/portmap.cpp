/*
 * Keeps a table from port number to device path that starts with the pinned numbers and grows by
 * scans. devicePath answers from it; for a number without an entry it first calls rescan, unless
 * the last listing is too recent. rescan sorts the listed devices and gives free numbers to those
 * not yet known. Entries are never removed or replaced, which keeps a number on its path. On
 * Windows the number itself gives the name, and the table is not consulted.
 */
#include "serial/portmap.h"

#include "serial/networkline.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kMaxPort = 100;
// Listing the machine's devices walks the system's device tree; one pass serves all hundred
// numbers that a port listing asks for.
constexpr qint64 kRescanIntervalMs = 1000;

bool isUsbAdapter(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

// Names compared with their digit runs as numbers: ttyUSB2 before ttyUSB10.
bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            const qulonglong numberA = a.mid(i, endA - i).toULongLong();
            const qulonglong numberB = b.mid(j, endB - j).toULongLong();
            if (numberA != numberB)
                return numberA < numberB;
            // Runs of equal value can differ in length, as 7 and 007 do, so each index moves to
            // the end of its own run.
            i = endA;
            j = endB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    // One name is used up here, and the one with less left comes first: ttyUSB before ttyUSB1.
    // Names that end together give false, as a sort's ordering requires.
    return a.size() - i < b.size() - j;
}

QStringList machineDevices() {
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}

} // namespace

PortMap::PortMap(QHash<int, QString> pinned, DeviceLister lister, Clock clock)
    : m_assigned(std::move(pinned)), m_lister(std::move(lister)), m_clock(std::move(clock)) {}

qint64 PortMap::steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

PortMap PortMap::fromSettings(QSettings& settings) {
    QHash<int, QString> pinned;
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString& key : settings.childKeys()) {
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // The number is what follows the three letters: COM12 gives 12, while COMx, COM0 and
        // COM101 are skipped.
        const int port = key.mid(3).toInt(&ok);
        const QString path = settings.value(key).toString().trimmed();
        if (ok && port >= 1 && port <= kMaxPort && !path.isEmpty())
            pinned.insert(port, path);
    }
    settings.endGroup();
    return PortMap(std::move(pinned), machineDevices);
}

QStringList PortMap::orderDevices(QStringList paths) {
    // For example ttyS0, ttyUSB10, ttyUSB2 becomes ttyUSB2, ttyUSB10, ttyS0. Paths that compare
    // equal keep the order of the listing.
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const bool usbA = isUsbAdapter(a);
        const bool usbB = isUsbAdapter(b);
        if (usbA != usbB)
            return usbA;
        return naturalLess(a, b);
    });
    return paths;
}

bool PortMap::isSerialLine(const QString& device) {
    // The pattern must match the whole path, and a digit must follow tty directly: /dev/tty1 is
    // rejected, /dev/ttyS1 passes.
    static const QRegularExpression notALine(
        QStringLiteral("^/dev/(ptmx|pts/ptmx|tty|console|tty[0-9]+|ttyprintk)$"));
    return !notALine.match(device).hasMatch();
}

QString PortMap::canonicalDevice(const QString& path) {
    const QString device = QFileInfo(path).canonicalFilePath();
    return device.isEmpty() ? path : device;
}

QString PortMap::devicePath(int port) {
    if (port < 1 || port > kMaxPort)
        return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    // The first lookup of an unassigned number always scans, as no scan time is stored yet.
    // Assigned numbers never cause one.
    if (!m_assigned.contains(port) && (!m_lastScan || m_clock() - *m_lastScan >= kRescanIntervalMs))
        rescan();
    // A pin is looked at each time: its link may point elsewhere by now.
    const QString path = m_assigned.value(port);
    // A device server's endpoint is no file: the network line judges it when it opens.
    if (NetworkEndpoint::looksLikeEndpoint(path))
        return path;
    return isSerialLine(canonicalDevice(path)) ? path : QString();
#endif
}

void PortMap::rescan() {
    m_lastScan = m_clock();
    // A device already named by a number, through a pinned link or its own path, gets no other.
    QStringList known;
    auto remember = [&known](const QString& path) { known << path << canonicalDevice(path); };
    for (const QString& path : std::as_const(m_assigned))
        remember(path);
    int next = 1;
    for (const QString& path : orderDevices(m_lister())) {
        const QString device = canonicalDevice(path);
        if (known.contains(path) || known.contains(device) || !isSerialLine(device))
            continue;
        // Numbers in use are stepped over: with 1 and 3 pinned, two new devices get 2 and 4. When
        // all are taken, the remaining devices get none.
        while (next <= kMaxPort && m_assigned.contains(next))
            ++next;
        if (next > kMaxPort)
            return;
        m_assigned.insert(next, path);
        // Remembering the new device at once keeps a second path to it in the same listing from
        // taking another number.
        remember(path);
    }
}
