#include "serial/settingsfile.h"

#include <QIODevice>
#include <QMap>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Qt's own name for the keys outside any section.
const QString kGeneral = QStringLiteral("General");

bool readLines(QIODevice& device, QSettings::SettingsMap& map) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(device.readAll());
    QString section;
    for (const QStringView rawLine : QStringView(text).split(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed().toString();
            if (section.compare(kGeneral, Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        const QStringView key = line.left(equals).trimmed();
        if (equals < 0 || key.isEmpty())
            continue;
        const QString value = line.mid(equals + 1).trimmed().toString();
        map.insert(section.isEmpty() ? key.toString() : section + u'/' + key.toString(), value);
    }
    return true;
}

bool writeLines(QIODevice& device, const QSettings::SettingsMap& map) {
    // Keys are "section/key", or a bare key outside any section.
    QMap<QString, QString> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? kGeneral : it.key().left(slash);
        sections[section] += it.key().mid(slash + 1) + u'=' + it.value().toString() + u'\n';
    }
    QStringList blocks;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        blocks << u'[' + it.key() + QStringLiteral("]\n") + it.value();
    const QByteArray bytes = blocks.join(u'\n').toUtf8();
    return device.write(bytes) == bytes.size();
}

} // namespace

QSettings::Format settingsFileFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readLines, writeLines);
    return format;
}

std::unique_ptr<QSettings> openSettingsFile(const QString& path) {
    return std::make_unique<QSettings>(path, settingsFileFormat());
}
