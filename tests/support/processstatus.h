#pragma once

#include <QByteArray>
#include <QFile>

// The number of a field of a status file of /proc (VmRSS in KiB, voluntary_ctxt_switches, ...),
// -1 when absent.
inline long statusValue(const QString& path, const char* field) {
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// A field of /proc/self/status in KiB (VmRSS, RssAnon, RssFile, ...), -1 when absent.
inline long statusKiB(const char* field) {
    return statusValue(QStringLiteral("/proc/self/status"), field);
}
