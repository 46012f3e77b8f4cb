#pragma once

#include "profiles/calibrationresult.h"
#include "profiles/toolversion.h"

#include <QJsonObject>

// A calibration run as JSON, for the record's data file and qx40ctl's `calibrate --json`: the
// profile file's conventions (its keys for the module's settings, "CH1".. for channels, register
// values in degrees with one decimal, ISO 8601 times, the tool and its version). The means and
// errors of the readings are averages of several registers and keep two decimals; every value
// not known (not measured, not read) is null, so each key is always there. As a QJsonObject
// written by QJsonDocument, the keys come in alphabetical order and a whole number of degrees
// is written without its decimal (0 for 0.0).
//
// {"format": 1, "tool": "qx40tool 1.2.0", "started_at": "...", "ended_at": "...",
//  "port": "COM1", "port_baud": 9600,
//  "module": {"station_address": 1, "baud": 9600, "types": ["K", ...], "offsets": [0.0, ...]},
//  "mode": "check" | "adjust", "stability": {"count": 10, "span": 0.2}, "settle_timeout": 120,
//  "ending": "completed" | "cancelled" | "port_closed" | "request_failed",
//  "failure": null | {"subject": "CH1~CH8 偏移值", "kind": "no_reply" | "exception" |
//                     "unmatched" | "cancelled", "exception_code": 2, "request": "00 10 ..."},
//  "passed": true,
//  "channels": [{"channel": "CH1", "type": "K", "reference": 0.0, "tolerance": 1.0,
//                "as_found": {"state": "stable" | "unstable" | "fault" | "not_measured",
//                             "reading": 1.53, "error": 1.53, "passed": false},
//                "offset_before": 0.0, "offset_after": -1.5,
//                "adjustment": "not_touched" | "written_and_verified" | "out_of_range" |
//                              "restored" | "not_verified",
//                "restored_error_change": null,
//                "as_left": {...}, "passed": true}, ...]}
inline constexpr int kCalibrationFormat = 1;

// `tool` is the program that made the run: the window's "qx40tool 1.2.0" unless named.
QJsonObject calibrationResultJson(const CalibrationResult& result,
                                  const QString& tool = toolNameAndVersion());
