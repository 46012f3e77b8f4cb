#pragma once

#include "ctl/ctlio.h"

#include <QStringList>

namespace Ctl {

// Runs one command line (without the program's name) to its end, inside a running
// QCoreApplication: its results on stdout, everything else on stderr, the port closed before it
// returns.
Ending run(const QStringList& arguments);

} // namespace Ctl
