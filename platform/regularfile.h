#pragma once

#include <QString>

#include <optional>

// The tool's own files (a recording, a profile, a record, the settings) are regular files. A
// pipe would block the thread that opens it until someone comes to its other end, and a device
// or a folder is no file to keep.

// Why `path` may not be opened as a regular file, in the operator's words ("是一个目录"), or
// nullopt when it may: a regular file, or nothing yet (it would be created, and the opening
// says why when it cannot). A link counts as what it leads to. Looks, never opens.
std::optional<QString> notRegularFileReason(const QString& path);

// A system error number (errno) in the operator's words ("磁盘已满").
QString systemErrorText(int error);
