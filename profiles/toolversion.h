#pragma once

#include <QString>

// The program and its version as profiles and records name their writer: "qx40tool 1.0.0".
QString toolNameAndVersion();
