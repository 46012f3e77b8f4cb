#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The settings store's file: "[Section]" lines, each followed by its "key=value" lines, where a
// value is the exact rest of its line, blanks around it aside. A device path with "," or ";" is
// therefore one text, unlike in Qt's own INI files, which read "," as a list and ";" as the start
// of a comment. Lines that begin with ";" or "#" are comments. A save writes the whole file anew:
// comments and the order of lines are not kept.
QSettings::Format settingsFileFormat();

// A store in that format at `path`.
std::unique_ptr<QSettings> openSettingsFile(const QString& path);
