/*
 * Joins a program's name and the version macro with a space.
 */
#include "profiles/toolversion.h"

QString toolNameAndVersion() {
    return programVersion("qx40tool");
}

QString programVersion(const char* program) {
    return QLatin1String(program) + QStringLiteral(" " QX40_VERSION);
}
