#pragma once

#include "serial/seriallibrary.h"

#include <QString>
#include <QStringList>

// The monitor lines that tell the operator what became of a port, in the operator's words.

// The open port's device went away (an adapter pulled out).
QString portLostLine(const QString& device);

// Devices that exist but that this user may not open, with the remedy.
QString noPermissionLine(const QStringList& devices);

// Why port number `port` (naming `device`, empty when none) did not open at `baud` bits/s.
QString openFailedLine(int port, SerialLibrary::Result why, const QString& device, int baud);
