#include "profiles/toolversion.h"

// QX40_VERSION is the project's version, given to this file alone so that a new version
// rebuilds nothing else.
QString toolNameAndVersion() {
    return QStringLiteral("qx40tool " QX40_VERSION);
}
