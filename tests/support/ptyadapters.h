#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <pty.h>
#include <unistd.h>

// Pseudo-terminals standing for USB adapters that come and go: each behind a link of the
// adapter's name in a directory of its own, listed as the machine's serial devices.
class PtyAdapters {
public:
    ~PtyAdapters() {
        while (!m_masters.empty())
            unplug(m_masters.begin()->first);
    }
    bool plug(const QString& name) {
        int master = -1;
        int slave = -1;
        char device[128] = {};
        if (::openpty(&master, &slave, device, nullptr, nullptr) != 0)
            return false;
        ::close(slave);
        m_masters[name] = master;
        return QFile::link(QString::fromLocal8Bit(device), path(name));
    }
    void unplug(const QString& name) {
        QFile::remove(path(name));
        ::close(m_masters[name]);
        m_masters.erase(name);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList listed() const {
        QStringList paths;
        for (const auto& [name, master] : m_masters)
            paths << path(name);
        return paths;
    }

private:
    QTemporaryDir m_dir;
    std::map<QString, int> m_masters;
};
