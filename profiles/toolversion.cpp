#include "profiles/toolversion.h"

QString toolNameAndVersion() {
    return QStringLiteral("qx40tool " QX40_VERSION);
}
