#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The serial library's baud codes: code i addresses the rate BaudNames[i]. Rates missing here
// (43000 and 56000, which the rate lists offer) cannot be opened.
namespace Global {

inline constexpr int kBaudTableSize = 20;

extern std::array<QString, kBaudTableSize> BaudNames;
extern std::array<qint16, kBaudTableSize> BaudCodes;

// Fills both tables once; later calls do nothing.
void InitBaudTables();

// The library's baud code for a rate in bits per second, or -1 when the library has none.
int BaudToCode(int rate);

// The rate in bits per second of a baud code, or 0 for a code outside the table.
int CodeToBaud(int code);

} // namespace Global
