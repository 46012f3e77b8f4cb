#pragma once

#include "profiles/moduleprofile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The profile file (".qx40.json"): UTF-8 JSON, its keys always in the same order and its arrays
// on one line each, so two profiles compare well line by line.

// Raised with each field added; how an earlier format is read is in profileformat.h.
inline constexpr int kProfileFormat = 1;
// Far above any profile (a few hundred bytes plus the note); a bigger file is refused unread.
inline constexpr qint64 kMaxProfileBytes = 1024 * 1024;
// The offsets the panel advises, -12.8 to 12.7: others load with a warning, and a channel check
// writes none outside them.
inline constexpr qint16 kAdvisedOffsetMinTenths = -128;
inline constexpr qint16 kAdvisedOffsetMaxTenths = 127;
inline constexpr bool isAdvisedOffset(int tenths) {
    return tenths >= kAdvisedOffsetMinTenths && tenths <= kAdvisedOffsetMaxTenths;
}

QByteArray profileJson(const ModuleProfile& profile);

// A JSON string literal of `text`, with the escapes a reader of any JSON expects.
QString jsonString(const QString& text);

struct ProfileLoad {
    // Set only when every field is valid.
    std::optional<ModuleProfile> profile;
    // The one message that says why the file was refused; empty when it loaded.
    QString error;
    // The key of every invalid or missing field ("baud", "types.CH3"), in the file's order.
    QStringList invalidFields;
    // Advice on a profile that loaded, such as an offset beyond the panel's range.
    QStringList warnings;
};

// Reads a profile: any field invalid or missing, a file that is empty, bigger than
// kMaxProfileBytes, no JSON object or of a newer format refuses the whole profile. A file of an
// earlier format reads the fields added since with their defaults (addedProfileFields()), and a
// warning names them.
ProfileLoad parseProfile(const QByteArray& content);
// The same for a file, whose size is checked before it is read. A pipe, a device or a folder is
// refused before it is opened.
ProfileLoad loadProfile(const QString& path);
// Writes the profile whole or not at all (an existing file keeps its old content when the write
// fails). Returns the message of a failure.
std::optional<QString> saveProfile(const QString& path, const ModuleProfile& profile);
// The message saveProfile would give at once for `path` (no regular file, a folder that may not
// be written), nullopt when a profile can be saved there: a check to make before the module is
// read for it. Creates and removes a file beside `path`, as the save does.
std::optional<QString> profileSaveRefusal(const QString& path);
