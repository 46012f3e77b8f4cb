#pragma once

#include "protocol/channelreplies.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// A module's whole configuration as a profile keeps it, what is known of a module's
// configuration after reading it, and the fields both are compared by.

struct ModuleProfile {
    quint16 stationAddress = 1;
    // Bits per second, one of the rates the module can be given (see isProfileRate).
    int baud = 9600;
    // Type codes 0 to 7, positions in SensorTypes::typeTexts(), channel 1 first.
    std::array<int, kChannelCount> typeCodes{};
    // Offset registers in tenths of a degree, channel 1 first.
    std::array<qint16, kChannelCount> offsetTenths{};
    QString note;
    // When the configuration was read from its module; invalid when unknown.
    QDateTime readAt;
    // The tool and version that wrote the profile, "qx40tool 1.1.0".
    QString tool;
    friend bool operator==(const ModuleProfile&, const ModuleProfile&) = default;
};

// What the reads of a module showed; a field no reply has shown yet is none.
struct ModuleReading {
    std::optional<quint16> stationAddress;
    std::optional<int> baud;
    std::array<std::optional<int>, kChannelCount> typeCodes;
    std::array<std::optional<qint16>, kChannelCount> offsetTenths;
    friend bool operator==(const ModuleReading&, const ModuleReading&) = default;
};

// One setting of the module. Its value is a whole number: the address, the rate in bits/s, the
// type code or the offset in tenths.
struct ProfileField {
    enum Kind { StationAddress, Baud, Type, Offset };
    Kind kind;
    // 1 to 8 for a type or an offset, 0 otherwise.
    int channel = 0;
    friend bool operator==(const ProfileField&, const ProfileField&) = default;
};

// The eighteen fields in the order of the profile file: address, baud, types, offsets.
const QVector<ProfileField>& profileFields();
// The eight fields of `kind` (a type or an offset), CH1 first.
QVector<ProfileField> channelFields(ProfileField::Kind kind);

// The name the profile file and the command line know a field by: "station_address", "baud",
// "types.CH3", "offsets.CH3".
QString fieldKey(ProfileField field);
// The field as the window names it: "站地址", "波特率", "CH3 传感器类型", "CH3 偏移值".
QString fieldLabel(ProfileField field);
// A field's value as the profile file writes it: "1", "9600", "K", "-0.3", "0.0".
QString fieldValueText(ProfileField field, int value);

int fieldValue(const ModuleProfile& profile, ProfileField field);
std::optional<int> fieldValue(const ModuleReading& reading, ProfileField field);

// True for a rate of the module's list that it can be given: 43000 is listed but never written.
bool isProfileRate(int baud);

// The fields a profile of `reading` would lack: unknown ones, and a rate the module reports but
// cannot be given.
QVector<ProfileField> fieldsMissingForProfile(const ModuleReading& reading);
// The profile of a module read whole; none while fieldsMissingForProfile lists anything.
std::optional<ModuleProfile> profileFromReading(const ModuleReading& reading, const QString& note,
                                                const QDateTime& readAt, const QString& tool);

// The reads that take a module's whole configuration, in the order they are sent, and what each
// reply shows.
enum class ConfigurationPart { StationAddress, Baud, Types, Offsets };
struct ConfigurationRead {
    ConfigurationPart part;
    // The pending code of the panel's own read, so its reply shows in the panel's controls too.
    int code;
    // The hex command text, as the panels send it.
    QString request;
};
const QVector<ConfigurationRead>& configurationReads();
// The fields a reply to the read of `part` shows, CH1 first.
QVector<ProfileField> configurationFields(ConfigurationPart part);

// Takes into `reading` what a reply to the read of `part` shows; fields the reply does not show
// (an exception reply, a value that is no type or no listed rate) keep what they held.
void takeConfigurationReply(ModuleReading& reading, ConfigurationPart part,
                            const QByteArray& reply);
