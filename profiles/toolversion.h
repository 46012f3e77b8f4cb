#pragma once

#include <QString>

// The program and its version as profiles and records name their writer: "qx40tool 1.0.0".
QString toolNameAndVersion();
// A program of the package and its version, as its --version prints it: "qx40sim 1.0.0".
QString programVersion(const char* program);

// How each of the programs ends on a usage error (an unknown option, a bad value, an argument
// that does not belong), before it does anything else.
inline constexpr int kUsageExitCode = 1;
