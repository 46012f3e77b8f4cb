#include "profiles/profilejson.h"

#include "platform/regularfile.h"
#include "protocol/filetexts.h"
#include "protocol/sensortypes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

const QString kFormatKey = QStringLiteral("format");
const QString kAddressKey = fieldKey({ProfileField::StationAddress});
const QString kBaudKey = fieldKey({ProfileField::Baud});
const QString kTypesKey = QStringLiteral("types");
const QString kOffsetsKey = QStringLiteral("offsets");
const QString kNoteKey = QStringLiteral("note");
const QString kReadAtKey = QStringLiteral("read_at");
const QString kToolKey = QStringLiteral("tool");

// Collects the verdicts on the fields: every problem is named, none stops the others being
// looked at.
class FieldCheck {
public:
    void invalid(const QString& key, const QString& problem) {
        m_fields.append(key);
        m_problems.append(QStringLiteral("%1(%2)").arg(key, problem));
    }
    void missing(const QString& key) { invalid(key, QStringLiteral("缺失")); }
    bool passed() const { return m_fields.isEmpty(); }
    const QStringList& fields() const { return m_fields; }
    QString message() const {
        return QStringLiteral("配置文件无效, 以下字段无效或缺失: ") +
               m_problems.join(QStringLiteral("; "));
    }

private:
    QStringList m_fields;
    QStringList m_problems;
};

// A JSON number that is a whole number from `low` to `high`.
std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 low, qint64 high) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < double(low) || number > double(high))
        return std::nullopt;
    return qint64(number);
}

std::optional<quint16> readAddress(const QJsonObject& root, FieldCheck& check) {
    const QJsonValue value = root.value(kAddressKey);
    if (value.isUndefined()) {
        check.missing(kAddressKey);
        return std::nullopt;
    }
    const std::optional<qint64> address = wholeNumber(value, 0, 65535);
    if (!address) {
        check.invalid(kAddressKey, QStringLiteral("应为 0 到 65535 的整数"));
        return std::nullopt;
    }
    return quint16(*address);
}

std::optional<int> readBaud(const QJsonObject& root, FieldCheck& check) {
    const QJsonValue value = root.value(kBaudKey);
    if (value.isUndefined()) {
        check.missing(kBaudKey);
        return std::nullopt;
    }
    const std::optional<qint64> baud = wholeNumber(value, 0, 1000000);
    if (!baud || !isProfileRate(int(*baud))) {
        check.invalid(kBaudKey, QStringLiteral("不是模块可设置的波特率"));
        return std::nullopt;
    }
    return int(*baud);
}

// The array under `key` when it has one element per channel.
std::optional<QJsonArray> channelArray(const QJsonObject& root, const QString& key,
                                       FieldCheck& check) {
    const QJsonValue value = root.value(key);
    if (value.isUndefined()) {
        check.missing(key);
        return std::nullopt;
    }
    if (!value.isArray() || value.toArray().size() != kChannelCount) {
        check.invalid(key, QStringLiteral("应为 %1 个元素的数组").arg(kChannelCount));
        return std::nullopt;
    }
    return value.toArray();
}

std::optional<std::array<int, kChannelCount>> readTypes(const QJsonObject& root,
                                                        FieldCheck& check) {
    const std::optional<QJsonArray> array = channelArray(root, kTypesKey, check);
    if (!array)
        return std::nullopt;
    const QStringList& letters = SensorTypes::typeTexts();
    std::array<int, kChannelCount> codes{};
    bool valid = true;
    for (int i = 0; i < kChannelCount; ++i) {
        const QJsonValue letter = array->at(i);
        codes[i] = letter.isString() ? int(letters.indexOf(letter.toString())) : -1;
        if (codes[i] < 0) {
            check.invalid(fieldKey({ProfileField::Type, i + 1}),
                          QStringLiteral("应为 %1 之一").arg(letters.join(u' ')));
            valid = false;
        }
    }
    if (!valid)
        return std::nullopt;
    return codes;
}

std::optional<std::array<qint16, kChannelCount>>
readOffsets(const QJsonObject& root, FieldCheck& check, QStringList& warnings) {
    const std::optional<QJsonArray> array = channelArray(root, kOffsetsKey, check);
    if (!array)
        return std::nullopt;
    std::array<qint16, kChannelCount> offsets{};
    bool valid = true;
    for (int i = 0; i < kChannelCount; ++i) {
        const QString key = fieldKey({ProfileField::Offset, i + 1});
        const QJsonValue value = array->at(i);
        if (!value.isDouble()) {
            check.invalid(key, QStringLiteral("应为数字"));
            valid = false;
            continue;
        }
        // A decimal with one digit is rarely exact in binary: 0.3 * 10 is 3.0000000000000004.
        const double tenths = value.toDouble() * 10.0;
        const double whole = std::round(tenths);
        if (std::abs(tenths - whole) > 1e-6) {
            check.invalid(key, QStringLiteral("最多一位小数"));
            valid = false;
            continue;
        }
        if (whole < -32768.0 || whole > 32767.0) {
            check.invalid(key, QStringLiteral("超出寄存器范围 -3276.8 到 3276.7"));
            valid = false;
            continue;
        }
        offsets[i] = qint16(whole);
        if (offsets[i] < kAdvisedOffsetMinTenths || offsets[i] > kAdvisedOffsetMaxTenths)
            warnings.append(QStringLiteral("%1 为 %2, 超出建议范围 -12.8~12.7")
                                .arg(key, fileTenthsText(offsets[i])));
    }
    if (!valid)
        return std::nullopt;
    return offsets;
}

// An optional text field; absent gives an empty text.
QString readOptionalText(const QJsonObject& root, const QString& key, FieldCheck& check) {
    const QJsonValue value = root.value(key);
    if (value.isUndefined())
        return QString();
    if (!value.isString()) {
        check.invalid(key, QStringLiteral("应为字符串"));
        return QString();
    }
    return value.toString();
}

QDateTime readReadAt(const QJsonObject& root, FieldCheck& check) {
    const QString text = readOptionalText(root, kReadAtKey, check);
    if (text.isEmpty())
        return QDateTime();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        check.invalid(kReadAtKey, QStringLiteral("应为 ISO 8601 时间"));
    return time;
}

ProfileLoad refused(const QString& error) {
    ProfileLoad load;
    load.error = error;
    return load;
}

} // namespace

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
            if (c.unicode() < 0x20)
                quoted.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                quoted.append(c);
        }
    }
    quoted.append(u'"');
    return quoted;
}

QByteArray profileJson(const ModuleProfile& profile) {
    QStringList types;
    QStringList offsets;
    for (int i = 0; i < kChannelCount; ++i) {
        types.append(jsonString(fieldValueText({ProfileField::Type, i + 1}, profile.typeCodes[i])));
        offsets.append(fileTenthsText(profile.offsetTenths[i]));
    }
    const QStringList lines = {
        QStringLiteral("\"%1\": %2").arg(kFormatKey).arg(kProfileFormat),
        QStringLiteral("\"%1\": %2").arg(kAddressKey).arg(profile.stationAddress),
        QStringLiteral("\"%1\": %2").arg(kBaudKey).arg(profile.baud),
        QStringLiteral("\"%1\": [%2]").arg(kTypesKey, types.join(QStringLiteral(", "))),
        QStringLiteral("\"%1\": [%2]").arg(kOffsetsKey, offsets.join(QStringLiteral(", "))),
        QStringLiteral("\"%1\": %2").arg(kNoteKey, jsonString(profile.note)),
        QStringLiteral("\"%1\": %2").arg(kReadAtKey, jsonString(fileTimestamp(profile.readAt))),
        QStringLiteral("\"%1\": %2").arg(kToolKey, jsonString(profile.tool)),
    };
    return (QStringLiteral("{\n  ") + lines.join(QStringLiteral(",\n  ")) + QStringLiteral("\n}\n"))
        .toUtf8();
}

ProfileLoad parseProfile(const QByteArray& content) {
    if (content.size() > kMaxProfileBytes)
        return refused(QStringLiteral("配置文件过大(超过 1 MiB), 不是配置文件"));
    if (content.trimmed().isEmpty())
        return refused(QStringLiteral("配置文件为空"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refused(QStringLiteral("配置文件不是有效的 JSON(第 %1 字节处: %2)")
                           .arg(parseError.offset + 1)
                           .arg(parseError.errorString()));
    if (!document.isObject())
        return refused(QStringLiteral("配置文件不是 JSON 对象"));
    const QJsonObject root = document.object();

    FieldCheck check;
    const QJsonValue format = root.value(kFormatKey);
    if (format.isUndefined()) {
        check.missing(kFormatKey);
    } else if (const auto number = wholeNumber(format, 1, std::numeric_limits<qint32>::max())) {
        // A newer format may mean something else by the same keys: none of it is read.
        if (*number > kProfileFormat)
            return refused(
                QStringLiteral("配置文件格式 %1 比本工具能读取的格式 %2 新, 请使用新版本的工具")
                    .arg(*number)
                    .arg(kProfileFormat));
    } else {
        check.invalid(kFormatKey, QStringLiteral("应为 %1").arg(kProfileFormat));
    }

    ProfileLoad load;
    const auto address = readAddress(root, check);
    const auto baud = readBaud(root, check);
    const auto types = readTypes(root, check);
    const auto offsets = readOffsets(root, check, load.warnings);
    ModuleProfile profile;
    profile.note = readOptionalText(root, kNoteKey, check);
    profile.readAt = readReadAt(root, check);
    profile.tool = readOptionalText(root, kToolKey, check);
    if (!check.passed()) {
        load.error = check.message();
        load.invalidFields = check.fields();
        load.warnings.clear();
        return load;
    }

    static const QStringList known = {kFormatKey,  kAddressKey, kBaudKey,   kTypesKey,
                                      kOffsetsKey, kNoteKey,    kReadAtKey, kToolKey};
    for (const QString& key : root.keys()) {
        if (!known.contains(key))
            load.warnings.append(QStringLiteral("未知字段 %1 已忽略").arg(key));
    }
    profile.stationAddress = *address;
    profile.baud = *baud;
    profile.typeCodes = *types;
    profile.offsetTenths = *offsets;
    load.profile = profile;
    return load;
}

ProfileLoad loadProfile(const QString& path) {
    if (const std::optional<QString> reason = notRegularFileReason(path))
        return refused(QStringLiteral("无法打开配置文件 %1: %2").arg(path, *reason));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("无法打开配置文件 %1: %2").arg(path, file.errorString()));
    // One byte more than allowed tells a file that is too big without reading all of it.
    return parseProfile(file.read(kMaxProfileBytes + 1));
}

namespace {

// Opens `file` for a profile at `path`; the message when it cannot be.
std::optional<QString> openForProfile(QSaveFile& file, const QString& path) {
    // The save replaces the file at `path` by a new one: a pipe or a device in its place is
    // someone's, not a profile.
    if (const std::optional<QString> reason = notRegularFileReason(path))
        return QStringLiteral("无法创建配置文件 %1: %2").arg(path, *reason);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法创建配置文件 %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace

std::optional<QString> profileSaveRefusal(const QString& path) {
    QSaveFile file(path);
    const std::optional<QString> refusal = openForProfile(file, path);
    file.cancelWriting();
    return refusal;
}

std::optional<QString> saveProfile(const QString& path, const ModuleProfile& profile) {
    QSaveFile file(path);
    if (const std::optional<QString> refusal = openForProfile(file, path))
        return refusal;
    file.write(profileJson(profile));
    if (!file.commit())
        return QStringLiteral("无法写入配置文件 %1: %2").arg(path, file.errorString());
    return std::nullopt;
}
