#pragma once

#include "serial/seriallibrary.h"

#include <QString>
#include <QStringList>

// The monitor lines that tell the operator what became of a port, in the operator's words.

// The open port's line went away: its device (an adapter pulled out) or, for a network port,
// its connection, for the reason given.
QString portLostLine(const QString& device,
                     SerialLibrary::Loss why = SerialLibrary::Loss::DeviceGone);

// A raw network port opened: the rate is the device server's, the one chosen does nothing.
QString fixedRateLine(const QString& device);

// Devices that exist but that this user may not open, with the remedy.
QString noPermissionLine(const QStringList& devices);

// Why port number `port` (naming `device`, empty when none) did not open at `baud` bits/s.
QString openFailedLine(int port, SerialLibrary::Result why, const QString& device, int baud);
