/*
 * Ties together three views of a module setting: a field (row and channel), its slot in the flat
 * value array that profiles and readings both use, and its texts for files and the window. The
 * list of fields, the list of reads and the array all follow the writable rows of the module map,
 * so a row made writable there reaches them without a change here. Replies enter a reading through
 * takeConfigurationReply, and profileFromReading turns the reading into a profile once each field
 * holds a value that can also be written.
 */
#include "profiles/moduleprofile.h"

#include "protocol/pendingcodes.h"
#include "protocol/replyfields.h"

#include <QCoreApplication>

namespace {

// The accessors below all find their slot here. Channel is 0 for a row with a single register and
// counts from 1 otherwise; the callers use at(), so an index outside the array throws instead of
// reaching a neighbour's value.
std::size_t settingIndexOf(ProfileField field) {
    return std::size_t(ModuleMap::settingValueIndex(field.kind, field.channel));
}

ModuleMap::Codec codecOf(ProfileField field) {
    return ModuleMap::quantity(field.kind).codec;
}

} // namespace

const QVector<ProfileField>& profileFields() {
    static const QVector<ProfileField> fields = [] {
        QVector<ProfileField> all;
        for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
            if (ModuleMap::isWritable(row))
                all << channelFields(row);
        }
        return all;
    }();
    return fields;
}

QVector<ProfileField> channelFields(ProfileField::Kind kind) {
    // A row without channels yields one field, whose channel stays at the default 0.
    if (!ModuleMap::isChannelQuantity(kind))
        return {{kind}};
    QVector<ProfileField> fields;
    for (int channel = 1; channel <= kChannelCount; ++channel)
        fields.append({kind, channel});
    return fields;
}

QString fieldKey(ProfileField field) {
    const QString key = QString::fromLatin1(ModuleMap::quantity(field.kind).key);
    return field.channel == 0 ? key : QStringLiteral("%1.CH%2").arg(key).arg(field.channel);
}

namespace {

// A channel's field follows its channel: "CH3 传感器类型".
QString channelled(ProfileField field, const QString& label) {
    // The label goes in last, so a percent sign within it is not taken for a placeholder.
    return field.channel == 0 ? label : QStringLiteral("CH%1 %2").arg(field.channel).arg(label);
}

} // namespace

QString fieldLabel(ProfileField field) {
    // Translated at each call rather than kept, so the text follows a change of the installed
    // translator.
    return channelled(field, QCoreApplication::translate(
                                 "ModuleMap", ModuleMap::quantity(field.kind).label.data()));
}

QString fieldLabel(ProfileField field, Language language) {
    return channelled(field,
                      textIn(language, "ModuleMap", ModuleMap::quantity(field.kind).label.data()));
}

QString quantityLabel(int row) {
    const QString text =
        QCoreApplication::translate("ModuleMap", ModuleMap::quantity(row).label.data());
    // Works for read-only rows as well, such as the temperatures, because it needs no slot in the
    // settings array.
    return ModuleMap::isChannelQuantity(row)
               ? QStringLiteral("CH1~CH%1 %2").arg(kChannelCount).arg(text)
               : text;
}

QString fieldValueText(ProfileField field, int value) {
    return ModuleMap::valueText(codecOf(field), value);
}

int fieldValue(const ModuleProfile& profile, ProfileField field) {
    return profile.settings.at(settingIndexOf(field));
}

std::optional<int> fieldValue(const ModuleReading& reading, ProfileField field) {
    return reading.settings.at(settingIndexOf(field));
}

void setFieldValue(ModuleProfile& profile, ProfileField field, int value) {
    profile.settings.at(settingIndexOf(field)) = value;
}

void setFieldValue(ModuleReading& reading, ProfileField field, int value) {
    reading.settings.at(settingIndexOf(field)) = value;
}

void forgetFieldValue(ModuleReading& reading, ProfileField field) {
    reading.settings.at(settingIndexOf(field)).reset();
}

bool isProfileRate(int baud) {
    return ModuleMap::registerOf(ModuleMap::Codec::BaudIndex, baud).has_value();
}

QVector<ProfileField> fieldsMissingForProfile(const ModuleReading& reading) {
    QVector<ProfileField> missing;
    for (ProfileField field : profileFields()) {
        const std::optional<int> value = fieldValue(reading, field);
        // A value the module reports may still be one it cannot be given, such as 43000 bit/s.
        if (!value || !ModuleMap::registerOf(codecOf(field), *value))
            missing.append(field);
    }
    return missing;
}

std::optional<ModuleProfile> profileFromReading(const ModuleReading& reading, const QString& note,
                                                const QDateTime& readAt, const QString& tool) {
    if (!fieldsMissingForProfile(reading).isEmpty())
        return std::nullopt;
    ModuleProfile profile;
    // The check above has shown that each of these fields holds a value, so no empty optional is
    // dereferenced.
    for (ProfileField field : profileFields())
        setFieldValue(profile, field, *fieldValue(reading, field));
    profile.note = note;
    profile.readAt = readAt;
    profile.tool = tool;
    return profile;
}

const QVector<ConfigurationRead>& configurationReads() {
    static const QVector<ConfigurationRead> reads = [] {
        QVector<ConfigurationRead> all;
        for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
            if (ModuleMap::isWritable(row))
                all.append({row, PendingCodes::wholeReadCode(row), ModuleMap::readRequest(row)});
        }
        return all;
    }();
    return reads;
}

QVector<ProfileField> configurationFields(ProfileField::Kind part) {
    return channelFields(part);
}

void takeConfigurationReply(ModuleReading& reading, ProfileField::Kind part,
                            const QByteArray& reply) {
    const QVector<ProfileField> fields = configurationFields(part);
    // Registers are counted from 1 and the list from 0: with k = 3 the third register goes to
    // fields.at(2), which is CH3 for a channel row.
    for (qsizetype k = 1; k <= fields.size(); ++k) {
        const std::optional<RegisterBytes> reg = registerAt(reply, int(k));
        // A missing register skips its own field only, so a short reply still gives what it holds.
        if (!reg)
            continue;
        // The high byte comes first: 0x01 and 0x2C make 0x012C, which is 300. The raw number is
        // passed on unsigned, and the row's codec turns it into the setting's value or into none,
        // in which case the field is left alone.
        if (const auto value =
                ModuleMap::valueOf(codecOf(fields.at(k - 1)), quint16(reg->high << 8 | reg->low)))
            setFieldValue(reading, fields.at(k - 1), *value);
    }
}
