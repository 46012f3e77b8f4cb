#include "serial/portmap.h"

#include <QCollator>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>

namespace {

constexpr int kMaxPort = 100;
// Listing the machine's devices walks the system's device tree; one pass serves all hundred
// numbers that a port listing asks for.
constexpr qint64 kRescanIntervalMs = 1000;

bool isUsbAdapter(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

QStringList machineDevices() {
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}

} // namespace

PortMap::PortMap(QHash<int, QString> pinned, DeviceLister lister)
    : m_assigned(std::move(pinned)), m_lister(std::move(lister)) {}

PortMap PortMap::fromSettings(QSettings& settings) {
    QHash<int, QString> pinned;
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString& key : settings.childKeys()) {
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int port = key.mid(3).toInt(&ok);
        const QString path = settings.value(key).toString().trimmed();
        if (ok && port >= 1 && port <= kMaxPort && !path.isEmpty())
            pinned.insert(port, path);
    }
    settings.endGroup();
    return PortMap(std::move(pinned), machineDevices);
}

QStringList PortMap::orderDevices(QStringList paths) {
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) {
        const bool usbA = isUsbAdapter(a);
        const bool usbB = isUsbAdapter(b);
        if (usbA != usbB)
            return usbA;
        return collator.compare(a, b) < 0;
    });
    return paths;
}

QString PortMap::devicePath(int port) {
    if (port < 1 || port > kMaxPort)
        return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    if (!m_assigned.contains(port) &&
        (!m_lastScan.isValid() || m_lastScan.elapsed() >= kRescanIntervalMs))
        rescan();
    return m_assigned.value(port);
#endif
}

void PortMap::rescan() {
    m_lastScan.start();
    QStringList known;
    for (const QString& path : std::as_const(m_assigned))
        known << QFileInfo(path).canonicalFilePath() << path;
    int next = 1;
    for (const QString& path : orderDevices(m_lister())) {
        if (known.contains(path) || known.contains(QFileInfo(path).canonicalFilePath()))
            continue;
        while (next <= kMaxPort && m_assigned.contains(next))
            ++next;
        if (next > kMaxPort)
            return;
        m_assigned.insert(next, path);
        known << path;
    }
}
