/*
 * Turns a command line into an Invocation ready to be carried out, or into a translated text
 * saying what is wrong with it; no port is opened here. Two tables drive both the parsing and the
 * help, one of options and one of commands. parseArguments first splits options from words, then
 * finds the command row, checks each option against that row's command, lets the row's reader take
 * the remaining words, and last reads the option values. That order matters: some option checks
 * look at what the reader has already put in the Invocation. Functions that can fail return false
 * or none and leave the reason in `error`.
 */
#include "ctl/ctlarguments.h"

#include "protocol/baudsetting.h"
#include "protocol/codec.h"
#include "protocol/decimalinput.h"
#include "protocol/offsets.h"
#include "protocol/sensortypes.h"
#include "protocol/stationaddress.h"
#include "serial/ccomm.h"
#include "serial/rates.h"
#include "serial/rounding.h"

#include "profiles/calibrationrunner.h"
#include "profiles/commissioningrecord.h"
#include "protocol/filetexts.h"
#include "protocol/textrules.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringView>

#include <cmath>
#include <limits>

namespace Ctl {

namespace {

// One hour, 3600000 ms: within the nine digits plainNumber accepts, so the limit itself can be
// typed.
constexpr int kLongestTimeoutMs = 3600 * 1000;
// One day, the ceiling of both --watch and --settle-timeout. 86400 s are 86400000 ms, well inside
// an int, which is what makes the later casts of the milliseconds to int fit.
constexpr double kLongestWatchSeconds = 24 * 3600;

// The enumerators double as keys of OptionValues::values. An option can be typed only when it also
// has a row in kOptions.
enum class Option {
    Port,
    Device,
    Rate,
    Timeout,
    Json,
    Verbose,
    Help,
    Version,
    Watch,
    Count,
    Csv,
    Ports,
    Rates,
    WithAddress,
    WithBaud,
    DryRun,
    Language,
    Reference,
    Channels,
    Tolerance,
    StableSpan,
    StableCount,
    SettleTimeout,
    Adjust,
    Record,
    RecordLanguage,
};

// The commands an option applies to, as bits of Command.
using CommandSet = unsigned;
// The enumerator's value is the shift, so it must stay below the number of bits in an unsigned.
constexpr CommandSet bit(Command command) {
    return 1u << unsigned(command);
}
// All bits are set, so a command added later is covered without a change here.
constexpr CommandSet kEveryCommand = ~0u;
// The commands that talk to the module through one port.
constexpr CommandSet kTalking = bit(Command::Read) | bit(Command::Write) |
                                bit(Command::ProfileSave) | bit(Command::ProfileApply) |
                                bit(Command::ProfileDiff) | bit(Command::Raw) |
                                bit(Command::Calibrate);

// One row serves three users: splitOptions matches the name or letter and learns from valueName
// whether a value follows, parseArguments checks the commands, and helpText prints the rest.
struct OptionEntry {
    Option option;
    const char* name;
    // The one-letter form, 0 for none.
    char letter;
    // What the value is called in the help; none for a switch.
    const char* valueName;
    // As written: the source of its translation in the context "Ctl".
    const char* description;
    // An option given with a command whose bit is missing is an error, not ignored: --csv with
    // "write type" is refused by parseArguments.
    CommandSet commands;
};

// The row order is the order of the help. The defaults named in the descriptions are only text:
// changing one there changes no behaviour, so the two have to be kept in step by hand.
const OptionEntry kOptions[] = {
    {Option::Port, "port", 0, "COMN",
     QT_TRANSLATE_NOOP("Ctl", "端口号, 与窗口列出的相同 (默认 COM1)"), kTalking},
    {Option::Device, "device", 0, "PATH", QT_TRANSLATE_NOOP("Ctl", "串口设备本身, 代替端口号"),
     kTalking | bit(Command::Search)},
    {Option::Rate, "rate", 0, "N", QT_TRANSLATE_NOOP("Ctl", "线路速率, bit/s (默认 9600)"),
     kTalking},
    {Option::Timeout, "timeout", 0, "MS",
     QT_TRANSLATE_NOOP("Ctl", "每个应答从发送起的等待时间, ms (默认: 请求队列的期限)"), kTalking},
    {Option::Json, "json", 0, nullptr,
     QT_TRANSLATE_NOOP("Ctl", "每个结果一个 JSON 对象, 供脚本使用"), kEveryCommand},
    {Option::Verbose, "verbose", 'v', nullptr,
     QT_TRANSLATE_NOOP("Ctl", "每帧以十六进制输出到 stderr, 与监视框相同"), kEveryCommand},
    {Option::Help, "help", 'h', nullptr, QT_TRANSLATE_NOOP("Ctl", "本帮助"), kEveryCommand},
    {Option::Version, "version", 0, nullptr, QT_TRANSLATE_NOOP("Ctl", "程序版本"), kEveryCommand},
    {Option::Watch, "watch", 0, "SECONDS",
     QT_TRANSLATE_NOOP("Ctl", "每 SECONDS 秒重复读取, 直到停止"), bit(Command::Read)},
    {Option::Count, "count", 0, "N", QT_TRANSLATE_NOOP("Ctl", "与 --watch 同用: N 轮后停止"),
     bit(Command::Read)},
    {Option::Csv, "csv", 0, "FILE",
     QT_TRANSLATE_NOOP("Ctl", "每轮温度追加到 FILE, 与窗口的记录相同"), bit(Command::Read)},
    {Option::Ports, "ports", 0, "LIST",
     QT_TRANSLATE_NOOP("Ctl", "要查找的端口, 如 1-16 或 1,3,5-8 (默认 1-16)"),
     bit(Command::Search)},
    {Option::Rates, "rates", 0, "LIST",
     QT_TRANSLATE_NOOP("Ctl", "要尝试的波特率, 如 9600,19200 (默认全部)"), bit(Command::Search)},
    {Option::WithAddress, "with-address", 0, nullptr,
     QT_TRANSLATE_NOOP("Ctl", "站地址也写入 (或比较)"),
     bit(Command::ProfileApply) | bit(Command::ProfileDiff)},
    {Option::WithBaud, "with-baud", 0, nullptr,
     QT_TRANSLATE_NOOP("Ctl", "波特率设置也写入 (或比较)"),
     bit(Command::ProfileApply) | bit(Command::ProfileDiff)},
    {Option::DryRun, "dry-run", 0, nullptr, QT_TRANSLATE_NOOP("Ctl", "列出写入, 不发送"),
     bit(Command::ProfileApply)},
    {Option::Language, "language", 0, "zh|en",
     QT_TRANSLATE_NOOP(
         "Ctl",
         "输出的语言: zh 中文, en 英文 (默认: 设置文件的 [Config] Language, 否则系统的语言环境)"),
     kEveryCommand},
    {Option::Reference, "reference", 0, "DEG",
     QT_TRANSLATE_NOOP("Ctl", "参考温度, °C, 一位小数 (calibrate 必需)"), bit(Command::Calibrate)},
    {Option::Channels, "channels", 0, "LIST",
     QT_TRANSLATE_NOOP("Ctl", "要校准的通道, 如 1-8 或 1,3,5 (默认 1-8)"), bit(Command::Calibrate)},
    {Option::Tolerance, "tolerance", 0, "DEG", QT_TRANSLATE_NOOP("Ctl", "允差 ±DEG °C (默认 1.0)"),
     bit(Command::Calibrate)},
    {Option::StableSpan, "stable-span", 0, "DEG",
     QT_TRANSLATE_NOOP("Ctl", "稳定判据: 最近的读数最多相差 DEG °C (默认 0.2)"),
     bit(Command::Calibrate)},
    {Option::StableCount, "stable-count", 0, "N",
     QT_TRANSLATE_NOOP("Ctl", "稳定判据: 最近 N 个读数 (默认 10)"), bit(Command::Calibrate)},
    {Option::SettleTimeout, "settle-timeout", 0, "SECONDS",
     QT_TRANSLATE_NOOP("Ctl", "每次等待稳定的时限, 秒 (默认 120); 未稳定的通道为 \"不稳定\""),
     bit(Command::Calibrate)},
    {Option::Adjust, "adjust", 0, nullptr,
     QT_TRANSLATE_NOOP("Ctl", "校准偏移值: 写入、回读并测量校准后读数 (默认只检查)"),
     bit(Command::Calibrate)},
    {Option::Record, "record", 0, "FILE",
     QT_TRANSLATE_NOOP("Ctl", "校准记录写入 FILE (.pdf, 或 .html), 数据写入同名 .json"),
     bit(Command::Calibrate)},
    {Option::RecordLanguage, "record-language", 0, "zh|en",
     QT_TRANSLATE_NOOP("Ctl", "校准记录的语言 (默认 zh)"), bit(Command::Calibrate)},
};

// What the options gave, before they are checked against the command.
struct OptionValues {
    // In the order typed, switches included, each option at most once because splitOptions refuses
    // a second.
    QVector<Option> given;
    // Keyed by the Option as an int; switches have no entry.
    QHash<int, QString> values;
    bool has(Option option) const { return given.contains(option); }
    // An absent option gives a null string, which looks as empty as "--csv=" does, so callers ask
    // has() first where the difference matters.
    QString value(Option option) const { return values.value(int(option)); }
};

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// Reads the arguments of one command into the invocation; false with `error` set when they do
// not fit.
using ArgumentReader = bool (*)(const QStringList& arguments, const QString& decimalSeparator,
                                Invocation& invocation, QString& error);

// Several rows may share one Command: the six "write" rows differ in words and reader but all end
// as Command::Write with a filled invocation.write.
struct CommandEntry {
    // One or two words with a single space between them; commandOf and the word lists split at
    // that space.
    const char* words;
    Command command;
    const char* synopsis;
    // As written: the source of its translation in the context "Ctl".
    const char* summary;
    // Gets only the arguments after the command's own words, with the options already taken out.
    ArgumentReader read;
};

// Accepts exactly `count` arguments. The synopsis is looked up for translation, and one without a
// translation, such as "CH VALUE", comes back as it is.
bool expectCount(const QStringList& arguments, qsizetype count, const char* synopsis,
                 QString& error) {
    if (arguments.size() == count)
        return true;
    // With too many arguments the first surplus one is named: for "read temps baud" the count is
    // 1, so arguments.at(1), "baud", is quoted. That index exists only in this branch.
    error = arguments.size() < count ? QCoreApplication::translate("Ctl", "缺少参数: %1")
                                           .arg(QCoreApplication::translate("Ctl", synopsis))
                                     : QCoreApplication::translate("Ctl", "多余的参数 %1 (应为 %2)")
                                           .arg(quoted(arguments.at(count)),
                                                QCoreApplication::translate("Ctl", synopsis));
    return false;
}

// A whole decimal number of at most nine digits, no sign, no spaces.
std::optional<int> plainNumber(const QString& text) {
    // Nine digits reach 999999999 at most, below the int maximum of 2147483647, so toInt below
    // cannot overflow. Ten digits could.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    // Compares with '0' to '9' because QChar::isDigit would also accept the digits of other
    // scripts.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toInt();
}

// Channels are numbered from 1 on the command line and stay so in the requests and expected
// values; code that indexes an array subtracts 1.
std::optional<int> channelOf(const QString& text, QString& error) {
    const std::optional<int> channel = plainNumber(text);
    if (channel && *channel >= 1 && *channel <= kChannelCount)
        return channel;
    error = QCoreApplication::translate("Ctl", "通道 %1 不是 1 到 %2")
                .arg(quoted(text))
                .arg(kChannelCount);
    return std::nullopt;
}

// The result is the position of the letter in SensorTypes::typeTexts(), so the order of that list
// gives the numbers. Case and surrounding spaces do not matter: " k" is looked up as "K".
std::optional<int> typeOf(const QString& text, QString& error) {
    const qsizetype index = SensorTypes::typeTexts().indexOf(text.trimmed().toUpper());
    // The second test refuses a blank argument even if the list should hold a blank entry.
    if (index >= 0 && !text.trimmed().isEmpty())
        return int(index);
    error = QCoreApplication::translate("Ctl", "类型 %1 不是 %2 之一")
                .arg(quoted(text), SensorTypes::typeTexts().join(QStringLiteral(", ")));
    return std::nullopt;
}

std::optional<qint16> offsetOf(const QString& text, const QString& decimalSeparator,
                               QString& error) {
    if (const std::optional<qint16> tenths = Offsets::encode(text, decimalSeparator))
        return tenths;
    error = QCoreApplication::translate("Ctl", "偏移值 %1 不是 -3276.8 到 3276.7 之间的数")
                .arg(quoted(text));
    return std::nullopt;
}

// A rate of the module's list.
std::optional<int> listedRate(const QString& text, QString& error) {
    // Shared by --rate, --rates and "write baud". A rate that passes here has a host index, which
    // readWriteBaud relies on; what else a rate must satisfy is checked by the callers.
    const std::optional<int> rate = plainNumber(text);
    if (rate && Rates::hostRateIndex(*rate))
        return rate;
    error = QCoreApplication::translate("Ctl", "波特率 %1 不在模块的列表中 (%2)")
                .arg(quoted(text), BaudSetting::rateTexts().join(QStringLiteral(", ")));
    return std::nullopt;
}

// Eight values, as eight arguments or as one argument with the values separated by commas.
std::optional<QStringList> eightValues(const QStringList& arguments, const char* what,
                                       QString& error) {
    // Only a single argument is split at commas; given as eight arguments, the values keep commas
    // of their own, such as a decimal comma. split keeps empty pieces, so a value left out still
    // counts as one and is then judged by the caller's check of that channel.
    const QStringList values =
        arguments.size() == 1 ? arguments.first().split(u',') : QStringList(arguments);
    if (values.size() == kChannelCount)
        return values;
    error = QCoreApplication::translate(
                "Ctl", "%1 需要 %2 个值, 每通道一个: %3 个参数, 或一个以逗号分隔的列表; "
                       "得到 %4")
                .arg(QLatin1String(what))
                .arg(kChannelCount)
                .arg(kChannelCount)
                .arg(quoted(arguments.join(u' ')));
    return std::nullopt;
}

// Both type commands build their request here. The last member stays empty for all writes but the
// baud rate, where readWriteBaud fills it.
WriteRequest typeWrite(QString request, QVector<std::pair<ProfileField, int>> expected) {
    return {std::move(request), ReadPart::Types, std::move(expected), std::nullopt};
}

// For the commands that take no words of their own: ports, search and calibrate. What search and
// calibrate need comes from options, read later by readOptionValues.
bool readNothing(const QStringList& arguments, const QString&, Invocation&, QString& error) {
    return expectCount(arguments, 0, QT_TRANSLATE_NOOP("Ctl", "无参数"), error);
}

// Fills invocation.parts, which the later check of --csv looks at.
bool readParts(const QStringList& arguments, const QString&, Invocation& invocation,
               QString& error) {
    // Written by hand, while the loop below follows the module map; a new row in the map is
    // readable at once but has to be added to this text to be shown.
    const char* synopsis = "temps|module|address|baud|offsets|types|all";
    if (!expectCount(arguments, 1, synopsis, error))
        return false;
    const QString& word = arguments.first();
    if (word == QLatin1String("all")) {
        invocation.parts = allReadParts();
        return true;
    }
    // The command's word is shorter than the map's key for this row, "station_address", so it is
    // matched apart.
    if (word == QLatin1String("address")) {
        invocation.parts = {ReadPart::StationAddress};
        return true;
    }
    // Every other part goes by its key in the module map. The station address is skipped so that
    // "address" stays its single spelling.
    for (ReadPart part : allReadParts()) {
        if (part != ReadPart::StationAddress && word == readPartKey(part)) {
            invocation.parts = {part};
            return true;
        }
    }
    error =
        QCoreApplication::translate("Ctl", "%1 不是可读取的部分 (%2)").arg(quoted(word), synopsis);
    return false;
}

// Checks run in argument order and stop at the first failure, so `error` speaks of the channel
// before the type.
bool readWriteType(const QStringList& arguments, const QString&, Invocation& invocation,
                   QString& error) {
    if (!expectCount(arguments, 2, "CH LETTER", error))
        return false;
    const std::optional<int> channel = channelOf(arguments.at(0), error);
    if (!channel)
        return false;
    const std::optional<int> type = typeOf(arguments.at(1), error);
    if (!type)
        return false;
    // The request is dereferenced without a test because channel and type were both checked above.
    // The expected value names the channel's field and the type index it should hold.
    invocation.write = typeWrite(*SensorTypes::writeRequest(*channel, *type),
                                 {{{ProfileField::Type, *channel}, *type}});
    return true;
}

// Collects the types twice: as a plain list in channel order for the request, and as field and
// value pairs for the expected result.
bool readWriteTypes(const QStringList& arguments, const QString&, Invocation& invocation,
                    QString& error) {
    const std::optional<QStringList> values = eightValues(arguments, "write types", error);
    if (!values)
        return false;
    QVector<int> types;
    QVector<std::pair<ProfileField, int>> expected;
    // Counts channels from 1, as the fields do, so channel 3 takes values->at(2). eightValues has
    // made sure that all eight positions exist.
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::optional<int> type = typeOf(values->at(channel - 1), error);
        if (!type) {
            // typeOf names only the text it refused; the prefix says which of the eight it was, as
            // in "CH3: ...".
            error = QStringLiteral("CH%1: %2").arg(channel).arg(error);
            return false;
        }
        types.append(*type);
        expected.append({{ProfileField::Type, channel}, *type});
    }
    // All eight types go into one request, built only after every value has passed, so a bad
    // eighth value leaves no write behind.
    invocation.write = typeWrite(*SensorTypes::writeAllRequest(types), expected);
    return true;
}

// Like readWriteType, with the value read as tenths in the given decimal separator.
bool readWriteOffset(const QStringList& arguments, const QString& decimalSeparator,
                     Invocation& invocation, QString& error) {
    if (!expectCount(arguments, 2, "CH VALUE", error))
        return false;
    const std::optional<int> channel = channelOf(arguments.at(0), error);
    if (!channel)
        return false;
    const std::optional<qint16> tenths = offsetOf(arguments.at(1), decimalSeparator, error);
    if (!tenths)
        return false;
    // The request is built from the typed text, the expected value from the tenths decoded above.
    // Both must read the text with the same separator, or the request and the expectation would
    // differ.
    invocation.write =
        WriteRequest{*Offsets::writeRequest(*channel, arguments.at(1), decimalSeparator),
                     ReadPart::Offsets,
                     {{{ProfileField::Offset, *channel}, *tenths}},
                     std::nullopt};
    return true;
}

// The same path as readWriteTypes: one pair for each channel, the channel put before the error,
// and a single request for all eight.
bool readWriteOffsets(const QStringList& arguments, const QString& decimalSeparator,
                      Invocation& invocation, QString& error) {
    const std::optional<QStringList> values = eightValues(arguments, "write offsets", error);
    if (!values)
        return false;
    QVector<qint16> tenths;
    QVector<std::pair<ProfileField, int>> expected;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::optional<qint16> value =
            offsetOf(values->at(channel - 1), decimalSeparator, error);
        if (!value) {
            error = QStringLiteral("CH%1: %2").arg(channel).arg(error);
            return false;
        }
        tenths.append(*value);
        expected.append({{ProfileField::Offset, channel}, *value});
    }
    invocation.write =
        WriteRequest{Offsets::writeAllRequest(tenths), ReadPart::Offsets, expected, std::nullopt};
    return true;
}

// The address is unsigned with the full range of 16 bits.
bool readWriteAddress(const QStringList& arguments, const QString& decimalSeparator,
                      Invocation& invocation, QString& error) {
    if (!expectCount(arguments, 1, "N", error))
        return false;
    const std::optional<quint16> address =
        StationAddress::encode(arguments.first(), decimalSeparator);
    if (!address) {
        error = QCoreApplication::translate("Ctl", "站地址 %1 不是 0 到 65535 之间的数")
                    .arg(quoted(arguments.first()));
        return false;
    }
    // The quint16 widens to an int in the expected pair, so 65535 stays 65535 and does not turn
    // negative.
    invocation.write = WriteRequest{StationAddress::writeRequest(*address),
                                    ReadPart::StationAddress,
                                    {{{ProfileField::StationAddress}, *address}},
                                    std::nullopt};
    return true;
}

// A rate can fail in two ways: it is not in the module's list, or it is in the list but
// BaudSetting has no request for it. Each has its own message.
bool readWriteBaud(const QStringList& arguments, const QString&, Invocation& invocation,
                   QString& error) {
    if (!expectCount(arguments, 1, "RATE", error))
        return false;
    const std::optional<int> rate = listedRate(arguments.first(), error);
    if (!rate)
        return false;
    // listedRate succeeds only for a rate with a host index, so the index can be dereferenced
    // here.
    const std::optional<QString> request = BaudSetting::writeRequest(*Rates::hostRateIndex(*rate));
    if (!request) {
        error = QCoreApplication::translate("Ctl", "波特率 %1 在模块的列表中, 但从不设给模块")
                    .arg(quoted(arguments.first()));
        return false;
    }
    // The rate in bit/s, not its index, goes in twice: as the expected value and as the last
    // member, which the other writes leave empty. The module answers at the new rate after this
    // write, so the reader of the request needs to know it.
    invocation.write =
        WriteRequest{*request, ReadPart::Baud, {{{ProfileField::Baud}, *rate}}, *rate};
    return true;
}

// Shared by profile save, apply and diff. Only an empty name is refused; whether the file exists
// or can be read is not looked at here.
bool readProfilePath(const QStringList& arguments, const QString&, Invocation& invocation,
                     QString& error) {
    if (!expectCount(arguments, 1, "FILE", error))
        return false;
    if (arguments.first().isEmpty()) {
        error = QCoreApplication::translate("Ctl", "配置文件名为空");
        return false;
    }
    invocation.profilePath = arguments.first();
    return true;
}

// Joining and simplifying make the quoted and the unquoted form equal: raw "00  03 00 28" and raw
// 00 03 00 28 both become "00 03 00 28".
bool readRaw(const QStringList& arguments, const QString&, Invocation& invocation, QString& error) {
    const QString text = arguments.join(u' ').simplified();
    const std::optional<QByteArray> bytes =
        Module1::GetByteArrForHexString(text, QStringLiteral(" "));
    // One byte alone is refused as well as text that does not decode.
    if (!bytes || bytes->size() < 2) {
        error = QCoreApplication::translate(
                    "Ctl", "%1 不是请求: 至少两个十六进制字节, 如 \"00 03 00 28 00 01\" "
                           "(CRC 自动添加)")
                    .arg(quoted(arguments.join(u' ')));
        return false;
    }
    // Keeps the tidied text, not the decoded bytes; decoding above served only as the check. The
    // CRC is not part of it.
    invocation.rawRequest = text;
    return true;
}

// The row order is the order of the help and of the lists in the error messages. Help and version
// have no row: they are options, and parseArguments deals with them before it looks for a command.
const CommandEntry kCommands[] = {
    {"ports", Command::Ports, "", QT_TRANSLATE_NOOP("Ctl", "端口号及其设备"), readNothing},
    {"search", Command::Search, "[--ports LIST] [--rates LIST]",
     QT_TRANSLATE_NOOP("Ctl", "查找模块; 进度输出到 stderr, 找到的端口和波特率输出到 stdout"),
     readNothing},
    {"read", Command::Read, "temps|module|address|baud|offsets|types|all",
     QT_TRANSLATE_NOOP("Ctl", "读取并解码; --watch SECONDS 重复 (--count N), --csv FILE 记录"),
     readParts},
    {"write type", Command::Write, "CH K|J|R|S|T|E|B|N",
     QT_TRANSLATE_NOOP("Ctl", "设置一个通道的热电偶类型"), readWriteType},
    {"write types", Command::Write, "K,K,J,...", QT_TRANSLATE_NOOP("Ctl", "设置全部八个类型"),
     readWriteTypes},
    {"write offset", Command::Write, "CH VALUE",
     QT_TRANSLATE_NOOP("Ctl", "设置一个通道的偏移值, 单位度"), readWriteOffset},
    {"write offsets", Command::Write, "V1,V2,...", QT_TRANSLATE_NOOP("Ctl", "设置全部八个偏移值"),
     readWriteOffsets},
    {"write address", Command::Write, "N", QT_TRANSLATE_NOOP("Ctl", "设置站地址 (0 到 65535)"),
     readWriteAddress},
    {"write baud", Command::Write, "RATE",
     QT_TRANSLATE_NOOP("Ctl", "设置模块的波特率 (此后以 RATE 应答)"), readWriteBaud},
    {"profile save", Command::ProfileSave, "FILE",
     QT_TRANSLATE_NOOP("Ctl", "将模块的配置保存为配置文件"), readProfilePath},
    {"profile apply", Command::ProfileApply, "FILE [--with-address] [--with-baud] [--dry-run]",
     QT_TRANSLATE_NOOP("Ctl", "将配置写入模块并回读校验"), readProfilePath},
    {"profile diff", Command::ProfileDiff, "FILE [--with-address] [--with-baud]",
     QT_TRANSLATE_NOOP("Ctl", "列出模块与配置的不同之处 (默认比较写入配置所写的类型和偏移值)"),
     readProfilePath},
    {"raw", Command::Raw, "\"HEX\"",
     QT_TRANSLATE_NOOP("Ctl", "发送一个请求 (加上 CRC), 以十六进制输出应答"), readRaw},
    {"calibrate", Command::Calibrate,
     "--reference DEG [--channels LIST] [--tolerance DEG] [--stable-span DEG] [--stable-count N] "
     "[--settle-timeout SECONDS] [--adjust] [--record FILE [--record-language zh|en]]",
     QT_TRANSLATE_NOOP("Ctl", "对照参考温度检查各通道 (--adjust: 并校准偏移值); 每通道一行"),
     readNothing},
};

// Matches the whole name in its exact case. Abbreviations are not taken, so "--rate" and "--rates"
// cannot be confused.
const OptionEntry* optionNamed(QStringView name) {
    for (const OptionEntry& entry : kOptions) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

const OptionEntry* optionLettered(QChar letter) {
    for (const OptionEntry& entry : kOptions) {
        // The test for 0 keeps a null character from matching the first row without a letter.
        if (entry.letter != 0 && letter == QLatin1Char(entry.letter))
            return &entry;
    }
    return nullptr;
}

// For options that came out of splitOptions, which takes them from rows of this same table, so a
// row is found.
const OptionEntry& entryOf(Option option) {
    for (const OptionEntry& entry : kOptions) {
        if (entry.option == option)
            return entry;
    }
    // Getting here is undefined behaviour; a new caller must pass only an option that has a row.
    Q_UNREACHABLE();
}

// A negative number is a value ("write offset 3 -1.5"), not an option.
bool looksLikeNumber(const QString& argument) {
    // The second character decides: "-1.5", "-.5" and "-,5" are values, "-v" is not. A lone "-" is
    // too short and is handled by the caller.
    return argument.size() >= 2 && argument.at(0) == u'-' &&
           (argument.at(1).isDigit() || argument.at(1) == u'.' || argument.at(1) == u',');
}

// Takes the options out of the arguments, wherever they stand; the rest, in order, is the command
// and its arguments. After "--" everything is an argument.
bool splitOptions(const QStringList& arguments, OptionValues& options, QStringList& words,
                  QString& error) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" counts as a word too. Once "--" has been seen, words starting with a dash
        // pass through here unchanged.
        if (optionsEnded || !argument.startsWith(u'-') || argument == QLatin1String("-") ||
            looksLikeNumber(argument)) {
            words.append(argument);
            continue;
        }
        // The separator itself is dropped. A second "--" is then an ordinary word, since the test
        // above catches it first.
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const OptionEntry* entry = nullptr;
        std::optional<QString> inlineValue;
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(u'=');
            // For "--rate=9600" the sign is at 6, so four characters from position 2 give "rate".
            // Without a sign the length -1 takes the rest.
            const QStringView name = QStringView(argument).mid(2, equals < 0 ? -1 : equals - 2);
            entry = optionNamed(name);
            // "--csv=" yields a value that is present but empty, unlike "--csv", which goes on to
            // take the next argument. Only the first '=' separates, so "--csv=a=b" gives "a=b".
            if (equals >= 0)
                inlineValue = argument.mid(equals + 1);
        } else if (argument.size() == 2) {
            // Exactly a dash and one letter; joined letters such as "-vh" find no row and end as
            // an unknown option.
            entry = optionLettered(argument.at(1));
        }
        if (!entry) {
            error = QCoreApplication::translate("Ctl", "未知选项 %1").arg(quoted(argument));
            return false;
        }
        const QString display = QStringLiteral("--") + QLatin1String(entry->name);
        // Compares the option, not its spelling, so "-v --verbose" is a repeat as well.
        if (options.has(entry->option)) {
            error = QCoreApplication::translate("Ctl", "%1 给了两次").arg(display);
            return false;
        }
        options.given.append(entry->option);
        // A row without a value name is a switch, and "--json=1" is refused so that the text after
        // the sign is not silently lost.
        if (!entry->valueName) {
            if (inlineValue) {
                error = QCoreApplication::translate("Ctl", "%1 不带值").arg(display);
                return false;
            }
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                error = QCoreApplication::translate("Ctl", "%1 需要一个值 (%2)")
                            .arg(display, QLatin1String(entry->valueName));
                return false;
            }
            // The next argument is the value whatever it looks like, even with a leading dash;
            // stepping `i` keeps the loop from reading it again as an option or word.
            inlineValue = arguments.at(++i);
        }
        options.values.insert(int(entry->option), *inlineValue);
    }
    return true;
}

// Takes "3", "COM3" and "com3". Spaces are trimmed only around the whole, so "COM 3" leaves " 3",
// which plainNumber refuses.
std::optional<int> portNumber(const QString& text, QString& error) {
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        digits = digits.mid(3);
    const std::optional<int> port = plainNumber(digits);
    if (port && *port >= 1 && *port <= cComm::kMaxPorts)
        return port;
    error = QCoreApplication::translate("Ctl", "端口 %1 不是 COM1 到 COM%2")
                .arg(quoted(text))
                .arg(cComm::kMaxPorts);
    return std::nullopt;
}

// "1-16", "3", "1,3,5-8" of numbers from 1 to `highest`: each number once, in the order given.
// None with the piece that is none of them in `badPiece`.
std::optional<QVector<qint32>> numberRanges(const QString& text, int highest, QString& badPiece) {
    // "1,3,5-8,6" gives 1, 3, 5, 6, 7, 8. An empty text splits into one empty piece, which is
    // refused, so a returned list has at least one number.
    QVector<qint32> numbers;
    for (const QString& piece : text.split(u',')) {
        const QStringList ends = piece.split(u'-');
        // A piece with two dashes, "1-2-3", has three ends and is refused.
        const std::optional<int> first =
            ends.size() <= 2 ? plainNumber(ends.first()) : std::nullopt;
        // A single number is a range of itself: "3" runs from 3 to 3.
        const std::optional<int> last = ends.size() == 2 ? plainNumber(ends.last()) : first;
        // Also refuses a falling range such as "8-5", and "-5", whose first end is empty. Checking
        // only the lower end against 1 and the upper against `highest` is enough because the ends
        // must be in order.
        if (!first || !last || *first < 1 || *last > highest || *first > *last) {
            badPiece = piece;
            return std::nullopt;
        }
        for (int number = *first; number <= *last; ++number) {
            // Drops repeats while the first occurrence keeps its place.
            if (!numbers.contains(number))
                numbers.append(number);
        }
    }
    return numbers;
}

// Adds the message to numberRanges: it quotes the whole list and the one piece at fault.
std::optional<QVector<qint32>> portList(const QString& text, QString& error) {
    QString piece;
    const std::optional<QVector<qint32>> ports = numberRanges(text, cComm::kMaxPorts, piece);
    if (!ports)
        error = QCoreApplication::translate("Ctl", "端口列表 %1: %2 不是 1 到 %3 的端口或端口范围")
                    .arg(quoted(text), quoted(piece))
                    .arg(cComm::kMaxPorts);
    return ports;
}

// The same for channels, bounded by kChannelCount; readCalibration uses the results as array
// positions and depends on that bound.
std::optional<QVector<qint32>> channelList(const QString& text, QString& error) {
    QString piece;
    const std::optional<QVector<qint32>> channels = numberRanges(text, kChannelCount, piece);
    if (!channels)
        error = QCoreApplication::translate("Ctl", "通道列表 %1: %2 不是 1 到 %3 的通道或通道范围")
                    .arg(quoted(text), quoted(piece))
                    .arg(kChannelCount);
    return channels;
}

// Degrees typed with at most one decimal, as tenths within `low`..`high`; none with `error` set
// (naming the option) otherwise.
std::optional<int> tenthsOf(const QString& text, const QString& decimalSeparator, int low, int high,
                            const char* option, QString& error) {
    // 12.5 becomes 125, while 1.25 gives 12.5 tenths, which lies 0.5 from a whole number and is
    // refused, not rounded. `low` and `high` are in tenths and both allowed.
    const std::optional<double> degrees = readDecimal(text, decimalSeparator);
    const double tenths = degrees ? *degrees * 10.0 : 0.0;
    // A decimal with one digit is rarely exact in binary: 0.3 * 10 is 3.0000000000000004.
    if (degrees && std::abs(tenths - std::round(tenths)) < 1e-6 && std::round(tenths) >= low &&
        std::round(tenths) <= high)
        return int(std::round(tenths));
    error =
        QCoreApplication::translate("Ctl", "--%1 %2 不是 %3 到 %4 之间、最多一位小数的度数")
            .arg(QLatin1String(option), quoted(text), fileTenthsText(low), fileTenthsText(high));
    return std::nullopt;
}

// The values of calibrate's options; the defaults where one is not given.
bool readCalibration(const OptionValues& options, const QString& decimalSeparator,
                     CalibrationSettings& settings, QString& error) {
    // The one required option of calibrate; it is checked here because the option table says only
    // where an option may be used, not where it must be.
    if (!options.has(Option::Reference)) {
        error = QCoreApplication::translate("Ctl", "calibrate 需要 --reference DEG");
        return false;
    }
    // Above the fault value, which no reading is compared with.
    const std::optional<int> reference =
        tenthsOf(options.value(Option::Reference), decimalSeparator, kFaultTemperature + 1,
                 std::numeric_limits<qint16>::max(), "reference", error);
    if (!reference)
        return false;
    // One reference serves all channels, including those not chosen; settings.channels alone tells
    // which take part.
    settings.referenceTenths.fill(*reference);
    // An option not given leaves the value that CalibrationSettings came with. Zero is a valid
    // tolerance.
    if (options.has(Option::Tolerance)) {
        const std::optional<int> tolerance =
            tenthsOf(options.value(Option::Tolerance), decimalSeparator, 0,
                     std::numeric_limits<qint16>::max(), "tolerance", error);
        if (!tolerance)
            return false;
        settings.toleranceTenths.fill(*tolerance);
    }
    // Zero is allowed too and asks for readings that do not differ at all.
    if (options.has(Option::StableSpan)) {
        const std::optional<int> span =
            tenthsOf(options.value(Option::StableSpan), decimalSeparator, 0,
                     std::numeric_limits<qint16>::max(), "stable-span", error);
        if (!span)
            return false;
        settings.stability.spanTenths = *span;
    }
    if (options.has(Option::StableCount)) {
        const QString text = options.value(Option::StableCount);
        const std::optional<int> count = plainNumber(text);
        // Two is the least because a span needs two readings to compare.
        if (!count || *count < 2 || *count > CalibrationRunner::kMostStableReadings) {
            error = QCoreApplication::translate("Ctl", "--stable-count %1 不是 2 到 %2 的整数")
                        .arg(quoted(text))
                        .arg(CalibrationRunner::kMostStableReadings);
            return false;
        }
        settings.stability.count = *count;
    }
    if (options.has(Option::SettleTimeout)) {
        const QString text = options.value(Option::SettleTimeout);
        const std::optional<double> seconds = readDecimal(text, decimalSeparator);
        // Rounds to whole milliseconds before the lower check, so 0.0004 s becomes 0 ms and is
        // refused although it is above zero.
        const double ms = seconds ? roundHalfEven(*seconds * 1000) : 0;
        if (!seconds || ms < 1 || *seconds > kLongestWatchSeconds) {
            error =
                QCoreApplication::translate("Ctl", "--settle-timeout %1 不是大于 0、至多 %2 的秒数")
                    .arg(quoted(text))
                    .arg(kLongestWatchSeconds);
            return false;
        }
        settings.settleTimeoutMs = int(ms);
    }
    // All eight channels unless a list is given. The literal list has to match kChannelCount.
    QVector<qint32> channels = {1, 2, 3, 4, 5, 6, 7, 8};
    if (options.has(Option::Channels)) {
        const std::optional<QVector<qint32>> chosen =
            channelList(options.value(Option::Channels), error);
        if (!chosen)
            return false;
        channels = *chosen;
    }
    // Channels 1 to 8 become positions 0 to 7. Flags are only set here, not cleared, so the
    // settings must arrive with none set.
    for (qint32 channel : channels)
        settings.channels[std::size_t(channel - 1)] = true;
    settings.mode =
        options.has(Option::Adjust) ? CalibrationMode::CheckAndAdjust : CalibrationMode::CheckOnly;
    return true;
}

// Pieces are trimmed, so "9600, 19200" as one argument is fine, which the port list does not
// allow. The first bad piece ends the reading, with the error set by listedRate; repeats are
// dropped.
std::optional<QVector<qint32>> rateListOf(const QString& text, QString& error) {
    QVector<qint32> rates;
    for (const QString& piece : text.split(u',')) {
        const std::optional<int> rate = listedRate(piece.trimmed(), error);
        if (!rate)
            return std::nullopt;
        if (!rates.contains(*rate))
            rates.append(*rate);
    }
    return rates;
}

// Reads the values of the options that apply to the command.
bool readOptionValues(const OptionValues& options, const QString& decimalSeparator,
                      Invocation& invocation, QString& error) {
    // Runs after the command's reader, since --csv is checked against invocation.parts.
    // parseArguments has already refused options that do not belong to the command, so presence
    // alone is tested below.
    LineChoice& line = invocation.line;
    if (options.has(Option::Port) && options.has(Option::Device)) {
        error = QCoreApplication::translate("Ctl", "--port 与 --device 重复指定线路: 只给其一");
        return false;
    }
    if (options.has(Option::Port)) {
        const std::optional<int> port = portNumber(options.value(Option::Port), error);
        if (!port)
            return false;
        line.port = *port;
    }
    if (options.has(Option::Device)) {
        line.device = options.value(Option::Device);
        // Reached by "--device=" or an empty argument after the option.
        if (line.device.isEmpty()) {
            error = QCoreApplication::translate("Ctl", "--device 需要设备路径");
            return false;
        }
    }
    if (options.has(Option::Rate)) {
        const QString text = options.value(Option::Rate);
        const std::optional<int> rate = listedRate(text, error);
        if (!rate)
            return false;
        // Being in the module's list is not enough for the line: the serial library must have a
        // code for the rate as well. The rates of a search get only the first check here.
        if (!Rates::libraryCode(*rate)) {
            error = QCoreApplication::translate("Ctl", "串口不支持波特率 %1").arg(quoted(text));
            return false;
        }
        line.rate = *rate;
    }
    if (options.has(Option::Timeout)) {
        const QString text = options.value(Option::Timeout);
        const std::optional<int> ms = plainNumber(text);
        // Zero is refused, so a timeout that is set is at least 1 ms.
        if (!ms || *ms < 1 || *ms > kLongestTimeoutMs) {
            error = QCoreApplication::translate("Ctl", "超时 %1 不是 1 到 %2 之间的整数毫秒")
                        .arg(quoted(text))
                        .arg(kLongestTimeoutMs);
            return false;
        }
        line.timeoutMs = *ms;
    }
    if (options.has(Option::Watch)) {
        const QString text = options.value(Option::Watch);
        const std::optional<double> seconds = readDecimal(text, decimalSeparator);
        const double ms = seconds ? roundHalfEven(*seconds * 1000) : 0;
        // The same rule as for --settle-timeout: 0.001 s is the shortest period that is surely
        // accepted, 86400 s the longest.
        if (!seconds || ms < 1 || *seconds > kLongestWatchSeconds) {
            error = QCoreApplication::translate("Ctl", "重复周期 %1 不是大于 0、至多 %2 的秒数")
                        .arg(quoted(text))
                        .arg(kLongestWatchSeconds);
            return false;
        }
        invocation.watchMs = int(ms);
    }
    if (options.has(Option::Count)) {
        const QString text = options.value(Option::Count);
        const std::optional<int> count = plainNumber(text);
        if (!count || *count < 1) {
            error =
                QCoreApplication::translate("Ctl", "次数 %1 不是从 1 起的整数").arg(quoted(text));
            return false;
        }
        // Relies on the --watch block above having run, so these two blocks must keep their order,
        // whatever order the options were typed in.
        if (!invocation.watchMs) {
            error = QCoreApplication::translate("Ctl", "--count 需要 --watch");
            return false;
        }
        invocation.count = *count;
    }
    if (options.has(Option::Csv)) {
        invocation.csvPath = options.value(Option::Csv);
        // "read all" passes because its parts include both of these. For the other parts there
        // would be no temperatures to append.
        const bool recordable = invocation.parts.contains(ReadPart::Temps) ||
                                invocation.parts.contains(ReadPart::Module);
        if (invocation.csvPath.isEmpty() || !recordable) {
            error = QCoreApplication::translate(
                "Ctl", "--csv 记录温度: 用于 read temps、read module 或 read all, "
                       "并需要文件名");
            return false;
        }
    }
    if (options.has(Option::Ports)) {
        // A search accepts either option, so the table cannot exclude the pair. The check at the
        // top covers only --port, which a search does not take.
        if (options.has(Option::Device)) {
            error =
                QCoreApplication::translate("Ctl", "--ports 与 --device 重复指定线路: 只给其一");
            return false;
        }
        const std::optional<QVector<qint32>> ports = portList(options.value(Option::Ports), error);
        if (!ports)
            return false;
        invocation.searchPorts = *ports;
    }
    if (options.has(Option::Rates)) {
        const std::optional<QVector<qint32>> rates =
            rateListOf(options.value(Option::Rates), error);
        if (!rates)
            return false;
        invocation.searchRates = *rates;
    }
    // The value is only checked here and not stored in the Invocation; languageOption is the
    // function that hands it out.
    if (options.has(Option::Language) && !languageOfKey(options.value(Option::Language))) {
        error = QCoreApplication::translate("Ctl", "语言 %1 不是 zh 或 en")
                    .arg(quoted(options.value(Option::Language)));
        return false;
    }
    // Called even when no option was given, so that the missing --reference is reported.
    if (invocation.command == Command::Calibrate &&
        !readCalibration(options, decimalSeparator, invocation.calibration, error))
        return false;
    if (options.has(Option::Record)) {
        invocation.recordPath = options.value(Option::Record);
        if (invocation.recordPath.isEmpty()) {
            error = QCoreApplication::translate("Ctl", "--record 需要文件名");
            return false;
        }
    }
    if (options.has(Option::RecordLanguage)) {
        const QString text = options.value(Option::RecordLanguage);
        const std::optional<Language> language = languageOfKey(text);
        if (!language) {
            error = QCoreApplication::translate("Ctl", "--record-language %1 不是 zh 或 en")
                        .arg(quoted(text));
            return false;
        }
        // Comes after the check of the value, so a wrong language is reported before the missing
        // --record.
        if (!options.has(Option::Record)) {
            error = QCoreApplication::translate("Ctl", "--record-language 需要 --record");
            return false;
        }
        invocation.recordLanguage = *language;
    }
    // Switches need no check: absent means false, and the option table has already kept them from
    // commands they do not apply to.
    invocation.applyOptions.includeStationAddress = options.has(Option::WithAddress);
    invocation.applyOptions.includeBaud = options.has(Option::WithBaud);
    invocation.dryRun = options.has(Option::DryRun);
    invocation.json = options.has(Option::Json);
    invocation.verbose = options.has(Option::Verbose);
    return true;
}

// The command whose words begin `words`, the longest first ("write types" before "write").
const CommandEntry* commandOf(const QStringList& words, qsizetype& wordsUsed) {
    const CommandEntry* found = nullptr;
    for (const CommandEntry& entry : kCommands) {
        const QStringList entryWords = QString::fromLatin1(entry.words).split(u' ');
        // Compares whole words in exact case, so "types" does not match the row "write type".
        // Words beyond the row's own do not hinder a match; they become the arguments.
        if (entryWords.size() > words.size() || words.mid(0, entryWords.size()) != entryWords)
            continue;
        // wordsUsed holds the length of the best match so far and means nothing until `found` is
        // set.
        if (!found || entryWords.size() > wordsUsed) {
            found = &entry;
            wordsUsed = entryWords.size();
        }
    }
    return found;
}

// Each first word once, in table order: "write" appears a single time for its six rows.
QString commandWordList() {
    QStringList names;
    for (const CommandEntry& entry : kCommands) {
        const QString first = QString::fromLatin1(entry.words).section(u' ', 0, 0);
        if (!names.contains(first))
            names.append(first);
    }
    return names.join(QStringLiteral(", "));
}

// For "profile" this gives "save, apply, diff". It is empty both for an unknown word and for a
// command of one word, and parseArguments uses that to choose its message.
QString secondWordList(const QString& first) {
    QStringList names;
    for (const CommandEntry& entry : kCommands) {
        const QString words = QString::fromLatin1(entry.words);
        if (words.section(u' ', 0, 0) == first && words.contains(u' '))
            names.append(words.section(u' ', 1));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

namespace {

// `read all`'s order: the temperatures, then the settings, offsets before types; a row of the
// module map not named here follows them in the map's order.
constexpr std::string_view kReadAllOrder[] = {"temps", "module",  "station_address",
                                              "baud",  "offsets", "types"};

// Each key is compared with all keys, itself included, so a key named once counts 1 and a repeated
// one 2. It must also exist in the module map.
constexpr bool readAllNamesRowsOnce() {
    for (std::string_view key : kReadAllOrder) {
        int found = 0;
        for (std::string_view other : kReadAllOrder)
            found += key == other ? 1 : 0;
        if (found != 1 || ModuleMap::indexOf(key) == ModuleMap::kNotFound)
            return false;
    }
    return true;
}
// Fails the build, not the run, when the map and the order above drift apart; allReadParts uses
// the indices without a test because of it.
static_assert(readAllNamesRowsOnce(), "`read all` names a row the module map lacks, or one twice");

} // namespace

// Built on the first call and kept for the rest of the process, so the reference stays valid for
// callers.
const QVector<ReadPart>& allReadParts() {
    static const QVector<ReadPart> parts = [] {
        QVector<ReadPart> all;
        for (std::string_view key : kReadAllOrder)
            all.append(ReadPart{ModuleMap::indexOf(key)});
        // Adds the rows the fixed order does not name, so a row new to the map is part of "read
        // all" without a change here.
        for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
            if (!all.contains(ReadPart{row}))
                all.append(ReadPart{row});
        }
        return all;
    }();
    return parts;
}

// The same keys are the words "read" accepts, except for the station address.
QString readPartKey(ReadPart part) {
    return QString::fromLatin1(ModuleMap::quantity(part.row).key);
}

// Splits the arguments on its own and drops the error, because parseArguments reports the same
// one. A faulty option anywhere means no language, even if --language was read before it. The
// command is not looked at.
std::optional<Language> languageOption(const QStringList& arguments) {
    OptionValues options;
    QStringList words;
    QString error;
    if (!splitOptions(arguments, options, words, error))
        return std::nullopt;
    return languageOfKey(options.value(Option::Language));
}

// Sets either the invocation or the error. Each early return follows a step that has filled the
// error, apart from the one for help and version.
Parsed parseArguments(const QStringList& arguments, const QString& decimalSeparator) {
    Parsed parsed;
    OptionValues options;
    QStringList words;
    if (!splitOptions(arguments, options, words, parsed.error))
        return parsed;
    Invocation invocation;
    // Answered before the command is looked for, so "--help" works alone or beside an unknown
    // command. Help wins when both are given. Errors from splitOptions still come first.
    if (options.has(Option::Help) || options.has(Option::Version)) {
        invocation.command = options.has(Option::Help) ? Command::Help : Command::Version;
        parsed.invocation = invocation;
        return parsed;
    }
    if (words.isEmpty()) {
        parsed.error = QCoreApplication::translate("Ctl", "未给出命令 (%1)").arg(commandWordList());
        return parsed;
    }
    qsizetype wordsUsed = 0;
    const CommandEntry* entry = commandOf(words, wordsUsed);
    if (!entry) {
        // Tells an unknown command from an incomplete one. "write foo" quotes both words and lists
        // what may follow "write"; "write" alone quotes just that word, since mid stops at the
        // end.
        const QString second = secondWordList(words.first());
        parsed.error = second.isEmpty() ? QCoreApplication::translate("Ctl", "未知命令 %1 (%2)")
                                              .arg(quoted(words.first()), commandWordList())
                                        : QCoreApplication::translate("Ctl", "%1 需要以下之一: %2")
                                              .arg(quoted(words.mid(0, 2).join(u' ')), second);
        return parsed;
    }
    invocation.command = entry->command;
    for (Option option : options.given) {
        const OptionEntry& optionEntry = entryOf(option);
        // Goes through the options in the order typed, so the first that does not fit is the one
        // reported.
        if (!(optionEntry.commands & bit(entry->command))) {
            parsed.error = QCoreApplication::translate("Ctl", "--%1 不能用于 %2")
                               .arg(QLatin1String(optionEntry.name), QLatin1String(entry->words));
            return parsed;
        }
    }
    // The reader must go before readOptionValues, which looks at the parts it sets. mid gives an
    // empty list when nothing follows the command.
    if (!entry->read(words.mid(wordsUsed), decimalSeparator, invocation, parsed.error))
        return parsed;
    if (!readOptionValues(options, decimalSeparator, invocation, parsed.error))
        return parsed;
    // The only place a command's invocation is handed out; after a failure the half-filled local
    // one is discarded.
    parsed.invocation = invocation;
    return parsed;
}

// Written from the tables the parser uses, so a new row appears in the help by itself. Only the
// opening and the exit codes are text of their own.
QString helpText() {
    QString text = QCoreApplication::translate(
        "Ctl", "用法: qx40ctl [选项] 命令 [参数]\n"
               "命令行上的 QX40-K 模块: 窗口的请求、解码、查找和配置文件,\n"
               "供脚本、测试台和生产线使用。\n\n命令:\n");
    for (const CommandEntry& entry : kCommands) {
        // A command without a synopsis, such as "ports", leaves a trailing space, which trimmed()
        // removes below. The synopsis is printed as written; only the summary is translated.
        const QString usage =
            QString::fromLatin1(entry.words) + u' ' + QLatin1String(entry.synopsis);
        text += QStringLiteral("  %1\n      %2\n")
                    .arg(usage.trimmed(), QCoreApplication::translate("Ctl", entry.summary));
    }
    text += u'\n' + QCoreApplication::translate("Ctl", "选项:") + u'\n';
    for (const OptionEntry& entry : kOptions) {
        QString names = QStringLiteral("--") + QLatin1String(entry.name);
        // An option with a letter reads "-v, --verbose"; the others show the long name alone.
        if (entry.letter)
            names = QStringLiteral("-%1, %2").arg(QLatin1Char(entry.letter)).arg(names);
        if (entry.valueName)
            names += u' ' + QLatin1String(entry.valueName);
        text += QStringLiteral("  %1\n      %2\n")
                    .arg(names, QCoreApplication::translate("Ctl", entry.description));
    }
    text += u'\n' + QCoreApplication::translate(
                        "Ctl", "退出码: 0 完成; 1 用法或数值错误 (未发送); 2 串口无法打开;\n"
                               "3 无应答或异常应答; 4 校验失败 (回读不符或无法回读)。\n"
                               "详见 qx40ctl(1)。");
    return text;
}

// The full words of each row in table order, such as "write type", unlike commandWordList, which
// gives first words only.
QStringList commandNames() {
    QStringList names;
    for (const CommandEntry& entry : kCommands)
        names.append(QString::fromLatin1(entry.words));
    return names;
}

QString versionText() {
    return QStringLiteral("qx40ctl %1").arg(QLatin1String(QX40_VERSION));
}

} // namespace Ctl
