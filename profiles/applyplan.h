#pragma once

#include "profiles/moduleprofile.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Applying a profile to a module: what to write and in which order, what the module holds
// against the profile, and what the read-back shows was done.

struct ApplyOptions {
    // Left out unless asked for: a cabinet's modules differ in address, and a new baud setting
    // loses the line until the port is reopened at the new rate.
    bool includeStationAddress = false;
    bool includeBaud = false;
};

struct PlannedWrite {
    ModbusRequest request;
    // The fields the request writes.
    QVector<ProfileField> fields;
};

// The writes that bring a module holding `current` to `profile`: the eight types in one request,
// the eight offsets in one request, then the address, and the baud setting last, since after it
// the module answers at the new rate only (the blocks of the module map, then its single
// settings, each in the map's order). A write whose fields `current` already shows as the
// profile's is left out; one with any field unknown is kept.
QVector<PlannedWrite> applyPlan(const ModuleProfile& profile, const ModuleReading& current,
                                const ApplyOptions& options = {});

// What became of one write of the plan.
enum class WriteState {
    NotSent,
    Acknowledged,
    // An exception reply: the module refused it. The apply stops there.
    Failed,
    // No reply by its deadline, or the request was cancelled while it waited (the port closed):
    // the module may hold the values or not. The apply stops there.
    Unanswered,
};

enum class FieldOutcome {
    // The module held the profile's value before and holds it now.
    Same,
    // Written, and the read-back shows the profile's value.
    WrittenVerified,
    // Written and acknowledged, but no read-back shows it (after a baud change, until the port
    // is reopened at the new rate).
    Unverified,
    // Written, and the read-back shows another value, or the module refused the write.
    Failed,
    // Sent, but neither an answer nor a read-back tells whether the module took it.
    Unconfirmed,
    // Not written (left out or after the apply stopped), and the module does not hold the
    // profile's value.
    NotWritten,
};

struct FieldResult {
    ProfileField field;
    FieldOutcome outcome;
    int wanted;
    std::optional<int> before;
    std::optional<int> after;
};

// The outcome of every field, in the profile's order. `states` follows `plan` and may be shorter
// when the apply stopped: the writes beyond it were not sent. Only the read-back makes a write
// count as done; a write whose reply was lost but whose value the read-back shows is verified.
QVector<FieldResult> verifyApply(const ModuleProfile& profile, const ModuleReading& before,
                                 const QVector<PlannedWrite>& plan,
                                 const QVector<WriteState>& states, const ModuleReading& readBack);

// "相同", "已写入并校验", "已写入, 未回读", "失败", "未确认", "未写入".
QString outcomeText(FieldOutcome outcome);
// The same in `language`, whatever the window speaks (for a record in a language of its own).
QString outcomeText(FieldOutcome outcome, Language language);

// True for a field an apply with `options` writes: the address and the baud setting only when
// asked for, every other field always.
bool appliedField(ProfileField field, const ApplyOptions& options);

struct FieldDiff {
    ProfileField field;
    int profileValue;
    // None when the module's value is unknown.
    std::optional<int> moduleValue;
    // False for a field left out of the comparison: it never differs.
    bool compared = true;
    bool differs() const { return compared && moduleValue != profileValue; }
};

// A value no reply may have shown, as the profile file writes it; "?" for none.
QString shownValueText(ProfileField field, const std::optional<int>& value);

// Every field of the profile beside the module's value, in the profile's order; with `options`,
// only the fields an apply with them writes are compared.
QVector<FieldDiff> profileDiff(const ModuleProfile& profile, const ModuleReading& module,
                               const std::optional<ApplyOptions>& options = std::nullopt);
// One line per field that differs, "CH3 传感器类型: J → K" (module's value first), "?" for an
// unknown one; none when the module holds the whole profile.
QStringList diffLines(const QVector<FieldDiff>& diff);
