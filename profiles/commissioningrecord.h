#pragma once

#include "platform/language.h"
#include "profiles/applyplan.h"
#include "profiles/calibrationresult.h"
#include "profiles/moduleprofile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The record of a commissioned module, a sheet the customer signs: who and where, the module as
// read, the reference instrument, the channels checked against it (or the module's readings
// when no check was run), the note and the signature lines. Made as HTML that QTextDocument lays
// out (tables and headings only, no style sheet beyond its subset), in either language whatever
// the window's, and as JSON from which it can be made again.

// What the operator fills in for the sheet. The texts are free: a reference instrument's
// certificate number or due date is written as its certificate has it.
struct RecordSheet {
    QString customer;
    QString project;
    QString cabinet;
    QString tag;
    QString technician;
    // The reference instrument: maker and model, serial number, certificate, due date.
    QString referenceModel;
    QString referenceSerial;
    QString referenceCertificate;
    QString referenceDue;
    // In tenths of a degree Celsius; none when not measured.
    std::optional<int> ambientTenths;
    // CH1 first; empty where the channel has no tag.
    std::array<QString, kChannelCount> channelTags;
    friend bool operator==(const RecordSheet&, const RecordSheet&) = default;
};

struct CommissioningRecord {
    // "qx40tool 1.1.0".
    QString tool;
    QDateTime takenAt;
    // "COM1" and the host's rate in bits/s.
    QString port;
    int portBaud = 0;
    ModuleReading configuration;
    // Fresh temperature registers in tenths (-2048 for a fault); none when the read got no reply.
    // Shown only without a calibration.
    std::array<std::optional<qint16>, kChannelCount> channelTenths;
    std::optional<qint16> moduleTenths;
    QString note;
    // The results of the last apply; empty when none was made.
    QVector<FieldResult> lastApply;
    RecordSheet sheet;
    // The channel check the sheet reports; none for a record of the module's readings.
    std::optional<CalibrationResult> calibration;
};

// The record of a finished check: its time, port and configuration are the run's.
CommissioningRecord recordOfCalibration(const CalibrationResult& result, const QString& tool);

// The record laid out for a document: its title (the PDF's), its HTML and the text of a page's
// number, with "%1" for the page and "%2" for the count ("第 1 页 / 共 2 页").
struct RecordText {
    QString title;
    QString html;
    QString pageNumber;
};

RecordText commissioningRecordText(const CommissioningRecord& record, Language language);

// The record's data as UTF-8 JSON (the profile file's conventions, keys in alphabetical order),
// from which the record can be made again: with a calibration, the keys of
// calibrationResultJson; without one "tool", "port", "port_baud" and the module as read under the
// module map's keys ("temps" and "module" followed by "temps_fault" and "module_fault"); and in
// both "taken_at", "sheet" (the operator's fields: "customer", "project", "cabinet", "tag",
// "technician", "reference_model", "reference_serial", "reference_certificate",
// "reference_due", "ambient" in degrees or null, "channel_tags" with null where none), "note"
// and "language" ("zh" or "en").
QByteArray commissioningRecordJson(const CommissioningRecord& record, Language language);
