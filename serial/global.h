#pragma once

// The serial library's baud codes (the rates of Rates::kLibraryRates, code i for entry i).
namespace Global {

// The library's baud code for a rate in bits per second, or -1 when the library has none.
int BaudToCode(int rate);

// The rate in bits per second of a baud code, or 0 for a code outside the table.
int CodeToBaud(int code);

} // namespace Global
