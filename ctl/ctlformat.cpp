/*
 * Turns what the commands learned into one JSON object text or into lines for a person. For reads,
 * takeReadReply files each reply into ReadValues, partValues flattens any part into a list of
 * optional integers, and the JSON and human branches format that same list. An empty optional
 * means no reply gave the value, and it becomes null or 无应答. Most JSON is joined by hand through
 * JsonObject, which keeps the keys in the order they were added; only the calibration result goes
 * through QJsonDocument.
 */
#include "ctl/ctlformat.h"

#include "profiles/calibrationjson.h"
#include "profiles/calibrationrunner.h"
#include "profiles/profileapplier.h"
#include "profiles/profilejson.h"
#include "protocol/codec.h"
#include "protocol/filetexts.h"
#include "protocol/pendingcodes.h"
#include "protocol/replyfields.h"
#include "protocol/sensortypes.h"
#include "protocol/temperatures.h"
#include "protocol/textrules.h"
#include "serial/portreport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocale>

namespace Ctl {

namespace {

// A bare JSON text, not a string: it must go to JsonObject or jsonArray as it is, since jsonString
// would turn it into the word "null" in quotes.
const QString kNull = QStringLiteral("null");
// What the human text shows for a value no reply has given.
const QString kNoReply = QStringLiteral("无应答");

// A JSON object's text with its keys in the order they are added; values are JSON texts.
class JsonObject {
public:
    // Quotes the key but inserts the value verbatim, so a caller must pass strings through
    // jsonString first. Returning the object lets a whole object be built in one expression,
    // ending in text().
    JsonObject& add(const QString& key, const QString& jsonValue) {
        m_members.append(jsonString(key) + QStringLiteral(": ") + jsonValue);
        return *this;
    }
    // With no members this gives "{}", which is still a valid object.
    QString text() const { return u'{' + m_members.join(QStringLiteral(", ")) + u'}'; }

private:
    QStringList m_members;
};

// The items must already be JSON texts. An empty list gives "[]", so a result without entries
// keeps its key and type.
QString jsonArray(const QStringList& jsonValues) {
    return u'[' + jsonValues.join(QStringLiteral(", ")) + u']';
}

// A temperature in °C, none for a faulty sensor or a register no reply gave.
QString temperatureJson(const std::optional<qint16>& tenths) {
    // Presence is tested first because the fault value can be compared only when there is a
    // reading. Both cases give null here; faultJson is what tells them apart.
    if (!tenths || *tenths == kFaultTemperature)
        return kNull;
    return fileTenthsText(*tenths);
}

QString temperatureHuman(const std::optional<qint16>& tenths, const QString& decimalSeparator) {
    if (!tenths)
        return kNoReply;
    // The fault marker is a number inside the register's range, so it has to be caught before
    // tenthsText would print it as a temperature.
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
QString valueJson(int row, const std::optional<int>& value) {
    if (!value)
        return kNull;
    // The row's codec decides the format, so the same stored integer can come out as a letter, a
    // plain number or a decimal.
    const ModuleMap::Codec codec = ModuleMap::quantity(row).codec;
    const QString text = ModuleMap::valueText(codec, *value);
    // A letter needs quotes to be valid JSON, while the other codecs' texts go in bare and so stay
    // numbers.
    return codec == ModuleMap::Codec::TypeLetter ? jsonString(text) : text;
}

QString fieldJson(ProfileField field, const std::optional<int>& value) {
    // A field's kind is its row in the module map, so profile fields and read parts share one
    // formatter.
    return valueJson(field.kind, value);
}

// A value as a person reads it, in the user's decimal separator.
QString valueHuman(int row, const std::optional<int>& value, const QString& decimalSeparator) {
    if (!value)
        return kNoReply;
    const ModuleMap::Codec codec = ModuleMap::quantity(row).codec;
    // Only tenths carry a decimal separator, so they alone leave ModuleMap::valueText. A stored -5
    // with a comma as separator reads "-0,5".
    if (codec == ModuleMap::Codec::Tenths)
        return tenthsText(float(*value), decimalSeparator);
    return ModuleMap::valueText(codec, *value);
}

QString fieldHuman(ProfileField field, const std::optional<int>& value,
                   const QString& decimalSeparator) {
    return valueHuman(field.kind, value, decimalSeparator);
}

bool isTemperaturePart(ReadPart part) {
    // Decided by the row's codec, not by comparing with Temps and Module, so the null and fault
    // rules follow the module map.
    return ModuleMap::quantity(part.row).codec == ModuleMap::Codec::Temperature;
}

// The values a part showed, CH1 first; temperatures in tenths.
QVector<std::optional<int>> partValues(ReadPart part, const ReadValues& values) {
    // The branches mirror those of takeReadReply: what one stores in a place, the other must look
    // for there. A change to where a part is kept has to be made in both.
    QVector<std::optional<int>> shown;
    if (part == ReadPart::Temps) {
        // Widening from qint16 to int keeps an empty optional empty, so an unanswered channel
        // stays distinct from one that reads zero.
        for (const std::optional<qint16>& tenths : values.sample.channelTenths)
            shown.append(tenths);
    } else if (part == ReadPart::Module) {
        shown.append(values.sample.moduleTenths);
    } else if (ModuleMap::isWritable(part.row)) {
        // Writable rows are kept as configuration fields, one per channel or a single one, and
        // channelFields gives them in the order they are shown.
        for (ProfileField field : channelFields(part.row))
            shown.append(fieldValue(values.configuration, field));
    } else {
        // A row that was never answered has no entry in the map. The default supplies as many
        // empty values as the row has registers, so callers still find a first item to take.
        shown = values.others.value(
            part.row, QVector<std::optional<int>>(ModuleMap::quantity(part.row).count));
    }
    return shown;
}

bool anyShown(const QVector<std::optional<int>>& shown) {
    // Compares the number of empty values with the length: eight empty out of eight gives 8 < 8,
    // false, and seven out of eight gives true. An empty list also counts as nothing shown.
    return shown.count(std::nullopt) < shown.size();
}

// What the text calls a part: the window's words, "CH1~CH8 温度", "模块温度", "站地址".
QString readPartLabel(ReadPart part) {
    return quantityLabel(part.row);
}

QString partJson(ReadPart part, const ReadValues& values) {
    const QVector<std::optional<int>> shown = partValues(part, values);
    QStringList items;
    for (const std::optional<int>& value : shown) {
        // For Temps and Module the integers were qint16 before partValues widened them, so
        // narrowing them again loses nothing.
        if (isTemperaturePart(part))
            items.append(
                temperatureJson(value ? std::optional<qint16>(qint16(*value)) : std::nullopt));
        else
            items.append(valueJson(part.row, value));
    }
    // A quantity that is not per channel is written as a plain value, not as an array of one. This
    // relies on partValues giving at least one entry.
    if (!ModuleMap::isChannelQuantity(part.row))
        return items.first();
    // A part no reply gave is null as a whole, so it is not mistaken for eight faults.
    return anyShown(shown) ? jsonArray(items) : kNull;
}

// Beside a temperature part, which of its values is null for a sensor fault: true for a fault,
// false for a reading, null for a register no reply gave. None for the other parts.
std::optional<QString> faultJson(ReadPart part, const ReadValues& values) {
    if (!isTemperaturePart(part))
        return std::nullopt;
    // Works on the flattened values, where the fault marker is still present; in the main key it
    // has already become null.
    const auto fault = [](const std::optional<int>& tenths) {
        if (!tenths)
            return kNull;
        return *tenths == kFaultTemperature ? QStringLiteral("true") : QStringLiteral("false");
    };
    const QVector<std::optional<int>> shown = partValues(part, values);
    if (!ModuleMap::isChannelQuantity(part.row))
        return fault(shown.first());
    // Matches partJson, which also gives a single null for a part without any reply, so the value
    // key and its fault key have the same shape.
    if (!anyShown(shown))
        return kNull;
    QStringList items;
    for (const std::optional<int>& tenths : shown)
        items.append(fault(tenths));
    return jsonArray(items);
}

QString partHuman(ReadPart part, const ReadValues& values, const QString& decimalSeparator) {
    const QVector<std::optional<int>> shown = partValues(part, values);
    // A part with no reply at all gets the word once. If at least one channel answered, each
    // missing one shows the word in its own place, so the columns still line up with the channels.
    if (!anyShown(shown))
        return kNoReply;
    QStringList items;
    for (const std::optional<int>& value : shown) {
        if (isTemperaturePart(part))
            items.append(temperatureHuman(
                value ? std::optional<qint16>(qint16(*value)) : std::nullopt, decimalSeparator));
        else
            items.append(valueHuman(part.row, value, decimalSeparator));
    }
    return items.join(QStringLiteral("  "));
}

QString humanTime(const QDateTime& time) {
    // The date follows the system's short format, but the time is fixed to 24 hours with seconds,
    // so repeated reads a second apart stay distinguishable.
    return QLocale::system().toString(time.date(), QLocale::ShortFormat) + u' ' +
           time.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// Stores one reply under the part it belongs to. The reply itself does not say which part was
// asked for, so the caller must pass the same part that it used for readRequest.
void takeReadReply(ReadValues& values, ReadPart part, const QByteArray& reply) {
    if (part == ReadPart::Temps) {
        values.sample.channelTenths = channelTenthsOf(reply);
    } else if (part == ReadPart::Module) {
        values.sample.moduleTenths = moduleTenthsOf(reply);
    } else if (ModuleMap::isWritable(part.row)) {
        takeConfigurationReply(values.configuration, part.row, reply);
    } else {
        // The operator creates the row's entry on the first reply. Clearing it makes a later round
        // replace the old values; without that the list would grow by the row's count each time.
        QVector<std::optional<int>>& shown = values.others[part.row];
        shown.clear();
        // Registers are numbered from 1 in registerAt. The loop runs over the row's full count, so
        // a register missing from the reply leaves an empty value and the later ones keep their
        // positions.
        for (int k = 1; k <= ModuleMap::quantity(part.row).count; ++k) {
            const std::optional<RegisterBytes> reg = registerAt(reply, k);
            // Joins the two bytes with the high one first: 0x01 and 0xF4 give 0x01F4, which is
            // 500. The codec then decides how that word is read.
            shown.append(reg ? ModuleMap::valueOf(ModuleMap::quantity(part.row).codec,
                                                  quint16(reg->high << 8 | reg->low))
                             : std::nullopt);
        }
    }
}

ModbusRequest readRequest(ReadPart part) {
    // The request and the code from readCode are both derived from the same row, so the two must
    // be taken for the same part.
    return ModuleMap::readRequest(part.row);
}

int readCode(ReadPart part) {
    return PendingCodes::wholeReadCode(part.row);
}

QString readJson(const QVector<ReadPart>& parts, const ReadValues& values, bool withTime) {
    // Time comes first and each fault key directly after its part. With 235 tenths on CH1 and a
    // fault on CH2, "temps" starts with 23.5, null and "temps_fault" with false, true.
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
    // One line per part in the caller's order. Faults need no line of their own here, because the
    // value's own text already shows them.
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
    // The port is written as a number and the device as a quoted string. Without ports the object
    // still holds "ports" with an empty array.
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
    // The device goes in last, so a percent sign in its path is not taken for a marker by a later
    // arg call.
    for (const PortEntry& entry : ports)
        lines.append(QStringLiteral("COM%1  %2").arg(entry.port).arg(entry.device));
    return lines;
}

QString searchJson(std::optional<int> port, const QString& device, int rate) {
    // A device named directly has no port number, and the key stays with null so that the object
    // always has the same three keys. The rate is stored under the baud field's own key.
    return JsonObject()
        .add(QStringLiteral("port"), port ? QString::number(*port) : kNull)
        .add(QStringLiteral("device"), jsonString(device))
        .add(fieldKey({ProfileField::Baud}), QString::number(rate))
        .text();
}

QString searchText(std::optional<int> port, const QString& device, int rate) {
    // Without a port number the device path leads the line; otherwise the number leads and the
    // path follows in brackets.
    if (!port)
        return QStringLiteral("%1 %2").arg(device).arg(rate);
    return QStringLiteral("COM%1 %2  (%3)").arg(*port).arg(rate).arg(device);
}

QString rawJson(const QByteArray& request, const QByteArray& reply) {
    // Both byte strings are turned into hex text and quoted, so arbitrary bytes cannot break the
    // JSON.
    return JsonObject()
        .add(QStringLiteral("request"), jsonString(Module1::GetHEXString(request)))
        .add(QStringLiteral("reply"), jsonString(Module1::GetHEXString(reply)))
        .text();
}

QString diffJson(const QVector<FieldDiff>& diff) {
    QStringList items;
    for (const FieldDiff& entry : diff) {
        // Whether the field was compared is asked first, so a field left out is never reported as
        // the same or as differing, whatever its two values are.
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
    // No differing lines would otherwise print nothing, which a person could not tell from a
    // failed command.
    if (lines.isEmpty())
        lines.append(QStringLiteral("模块已与配置相同"));
    // Fields left out are gathered separately and named at the end, so the statement above them is
    // not read as covering them.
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
        // One request may write several fields, so each plan entry lists all the fields it covers,
        // in the order the plan holds them.
        QStringList fields;
        for (ProfileField field : write.fields)
            fields.append(jsonString(fieldKey(field)));
        items.append(JsonObject()
                         .add(QStringLiteral("request"), jsonString(write.request.text()))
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
        // Passing both texts to one arg call replaces the markers in a single pass, so nothing
        // inside the first text is taken for a marker.
        lines.append(
            QStringLiteral("%1: %2").arg(labels.join(QStringLiteral(", ")), write.request.text()));
    }
    return lines;
}

QString outcomeKey(FieldOutcome outcome) {
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // outcome that has no key yet.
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
    // Reaching this point is undefined behaviour, so the argument must be one of the outcomes
    // listed above.
    Q_UNREACHABLE();
}

bool applyVerified(const QVector<FieldResult>& results) {
    for (const FieldResult& result : results) {
        // Lists the outcomes that spoil the result, so Same, WrittenVerified and NotWritten pass.
        // An empty list is verified, and a newly added outcome would pass too unless it is named
        // here.
        if (result.outcome == FieldOutcome::Failed || result.outcome == FieldOutcome::Unconfirmed ||
            result.outcome == FieldOutcome::Unverified)
            return false;
    }
    return true;
}

// The overall verdict is the caller's and is not worked out from the results here, so the two
// arguments must belong to the same apply.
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
        // An arrow appears only when the value was to change: before 0 and wanted -5 in tenths
        // give "0.0 → -0.5", while 0 and 0 give just "0.0". The value read afterwards is not
        // printed; the outcome text speaks for it.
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
    // Checked before the result code, because without a device path the messages below would have
    // nothing to name.
    if (device.isEmpty())
        return QStringLiteral("%1 没有对应的串口设备 (qx40ctl ports 列出串口)").arg(name);
    // A path given directly is both name and device and is shown once; a port number is shown with
    // its path, as in "COM3 (/dev/ttyUSB0)".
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
    // Any other result gets the general message, so each failure yields some text.
    default:
        return QStringLiteral("%1 无法打开或设置").arg(named);
    }
}

namespace {

QString translatedText(const char* text) {
    // Looks the text up in the "Ctl" context at run time and returns it unchanged when no
    // translation is loaded.
    return QCoreApplication::translate("Ctl", text);
}

QString typeHuman(std::optional<int> code) {
    // The code is used as a position in the list of type texts. One beyond the list gives an empty
    // text instead of an access out of range.
    return code ? SensorTypes::typeTexts().value(*code) : kNoReply;
}

// A mean of readings in degrees, two decimals, with its sign for an error.
QString meanHuman(double tenths, bool signed_, const QString& decimalSeparator) {
    // A mean may fall between tenths, hence two decimals: 5.2 tenths give "0.52". QString::number
    // writes a full stop in any locale, which the replacement below relies on.
    QString text = QString::number(tenths / 10.0, 'f', 2);
    // Negative numbers bring their own sign, so only zero and above need the plus, and an exact
    // zero error reads "+0.00".
    if (signed_ && tenths >= 0)
        text.prepend(u'+');
    return text.replace(u'.', decimalSeparator);
}

QString tenthsHuman(std::optional<int> tenths, const QString& decimalSeparator) {
    return tenths ? tenthsText(float(*tenths), decimalSeparator) : kNoReply;
}

// "原始 0.52 (误差 +0.52) 合格", "原始 不稳定".
QString measurementHuman(const char* label, const ChannelMeasurement& measurement,
                         std::optional<bool> passed, const QString& decimalSeparator) {
    const QString name = translatedText(label);
    // Only a stable measurement has a mean worth showing. Any other state prints its own words and
    // leaves out the error and the verdict.
    if (measurement.state != ChannelMeasurement::Stable)
        return name + u' ' + CalibrationTexts::measurementText(measurement.state);
    return translatedText("%1 %2 (误差 %3) %4")
        .arg(name, meanHuman(measurement.meanTenths, false, decimalSeparator),
             meanHuman(measurement.errorTenths, true, decimalSeparator),
             CalibrationTexts::passText(passed));
}

} // namespace

QString calibrationJson(const CalibrationResult& result) {
    // The compact form has no line breaks, which keeps the result to one line. toJson returns
    // UTF-8, so the bytes are decoded as such.
    return QString::fromUtf8(
        QJsonDocument(calibrationResultJson(result, versionText())).toJson(QJsonDocument::Compact));
}

QStringList calibrationText(const CalibrationResult& result, const QString& decimalSeparator) {
    using Adjustment = ChannelCalibration::Adjustment;
    // The mode decides the shape of each line: a check alone shows the offset once, an adjustment
    // shows it before and after with what was done.
    const bool adjusting = result.settings.mode == CalibrationMode::CheckAndAdjust;
    QStringList lines;
    for (const ChannelCalibration& channel : result.channels) {
        // QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for the translation
        // tools; measurementHuman does the lookup.
        QStringList parts = {QStringLiteral("CH%1").arg(channel.channel),
                             typeHuman(channel.typeCode),
                             translatedText("参考 %1").arg(
                                 tenthsText(float(channel.referenceTenths), decimalSeparator)),
                             measurementHuman(QT_TRANSLATE_NOOP("Ctl", "原始"), channel.asFound,
                                              channel.passedAsFound(), decimalSeparator)};
        const QString before = tenthsHuman(channel.offsetBeforeTenths, decimalSeparator);
        if (!adjusting) {
            parts.append(translatedText("偏移 %1").arg(before));
        } else {
            // With offsets of 0 before and -5 after, this reads "0.0 → -0.5" followed by the
            // adjustment's text. An offset that was not read shows 无应答 on its side of the arrow.
            parts.append(translatedText("偏移 %1 → %2 %3")
                             .arg(before, tenthsHuman(channel.offsetAfterTenths, decimalSeparator),
                                  CalibrationTexts::adjustmentText(channel.adjustment)));
            // A channel that was not measured again after the adjustment gets no second
            // measurement, so its line ends earlier than the others.
            if (channel.asLeft.state != ChannelMeasurement::NotMeasured)
                parts.append(measurementHuman(QT_TRANSLATE_NOOP("Ctl", "校准后"), channel.asLeft,
                                              channel.passedAsLeft(), decimalSeparator));
            if (channel.adjustment == Adjustment::Restored)
                parts.append(CalibrationTexts::restoredText(channel));
        }
        lines.append(parts.join(QStringLiteral("  ")));
    }
    QString verdict = translatedText("结果: %1").arg(CalibrationTexts::passText(result.passed()));
    // A run that ended early still gets its verdict, with the way it ended in brackets, so a
    // partial result is not mistaken for a complete one.
    if (result.ending != CalibrationResult::Ending::Completed)
        verdict += QStringLiteral(" (%1)").arg(CalibrationTexts::endingText(result));
    lines.append(verdict);
    return lines;
}

} // namespace Ctl
