#pragma once

#include <QString>
#include <QtGlobal>

// Number and text rules shared by the request builders and the reply decodes.

// The signed 16-bit value with high byte `a` and low byte `B`, stored into `Nums`.
void byte_to_Integer(float& Nums, quint8 a, quint8 B);

// A raw value in tenths as decimal text: "25.3", "25", "0.5", "-0.5"; the tenths digit only
// when it is not 0. `decimalSeparator` is the user's (a full stop in most regions).
QString tenthsText(float rawTenths, const QString& decimalSeparator);
// As above with the user's regional decimal separator.
QString tenthsText(float rawTenths);

// Temperatures: "错误" for the fault value -2048, otherwise the tenths text.
QString temperatureText(float rawTenths);

// The two upper-case hex digits of the low 8 bits of a whole number in two's complement:
// 0 -> "00", 10 -> "0A", 300 -> "2C", -1 -> "FF".
QString hexByteText(qint64 value);

// The user's regional decimal separator.
QString userDecimalSeparator();

inline constexpr qint16 kFaultTemperature = -2048;
