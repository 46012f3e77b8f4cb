#include "ctl/ctlformat.h"

#include "profiles/profileapplier.h"
#include "profiles/profilejson.h"
#include "protocol/codec.h"
#include "protocol/filetexts.h"
#include "protocol/temperatures.h"
#include "protocol/textrules.h"
#include "serial/portreport.h"

#include <QLocale>

namespace Ctl {

namespace {

const QString kNull = QStringLiteral("null");
// What the human text shows for a value no reply has given.
const QString kNoReply = QStringLiteral("无应答");

// A JSON object's text with its keys in the order they are added; values are JSON texts.
class JsonObject {
public:
    JsonObject& add(const QString& key, const QString& jsonValue) {
        m_members.append(jsonString(key) + QStringLiteral(": ") + jsonValue);
        return *this;
    }
    QString text() const { return u'{' + m_members.join(QStringLiteral(", ")) + u'}'; }

private:
    QStringList m_members;
};

QString jsonArray(const QStringList& jsonValues) {
    return u'[' + jsonValues.join(QStringLiteral(", ")) + u']';
}

// A temperature in °C, none for a faulty sensor or a register no reply gave.
QString temperatureJson(const std::optional<qint16>& tenths) {
    if (!tenths || *tenths == kFaultTemperature)
        return kNull;
    return fileTenthsText(*tenths);
}

QString temperatureHuman(const std::optional<qint16>& tenths, const QString& decimalSeparator) {
    if (!tenths)
        return kNoReply;
    if (*tenths == kFaultTemperature)
        return temperatureText(*tenths);
    return tenthsText(*tenths, decimalSeparator);
}

template <class T> bool anyKnown(const T& values) {
    for (const auto& value : values) {
        if (value)
            return true;
    }
    return false;
}

// A field's value in JSON: a type as its letter, the others as numbers.
QString fieldJson(ProfileField field, const std::optional<int>& value) {
    if (!value)
        return kNull;
    const QString text = fieldValueText(field, *value);
    return field.kind == ProfileField::Type ? jsonString(text) : text;
}

// A field's value as a person reads it, in the user's decimal separator.
QString fieldHuman(ProfileField field, const std::optional<int>& value,
                   const QString& decimalSeparator) {
    if (!value)
        return kNoReply;
    if (field.kind == ProfileField::Offset)
        return tenthsText(float(*value), decimalSeparator);
    return fieldValueText(field, *value);
}

// The configuration part a read of the module's settings fills.
std::optional<ConfigurationPart> configurationPartOf(ReadPart part) {
    switch (part) {
    case ReadPart::StationAddress:
        return ConfigurationPart::StationAddress;
    case ReadPart::Baud:
        return ConfigurationPart::Baud;
    case ReadPart::Offsets:
        return ConfigurationPart::Offsets;
    case ReadPart::Types:
        return ConfigurationPart::Types;
    case ReadPart::Temps:
    case ReadPart::Module:
        return std::nullopt;
    }
    Q_UNREACHABLE();
}

// The fields a part of the configuration shows, in channel order; none for a temperature.
QVector<ProfileField> fieldsOf(ReadPart part) {
    const std::optional<ConfigurationPart> configuration = configurationPartOf(part);
    return configuration ? configurationFields(*configuration) : QVector<ProfileField>();
}

// What the text calls a part: the window's words, "CH1~CH8 温度", "模块温度", "站地址".
QString readPartLabel(ReadPart part) {
    switch (part) {
    case ReadPart::Temps:
        return channelTemperaturesSubject();
    case ReadPart::Module:
        return moduleTemperatureSubject();
    case ReadPart::StationAddress:
    case ReadPart::Baud:
    case ReadPart::Offsets:
    case ReadPart::Types:
        return fieldsSubject(fieldsOf(part));
    }
    Q_UNREACHABLE();
}

bool isChannelPart(ReadPart part) {
    return part == ReadPart::Temps || part == ReadPart::Offsets || part == ReadPart::Types;
}

QString partJson(ReadPart part, const ReadValues& values) {
    QStringList items;
    if (part == ReadPart::Temps) {
        for (const std::optional<qint16>& tenths : values.sample.channelTenths)
            items.append(temperatureJson(tenths));
    } else if (part == ReadPart::Module) {
        return temperatureJson(values.sample.moduleTenths);
    } else {
        for (ProfileField field : fieldsOf(part))
            items.append(fieldJson(field, fieldValue(values.configuration, field)));
    }
    if (!isChannelPart(part))
        return items.first();
    // A part no reply gave is null as a whole, so it is not mistaken for eight faults.
    const bool known = part == ReadPart::Temps ? anyKnown(values.sample.channelTenths)
                                               : items.count(kNull) < items.size();
    return known ? jsonArray(items) : kNull;
}

// Beside a temperature part, which of its values is null for a sensor fault: true for a fault,
// false for a reading, null for a register no reply gave. None for the other parts.
std::optional<QString> faultJson(ReadPart part, const ReadValues& values) {
    const auto fault = [](const std::optional<qint16>& tenths) {
        if (!tenths)
            return kNull;
        return *tenths == kFaultTemperature ? QStringLiteral("true") : QStringLiteral("false");
    };
    if (part == ReadPart::Module)
        return fault(values.sample.moduleTenths);
    if (part != ReadPart::Temps)
        return std::nullopt;
    if (!anyKnown(values.sample.channelTenths))
        return kNull;
    QStringList items;
    for (const std::optional<qint16>& tenths : values.sample.channelTenths)
        items.append(fault(tenths));
    return jsonArray(items);
}

QString partHuman(ReadPart part, const ReadValues& values, const QString& decimalSeparator) {
    QStringList items;
    if (part == ReadPart::Temps) {
        if (!anyKnown(values.sample.channelTenths))
            return kNoReply;
        for (const std::optional<qint16>& tenths : values.sample.channelTenths)
            items.append(temperatureHuman(tenths, decimalSeparator));
    } else if (part == ReadPart::Module) {
        return temperatureHuman(values.sample.moduleTenths, decimalSeparator);
    } else {
        for (ProfileField field : fieldsOf(part))
            items.append(
                fieldHuman(field, fieldValue(values.configuration, field), decimalSeparator));
        if (items.count(kNoReply) == items.size())
            return kNoReply;
    }
    return items.join(QStringLiteral("  "));
}

const ConfigurationRead& configurationReadOf(ConfigurationPart part) {
    for (const ConfigurationRead& read : configurationReads()) {
        if (read.part == part)
            return read;
    }
    Q_UNREACHABLE();
}

QString humanTime(const QDateTime& time) {
    return QLocale::system().toString(time.date(), QLocale::ShortFormat) + u' ' +
           time.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

void takeReadReply(ReadValues& values, ReadPart part, const QByteArray& reply) {
    if (part == ReadPart::Temps)
        values.sample.channelTenths = channelTenthsOf(reply);
    else if (part == ReadPart::Module)
        values.sample.moduleTenths = moduleTenthsOf(reply);
    else
        takeConfigurationReply(values.configuration, *configurationPartOf(part), reply);
}

QString readRequest(ReadPart part) {
    if (part == ReadPart::Temps)
        return ChannelTemperatures::readAllRequest();
    if (part == ReadPart::Module)
        return ModuleTemperature::readRequest();
    return configurationReadOf(*configurationPartOf(part)).request;
}

int readCode(ReadPart part) {
    if (part == ReadPart::Temps)
        return ChannelTemperatures::kReadAllCode;
    if (part == ReadPart::Module)
        return ModuleTemperature::kReadCode;
    return configurationReadOf(*configurationPartOf(part)).code;
}

QString readJson(const QVector<ReadPart>& parts, const ReadValues& values, bool withTime) {
    JsonObject object;
    if (withTime)
        object.add(QStringLiteral("time"), jsonString(fileTimestamp(values.sample.time)));
    for (ReadPart part : parts) {
        object.add(readPartKey(part), partJson(part, values));
        if (const std::optional<QString> faults = faultJson(part, values))
            object.add(readPartKey(part) + QStringLiteral("_fault"), *faults);
    }
    return object.text();
}

QStringList readText(const QVector<ReadPart>& parts, const ReadValues& values, bool withTime,
                     const QString& decimalSeparator) {
    QStringList lines;
    if (withTime)
        lines.append(QStringLiteral("时间: ") + humanTime(values.sample.time));
    for (ReadPart part : parts)
        lines.append(readPartLabel(part) + QStringLiteral(": ") +
                     partHuman(part, values, decimalSeparator));
    return lines;
}

QString portsJson(const QVector<PortEntry>& ports) {
    QStringList items;
    for (const PortEntry& entry : ports) {
        items.append(JsonObject()
                         .add(QStringLiteral("port"), QString::number(entry.port))
                         .add(QStringLiteral("device"), jsonString(entry.device))
                         .text());
    }
    return JsonObject().add(QStringLiteral("ports"), jsonArray(items)).text();
}

QStringList portsText(const QVector<PortEntry>& ports) {
    QStringList lines;
    for (const PortEntry& entry : ports)
        lines.append(QStringLiteral("COM%1  %2").arg(entry.port).arg(entry.device));
    return lines;
}

QString searchJson(std::optional<int> port, const QString& device, int rate) {
    return JsonObject()
        .add(QStringLiteral("port"), port ? QString::number(*port) : kNull)
        .add(QStringLiteral("device"), jsonString(device))
        .add(fieldKey({ProfileField::Baud}), QString::number(rate))
        .text();
}

QString searchText(std::optional<int> port, const QString& device, int rate) {
    if (!port)
        return QStringLiteral("%1 %2").arg(device).arg(rate);
    return QStringLiteral("COM%1 %2  (%3)").arg(*port).arg(rate).arg(device);
}

QString rawJson(const QByteArray& request, const QByteArray& reply) {
    return JsonObject()
        .add(QStringLiteral("request"), jsonString(Module1::GetHEXString(request)))
        .add(QStringLiteral("reply"), jsonString(Module1::GetHEXString(reply)))
        .text();
}

QString diffJson(const QVector<FieldDiff>& diff) {
    QStringList items;
    for (const FieldDiff& entry : diff) {
        const QString comparison = !entry.compared   ? QStringLiteral("not_compared")
                                   : entry.differs() ? QStringLiteral("differs")
                                                     : QStringLiteral("same");
        items.append(JsonObject()
                         .add(QStringLiteral("field"), jsonString(fieldKey(entry.field)))
                         .add(QStringLiteral("module"), fieldJson(entry.field, entry.moduleValue))
                         .add(QStringLiteral("profile"), fieldJson(entry.field, entry.profileValue))
                         .add(QStringLiteral("comparison"), jsonString(comparison))
                         .text());
    }
    return JsonObject().add(QStringLiteral("fields"), jsonArray(items)).text();
}

QStringList diffText(const QVector<FieldDiff>& diff) {
    QStringList lines = diffLines(diff);
    if (lines.isEmpty())
        lines.append(QStringLiteral("模块已与配置相同"));
    QStringList left;
    for (const FieldDiff& entry : diff) {
        if (!entry.compared)
            left.append(fieldLabel(entry.field));
    }
    if (!left.isEmpty())
        lines.append(QStringLiteral("未比较: ") + left.join(QStringLiteral(", ")));
    return lines;
}

QString planJson(const QVector<PlannedWrite>& plan) {
    QStringList items;
    for (const PlannedWrite& write : plan) {
        QStringList fields;
        for (ProfileField field : write.fields)
            fields.append(jsonString(fieldKey(field)));
        items.append(JsonObject()
                         .add(QStringLiteral("request"), jsonString(write.request))
                         .add(QStringLiteral("fields"), jsonArray(fields))
                         .text());
    }
    return JsonObject().add(QStringLiteral("plan"), jsonArray(items)).text();
}

QStringList planText(const QVector<PlannedWrite>& plan) {
    QStringList lines;
    for (const PlannedWrite& write : plan) {
        QStringList labels;
        for (ProfileField field : write.fields)
            labels.append(fieldLabel(field));
        lines.append(
            QStringLiteral("%1: %2").arg(labels.join(QStringLiteral(", ")), write.request));
    }
    return lines;
}

QString outcomeKey(FieldOutcome outcome) {
    switch (outcome) {
    case FieldOutcome::Same:
        return QStringLiteral("same");
    case FieldOutcome::WrittenVerified:
        return QStringLiteral("written_verified");
    case FieldOutcome::Unverified:
        return QStringLiteral("unverified");
    case FieldOutcome::Failed:
        return QStringLiteral("failed");
    case FieldOutcome::Unconfirmed:
        return QStringLiteral("unconfirmed");
    case FieldOutcome::NotWritten:
        return QStringLiteral("not_written");
    }
    Q_UNREACHABLE();
}

bool applyVerified(const QVector<FieldResult>& results) {
    for (const FieldResult& result : results) {
        if (result.outcome == FieldOutcome::Failed || result.outcome == FieldOutcome::Unconfirmed ||
            result.outcome == FieldOutcome::Unverified)
            return false;
    }
    return true;
}

QString applyJson(const QVector<FieldResult>& results, bool verified) {
    QStringList items;
    for (const FieldResult& result : results) {
        items.append(JsonObject()
                         .add(QStringLiteral("field"), jsonString(fieldKey(result.field)))
                         .add(QStringLiteral("profile"), fieldJson(result.field, result.wanted))
                         .add(QStringLiteral("before"), fieldJson(result.field, result.before))
                         .add(QStringLiteral("after"), fieldJson(result.field, result.after))
                         .add(QStringLiteral("outcome"), jsonString(outcomeKey(result.outcome)))
                         .text());
    }
    return JsonObject()
        .add(QStringLiteral("fields"), jsonArray(items))
        .add(QStringLiteral("verified"),
             verified ? QStringLiteral("true") : QStringLiteral("false"))
        .text();
}

QStringList applyText(const QVector<FieldResult>& results, const QString& separator) {
    QStringList lines;
    for (const FieldResult& result : results) {
        const QString wanted = fieldHuman(result.field, result.wanted, separator);
        const QString values =
            result.before == result.wanted
                ? wanted
                : QStringLiteral("%1 → %2").arg(fieldHuman(result.field, result.before, separator),
                                                wanted);
        lines.append(QStringLiteral("%1: %2  %3")
                         .arg(fieldLabel(result.field), values, outcomeText(result.outcome)));
    }
    return lines;
}

QString openFailureText(const QString& name, const QString& device, SerialLibrary::Result why) {
    if (device.isEmpty())
        return QStringLiteral("%1 没有对应的串口设备 (qx40ctl ports 列出串口)").arg(name);
    const QString named = name == device ? device : QStringLiteral("%1 (%2)").arg(name, device);
    switch (why) {
    case SerialLibrary::NoPermission:
        return noPermissionLine({device});
    case SerialLibrary::NoDevice:
        return QStringLiteral("设备 %1 不存在").arg(device);
    case SerialLibrary::NotSerialLine:
        return QStringLiteral("%1 不是串口").arg(named);
    case SerialLibrary::Busy:
        return QStringLiteral("%1 已被其他程序占用").arg(named);
    default:
        return QStringLiteral("%1 无法打开或设置").arg(named);
    }
}

} // namespace Ctl
