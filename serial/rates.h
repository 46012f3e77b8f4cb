#pragma once

#include <array>
#include <optional>

// Every list of baud rates the program knows, in bits per second, and the bits a byte takes on
// the line.
namespace Rates {

// A byte on the line, 8-N-1: a start bit, eight data bits and a stop bit.
inline constexpr int kBitsPerByte = 10;

// The rates the port panel offers in `Combt`, in list order. The module's baud-rate setting is a
// position in the same list (`bt`).
inline constexpr std::array<int, 12> kHostRates = {300,   600,   1200,  2400,  4800,  9600,
                                                   19200, 38400, 43000, 56000, 57600, 115200};

// The rates the search tries on each port, in the order it tries them.
inline constexpr std::array<int, 11> kSearchRates = {300,   600,   1200,  2400,  4800,  9600,
                                                     19200, 38400, 56000, 57600, 115200};

// The serial library's rates: baud code i addresses entry i. 43000 and 56000, which the lists
// above offer, have no code and cannot be opened.
inline constexpr std::array<int, 20> kLibraryRates = {
    50,   75,   110,  134,   150,   300,   600,    1200,   1800,   2400,
    4800, 7200, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

template <std::size_t N>
constexpr std::optional<int> indexIn(const std::array<int, N>& rates, int rate) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rates[i] == rate)
            return int(i);
    }
    return std::nullopt;
}

// The position of a rate in `Combt` (and `bt`), or none.
constexpr std::optional<int> hostRateIndex(int rate) {
    return indexIn(kHostRates, rate);
}

// The library's baud code of a rate, or none.
constexpr std::optional<int> libraryCode(int rate) {
    return indexIn(kLibraryRates, rate);
}

constexpr bool everySearchRateIsAHostRate() {
    for (int rate : kSearchRates) {
        if (!hostRateIndex(rate))
            return false;
    }
    return true;
}
// A module found at a rate the port panel does not list could not be selected.
static_assert(everySearchRateIsAHostRate());

} // namespace Rates
