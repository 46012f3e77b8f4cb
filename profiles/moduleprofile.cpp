#include "profiles/moduleprofile.h"

#include "protocol/baudsetting.h"
#include "protocol/filetexts.h"
#include "protocol/offsets.h"
#include "protocol/replyfields.h"
#include "protocol/sensortypes.h"
#include "protocol/stationaddress.h"
#include "serial/rates.h"

const QVector<ProfileField>& profileFields() {
    static const QVector<ProfileField> fields = [] {
        QVector<ProfileField> all = {{ProfileField::StationAddress}, {ProfileField::Baud}};
        all << channelFields(ProfileField::Type) << channelFields(ProfileField::Offset);
        return all;
    }();
    return fields;
}

QVector<ProfileField> channelFields(ProfileField::Kind kind) {
    QVector<ProfileField> fields;
    for (int channel = 1; channel <= kChannelCount; ++channel)
        fields.append({kind, channel});
    return fields;
}

QString fieldKey(ProfileField field) {
    switch (field.kind) {
    case ProfileField::StationAddress:
        return QStringLiteral("station_address");
    case ProfileField::Baud:
        return QStringLiteral("baud");
    case ProfileField::Type:
        return QStringLiteral("types.CH%1").arg(field.channel);
    case ProfileField::Offset:
        return QStringLiteral("offsets.CH%1").arg(field.channel);
    }
    Q_UNREACHABLE();
}

QString fieldLabel(ProfileField field) {
    switch (field.kind) {
    case ProfileField::StationAddress:
        return QStringLiteral("站地址");
    case ProfileField::Baud:
        return QStringLiteral("波特率");
    case ProfileField::Type:
        return QStringLiteral("CH%1 传感器类型").arg(field.channel);
    case ProfileField::Offset:
        return QStringLiteral("CH%1 偏移值").arg(field.channel);
    }
    Q_UNREACHABLE();
}

QString fieldValueText(ProfileField field, int value) {
    switch (field.kind) {
    case ProfileField::StationAddress:
    case ProfileField::Baud:
        return QString::number(value);
    case ProfileField::Type:
        return value >= 0 && value < SensorTypes::typeTexts().size()
                   ? SensorTypes::typeTexts().at(value)
                   : QString::number(value);
    case ProfileField::Offset:
        return fileTenthsText(value);
    }
    Q_UNREACHABLE();
}

int fieldValue(const ModuleProfile& profile, ProfileField field) {
    switch (field.kind) {
    case ProfileField::StationAddress:
        return profile.stationAddress;
    case ProfileField::Baud:
        return profile.baud;
    case ProfileField::Type:
        return profile.typeCodes.at(field.channel - 1);
    case ProfileField::Offset:
        return profile.offsetTenths.at(field.channel - 1);
    }
    Q_UNREACHABLE();
}

std::optional<int> fieldValue(const ModuleReading& reading, ProfileField field) {
    switch (field.kind) {
    case ProfileField::StationAddress:
        return reading.stationAddress;
    case ProfileField::Baud:
        return reading.baud;
    case ProfileField::Type:
        return reading.typeCodes.at(field.channel - 1);
    case ProfileField::Offset:
        return reading.offsetTenths.at(field.channel - 1);
    }
    Q_UNREACHABLE();
}

bool isProfileRate(int baud) {
    const std::optional<int> index = Rates::hostRateIndex(baud);
    return index && BaudSetting::writeRequest(*index).has_value();
}

QVector<ProfileField> fieldsMissingForProfile(const ModuleReading& reading) {
    QVector<ProfileField> missing;
    for (ProfileField field : profileFields()) {
        const std::optional<int> value = fieldValue(reading, field);
        if (!value || (field.kind == ProfileField::Baud && !isProfileRate(*value)))
            missing.append(field);
    }
    return missing;
}

std::optional<ModuleProfile> profileFromReading(const ModuleReading& reading, const QString& note,
                                                const QDateTime& readAt, const QString& tool) {
    if (!fieldsMissingForProfile(reading).isEmpty())
        return std::nullopt;
    ModuleProfile profile;
    profile.stationAddress = *reading.stationAddress;
    profile.baud = *reading.baud;
    for (int i = 0; i < kChannelCount; ++i) {
        profile.typeCodes[i] = *reading.typeCodes[i];
        profile.offsetTenths[i] = *reading.offsetTenths[i];
    }
    profile.note = note;
    profile.readAt = readAt;
    profile.tool = tool;
    return profile;
}

const QVector<ConfigurationRead>& configurationReads() {
    static const QVector<ConfigurationRead> reads = {
        {ConfigurationPart::StationAddress, StationAddress::kReadCode,
         StationAddress::readRequest()},
        {ConfigurationPart::Baud, BaudSetting::kReadCode, BaudSetting::readRequest()},
        {ConfigurationPart::Types, SensorTypes::kReadAllCode, SensorTypes::readAllRequest()},
        {ConfigurationPart::Offsets, Offsets::kReadAllCode, Offsets::readAllRequest()},
    };
    return reads;
}

QVector<ProfileField> configurationFields(ConfigurationPart part) {
    switch (part) {
    case ConfigurationPart::StationAddress:
        return {{ProfileField::StationAddress}};
    case ConfigurationPart::Baud:
        return {{ProfileField::Baud}};
    case ConfigurationPart::Types:
        return channelFields(ProfileField::Type);
    case ConfigurationPart::Offsets:
        return channelFields(ProfileField::Offset);
    }
    Q_UNREACHABLE();
}

void takeConfigurationReply(ModuleReading& reading, ConfigurationPart part,
                            const QByteArray& reply) {
    switch (part) {
    case ConfigurationPart::StationAddress:
        if (const auto value = registerValueAt(reply, 1))
            reading.stationAddress = quint16(*value);
        return;
    case ConfigurationPart::Baud:
        if (const auto index = BaudSetting::decode(reply))
            reading.baud = Rates::kHostRates[*index];
        return;
    case ConfigurationPart::Types:
        if (const auto selected = SensorTypes::decode(SensorTypes::kReadAllCode, reply)) {
            for (const ChannelIndex& type : *selected)
                reading.typeCodes[type.channel - 1] = type.index;
        }
        return;
    case ConfigurationPart::Offsets:
        for (int channel = 1; channel <= kChannelCount; ++channel) {
            if (const auto value = registerValueAt(reply, channel))
                reading.offsetTenths[channel - 1] = *value;
        }
        return;
    }
}
