#pragma once

#include <QByteArray>
#include <QFile>

// The number of a field of /proc/self/status (VmRSS, RssAnon, RssFile in KiB;
// voluntary_ctxt_switches, ...), -1 when absent.
inline long statusValue(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
