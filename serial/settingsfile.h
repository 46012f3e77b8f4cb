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

// The largest settings file read: the tool's own are a few hundred bytes.
constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;

// Whether the file at `path` is kept out of the store: no regular file (a pipe would hold the
// window from appearing until someone wrote to it, a device or a folder is no settings file) or
// larger than kMaxSettingsFileBytes. Nothing at `path` is not refused: the first save creates it.
bool isRefusedSettingsFile(const QString& path);

// A store for a refused file: it starts empty, never reads or writes the file, and its status()
// is an access error from the start, as for a file that cannot be read.
std::unique_ptr<QSettings> refusedSettingsStore(const QString& path);

// A store in that format at `path`, or refusedSettingsStore for a refused file.
std::unique_ptr<QSettings> openSettingsFile(const QString& path);

// The file a store reads and saves, or the refused one it stands for: the name to tell.
QString settingsFilePath(const QSettings& settings);
