#pragma once

#include "ctl/ctlio.h"
#include "profiles/commissioningrecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Ctl {

// Writes a record and its data beside it at `path` in `language`; the message of a failure. The
// program gives it: a PDF needs Qt Gui, which the command line's core does without.
using RecordWriter = std::function<std::optional<QString>(
    const QString& path, const CommissioningRecord& record, Language language)>;

// Runs one command line (without the program's name) to its end, inside a running
// QCoreApplication (a QGuiApplication when `recordRequested` said so): its results on stdout,
// everything else on stderr, the port closed before it returns.
Ending run(const QStringList& arguments, const RecordWriter& writeRecord);

// Whether the command line asks for a record (calibrate's --record), which needs a
// QGuiApplication; looked at before the application exists.
bool recordRequested(const QStringList& arguments);

} // namespace Ctl
