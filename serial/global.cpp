/*
 * Translates baud rates to table indexes and back through Rates, reporting a miss by value.
 */
#include "serial/global.h"

#include "serial/rates.h"

namespace Global {

int BaudToCode(int rate) {
    return Rates::libraryCode(rate).value_or(-1);
}

int CodeToBaud(int code) {
    if (code < 0 || code >= int(Rates::kLibraryRates.size()))
        return 0;
    return Rates::kLibraryRates[code];
}

} // namespace Global
