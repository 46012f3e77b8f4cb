#pragma once

#include "platform/language.h"
#include "protocol/channelreplies.h"
#include "protocol/modulemap.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// A module's whole configuration as a profile keeps it, what is known of a module's
// configuration after reading it, and the fields both are compared by.

// A setting's values are kept one per register of the module map's writable rows, in the map's
// order; fieldValue and setFieldValue reach them by field.
using SettingValues = std::array<int, ModuleMap::settingValueCount()>;

constexpr SettingValues defaultSettingValues() {
    SettingValues values{};
    for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
        if (!ModuleMap::isWritable(row))
            continue;
        const ModuleMap::Quantity& q = ModuleMap::quantity(row);
        for (int k = 0; k < q.count; ++k)
            values[std::size_t(ModuleMap::settingValueIndex(row, q.count == 1 ? 0 : k + 1))] =
                q.profileDefault;
    }
    return values;
}

struct ModuleProfile {
    // Each field's value as fieldValue gives it: the rate in bits/s, a type code (a position in
    // SensorTypes::typeTexts()), an offset in tenths; the row's codec says which.
    SettingValues settings = defaultSettingValues();
    QString note;
    // When the configuration was read from its module; invalid when unknown.
    QDateTime readAt;
    // The tool and version that wrote the profile, "qx40tool 1.1.0".
    QString tool;
    friend bool operator==(const ModuleProfile&, const ModuleProfile&) = default;
};

// What the reads of a module showed; a field no reply has shown yet is none.
struct ModuleReading {
    std::array<std::optional<int>, ModuleMap::settingValueCount()> settings{};
    friend bool operator==(const ModuleReading&, const ModuleReading&) = default;
};

// One setting of the module: a writable row of the module map, and for a channel quantity the
// channel. Its value is a whole number: the address, the rate in bits/s, the type code or the
// offset in tenths.
struct ProfileField {
    // The row of the module map.
    using Kind = int;
    static constexpr Kind StationAddress = ModuleMap::indexOf("station_address");
    static constexpr Kind Baud = ModuleMap::indexOf("baud");
    static constexpr Kind Type = ModuleMap::indexOf("types");
    static constexpr Kind Offset = ModuleMap::indexOf("offsets");
    Kind kind;
    // 1 to 8 for a channel quantity, 0 otherwise.
    int channel = 0;
    friend bool operator==(const ProfileField&, const ProfileField&) = default;
};

// Every field in the order of the profile file, the module map's writable rows in its order:
// address, baud, types, offsets.
const QVector<ProfileField>& profileFields();
// The fields of a row of the map, CH1 first for a channel quantity.
QVector<ProfileField> channelFields(ProfileField::Kind kind);

// The name the profile file and the command line know a field by: "station_address", "baud",
// "types.CH3", "offsets.CH3".
QString fieldKey(ProfileField field);
// The field as the window names it: "站地址", "波特率", "CH3 传感器类型", "CH3 偏移值".
QString fieldLabel(ProfileField field);
// The same in `language`, whatever the window speaks (for a record in a language of its own).
QString fieldLabel(ProfileField field, Language language);
// A row of the module map as the window names it whole: "站地址", "模块温度", "CH1~CH8 温度".
QString quantityLabel(int row);
// A field's value as the profile file writes it: "1", "9600", "K", "-0.3", "0.0".
QString fieldValueText(ProfileField field, int value);

int fieldValue(const ModuleProfile& profile, ProfileField field);
std::optional<int> fieldValue(const ModuleReading& reading, ProfileField field);
void setFieldValue(ModuleProfile& profile, ProfileField field, int value);
void setFieldValue(ModuleReading& reading, ProfileField field, int value);
// The field as no reply has shown it yet.
void forgetFieldValue(ModuleReading& reading, ProfileField field);

// True for a rate of the module's list that it can be given: 43000 is listed but never written.
bool isProfileRate(int baud);

// The fields a profile of `reading` would lack: unknown ones, and a rate the module reports but
// cannot be given.
QVector<ProfileField> fieldsMissingForProfile(const ModuleReading& reading);
// The profile of a module read whole; none while fieldsMissingForProfile lists anything.
std::optional<ModuleProfile> profileFromReading(const ModuleReading& reading, const QString& note,
                                                const QDateTime& readAt, const QString& tool);

// The reads that take a module's whole configuration, in the order they are sent: one per
// writable row of the module map, in its order.
struct ConfigurationRead {
    // The row of the map the read takes.
    ProfileField::Kind part;
    // The pending code of the panel's own read, so its reply shows in the panel's controls too.
    int code;
    ModbusRequest request;
};
const QVector<ConfigurationRead>& configurationReads();
// The fields a reply to the read of `part` shows, CH1 first.
QVector<ProfileField> configurationFields(ProfileField::Kind part);

// Takes into `reading` what a reply to the read of `part` shows; fields the reply does not show
// (an exception reply, a value that is no type or no listed rate) keep what they held.
void takeConfigurationReply(ModuleReading& reading, ProfileField::Kind part,
                            const QByteArray& reply);
