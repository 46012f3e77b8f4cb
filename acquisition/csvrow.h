#pragma once

#include "acquisition/pollsample.h"

#include <QString>

// The recording's lines (RFC 4180): fields separated by commas, each line ended by CR LF, a field
// quoted when it holds a comma, a quote or a line break.

// "time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,module,status" and its line end.
QString csvHeaderLine();

// One poll's line: the time (ISO 8601, milliseconds, offset from UTC), the temperatures in °C
// with "." whatever the region, empty for a fault or a register the poll did not get, and in
// `status` the reasons for the empty ones ("CH3 错误; 模块温度无应答"), empty when none is.
QString csvRowLine(const PollSample& sample);

// A field as RFC 4180 writes it.
QString csvField(const QString& text);
