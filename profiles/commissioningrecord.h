#pragma once

#include "profiles/applyplan.h"
#include "profiles/moduleprofile.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The one-page record of a commissioned module, as HTML that QTextDocument lays out (tables and
// headings only, no style sheet beyond its subset).

struct CommissioningRecord {
    // "qx40tool 1.1.0".
    QString tool;
    QDateTime takenAt;
    // "COM1" and the host's rate in bits/s.
    QString port;
    int portBaud = 0;
    ModuleReading configuration;
    // Fresh temperature registers in tenths (-2048 for a fault); none when the read got no reply.
    std::array<std::optional<qint16>, kChannelCount> channelTenths;
    std::optional<qint16> moduleTenths;
    QString note;
    // The results of the last apply; empty when none was made.
    QVector<FieldResult> lastApply;
};

QString commissioningRecordHtml(const CommissioningRecord& record);
