#include "profiles/applyplan.h"

#include "protocol/baudsetting.h"
#include "protocol/offsets.h"
#include "protocol/sensortypes.h"
#include "protocol/stationaddress.h"
#include "serial/rates.h"

namespace {

bool alreadyHeld(const ModuleProfile& profile, const ModuleReading& current,
                 const QVector<ProfileField>& fields) {
    for (ProfileField field : fields) {
        if (fieldValue(current, field) != fieldValue(profile, field))
            return false;
    }
    return true;
}

} // namespace

QVector<PlannedWrite> applyPlan(const ModuleProfile& profile, const ModuleReading& current,
                                const ApplyOptions& options) {
    const QVector<ProfileField> types = channelFields(ProfileField::Type);
    const QVector<ProfileField> offsets = channelFields(ProfileField::Offset);
    const QVector<ProfileField> address = {{ProfileField::StationAddress}};
    const QVector<ProfileField> baud = {{ProfileField::Baud}};

    QVector<PlannedWrite> plan;
    if (!alreadyHeld(profile, current, types)) {
        const QVector<int> codes(profile.typeCodes.begin(), profile.typeCodes.end());
        plan.append({*SensorTypes::writeAllRequest(codes), types});
    }
    if (!alreadyHeld(profile, current, offsets)) {
        const QVector<qint16> tenths(profile.offsetTenths.begin(), profile.offsetTenths.end());
        plan.append({Offsets::writeAllRequest(tenths), offsets});
    }
    if (appliedField(address.first(), options) && !alreadyHeld(profile, current, address))
        plan.append({StationAddress::writeRequest(profile.stationAddress), address});
    if (appliedField(baud.first(), options) && !alreadyHeld(profile, current, baud))
        plan.append({*BaudSetting::writeRequest(*Rates::hostRateIndex(profile.baud)), baud});
    return plan;
}

QVector<FieldResult> verifyApply(const ModuleProfile& profile, const ModuleReading& before,
                                 const QVector<PlannedWrite>& plan,
                                 const QVector<WriteState>& states, const ModuleReading& readBack) {
    Q_ASSERT(states.size() <= plan.size());
    QVector<FieldResult> results;
    for (ProfileField field : profileFields()) {
        WriteState state = WriteState::NotSent;
        for (qsizetype i = 0; i < states.size(); ++i) {
            if (plan.at(i).fields.contains(field))
                state = states.at(i);
        }
        FieldResult result{field, FieldOutcome::NotWritten, fieldValue(profile, field),
                           fieldValue(before, field), fieldValue(readBack, field)};
        const bool sent = state != WriteState::NotSent;
        if (result.after == result.wanted) {
            result.outcome = sent && result.before != result.wanted ? FieldOutcome::WrittenVerified
                                                                    : FieldOutcome::Same;
        } else if (result.after) {
            result.outcome = sent ? FieldOutcome::Failed : FieldOutcome::NotWritten;
        } else if (state == WriteState::Acknowledged) {
            result.outcome = FieldOutcome::Unverified;
        } else if (state == WriteState::Failed) {
            result.outcome = FieldOutcome::Failed;
        } else if (state == WriteState::Unanswered) {
            // Taken or not, the write leaves a field that held the profile's value as it was.
            result.outcome =
                result.before == result.wanted ? FieldOutcome::Same : FieldOutcome::Unconfirmed;
        } else {
            result.outcome =
                result.before == result.wanted ? FieldOutcome::Same : FieldOutcome::NotWritten;
        }
        results.append(result);
    }
    return results;
}

QString outcomeText(FieldOutcome outcome) {
    switch (outcome) {
    case FieldOutcome::Same:
        return QStringLiteral("相同");
    case FieldOutcome::WrittenVerified:
        return QStringLiteral("已写入并校验");
    case FieldOutcome::Unverified:
        return QStringLiteral("已写入, 未回读");
    case FieldOutcome::Failed:
        return QStringLiteral("失败");
    case FieldOutcome::Unconfirmed:
        return QStringLiteral("未确认");
    case FieldOutcome::NotWritten:
        return QStringLiteral("未写入");
    }
    Q_UNREACHABLE();
}

QString shownValueText(ProfileField field, const std::optional<int>& value) {
    return value ? fieldValueText(field, *value) : QStringLiteral("?");
}

bool appliedField(ProfileField field, const ApplyOptions& options) {
    switch (field.kind) {
    case ProfileField::Type:
    case ProfileField::Offset:
        return true;
    case ProfileField::StationAddress:
        return options.includeStationAddress;
    case ProfileField::Baud:
        return options.includeBaud;
    }
    Q_UNREACHABLE();
}

QVector<FieldDiff> profileDiff(const ModuleProfile& profile, const ModuleReading& module,
                               const std::optional<ApplyOptions>& options) {
    QVector<FieldDiff> diff;
    for (ProfileField field : profileFields())
        diff.append({field, fieldValue(profile, field), fieldValue(module, field),
                     !options || appliedField(field, *options)});
    return diff;
}

QStringList diffLines(const QVector<FieldDiff>& diff) {
    QStringList lines;
    for (const FieldDiff& entry : diff) {
        if (!entry.differs())
            continue;
        lines.append(QStringLiteral("%1: %2 → %3")
                         .arg(fieldLabel(entry.field),
                              shownValueText(entry.field, entry.moduleValue),
                              fieldValueText(entry.field, entry.profileValue)));
    }
    return lines;
}
