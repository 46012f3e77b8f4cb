#pragma once

#include "profiles/commissioningrecord.h"
#include "support/profiles.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// A check of all eight channels with every field of the result filled, one channel for each way
// a channel can end, on the cabinet profile's module; the run ended 2026-12-31 10:15 local time.
// Reference 0.0, tolerance ±1.0 (CH8 ±0.5).
//
//   CH1 adjusted and verified: found +1.53, offset 1.5 -> 0.0, left +0.04
//   CH2 within tolerance, not touched: found -0.21
//   CH3 a sensor fault
//   CH4 never settled
//   CH5 out of range: found +14.06 with offset 0.0
//   CH6 moved the wrong way, restored: found +0.80, left +2.40
//   CH7 written, not verified: the run ended before the read-back
//   CH8 within its own tolerance after adjusting: found -0.62, left -0.11
inline CalibrationResult filledCalibration() {
    CalibrationResult result;
    result.settings.mode = CalibrationMode::CheckAndAdjust;
    result.settings.channels.fill(true);
    result.settings.toleranceTenths[7] = 5;
    result.startedAt = QDateTime(QDate(2026, 12, 31), QTime(10, 11, 30));
    result.endedAt = QDateTime(QDate(2026, 12, 31), QTime(10, 15, 42));
    result.port = QStringLiteral("COM3");
    result.portBaud = 9600;
    result.configuration = readingOf(cabinetProfile());
    const auto stable = [](double meanTenths) {
        return ChannelMeasurement{ChannelMeasurement::Stable, meanTenths, meanTenths};
    };
    using Adjustment = ChannelCalibration::Adjustment;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        ChannelCalibration c;
        c.channel = channel;
        c.toleranceTenths = result.settings.toleranceTenths[std::size_t(channel - 1)];
        c.typeCode = fieldValue(result.configuration, {ProfileField::Type, channel});
        c.offsetBeforeTenths = fieldValue(result.configuration, {ProfileField::Offset, channel});
        c.offsetAfterTenths = c.offsetBeforeTenths;
        result.channels.append(c);
    }
    auto& ch = result.channels;
    ch[0].asFound = stable(15.3);
    ch[0].offsetAfterTenths = 0;
    ch[0].asLeft = stable(0.4);
    ch[0].adjustment = Adjustment::WrittenAndVerified;
    ch[1].asFound = stable(-2.1);
    ch[2].asFound = {ChannelMeasurement::Fault, 0, 0};
    ch[3].asFound = {ChannelMeasurement::Unstable, 0, 0};
    ch[4].asFound = stable(140.6);
    ch[4].adjustment = Adjustment::OutOfRange;
    ch[5].asFound = stable(8.0);
    ch[5].asLeft = stable(24.0);
    ch[5].adjustment = Adjustment::Restored;
    ch[5].restoredErrorChangeTenths = 16.0;
    ch[6].asFound = stable(31.0);
    ch[6].offsetAfterTenths = std::nullopt;
    ch[6].adjustment = Adjustment::NotVerified;
    ch[7].asFound = stable(-6.2);
    ch[7].offsetAfterTenths = 6;
    ch[7].asLeft = stable(-1.1);
    ch[7].adjustment = Adjustment::WrittenAndVerified;
    return result;
}

// Every field of the sheet filled, each with a text of its own; the long ones have no blank to
// wrap at.
inline RecordSheet filledSheet() {
    RecordSheet sheet;
    sheet.customer = QStringLiteral("华东某某石化股份有限公司第二炼油厂仪表与自动化维护中心");
    sheet.project = QStringLiteral("Project-2026-ReformerUnit-Revamp-Phase-II-Commissioning");
    sheet.cabinet = QStringLiteral("柜 3");
    sheet.tag = QStringLiteral("TT-4711");
    sheet.technician = QStringLiteral("王工");
    sheet.referenceModel = QStringLiteral("DryBlock-9000 (maker)");
    sheet.referenceSerial = QStringLiteral("SN-000123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    sheet.referenceCertificate = QStringLiteral("CAL-2026/0815");
    sheet.referenceDue = QStringLiteral("2027-06-30");
    sheet.ambientTenths = 235;
    for (int channel = 1; channel <= kChannelCount; ++channel)
        sheet.channelTags[std::size_t(channel - 1)] =
            QStringLiteral("TT-%1-REACTOR-OUTLET-BED%1").arg(100 + channel);
    return sheet;
}
