#include "serial/global.h"

namespace Global {

std::array<QString, kBaudTableSize> BaudNames;
std::array<qint16, kBaudTableSize> BaudCodes;

namespace {
bool g_filled = false;
constexpr int kRates[kBaudTableSize] = {50,    75,    110,    134,    150,    300,   600,
                                        1200,  1800,  2400,   4800,   7200,   9600,  19200,
                                        38400, 57600, 115200, 230400, 460800, 921600};
} // namespace

void InitBaudTables() {
    if (g_filled)
        return;
    for (int i = 0; i < kBaudTableSize; ++i) {
        BaudNames[i] = QString::number(kRates[i]);
        BaudCodes[i] = qint16(i);
    }
    g_filled = true;
}

int BaudToCode(int rate) {
    InitBaudTables();
    for (int i = 0; i < kBaudTableSize; ++i) {
        if (BaudNames[i].toInt() == rate)
            return BaudCodes[i];
    }
    return -1;
}

int CodeToBaud(int code) {
    if (code < 0 || code >= kBaudTableSize)
        return 0;
    return kRates[code];
}

} // namespace Global
