/*
 * Reads and writes a plain "key=value" text format for QSettings and opens stores in it. The two
 * callbacks below are handed to Qt once, through settingsFileFormat(), and Qt then calls them on
 * load and save. openSettingsFile() checks the path first and, for a refused one, returns a store
 * bound to the parent folder, with the real path kept in a property that settingsFilePath() looks
 * up before fileName().
 */
#include "serial/settingsfile.h"

#include "platform/regularfile.h"

#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QStringDecoder>
#include <QStringList>

namespace {

// The refused file a stand-in store speaks for.
constexpr char kRefusedFileProperty[] = "refusedSettingsFile";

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
        // Only the first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". Lines
        // without "=" or with an empty key are skipped, not reported as an error.
        const qsizetype equals = line.indexOf(u'=');
        const QStringView key = line.left(equals).trimmed();
        if (equals < 0 || key.isEmpty())
            continue;
        const QString value = line.mid(equals + 1).trimmed().toString();
        // A key that occurs twice keeps its last value.
        map.insert(section.isEmpty() ? key.toString() : section + u'/' + key.toString(), value);
    }
    return true;
}

bool writeLines(QIODevice& device, const QSettings::SettingsMap& map) {
    // Keys are "section/key", or a bare key outside any section.
    QMap<QString, QString> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first slash splits, so "a/b/c" is saved as "b/c" under [a] and reads back as
        // the same key.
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
    // The static makes registration happen once; each registerFormat() call would use up another
    // of Qt's few custom formats.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readLines, writeLines);
    return format;
}

bool isRefusedSettingsFile(const QString& path) {
    // A file of exactly kMaxSettingsFileBytes is still accepted.
    return notRegularFileReason(path) || QFileInfo(path).size() > kMaxSettingsFileBytes;
}

std::unique_ptr<QSettings> refusedSettingsStore(const QString& path) {
    // The folder the refused file is in: a store on a folder reads nothing and saves nothing, and
    // both fail, as for a folder in the file's place.
    auto store = std::make_unique<QSettings>(QFileInfo(path).absolutePath(), settingsFileFormat());
    store->setProperty(kRefusedFileProperty, path);
    return store;
}

std::unique_ptr<QSettings> openSettingsFile(const QString& path) {
    if (isRefusedSettingsFile(path))
        return refusedSettingsStore(path);
    return std::make_unique<QSettings>(path, settingsFileFormat());
}

QString settingsFilePath(const QSettings& settings) {
    const QVariant refused = settings.property(kRefusedFileProperty);
    return refused.isValid() ? refused.toString() : settings.fileName();
}
