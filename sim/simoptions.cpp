/*
 * Turns the simulator's command line into settings for the module and for the faults on its line,
 * and works out for a given request whether its reply is dropped, how long the reply waits and
 * what a foreign frame looks like. Small parsers turn text into exact integers or nothing. The
 * read steps check ranges, store the results in m_options and pass a message to refuse when
 * something does not fit. parse runs those steps in a fixed order and stops at the first failure.
 * The drop choices keep counters, so their answers depend on the order in which requests are
 * passed in.
 */
#include "sim/simoptions.h"

#include "protocol/codec.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Fits a 32-bit int with room to spare, as do the millisecond limits, so wholeNumber can return
// plain ints for them.
constexpr int kMostRequests = 1000000000;
constexpr int kMostMs = 1000000000;
// In milliseconds this is 1000000000. The limit lies far below what thousandths accepts, so
// courseTime has to check it separately.
constexpr qint64 kMostCourseSeconds = 1000000;
constexpr qint64 kFastestRamp = 1000;    // degrees per second
constexpr qint64 kLargestStep = 3276700; // milli-degrees: the whole register span
constexpr int kLongestPrefix = 64;
constexpr qint64 kLargestNoise = 100000; // milli-degrees

// One row of the option table. The strings are literals, so the pointers stay valid for the whole
// run. A row without a default makes the parser return an empty value when the option is absent,
// and readLine relies on that to tell such options apart.
struct OptionEntry {
    const char* name;
    const char* valueName; // nullptr: a switch
    const char* description;
    const char* defaultValue = nullptr;
};

// Every option, in the order --help lists them.
const OptionEntry kOptions[] = {
    {"baud", "RATE", "Module line rate at start (default 9600).", "9600"},
    {"fault", "CH", "Channel 1..8 that reads -2048."},
    {"ramp", "CH:RATE",
     "Channel CH's temperature moves by RATE degrees Celsius per second from its start value "
     "(negative: falls), e.g. 2:0.5. Once per channel; repeat for other channels."},
    {"step", "CH:SECONDS:DEGREES",
     "Channel CH's temperature jumps by DEGREES at SECONDS after start and stays there, "
     "e.g. 3:10:5. Repeatable; the jumps add up."},
    {"fault-for", "CH:FROM:TO",
     "Channel CH reads -2048 from FROM up to TO seconds after start, e.g. 4:5:8. Repeatable."},
    {"temperature", "CH:DEGREES",
     "Channel CH's true temperature is DEGREES (its course starts there; no drift), e.g. 1:0.3. "
     "Once per channel."},
    {"settle", "CH:SECONDS",
     "Channel CH starts at the module's temperature (26.5) and approaches its course "
     "exponentially with time constant SECONDS, e.g. 1:5. Once per channel."},
    {"noise", "CH:DEGREES",
     "Each read of channel CH adds a jitter drawn uniformly from -DEGREES..DEGREES, e.g. 1:0.05. "
     "Once per channel."},
    {"seed", "N",
     "Seed of the jitter of --noise, a whole number from 0 (default 1): the same "
     "seed gives the same jitter.",
     "1"},
    {"offset", "CH:DEGREES",
     "Channel CH's offset register holds DEGREES at start (rounded to tenths), e.g. 3:-0.8. "
     "Once per channel."},
    {"offset-sign", "SIGN",
     "How the module applies its offsets: 1 (default) reads the true temperature plus the "
     "offset, -1 minus the offset (a module that moves the wrong way).",
     "1"},
    {"steady", nullptr, "Hold every channel that follows no course still: no drift."},
    {"exception", nullptr, "Answer every request with an exception reply."},
    {"exception-at", "LIST[:HEX]",
     "Answer the requests numbered in LIST (e.g. 3 or 2,5) with an exception reply; they "
     "change nothing. With HEX the numbers count only the requests that begin with these bytes, "
     "as for --reply-delay: 1:00060064 for the first write of register 0x0064."},
    {"exception-code", "HEX", "Code of the exception replies, two hex digits (default 04).", "04"},
    {"log", "FILE", "Write every frame to FILE."},
    {"link", "PATH", "Keep a symlink PATH to the device."},
    {"vanish-after", "N", "Remove the device after answering N requests."},
    {"vanish-for", "MS", "Bring a new device back after MS milliseconds (0: never).", "0"},
    {"flood", "SECONDS", "After the first answer, send random bytes for SECONDS."},
    {"reply-delay", "MS[:HEX]",
     "Wait MS before each reply; with HEX, only before the replies to requests that begin with "
     "these bytes (device address first), e.g. 3000:00030028 for every read from register "
     "0x0028. Repeatable: the first matching HEX counts, a plain MS covers the rest."},
    {"split", "N", "Write each reply in N pieces."},
    {"split-gap", "MS", "Milliseconds between reply pieces.", "0"},
    {"bad-crc", nullptr, "Corrupt the last CRC byte of every reply."},
    {"double", nullptr, "Write every reply twice."},
    {"echo", nullptr, "Echo each request before its reply."},
    {"drop-every", "N[:HEX]",
     "The reply to every Nth request goes missing: nothing is sent. With HEX only the requests "
     "that begin with these bytes count, e.g. 1:00030028 for every read from register 0x0028."},
    {"drop-at", "LIST[:HEX]",
     "The replies to the requests numbered in LIST (e.g. 3 or 2,5) go missing. With HEX the "
     "numbers count only the requests that begin with these bytes, e.g. 2:00030028 for the "
     "second read from register 0x0028."},
    {"prefix", "HEX",
     "Write these bytes, two hex digits each (e.g. \"00\" or \"00 FF\"), just before "
     "each reply."},
    {"foreign-every", "MS",
     "Every MS milliseconds send another device's frame (see above), kept clear of the "
     "module's replies."},
    {"foreign-shape", nullptr,
     "The foreign frame has the shape of the answer to the request the module heard last, "
     "from address 5 (e.g. 05 03 02 01 F4 for a read of one register). Needs --foreign-every."},
    {"stall-at", "N",
     "From request N on, answer nothing for --stall-for milliseconds, then answer every "
     "request heard meanwhile, in order, each its reply delay after the one before (back to "
     "back without --reply-delay)."},
    {"stall-for", "MS", "How long the stall of --stall-at lasts."},
};

// Fixed to one decimal place, so a whole number of degrees keeps its zero: 250 becomes "25.0" and
// -2047 becomes "-204.7".
QString degrees(int tenths) {
    return QString::number(tenths / 10.0, 'f', 1);
}

// Builds the help text from the model's own constants, so changed start temperatures or limits
// show up there without an edit. The first arg call fills %1 to %4 in one pass; the second then
// fills the lowest marker left, %5.
QString description() {
    QStringList starts;
    for (int tenths : ModuleModel::kStartTemperatures)
        starts << degrees(tenths);
    // A new marker in this text must keep its number in step with the order of the arg calls at
    // the end.
    return QStringLiteral(
               "Simulates the QX40-K transmitter module at device address 0 on a "
               "pseudo-terminal. The first line printed is the device path to open.\n"
               "Requests are numbered from 1 in the order the module hears them (at its own "
               "rate, at address 0, with a good CRC). Times count from the start of the "
               "simulator. The channels start at %1 degrees and drift by a tenth now and then; "
               "a channel given a --temperature, --settle, --ramp, --step or --fault-for does not "
               "drift: its true temperature is its course at the time of the request, rounded to "
               "the nearest tenth. A read shows the true temperature plus the channel's offset "
               "register (minus it with --offset-sign -1) plus its --noise, held within %2 to "
               "%3; a fault reads -2048 whatever the offset. Decimal values take up to three "
               "places.\n"
               "The foreign frame is %4 (another device at address 5); it is sent at least %5 ms "
               "away from the module's own replies (a reply due sooner after it waits), so the "
               "host sees it on its own.")
        .arg(starts.join(u' '), degrees(ModuleModel::kLowestReading),
             degrees(ModuleModel::kHighestReading),
             Module1::GetHEXString(LineFaults::foreignFrame()))
        .arg(LineFaults::kForeignClearanceMs);
}

// A decimal number with at most three places, exactly, in thousandths.
std::optional<qint64> thousandths(const QString& text) {
    // At most nine digits before the point keep the result below 10^12 in size, so neither the
    // multiplication by 1000 nor a later qAbs can overflow. A bare point, as in ".5" or "5.", is
    // refused, and so is a fourth decimal place, which would otherwise have to be rounded.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)([0-9]{1,9})(?:\\.([0-9]{1,3}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Padding on the right gives the digits their place value: "5" becomes "500" and "05" becomes
    // "050", that is 50 thousandths. Without a fraction the capture is empty and pads to "000".
    const qint64 fraction = match.captured(3).leftJustified(3, u'0').toLongLong();
    const qint64 value = match.captured(2).toLongLong() * 1000 + fraction;
    // The sign goes on last, over the whole sum. For "-0.8" the integer part is 0 and cannot carry
    // a minus, so applying it there would turn -800 into 800.
    return match.captured(1) == u'-' ? -value : value;
}

// Bytes as two hex digits each, separated by single spaces: "04", "00 FF".
std::optional<QByteArray> hexBytes(const QString& text) {
    // Needs at least one byte, and the string must neither begin nor end with a space, so the
    // conversion below meets just the single-space separator it is given.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{2}( [0-9A-Fa-f]{2})*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return Module1::GetByteArrForHexString(text, QStringLiteral(" "));
}

// Both bounds are inclusive. Text that is empty, not a number or too large for an int clears ok,
// so it is refused just like a value out of range.
std::optional<int> wholeNumber(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// "3" or "2,5,9": request numbers from 1.
std::optional<QList<int>> requestList(const QString& text) {
    QList<int> numbers;
    // split keeps empty pieces, so "2,,5" and a trailing comma reach wholeNumber as empty text and
    // the whole list is refused. Order and repeats do not matter, because RequestChoice looks a
    // number up with contains.
    for (const QString& piece : text.split(u',')) {
        const std::optional<int> number = wholeNumber(piece, 1, kMostRequests);
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    return numbers;
}

// "LIST" or "LIST:HEX" (with `single`, one number N): the requests chosen by --drop-at,
// --drop-every and --exception-at.
std::optional<RequestChoice> requestChoice(const QString& text, bool single) {
    // Each hex pair may be followed by one space, so "1:00030028" and "1:00 03 00 28" mean the
    // same. The first group lets through any mix of digits and commas; the number checks further
    // down sort out what is valid.
    static const QRegularExpression form(
        QStringLiteral("^([0-9,]+)(?::((?:[0-9A-Fa-f]{2} ?){1,%1}))?$").arg(kLongestPrefix));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    RequestChoice choice;
    // Without HEX this capture is empty, which leaves the pattern empty, and the choice then
    // counts every request.
    QString digits = match.captured(2);
    digits.remove(u' ');
    choice.pattern = QByteArray::fromHex(digits.toLatin1());
    if (single) {
        // A list such as "2,5" passes the expression above but is no integer, so it fails here
        // when a single number is wanted.
        const std::optional<int> every = wholeNumber(match.captured(1), 1, kMostRequests);
        if (!every)
            return std::nullopt;
        choice.every = *every;
        return choice;
    }
    const std::optional<QList<int>> numbers = requestList(match.captured(1));
    if (!numbers)
        return std::nullopt;
    // Leaves every at 0, which RequestChoice takes as none, so just the listed numbers are chosen.
    choice.at = *numbers;
    return choice;
}

// Refuses 0, which the module options use for "no channel", so that value cannot be typed in by
// mistake.
std::optional<int> channel(const QString& text) {
    return wholeNumber(text, 1, ModuleModel::kChannels);
}

// Seconds after start, as milliseconds.
std::optional<qint64> courseTime(const QString& text) {
    // Thousandths of a second are milliseconds, so the number needs no further conversion: "1.5"
    // gives 1500.
    const std::optional<qint64> ms = thousandths(text);
    if (!ms || *ms < 0 || *ms > kMostCourseSeconds * 1000)
        return std::nullopt;
    return ms;
}

// CH:RATE
std::optional<ModuleModel::Ramp> rampOf(const QString& text) {
    // Empty parts are kept, so "2:" still yields two parts and fails in thousandths, while "2" and
    // "2:1:1" fail on the count.
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<int> ch = channel(parts[0]);
    const std::optional<qint64> rate = thousandths(parts[1]);
    // The rate is in thousandths of a degree per second, hence the factor on the limit. "2:0.5"
    // becomes channel 2 with 500, and a falling ramp is checked by its size.
    if (!ch || !rate || qAbs(*rate) > kFastestRamp * 1000)
        return std::nullopt;
    return ModuleModel::Ramp{*ch, *rate};
}

// CH:SECONDS:DEGREES
std::optional<ModuleModel::Step> stepOf(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<int> ch = channel(parts[0]);
    const std::optional<qint64> at = courseTime(parts[1]);
    const std::optional<qint64> jump = thousandths(parts[2]);
    // The jump is already in the unit of the limit, so 3276.7 degrees just passes and 3276.701
    // does not. "3:10:5" becomes channel 3, 10000 ms, 5000 milli-degrees.
    if (!ch || !at || !jump || qAbs(*jump) > kLargestStep)
        return std::nullopt;
    return ModuleModel::Step{*ch, *at, *jump};
}

// CH:FROM:TO
std::optional<ModuleModel::FaultSpan> faultSpanOf(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<int> ch = channel(parts[0]);
    const std::optional<qint64> from = courseTime(parts[1]);
    const std::optional<qint64> to = courseTime(parts[2]);
    // A span runs up to but not including its end, so equal times would describe a fault that
    // never shows; they are refused together with reversed ones. "4:5:8" becomes 5000 to 8000 ms.
    if (!ch || !from || !to || *to <= *from)
        return std::nullopt;
    return ModuleModel::FaultSpan{*ch, *from, *to};
}

// CH:VALUE, VALUE in thousandths within +-`largest`.
std::optional<ModuleModel::ChannelDegrees> channelDegreesOf(const QString& text, qint64 largest) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<int> ch = channel(parts[0]);
    const std::optional<qint64> value = thousandths(parts[1]);
    // Takes either sign and zero. A caller that needs a positive width has to test for that
    // itself, as readChannelValues does for the noise.
    if (!ch || !value || qAbs(*value) > largest)
        return std::nullopt;
    return ModuleModel::ChannelDegrees{*ch, *value};
}

// CH:SECONDS
std::optional<ModuleModel::Settle> settleOf(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<int> ch = channel(parts[0]);
    const std::optional<qint64> ms = courseTime(parts[1]);
    // courseTime lets 0 through, but an exponential approach has no meaning with a time constant
    // of zero. The smallest one accepted is 0.001 seconds, that is 1 ms.
    if (!ch || !ms || *ms <= 0)
        return std::nullopt;
    return ModuleModel::Settle{*ch, *ms};
}

// Works for any entry type with a channel member. Callers ask before they append, so a hit means
// the option was given earlier for the same channel.
template <typename Entry> bool namesChannel(const QList<Entry>& entries, int channel) {
    return std::any_of(entries.begin(), entries.end(),
                       [channel](const Entry& entry) { return entry.channel == channel; });
}

} // namespace

// Changes the counters of both choices, so call it exactly once per request, in the order the
// requests are heard. A second call for the same request would shift every later drop.
bool LineFaults::dropsReplyTo(const QByteArray& request) {
    // Both count every request, whichever chooses it.
    const bool every = dropEvery.choose(request);
    // Evaluated before the two results are joined, because a short-circuiting || would skip this
    // count. With every third reply dropped and number 4 listed, request 3 would go uncounted
    // here, and request 5 would lose its reply in place of request 4.
    const bool at = dropAt.choose(request);
    return every || at;
}

// The first matching rule wins, not the longest. With 3000:0003 given before 100:00030028, a read
// from 0x0028 waits 3000 ms; a narrow rule must therefore come before a wider one. Unlike the drop
// choices this keeps no count and may be called repeatedly.
int LineFaults::replyDelayFor(const QByteArray& request) const {
    for (const DelayRule& rule : delayRules) {
        if (request.startsWith(rule.pattern))
            return rule.ms;
    }
    return replyDelayMs;
}

// Shapes the frame after lastRequest where it can, and otherwise falls through to one fixed frame.
// A too short request, another function code and a read with an impossible count all end there, so
// there is a frame to send in every case.
QByteArray LineFaults::foreignFrame(const QByteArray& lastRequest) {
    constexpr char kForeignAddress = 0x05;
    // The answer of the device at address 5 to a read: every register 500.
    const auto readAnswer = [](int count) {
        QByteArray payload;
        payload.append(kForeignAddress);
        payload.append(char(0x03));
        // The byte count is a single byte. The caller's limit of 125 registers keeps it at 250 or
        // less; a larger count could wrap and contradict the length of the data.
        payload.append(char(2 * count));
        for (int i = 0; i < count; ++i)
            payload.append(QByteArray::fromHex("01F4"));
        return Module1::WithCRC(payload);
    };
    // Eight bytes are address, function, two 16-bit fields and the CRC. The test also guards the
    // fixed indexes used below.
    if (lastRequest.size() >= 8) {
        // High byte first, as Modbus sends it. For a read this is the number of registers: 00 03
        // 00 28 00 08 gives 8, and so an answer with 16 data bytes. For a write of one register
        // the same bytes hold the value, so the number is used for reads alone.
        const int count = (quint8(lastRequest.at(4)) << 8) | quint8(lastRequest.at(5));
        switch (quint8(lastRequest.at(1))) {
        case 0x03:
            if (count >= 1 && count <= 125)
                return readAnswer(count);
            break;
        case 0x06:
        case 0x10:
            // A normal write answer repeats the request's function, register address and value or
            // register count. The five bytes after the device address are copied and the CRC is
            // worked out anew, as the address differs: 00 06 00 64 00 01 becomes 05 06 00 64 00 01
            // plus its CRC.
            return Module1::WithCRC(kForeignAddress + lastRequest.mid(1, 5));
        default:
            break;
        }
    }
    // Two registers, the first 500: a shape no request of the tool asks for.
    return Module1::WithCRC(QByteArray::fromHex("05030401F40000"));
}

// Registers every option before any parsing, since QCommandLineParser reports an unregistered one
// as an error. An option added to kOptions appears in the help by itself but has no effect until
// one of the read steps or parse asks for it by name.
SimulatorCommandLine::SimulatorCommandLine() {
    m_parser.setApplicationDescription(description());
    // Help and version as the package's other programs take them: no -v, no --help-all.
    m_parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                        QStringLiteral("Print the options and exit.")});
    m_parser.addOption({QStringLiteral("version"), QStringLiteral("Print the version and exit.")});
    for (const OptionEntry& entry : kOptions) {
        QCommandLineOption option(QString::fromLatin1(entry.name),
                                  QString::fromLatin1(entry.description));
        // The value name is what makes the parser expect a value; an option without one is a plain
        // switch.
        if (entry.valueName)
            option.setValueName(QString::fromLatin1(entry.valueName));
        // With a default, value() returns text even when the option was not typed, while isSet
        // stays false. The read steps for the rate, exception code, seed and offset sign depend on
        // this and parse their value without asking isSet.
        if (entry.defaultValue)
            option.setDefaultValue(QString::fromLatin1(entry.defaultValue));
        m_parser.addOption(option);
    }
}

// Meaningful after parse has run. The parser does not print or exit by itself here, so acting on
// the answer is left to the caller.
bool SimulatorCommandLine::helpAsked() const {
    return m_parser.isSet(QStringLiteral("help"));
}

bool SimulatorCommandLine::versionAsked() const {
    return m_parser.isSet(QStringLiteral("version"));
}

// May be called again, as the settings and the error start afresh. On false the error text is set
// and m_options may be partly filled, so the settings count just after a true result.
bool SimulatorCommandLine::parse(const QStringList& arguments) {
    m_options = {};
    m_error.clear();
    // Catches unknown options and missing values, even when help was asked for as well. It uses
    // the parser's parse and not process, which would end the program on an error.
    if (!m_parser.parse(arguments))
        return refuse(m_parser.errorText());
    // Stops before any value is checked, so --help works beside a bad setting such as --baud 7.
    // The options then still hold their defaults.
    if (helpAsked() || versionAsked())
        return true;
    const QStringList positional = m_parser.positionalArguments();
    if (!positional.isEmpty())
        return refuse(QStringLiteral("unexpected argument '%1': every setting is an option, "
                                     "e.g. --baud 57600")
                          .arg(positional.first()));
    // Short-circuits, so a later step cannot overwrite the message of the first one that failed.
    if (!readModule() || !readCourses() || !readLine())
        return false;
    // Neither path is checked here. An option that was not given leaves its path empty.
    m_options.linkPath = m_parser.value(QStringLiteral("link"));
    m_options.logPath = m_parser.value(QStringLiteral("log"));
    return true;
}

// Returns false so that a caller can store the message and leave in one statement.
bool SimulatorCommandLine::refuse(const QString& message) {
    m_error = message;
    return false;
}

bool SimulatorCommandLine::readModule() {
    ModuleModel::Options& module = m_options.module;
    const std::optional<int> rate = wholeNumber(m_parser.value(QStringLiteral("baud")), 1, 1000000);
    // The range check comes first because rate may hold nothing. A negative index covers unknown
    // rates as well as 43000, which the module lists but does not accept.
    if (!rate || ModuleModel::baudIndexForRate(*rate) < 0)
        return refuse(QStringLiteral("--baud must be one of the module's rates except 43000"));
    module.baudIndex = ModuleModel::baudIndexForRate(*rate);
    if (m_parser.isSet(QStringLiteral("fault"))) {
        const std::optional<int> faulted = channel(m_parser.value(QStringLiteral("fault")));
        if (!faulted)
            return refuse(QStringLiteral("--fault must be a channel 1..8"));
        module.faultChannel = *faulted;
    }
    module.steady = m_parser.isSet(QStringLiteral("steady"));
    module.exceptionReplies = m_parser.isSet(QStringLiteral("exception"));
    const std::optional<QByteArray> code =
        hexBytes(m_parser.value(QStringLiteral("exception-code")));
    // hexBytes takes any number of bytes, so "04 05" has to be refused here by its size. The size
    // test also comes before the first byte is read.
    if (!code || code->size() != 1 || code->at(0) == 0)
        return refuse(
            QStringLiteral("--exception-code must be one byte, two hex digits 01..FF, e.g. 04"));
    // char may be signed, so the cast brings "FF" back to 255 instead of -1.
    module.exceptionCode = quint8(code->at(0));
    if (m_parser.isSet(QStringLiteral("exception-at"))) {
        // value() returns the last one given, so a repeated --exception-at replaces the earlier
        // list and does not add to it.
        const std::optional<RequestChoice> chosen =
            requestChoice(m_parser.value(QStringLiteral("exception-at")), false);
        if (!chosen)
            return refuse(QStringLiteral("--exception-at must list request numbers from 1, "
                                         "e.g. 3 or 2,5, optionally followed by :HEX, e.g. "
                                         "1:00060064"));
        module.exceptionAt = *chosen;
    }
    return true;
}

// Goes through options that may be repeated, so it uses values(), which lists them in the order
// typed. Ramps are limited to one per channel; steps and fault spans may repeat for a channel and
// are stored unsorted.
bool SimulatorCommandLine::readCourses() {
    ModuleModel::Options& module = m_options.module;
    for (const QString& text : m_parser.values(QStringLiteral("ramp"))) {
        const std::optional<ModuleModel::Ramp> ramp = rampOf(text);
        if (!ramp)
            return refuse(QStringLiteral("--ramp %1: expected CH:RATE, a channel 1..8 and "
                                         "degrees per second within +-1000, e.g. 2:0.5")
                              .arg(text));
        for (const ModuleModel::Ramp& earlier : module.ramps) {
            // Two rates for one channel would leave it unclear which one holds, whereas several
            // jumps simply add up.
            if (earlier.channel == ramp->channel)
                return refuse(
                    QStringLiteral("--ramp given twice for channel %1").arg(ramp->channel));
        }
        module.ramps.append(*ramp);
    }
    for (const QString& text : m_parser.values(QStringLiteral("step"))) {
        const std::optional<ModuleModel::Step> step = stepOf(text);
        if (!step)
            return refuse(QStringLiteral("--step %1: expected CH:SECONDS:DEGREES, a channel "
                                         "1..8, seconds from 0 and degrees within +-3276.7, "
                                         "e.g. 3:10:5")
                              .arg(text));
        module.steps.append(*step);
    }
    for (const QString& text : m_parser.values(QStringLiteral("fault-for"))) {
        const std::optional<ModuleModel::FaultSpan> span = faultSpanOf(text);
        if (!span)
            return refuse(QStringLiteral("--fault-for %1: expected CH:FROM:TO, a channel 1..8 "
                                         "and seconds from 0 with FROM before TO, e.g. 4:5:8")
                              .arg(text));
        module.faultSpans.append(*span);
    }
    return readChannelValues();
}

bool SimulatorCommandLine::readChannelValues() {
    ModuleModel::Options& module = m_options.module;
    // The three options share one syntax and differ in limit, sign rule and target. Each row
    // points into m_options, so an accepted value lands directly in the module's settings.
    const struct {
        const char* name;
        qint64 largest;
        // When set, zero and negative values are refused: a jitter width of 0 would do nothing,
        // and a negative one is no width.
        bool positive;
        QList<ModuleModel::ChannelDegrees>* out;
        const char* example;
    } lists[] = {
        {"temperature", kLargestStep, false, &module.temperatures, "1:0.3"},
        {"noise", kLargestNoise, true, &module.noises, "1:0.05"},
        {"offset", kLargestStep, false, &module.offsets, "3:-0.8"},
    };
    for (const auto& list : lists) {
        const QString name = QString::fromLatin1(list.name);
        for (const QString& text : m_parser.values(name)) {
            const std::optional<ModuleModel::ChannelDegrees> value =
                channelDegreesOf(text, list.largest);
            // The limit is inclusive, so a noise of 100 degrees passes. The empty result is tested
            // first, since milliDegrees can be read just from a value that is there.
            if (!value || (list.positive && value->milliDegrees <= 0))
                return refuse(QStringLiteral("--%1 %2: expected CH:DEGREES, a channel 1..8 and "
                                             "degrees %3 %4, e.g. %5")
                                  .arg(name, text,
                                       list.positive ? QStringLiteral("above 0 up to")
                                                     : QStringLiteral("within +-"))
                                  .arg(double(list.largest) / 1000.0)
                                  .arg(QLatin1String(list.example)));
            // Looks in this row's own list, so a channel may have a temperature, a noise and an
            // offset together.
            if (namesChannel(*list.out, value->channel))
                return refuse(QStringLiteral("--%1 given twice for channel %2")
                                  .arg(name)
                                  .arg(value->channel));
            list.out->append(*value);
        }
    }
    for (const QString& text : m_parser.values(QStringLiteral("settle"))) {
        const std::optional<ModuleModel::Settle> settle = settleOf(text);
        if (!settle)
            return refuse(QStringLiteral("--settle %1: expected CH:SECONDS, a channel 1..8 and "
                                         "a time constant above 0 seconds, e.g. 1:5")
                              .arg(text));
        if (namesChannel(module.settles, settle->channel))
            return refuse(
                QStringLiteral("--settle given twice for channel %1").arg(settle->channel));
        module.settles.append(*settle);
    }
    bool seedRead = false;
    // Read as 64 bits because seeds go up to 4294967295, beyond the int that wholeNumber returns.
    // This also lets a negative number be seen and refused rather than wrap to a large seed.
    const qint64 seed = m_parser.value(QStringLiteral("seed")).toLongLong(&seedRead);
    if (!seedRead || seed < 0 || seed > qint64(std::numeric_limits<quint32>::max()))
        return refuse(QStringLiteral("--seed must be a whole number from 0 to %1")
                          .arg(std::numeric_limits<quint32>::max()));
    module.seed = quint32(seed);
    const QString sign = m_parser.value(QStringLiteral("offset-sign"));
    // Compares the text itself, so "+1" and "01" are refused and the conversion below cannot fail.
    if (sign != QLatin1String("1") && sign != QLatin1String("-1"))
        return refuse(QStringLiteral("--offset-sign must be 1 or -1"));
    module.offsetSign = sign.toInt();
    return true;
}

// Splits the option into one general delay and a list of rules by request prefix. The general
// delay may stand anywhere among them, since replyDelayFor falls back on it after all the rules.
bool SimulatorCommandLine::readReplyDelays() {
    LineFaults& line = m_options.line;
    // A flag of its own is needed because 0 is a valid delay, so replyDelayMs cannot tell whether
    // a plain MS was given.
    bool plainGiven = false;
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{1,7})(?::((?:[0-9A-Fa-f]{2} ?){1,%1}))?$").arg(kLongestPrefix));
    for (const QString& text : m_parser.values(QStringLiteral("reply-delay"))) {
        const QRegularExpressionMatch match = pattern.match(text);
        const std::optional<int> ms =
            match.hasMatch() ? wholeNumber(match.captured(1), 0, 1000000) : std::nullopt;
        // Rules with HEX are not checked against each other; one with a repeated pattern is
        // accepted but never reached by the lookup.
        if (!ms || (!match.hasCaptured(2) && plainGiven))
            return refuse(QStringLiteral("--reply-delay must be MS or MS:HEX, MS a whole number "
                                         "from 0 to 1000000 and HEX 1 to %1 bytes of two hex "
                                         "digits, a plain MS at most once, e.g. 1500 or "
                                         "3000:00030028 (got '%2')")
                              .arg(kLongestPrefix)
                              .arg(text));
        if (!match.hasCaptured(2)) {
            plainGiven = true;
            line.replyDelayMs = *ms;
            continue;
        }
        QString digits = match.captured(2);
        digits.remove(u' ');
        // Appended in the order typed, which is the order of precedence. "3000:00030028" becomes
        // the four bytes 00 03 00 28 with 3000 ms.
        line.delayRules.append({QByteArray::fromHex(digits.toLatin1()), *ms});
    }
    return true;
}

// Reads the plain numbers first, because the checks near the end compare them with each other and
// with switches.
bool SimulatorCommandLine::readLine() {
    LineFaults& line = m_options.line;
    // Limits are inclusive. Where the lowest value is 1, an accepted number is never 0, so 0
    // remains free to mean that the option is not in use.
    const struct {
        const char* name;
        int low;
        int high;
        int* out;
    } numbers[] = {
        {"vanish-after", 1, kMostRequests, &line.vanishAfter},
        {"vanish-for", 0, kMostMs, &line.vanishForMs},
        {"flood", 1, 1000000, &line.floodSeconds},
        {"split", 1, 256, &line.splitPieces},
        {"split-gap", 0, 1000000, &line.splitGapMs},
        {"foreign-every", 1, kMostMs, &line.foreignEveryMs},
        {"stall-at", 1, kMostRequests, &line.stallAt},
        {"stall-for", 1, kMostMs, &line.stallForMs},
    };
    for (const auto& number : numbers) {
        const QString name = QString::fromLatin1(number.name);
        // Skips an option that was neither typed nor has a default, which leaves its field as it
        // was. --vanish-for and --split-gap have the default "0" and are read even when absent. An
        // option typed with an empty value, such as --split=, is not skipped and gets refused
        // below.
        if (!m_parser.isSet(name) && m_parser.value(name).isEmpty())
            continue;
        const std::optional<int> value = wholeNumber(m_parser.value(name), number.low, number.high);
        if (!value)
            return refuse(QStringLiteral("--%1 must be a whole number from %2 to %3")
                              .arg(name)
                              .arg(number.low)
                              .arg(number.high));
        *number.out = *value;
    }
    if (m_parser.isSet(QStringLiteral("drop-every"))) {
        const std::optional<RequestChoice> chosen =
            requestChoice(m_parser.value(QStringLiteral("drop-every")), true);
        if (!chosen)
            return refuse(QStringLiteral("--drop-every must be a whole number from 1 to %1, "
                                         "optionally followed by :HEX, e.g. 10 or 1:00030028")
                              .arg(kMostRequests));
        line.dropEvery = *chosen;
    }
    if (m_parser.isSet(QStringLiteral("drop-at"))) {
        const std::optional<RequestChoice> chosen =
            requestChoice(m_parser.value(QStringLiteral("drop-at")), false);
        if (!chosen)
            return refuse(QStringLiteral("--drop-at must list request numbers from 1, e.g. 3 or "
                                         "2,5, optionally followed by :HEX, e.g. 2:00030028"));
        line.dropAt = *chosen;
    }
    if (m_parser.isSet(QStringLiteral("prefix"))) {
        const std::optional<QByteArray> prefix = hexBytes(m_parser.value(QStringLiteral("prefix")));
        // hexBytes sets no upper limit, so the length is checked here.
        if (!prefix || prefix->size() > kLongestPrefix)
            return refuse(QStringLiteral("--prefix must be 1 to %1 bytes of two hex digits "
                                         "separated by spaces, e.g. \"00\" or \"00 FF\"")
                              .arg(kLongestPrefix));
        line.prefix = *prefix;
    }
    if (!readReplyDelays())
        return false;
    // Compares whether each of the two is in use: one without the other is refused, both or
    // neither pass. It has to follow the table loop, which fills both fields.
    if ((line.stallAt > 0) != (line.stallForMs > 0))
        return refuse(QStringLiteral("--stall-at and --stall-for go together, e.g. "
                                     "--stall-at 5 --stall-for 8000"));
    line.foreignShape = m_parser.isSet(QStringLiteral("foreign-shape"));
    // The table accepts no interval below 1, so 0 here means that no foreign frames were asked for
    // and there is nothing to shape.
    if (line.foreignShape && line.foreignEveryMs == 0)
        return refuse(QStringLiteral("--foreign-shape needs --foreign-every"));
    line.badCrc = m_parser.isSet(QStringLiteral("bad-crc"));
    line.doubleReply = m_parser.isSet(QStringLiteral("double"));
    line.echo = m_parser.isSet(QStringLiteral("echo"));
    return true;
}
