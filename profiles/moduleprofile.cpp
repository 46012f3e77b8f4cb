#include "profiles/moduleprofile.h"

#include "protocol/pendingcodes.h"
#include "protocol/replyfields.h"

#include <type_traits>

namespace {

// The member that holds a field, the element of its channel for a channel quantity.
template <class T> T& slotOf(T& value, int) {
    return value;
}
template <class T, std::size_t N> T& slotOf(std::array<T, N>& values, int channel) {
    return values.at(channel - 1);
}
template <class T> const T& slotOf(const T& value, int) {
    return value;
}
template <class T, std::size_t N> const T& slotOf(const std::array<T, N>& values, int channel) {
    return values.at(channel - 1);
}

// Where a writable row of the module map is kept in a profile and in a reading.
struct Storage {
    std::string_view key;
    int (*get)(const ModuleProfile&, int channel);
    void (*set)(ModuleProfile&, int channel, int value);
    std::optional<int> (*shown)(const ModuleReading&, int channel);
    void (*take)(ModuleReading&, int channel, int value);
};

template <auto InProfile, auto InReading> constexpr Storage storage(std::string_view key) {
    return {key,
            [](const ModuleProfile& profile, int channel) {
                return int(slotOf(profile.*InProfile, channel));
            },
            [](ModuleProfile& profile, int channel, int value) {
                auto& slot = slotOf(profile.*InProfile, channel);
                slot = std::remove_reference_t<decltype(slot)>(value);
            },
            [](const ModuleReading& reading, int channel) -> std::optional<int> {
                const auto& slot = slotOf(reading.*InReading, channel);
                return slot ? std::optional<int>(int(*slot)) : std::nullopt;
            },
            [](ModuleReading& reading, int channel, int value) {
                auto& slot = slotOf(reading.*InReading, channel);
                slot = typename std::remove_reference_t<decltype(slot)>::value_type(value);
            }};
}

constexpr Storage kStorage[] = {
    storage<&ModuleProfile::stationAddress, &ModuleReading::stationAddress>("station_address"),
    storage<&ModuleProfile::baud, &ModuleReading::baud>("baud"),
    storage<&ModuleProfile::typeCodes, &ModuleReading::typeCodes>("types"),
    storage<&ModuleProfile::offsetTenths, &ModuleReading::offsetTenths>("offsets"),
};

constexpr bool everySettingIsStored() {
    int stored = 0;
    for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
        int found = 0;
        for (const Storage& entry : kStorage)
            found += entry.key == ModuleMap::quantity(row).key ? 1 : 0;
        if (found != (ModuleMap::isWritable(row) ? 1 : 0))
            return false;
        stored += found;
    }
    return stored == int(std::size(kStorage));
}
static_assert(everySettingIsStored(),
              "every writable row of the module map is kept in a profile once, and nothing else");

const Storage& storageOf(ProfileField field) {
    for (const Storage& entry : kStorage) {
        if (entry.key == ModuleMap::quantity(field.kind).key)
            return entry;
    }
    Q_UNREACHABLE();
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

QString fieldLabel(ProfileField field) {
    const std::u16string_view row = ModuleMap::quantity(field.kind).label;
    const QString label = QString::fromUtf16(row.data(), qsizetype(row.size()));
    return field.channel == 0 ? label : QStringLiteral("CH%1 %2").arg(field.channel).arg(label);
}

QString quantityLabel(int row) {
    const std::u16string_view label = ModuleMap::quantity(row).label;
    const QString text = QString::fromUtf16(label.data(), qsizetype(label.size()));
    return ModuleMap::isChannelQuantity(row)
               ? QStringLiteral("CH1~CH%1 %2").arg(kChannelCount).arg(text)
               : text;
}

QString fieldValueText(ProfileField field, int value) {
    return ModuleMap::valueText(codecOf(field), value);
}

int fieldValue(const ModuleProfile& profile, ProfileField field) {
    return storageOf(field).get(profile, field.channel);
}

std::optional<int> fieldValue(const ModuleReading& reading, ProfileField field) {
    return storageOf(field).shown(reading, field.channel);
}

void setFieldValue(ModuleProfile& profile, ProfileField field, int value) {
    storageOf(field).set(profile, field.channel, value);
}

void setFieldValue(ModuleReading& reading, ProfileField field, int value) {
    storageOf(field).take(reading, field.channel, value);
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
    for (qsizetype k = 1; k <= fields.size(); ++k) {
        const std::optional<RegisterBytes> reg = registerAt(reply, int(k));
        if (!reg)
            continue;
        if (const auto value =
                ModuleMap::valueOf(codecOf(fields.at(k - 1)), quint16(reg->high << 8 | reg->low)))
            setFieldValue(reading, fields.at(k - 1), *value);
    }
}
