#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Texts written into files (profiles, recordings, records) that scripts and spreadsheets read,
// so they never depend on the user's region.

// A value in tenths as a decimal with exactly one digit after a full stop: "1.5", "0.0", "-0.3".
QString fileTenthsText(qint64 rawTenths);

// ISO 8601 with milliseconds and the time's offset from UTC, always as a sign and hours and
// minutes ("2026-12-31T10:15:00.123+08:00", "+00:00" rather than "Z"); empty for an invalid time.
QString fileTimestamp(const QDateTime& time);
