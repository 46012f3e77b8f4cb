/*
 * Compares a profile with what a module holds, plans the writes that close the gap and judges
 * afterwards what they achieved. applyPlan() drops rows that need no write and orders the rest;
 * the sender reports one state per write, and verifyApply() joins those states with a second
 * reading into one outcome per field. profileDiff() and diffLines() give the same comparison for
 * display, and appliedField() is the shared rule for which fields take part.
 */
#include "profiles/applyplan.h"

#include <QCoreApplication>

namespace {

bool alreadyHeld(const ModuleProfile& profile, const ModuleReading& current,
                 const QVector<ProfileField>& fields) {
    // One difference is enough to write the whole row: if seven offsets match and one does not,
    // all eight are sent. An unknown value is an empty optional, which equals no number, so it
    // also forces the write.
    for (ProfileField field : fields) {
        if (fieldValue(current, field) != fieldValue(profile, field))
            return false;
    }
    return true;
}

// The write of one row of the module map as the profile has it.
PlannedWrite plannedWrite(const ModuleProfile& profile, ProfileField::Kind row) {
    const QVector<ProfileField> fields = channelFields(row);
    // Registers and fields are built from the same list, so they stay in step. The profile's
    // values must be ones the row's codec can encode.
    QVector<quint16> registers;
    for (ProfileField field : fields)
        registers.append(
            *ModuleMap::registerOf(ModuleMap::quantity(row).codec, fieldValue(profile, field)));
    return {ModuleMap::writeRequest(row, registers), fields};
}

} // namespace

QVector<PlannedWrite> applyPlan(const ModuleProfile& profile, const ModuleReading& current,
                                const ApplyOptions& options) {
    QVector<PlannedWrite> plan;
    // The blocks first, then the single settings in the map's order, and the baud setting last
    // whatever its place in the map: the module answers at the new rate only from its reply on.
    const auto add = [&](auto belongsHere) {
        // Each call of add walks the whole map and takes only the rows its condition accepts. The
        // three conditions exclude one another, so no row is planned twice.
        for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
            // The first field can stand for the row in the test below, because appliedField()
            // looks only at the kind, which the row's fields share.
            const QVector<ProfileField> fields = channelFields(row);
            if (ModuleMap::isWritable(row) && belongsHere(ModuleMap::quantity(row)) &&
                appliedField(fields.first(), options) && !alreadyHeld(profile, current, fields))
                plan.append(plannedWrite(profile, row));
        }
    };
    using ModuleMap::Quantity;
    const auto rate = [](const Quantity& q) { return q.codec == ModuleMap::Codec::BaudIndex; };
    add([&](const Quantity& q) { return q.writing == ModuleMap::Writing::Block && !rate(q); });
    add([&](const Quantity& q) { return q.writing == ModuleMap::Writing::Single && !rate(q); });
    add(rate);
    return plan;
}

QVector<FieldResult> verifyApply(const ModuleProfile& profile, const ModuleReading& before,
                                 const QVector<PlannedWrite>& plan,
                                 const QVector<WriteState>& states, const ModuleReading& readBack) {
    // States are matched to writes by position, so there can be fewer of them than writes but not
    // more.
    Q_ASSERT(states.size() <= plan.size());
    QVector<FieldResult> results;
    for (ProfileField field : profileFields()) {
        // Stays so for a field that is in no planned write, or whose write lies beyond the end of
        // the states.
        WriteState state = WriteState::NotSent;
        for (qsizetype i = 0; i < states.size(); ++i) {
            if (plan.at(i).fields.contains(field))
                state = states.at(i);
        }
        // The outcome here is only a starting value; each branch below sets it.
        FieldResult result{field, FieldOutcome::NotWritten, fieldValue(profile, field),
                           fieldValue(before, field), fieldValue(readBack, field)};
        const bool sent = state != WriteState::NotSent;
        // The read-back is asked first and outranks the reply. With 5 wanted and 5 read back, a
        // field that held 3 or was unknown before is WrittenVerified if it was sent, even
        // unanswered; one that already held 5 and only travelled with its block is Same.
        if (result.after == result.wanted) {
            result.outcome = sent && result.before != result.wanted ? FieldOutcome::WrittenVerified
                                                                    : FieldOutcome::Same;
        } else if (result.after) {
            // The read-back shows another value, so even an acknowledged write counts as failed.
            result.outcome = sent ? FieldOutcome::Failed : FieldOutcome::NotWritten;
        } else if (state == WriteState::Acknowledged) {
            // From here on the read-back has no value for the field, and the write's state and the
            // earlier reading must decide.
            result.outcome = FieldOutcome::Unverified;
        } else if (state == WriteState::Failed) {
            result.outcome = FieldOutcome::Failed;
        } else if (state == WriteState::Unanswered) {
            // Taken or not, the write leaves a field that held the profile's value as it was.
            result.outcome =
                result.before == result.wanted ? FieldOutcome::Same : FieldOutcome::Unconfirmed;
        } else {
            // Not sent and not read back: the earlier reading is the only evidence, and an unknown
            // one counts as NotWritten.
            result.outcome =
                result.before == result.wanted ? FieldOutcome::Same : FieldOutcome::NotWritten;
        }
        results.append(result);
    }
    return results;
}

namespace {

// The outcome's words as written, the source of their translation in the context "ApplyPlan".
const char* outcomeSource(FieldOutcome outcome) {
    switch (outcome) {
    case FieldOutcome::Same:
        // The macro only marks the text for the translation tools and returns it unchanged. Its
        // context must match the one both outcomeText() functions look up.
        return QT_TRANSLATE_NOOP("ApplyPlan", "相同");
    case FieldOutcome::WrittenVerified:
        return QT_TRANSLATE_NOOP("ApplyPlan", "已写入并校验");
    case FieldOutcome::Unverified:
        return QT_TRANSLATE_NOOP("ApplyPlan", "已写入, 未回读");
    case FieldOutcome::Failed:
        return QT_TRANSLATE_NOOP("ApplyPlan", "失败");
    case FieldOutcome::Unconfirmed:
        return QT_TRANSLATE_NOOP("ApplyPlan", "未确认");
    case FieldOutcome::NotWritten:
        return QT_TRANSLATE_NOOP("ApplyPlan", "未写入");
    }
    // Reaching this is undefined behaviour, so a new outcome needs a case above.
    Q_UNREACHABLE();
}

} // namespace

QString outcomeText(FieldOutcome outcome) {
    return QCoreApplication::translate("ApplyPlan", outcomeSource(outcome));
}

QString outcomeText(FieldOutcome outcome, Language language) {
    return textIn(language, "ApplyPlan", outcomeSource(outcome));
}

QString shownValueText(ProfileField field, const std::optional<int>& value) {
    return value ? fieldValueText(field, *value) : QStringLiteral("?");
}

bool appliedField(ProfileField field, const ApplyOptions& options) {
    if (field.kind == ProfileField::StationAddress)
        return options.includeStationAddress;
    if (field.kind == ProfileField::Baud)
        return options.includeBaud;
    return true;
}

QVector<FieldDiff> profileDiff(const ModuleProfile& profile, const ModuleReading& module,
                               const std::optional<ApplyOptions>& options) {
    QVector<FieldDiff> diff;
    // A left-out field still gets its entry with both values, but with compared false. Without
    // options each field is compared, the address and the baud setting included.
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
        // The three texts go into one arg() call, so a "%" sequence inside a label or value is not
        // taken for a placeholder.
        lines.append(QStringLiteral("%1: %2 → %3")
                         .arg(fieldLabel(entry.field),
                              shownValueText(entry.field, entry.moduleValue),
                              fieldValueText(entry.field, entry.profileValue)));
    }
    return lines;
}
