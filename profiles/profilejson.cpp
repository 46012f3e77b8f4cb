/*
 * Turns a module profile into JSON text and back, and moves that text to and from disk. Loading
 * goes from a check of the file through a size-capped read into parseProfile, where one FieldCheck
 * gathers the problems of all fields, so a profile comes out only when there are none. Writing and
 * parsing both walk the rows of the module map and take the writable ones, and a row's codec
 * decides how its value is judged. Saving goes through a QSaveFile, which puts the new content in
 * place only on commit.
 */
#include "profiles/profilejson.h"

#include "platform/regularfile.h"
#include "profiles/profileformat.h"
#include "protocol/filetexts.h"
#include "protocol/sensortypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

const QString kFormatKey = QStringLiteral("format");
const QString kNoteKey = QStringLiteral("note");
const QString kReadAtKey = QStringLiteral("read_at");
const QString kToolKey = QStringLiteral("tool");

// Collects the verdicts on the fields: every problem is named, none stops the others being
// looked at.
class FieldCheck {
public:
    // Adds to both lists together, so fields() and message() name the same fields in the same
    // order.
    void invalid(const QString& key, const QString& problem) {
        m_fields.append(key);
        m_problems.append(QStringLiteral("%1(%2)").arg(key, problem));
    }
    void missing(const QString& key) {
        invalid(key, QCoreApplication::translate("ProfileJson", "缺失"));
    }
    bool passed() const { return m_fields.isEmpty(); }
    const QStringList& fields() const { return m_fields; }
    QString message() const {
        return QCoreApplication::translate("ProfileJson", "配置文件无效, 以下字段无效或缺失: ") +
               m_problems.join(QStringLiteral("; "));
    }

private:
    QStringList m_fields;
    QStringList m_problems;
};

// A JSON number that is a whole number from `low` to `high`.
std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 low, qint64 high) {
    // A number in quotes is a string and fails here, while 5 and 5.0 are the same double and both
    // pass.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested on the double, before the cast, because converting a double that does
    // not fit into qint64 is undefined.
    if (number != std::floor(number) || number < double(low) || number > double(high))
        return std::nullopt;
    return qint64(number);
}

// The key of a row of the module map in the file.
QString rowKey(int row) {
    return QString::fromLatin1(ModuleMap::quantity(row).key);
}

// One value of a field, judged by its row's codec; `key` names the field in a verdict.
std::optional<int> readValue(ModuleMap::Codec codec, const QJsonValue& value, const QString& key,
                             FieldCheck& check, QStringList& warnings) {
    // A case either returns a value or records its verdict under `key` before returning none, so
    // callers pass the failure on without reporting it again.
    switch (codec) {
    case ModuleMap::Codec::WholeNumber:
        if (const std::optional<qint64> number = wholeNumber(value, 0, 65535))
            return int(*number);
        check.invalid(key, QCoreApplication::translate("ProfileJson", "应为 0 到 65535 的整数"));
        return std::nullopt;
    case ModuleMap::Codec::BaudIndex: {
        // The bound of 1000000 keeps the cast to int in range; isProfileRate then decides about
        // the rate itself.
        const std::optional<qint64> baud = wholeNumber(value, 0, 1000000);
        if (baud && isProfileRate(int(*baud)))
            return int(*baud);
        check.invalid(key, QCoreApplication::translate("ProfileJson", "不是模块可设置的波特率"));
        return std::nullopt;
    }
    case ModuleMap::Codec::TypeLetter: {
        const QStringList& letters = SensorTypes::typeTexts();
        // A type is held as its position in the letter list. A text that is not in the list and a
        // value that is no string both give -1 and share one message; the comparison is
        // case-sensitive.
        const int code = value.isString() ? int(letters.indexOf(value.toString())) : -1;
        if (code >= 0)
            return code;
        check.invalid(
            key,
            QCoreApplication::translate("ProfileJson", "应为 %1 之一").arg(letters.join(u' ')));
        return std::nullopt;
    }
    case ModuleMap::Codec::Temperature:
    case ModuleMap::Codec::Tenths: {
        if (!value.isDouble()) {
            check.invalid(key, QCoreApplication::translate("ProfileJson", "应为数字"));
            return std::nullopt;
        }
        // A decimal with one digit is rarely exact in binary: 0.3 * 10 is 3.0000000000000004.
        const double tenths = value.toDouble() * 10.0;
        // Rounding first and then measuring the distance separates binary noise from a real second
        // decimal: 25.3 lands within 1e-6 of 253 and passes, while 25.34 gives 253.4, which is 0.4
        // away, and is refused.
        const double whole = std::round(tenths);
        if (std::abs(tenths - whole) > 1e-6) {
            check.invalid(key, QCoreApplication::translate("ProfileJson", "最多一位小数"));
            return std::nullopt;
        }
        // Has to come before the cast to qint16: 3276.7 gives 32767 and fits, 3276.8 gives 32768
        // and is refused.
        if (whole < -32768.0 || whole > 32767.0) {
            check.invalid(key, QCoreApplication::translate("ProfileJson",
                                                           "超出寄存器范围 -3276.8 到 3276.7"));
            return std::nullopt;
        }
        const qint16 registerTenths = qint16(whole);
        // An offset outside the advised range still loads: 13.0 becomes 130 tenths, above the
        // limit of 127, and only adds a warning. The Temperature codec skips this test.
        if (codec == ModuleMap::Codec::Tenths && !isAdvisedOffset(registerTenths))
            warnings.append(
                QCoreApplication::translate("ProfileJson", "%1 为 %2, 超出建议范围 -12.8~12.7")
                    .arg(key, fileTenthsText(registerTenths)));
        return registerTenths;
    }
    }
    Q_UNREACHABLE();
}

// The values of a row, one per field, CH1 first for a channel quantity: a single value, or an
// array with one element per channel. None when any one is missing or invalid; every one is
// judged.
std::optional<QVector<int>> readRow(const QJsonObject& root, int row, FieldCheck& check,
                                    QStringList& warnings) {
    const QString key = rowKey(row);
    const QJsonValue value = root.value(key);
    // A key that is present with the value null is not undefined, so it is judged below as a wrong
    // value and not as a missing one.
    if (value.isUndefined()) {
        check.missing(key);
        return std::nullopt;
    }
    const ModuleMap::Codec codec = ModuleMap::quantity(row).codec;
    if (!ModuleMap::isChannelQuantity(row)) {
        const std::optional<int> single = readValue(codec, value, key, check, warnings);
        if (!single)
            return std::nullopt;
        return QVector<int>{*single};
    }
    if (!value.isArray() || value.toArray().size() != kChannelCount) {
        check.invalid(
            key,
            QCoreApplication::translate("ProfileJson", "应为 %1 个元素的数组").arg(kChannelCount));
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QVector<int> values;
    // A bad element does not end the loop, so each one gets a verdict under its own channel key.
    // The 0 put in its place never leaves this method, as the whole list is dropped when `valid`
    // is false.
    bool valid = true;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::optional<int> one =
            readValue(codec, array.at(channel - 1), fieldKey({row, channel}), check, warnings);
        valid = valid && one.has_value();
        values.append(one.value_or(0));
    }
    if (!valid)
        return std::nullopt;
    return values;
}

// A row's values as the file writes them: a type as its letter in quotes, the others as numbers.
QString rowJson(const ModuleProfile& profile, int row) {
    QStringList items;
    // Only type letters need quotes; the other texts go into the file as bare JSON numbers, so
    // fieldValueText has to give them in a form JSON accepts.
    for (ProfileField field : channelFields(row)) {
        const QString text = fieldValueText(field, fieldValue(profile, field));
        items.append(ModuleMap::quantity(row).codec == ModuleMap::Codec::TypeLetter
                         ? jsonString(text)
                         : text);
    }
    // Relies on channelFields giving one field for a row that is not per channel; first() must not
    // be called on an empty list.
    if (!ModuleMap::isChannelQuantity(row))
        return items.first();
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

// An optional text field; absent gives an empty text.
QString readOptionalText(const QJsonObject& root, const QString& key, FieldCheck& check) {
    const QJsonValue value = root.value(key);
    if (value.isUndefined())
        return QString();
    if (!value.isString()) {
        check.invalid(key, QCoreApplication::translate("ProfileJson", "应为字符串"));
        return QString();
    }
    return value.toString();
}

// An absent or empty time gives a null QDateTime without a verdict. A value that is no string was
// already recorded by readOptionalText and comes back empty, so it is not reported twice.
QDateTime readReadAt(const QJsonObject& root, FieldCheck& check) {
    const QString text = readOptionalText(root, kReadAtKey, check);
    if (text.isEmpty())
        return QDateTime();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        check.invalid(kReadAtKey, QCoreApplication::translate("ProfileJson", "应为 ISO 8601 时间"));
    return time;
}

// For a refusal of the file as a whole: `profile` stays unset and `invalidFields` empty, as the
// error belongs to no single field.
ProfileLoad refused(const QString& error) {
    ProfileLoad load;
    load.error = error;
    return load;
}

} // namespace

// JSON forbids a bare quote, backslash or control character below 0x20 inside a string. Everything
// else is copied unchanged, so Chinese text in a note stays readable in the file.
QString jsonString(const QString& text) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            quoted.append(QStringLiteral("\\\""));
            break;
        case u'\\':
            quoted.append(QStringLiteral("\\\\"));
            break;
        case u'\n':
            quoted.append(QStringLiteral("\\n"));
            break;
        case u'\r':
            quoted.append(QStringLiteral("\\r"));
            break;
        case u'\t':
            quoted.append(QStringLiteral("\\t"));
            break;
        default:
            // The code is padded to four hex digits, as the JSON escape requires: character 1 is
            // written as 0001.
            if (c.unicode() < 0x20)
                quoted.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                quoted.append(c);
        }
    }
    quoted.append(u'"');
    return quoted;
}

// Assembled as text because a QJsonObject would sort the keys and an indented QJsonDocument would
// spread each array over several lines.
QByteArray profileJson(const ModuleProfile& profile) {
    QStringList lines = {QStringLiteral("\"%1\": %2").arg(kFormatKey).arg(kProfileFormat)};
    for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
        // parseProfile requires exactly the rows that pass this test, so the two loops must keep
        // the same condition or a saved profile would not load again.
        if (ModuleMap::isWritable(row))
            lines.append(QStringLiteral("\"%1\": %2").arg(rowKey(row), rowJson(profile, row)));
    }
    lines << QStringLiteral("\"%1\": %2").arg(kNoteKey, jsonString(profile.note))
          << QStringLiteral("\"%1\": %2").arg(kReadAtKey, jsonString(fileTimestamp(profile.readAt)))
          << QStringLiteral("\"%1\": %2").arg(kToolKey, jsonString(profile.tool));
    return (QStringLiteral("{\n  ") + lines.join(QStringLiteral(",\n  ")) + QStringLiteral("\n}\n"))
        .toUtf8();
}

// Works in two stages: content that cannot be read as a profile object returns at once with one
// message, while problems of single fields gather in `check` and are reported together.
ProfileLoad parseProfile(const QByteArray& content) {
    // Also catches a file that loadProfile cut off: it reads up to 1048577 bytes, one above the
    // limit, so a truncated file never gets as far as the JSON parser.
    if (content.size() > kMaxProfileBytes)
        return refused(
            QCoreApplication::translate("ProfileJson", "配置文件过大(超过 1 MiB), 不是配置文件"));
    if (content.trimmed().isEmpty())
        return refused(QCoreApplication::translate("ProfileJson", "配置文件为空"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    // The parser counts from 0 and the message from 1, so an error at offset 0 is reported at byte
    // 1.
    if (parseError.error != QJsonParseError::NoError)
        return refused(
            QCoreApplication::translate("ProfileJson", "配置文件不是有效的 JSON(第 %1 字节处: %2)")
                .arg(parseError.offset + 1)
                .arg(parseError.errorString()));
    if (!document.isObject())
        return refused(QCoreApplication::translate("ProfileJson", "配置文件不是 JSON 对象"));
    QJsonObject root = document.object();

    FieldCheck check;
    QStringList defaulted;
    // Keeps this value when the format is missing or invalid. No defaults are filled in then, and
    // absent fields are reported as missing beside the format itself.
    int fileFormat = kProfileFormat;
    const QJsonValue format = root.value(kFormatKey);
    if (format.isUndefined()) {
        check.missing(kFormatKey);
    } else if (const auto number = wholeNumber(format, 1, std::numeric_limits<qint32>::max())) {
        // A newer format may mean something else by the same keys: none of it is read.
        if (*number > kProfileFormat)
            return refused(
                QCoreApplication::translate(
                    "ProfileJson", "配置文件格式 %1 比本工具能读取的格式 %2 新, 请使用新版本的工具")
                    .arg(*number)
                    .arg(kProfileFormat));
        fileFormat = int(*number);
        // The defaults go in before the rows are read, so a filled-in value passes through the
        // same checks as one from the file.
        root = withFormatDefaults(root, fileFormat, defaulted);
    } else {
        check.invalid(kFormatKey,
                      QCoreApplication::translate("ProfileJson", "应为 %1").arg(kProfileFormat));
    }

    ProfileLoad load;
    ModuleProfile profile;
    // Starts with the keys that are not rows of the module map; the loop adds each writable row.
    // The key of a row that is not writable therefore counts as unknown.
    QStringList known = {kFormatKey, kNoteKey, kReadAtKey, kToolKey};
    for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
        if (!ModuleMap::isWritable(row))
            continue;
        known.append(rowKey(row));
        // Values and fields are paired by position, so channelFields must list as many fields as
        // readRow returns values, in the same channel order.
        if (const std::optional<QVector<int>> values = readRow(root, row, check, load.warnings)) {
            const QVector<ProfileField> fields = channelFields(row);
            for (qsizetype i = 0; i < fields.size(); ++i)
                setFieldValue(profile, fields.at(i), values->at(i));
        }
    }
    profile.note = readOptionalText(root, kNoteKey, check);
    profile.readAt = readReadAt(root, check);
    profile.tool = readOptionalText(root, kToolKey, check);
    // `profile` may be partly filled here and is dropped. The warnings go too, since they are
    // advice on a profile that loaded.
    if (!check.passed()) {
        load.error = check.message();
        load.invalidFields = check.fields();
        load.warnings.clear();
        return load;
    }

    // A misspelt key of a required field never gets this far, because the right key is then
    // missing and refuses the file. A misspelt optional key, such as that of the note, ends up
    // here as a warning.
    for (const QString& key : root.keys()) {
        if (!known.contains(key))
            load.warnings.append(
                QCoreApplication::translate("ProfileJson", "未知字段 %1 已忽略").arg(key));
    }
    if (!defaulted.isEmpty())
        load.warnings.append(QCoreApplication::translate(
                                 "ProfileJson", "配置文件格式 %1 早于 %2, 以下字段取默认值: %3")
                                 .arg(fileFormat)
                                 .arg(kProfileFormat)
                                 .arg(defaulted.join(QStringLiteral(", "))));
    load.profile = profile;
    return load;
}

ProfileLoad loadProfile(const QString& path) {
    // Checked before opening, as opening a named pipe can block until something writes to it.
    if (const std::optional<QString> reason = notRegularFileReason(path))
        return refused(QCoreApplication::translate("ProfileJson", "无法打开配置文件 %1: %2")
                           .arg(path, *reason));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QCoreApplication::translate("ProfileJson", "无法打开配置文件 %1: %2")
                           .arg(path, file.errorString()));
    // One byte more than allowed tells a file that is too big without reading all of it.
    return parseProfile(file.read(kMaxProfileBytes + 1));
}

namespace {

// Opens `file` for a profile at `path`; the message when it cannot be.
std::optional<QString> openForProfile(QSaveFile& file, const QString& path) {
    // The save replaces the file at `path` by a new one: a pipe or a device in its place is
    // someone's, not a profile.
    if (const std::optional<QString> reason = notRegularFileReason(path))
        return QCoreApplication::translate("ProfileJson", "无法创建配置文件 %1: %2")
            .arg(path, *reason);
    // QSaveFile creates its temporary file in the folder of `path`, so a folder that may not be
    // written is noticed here, before there is content to save.
    if (!file.open(QIODevice::WriteOnly))
        return QCoreApplication::translate("ProfileJson", "无法创建配置文件 %1: %2")
            .arg(path, file.errorString());
    return std::nullopt;
}

} // namespace

// Uses the same opening step as saveProfile, so both refuse with the same message.
std::optional<QString> profileSaveRefusal(const QString& path) {
    QSaveFile file(path);
    const std::optional<QString> refusal = openForProfile(file, path);
    // Discards the temporary file; without a commit, an existing file at `path` is left untouched.
    file.cancelWriting();
    return refusal;
}

std::optional<QString> saveProfile(const QString& path, const ModuleProfile& profile) {
    QSaveFile file(path);
    if (const std::optional<QString> refusal = openForProfile(file, path))
        return refusal;
    // The result of write needs no test of its own: QSaveFile remembers a write error and makes
    // commit fail, which leaves the old file in place.
    file.write(profileJson(profile));
    if (!file.commit())
        return QCoreApplication::translate("ProfileJson", "无法写入配置文件 %1: %2")
            .arg(path, file.errorString());
    return std::nullopt;
}
