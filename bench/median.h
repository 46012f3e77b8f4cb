#pragma once

#include <algorithm>
#include <vector>

// The middle of `values` (of an even count, the mean of the two middle ones); 0 for none. Free of
// Qt, so the click driver, an X client of its own, shares it.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}
