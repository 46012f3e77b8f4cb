#pragma once

#include <QString>

#include <optional>

// A decimal number typed by the operator: an optional sign, digits and at most one decimal
// separator, which is "." or `decimalSeparator` (the user's, so what the tenths text rule shows
// reads back as the same number). Spaces around it are ignored. Anything else gives none: an
// empty text, letters, trailing characters, exponents, group separators, "nan" or "inf".
std::optional<double> readDecimal(const QString& text, const QString& decimalSeparator);
