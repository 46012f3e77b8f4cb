/*
 * Hands argument lists to the command line parser and made-up readings to the output functions,
 * and compares the texts that come back. An accepted line is flattened by describe() into
 * "key=value" words, so one string covers many fields and an option that lands in the wrong one
 * shows as an extra word. The expected requests are built by the protocol's own functions, which
 * means that these tests check which request is chosen and not its bytes. The last test holds the
 * manual page against the program's command table.
 */
#include "ctl/ctlarguments.h"
#include "ctl/ctlformat.h"
#include "profiles/commissioningrecord.h"
#include "profiles/profilejson.h"
#include "protocol/baudsetting.h"
#include "protocol/offsets.h"
#include "protocol/sensortypes.h"
#include "protocol/stationaddress.h"
#include "protocol/textrules.h"
#include "serial/portreport.h"
#include "serial/rates.h"

#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <functional>

using namespace Ctl;

namespace {

// Keeps the order and any duplicates of the list, so the expected words show whether the parser
// sorted it.
QString joined(const QVector<qint32>& numbers) {
    QStringList texts;
    for (qint32 n : numbers)
        texts << QString::number(n);
    return texts.join(u',');
}

// The fields of an invocation that differ from a bare one, as "key=value" words.
QString describe(const Invocation& invocation) {
    // The words come in the order of this function, whatever the order on the command line, and
    // the data rows have to follow it: "--watch 0.5 --count 3 --csv t.csv --json" is described as
    // "json parts=temps watch=500 count=3 csv=t.csv".
    QStringList words;
    // A port or rate equal to the one in a default invocation is left out, so a data row cannot
    // show that such a value was given. The optional fields further down appear whenever they are
    // set.
    const Invocation bare;
    const LineChoice& line = invocation.line;
    if (line.port != bare.line.port)
        words << QStringLiteral("port=%1").arg(line.port);
    if (!line.device.isEmpty())
        words << QStringLiteral("device=") + line.device;
    if (line.rate != bare.line.rate)
        words << QStringLiteral("rate=%1").arg(line.rate);
    if (line.timeoutMs)
        words << QStringLiteral("timeout=%1").arg(*line.timeoutMs);
    if (invocation.json)
        words << QStringLiteral("json");
    if (invocation.verbose)
        words << QStringLiteral("verbose");
    QStringList parts;
    for (ReadPart part : invocation.parts)
        parts << readPartKey(part);
    if (!parts.isEmpty())
        words << QStringLiteral("parts=") + parts.join(u',');
    if (invocation.watchMs)
        words << QStringLiteral("watch=%1").arg(*invocation.watchMs);
    if (invocation.count)
        words << QStringLiteral("count=%1").arg(*invocation.count);
    if (!invocation.csvPath.isEmpty())
        words << QStringLiteral("csv=") + invocation.csvPath;
    if (!invocation.searchPorts.isEmpty())
        words << QStringLiteral("ports=") + joined(invocation.searchPorts);
    if (!invocation.searchRates.isEmpty())
        words << QStringLiteral("rates=") + joined(invocation.searchRates);
    // A write is described by three things: the request text, the part to read back afterwards and
    // the values that part should then hold, for example "types.CH3:1". A change of the baud rate
    // adds the new rate.
    if (const auto& write = invocation.write) {
        QStringList expected;
        for (const auto& [field, value] : write->expected)
            expected << QStringLiteral("%1:%2").arg(fieldKey(field)).arg(value);
        words << QStringLiteral("request=") + write->request
              << QStringLiteral("readBack=") + readPartKey(write->readBack)
              << QStringLiteral("expected=") + expected.join(u',');
        if (write->newRate)
            words << QStringLiteral("newRate=%1").arg(*write->newRate);
    }
    if (!invocation.profilePath.isEmpty())
        words << QStringLiteral("file=") + invocation.profilePath;
    if (invocation.applyOptions.includeStationAddress)
        words << QStringLiteral("with-address");
    if (invocation.applyOptions.includeBaud)
        words << QStringLiteral("with-baud");
    if (invocation.dryRun)
        words << QStringLiteral("dry-run");
    if (!invocation.rawRequest.isEmpty())
        words << QStringLiteral("raw=") + invocation.rawRequest;
    // These settings hold values even when no option was given, so they are printed for the
    // calibrate command alone, defaults included.
    if (invocation.command == Command::Calibrate) {
        const CalibrationSettings& c = invocation.calibration;
        QStringList channels;
        for (int i = 0; i < kChannelCount; ++i) {
            // The flags count from 0 and the channels from 1, so flag 4 is printed as 5.
            if (c.channels[std::size_t(i)])
                channels << QString::number(i + 1);
        }
        // Reference and tolerance are read from channel 1 to stand for the eight. The word
        // "uneven" at the end, which no data row expects, gives away a parser that filled the
        // others differently.
        words << QStringLiteral("channels=") + channels.join(u',')
              << QStringLiteral("reference=%1").arg(c.referenceTenths[0])
              << QStringLiteral("tolerance=%1").arg(c.toleranceTenths[0])
              << QStringLiteral("stable=%1/%2").arg(c.stability.count).arg(c.stability.spanTenths)
              << QStringLiteral("settle=%1").arg(c.settleTimeoutMs);
        if (c.mode == CalibrationMode::CheckAndAdjust)
            words << QStringLiteral("adjust");
        // The language follows the file name after a slash, as in "sheet.pdf/zh". Without a record
        // file it is not shown at all.
        if (!invocation.recordPath.isEmpty())
            words << QStringLiteral("record=") + invocation.recordPath + u'/' +
                         languageKey(invocation.recordLanguage);
        // One reference and one tolerance for every channel.
        if (std::adjacent_find(c.referenceTenths.begin(), c.referenceTenths.end(),
                               std::not_equal_to<>()) != c.referenceTenths.end() ||
            std::adjacent_find(c.toleranceTenths.begin(), c.toleranceTenths.end(),
                               std::not_equal_to<>()) != c.toleranceTenths.end())
            words << QStringLiteral("uneven");
    }
    return words.join(u' ');
}

// The values expected after a write of the eight offsets at once, with one channel set and the
// others 0: for channel 4 and 5 tenths the fourth entry is "offsets.CH4:5".
QString expectedOffsets(int channel, int tenths) {
    QStringList fields;
    for (int ch = 1; ch <= kChannelCount; ++ch)
        fields << QStringLiteral("offsets.CH%1:%2").arg(ch).arg(ch == channel ? tenths : 0);
    return fields.join(u',');
}

// Needs one code for each channel. A code is the position in the list K, J, R, S, T, E, B, N,
// counted from 0, so K is 0 and N is 7.
QString expectedTypes(const QVector<int>& codes) {
    QStringList fields;
    for (int ch = 1; ch <= kChannelCount; ++ch)
        fields << QStringLiteral("types.CH%1:%2").arg(ch).arg(codes.at(ch - 1));
    return fields.join(u',');
}

// Channel temperatures across the tenths text rule, a fault on channel 2.
ReadValues sampleValues() {
    ReadValues values;
    // The offset of eight hours is fixed, so the expected "+08:00" does not depend on where the
    // test runs.
    values.sample.time = QDateTime(QDate(2026, 12, 31), QTime(10, 15), QTimeZone(8 * 3600));
    // Picked for the edges of the text: -5 needs a sign before a whole part of 0, 250 shows
    // whether a trailing zero is dropped, and 32767 and -32768 are the ends of the register's
    // range.
    const qint16 tenths[kChannelCount] = {235, kFaultTemperature, 0, -5, 250, 32767, -32768, 1};
    for (int i = 0; i < kChannelCount; ++i)
        values.sample.channelTenths[i] = tenths[i];
    values.sample.moduleTenths = 265;
    setFieldValue(values.configuration, {ProfileField::StationAddress}, 7);
    setFieldValue(values.configuration, {ProfileField::Baud}, 9600);
    for (int i = 0; i < kChannelCount; ++i) {
        // Channel i + 1 gets the type code i, so that the eight channels run through the eight
        // type letters in order.
        setFieldValue(values.configuration, {ProfileField::Type, i + 1}, i);
        setFieldValue(values.configuration, {ProfileField::Offset, i + 1},
                      qint16(i == 0   ? 15
                             : i == 1 ? -3
                                      : 0));
    }
    return values;
}

} // namespace

// Lets a Command be a column of the data tables, where it travels inside a QVariant.
Q_DECLARE_METATYPE(Ctl::Command)

// The command line of qx40ctl: what it accepts, what it refuses before anything is sent, and what
// it prints. No port is opened.
class tst_ctlarguments : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void readOutput_data();
    void readOutput();
    void jsonStringsReadBack_data();
    void jsonStringsReadBack();
    void openFailure_data();
    void openFailure();
    void manualPageListsEveryCommand();
};

void tst_ctlarguments::accepted_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("described");
    const QString dot = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    // The codes 0 to 7 in order are the letters K, J, R, S, T, E, B, N. The two rows that write
    // the types, one as a single list and one as eight arguments, have to end in this same
    // request.
    const QVector<int> allTypes = {0, 1, 2, 3, 4, 5, 6, 7};
    const QString typesWrite = *SensorTypes::writeAllRequest(allTypes);

    // "all" is spelled out into the six parts, in the order in which they are printed.
    QTest::newRow("read all") << dot << QStringList{"read", "all"} << Command::Read
                              << "parts=temps,module,station_address,baud,offsets,types";
    QTest::newRow("options after the command")
        << dot << QStringList{"read", "address", "--port", "COM3", "--rate", "19200"}
        << Command::Read << "port=3 rate=19200 parts=station_address";
    // Options may stand before the command, a value may follow an equals sign, and the port name
    // is read without regard to case.
    QTest::newRow("options before it, port in lower case, value after =")
        << dot << QStringList{"--port=com12", "-v", "read", "module"} << Command::Read
        << "port=12 verbose parts=module";
    QTest::newRow("port as a bare number") << dot << QStringList{"read", "baud", "--port", "5"}
                                           << Command::Read << "port=5 parts=baud";
    // The period is given in seconds and kept in milliseconds: 0.5 becomes 500.
    QTest::newRow("watch, count, csv, json")
        << dot << QStringList{"read", "temps", "--watch", "0.5",   "--count",
                              "3",    "--csv", "t.csv",   "--json"}
        << Command::Read << "json parts=temps watch=500 count=3 csv=t.csv";
    QTest::newRow("device and timeout")
        << dot << QStringList{"read", "types", "--device", "/dev/ttyUSB0", "--timeout", "800"}
        << Command::Read << "device=/dev/ttyUSB0 timeout=800 parts=types";
    QTest::newRow("write type") << dot << QStringList{"write", "type", "3", "J"} << Command::Write
                                << "request=" + *SensorTypes::writeRequest(3, 1) +
                                       " readBack=types expected=types.CH3:1";
    // The letter is taken in either case; N is the last of the eight types and so has code 7.
    QTest::newRow("write type in lower case")
        << dot << QStringList{"write", "type", "8", "n"} << Command::Write
        << "request=" + *SensorTypes::writeRequest(8, 7) + " readBack=types expected=types.CH8:7";
    QTest::newRow("write types as one list")
        << dot << QStringList{"write", "types", "K,J,R,S,T,E,B,N"} << Command::Write
        << "request=" + typesWrite + " readBack=types expected=" + expectedTypes(allTypes);
    QTest::newRow("write types as eight arguments")
        << dot << QStringList{"write", "types", "K", "J", "R", "S", "T", "E", "B", "N"}
        << Command::Write
        << "request=" + typesWrite + " readBack=types expected=" + expectedTypes(allTypes);
    // "-1.5" begins like an option but has to be taken as a value. It is kept as -15 tenths.
    QTest::newRow("write a negative offset")
        << dot << QStringList{"write", "offset", "3", "-1.5"} << Command::Write
        << "request=" + *Offsets::writeRequest(3, "-1.5", dot) +
               " readBack=offsets expected=offsets.CH3:-15";
    // The user types 1,5 where the comma is the decimal separator, and the request has to equal
    // the one that 1.5 gives with a full stop.
    QTest::newRow("write an offset in the user's separator")
        << comma << QStringList{"write", "offset", "2", "1,5"} << Command::Write
        << "request=" + *Offsets::writeRequest(2, "1.5", dot) +
               " readBack=offsets expected=offsets.CH2:15";
    QTest::newRow("write offsets as one list")
        << dot << QStringList{"write", "offsets", "0,0,0,0.5,0,0,0,0"} << Command::Write
        << "request=" + Offsets::writeAllRequest({0, 0, 0, 5, 0, 0, 0, 0}) +
               " readBack=offsets expected=" + expectedOffsets(4, 5);
    // Where the comma is the decimal separator the eight values are given as separate arguments.
    // "-0,2" has to become -2 tenths; its sign would be lost if it were taken from the whole part,
    // which is 0.
    QTest::newRow("write offsets in the user's separator, eight arguments")
        << comma << QStringList{"write", "offsets", "0", "-0,2", "0", "0", "0", "0", "0", "0"}
        << Command::Write
        << "request=" + Offsets::writeAllRequest({0, -2, 0, 0, 0, 0, 0, 0}) +
               " readBack=offsets expected=" + expectedOffsets(2, -2);
    QTest::newRow("write address") << dot << QStringList{"write", "address", "7"} << Command::Write
                                   << "request=" + StationAddress::writeRequest(7) +
                                          " readBack=station_address expected=station_address:7";
    // A fraction is accepted here and 2.5 becomes 2, not 3.
    QTest::newRow("write address rounded as the window rounds it")
        << dot << QStringList{"write", "address", "2.5"} << Command::Write
        << "request=" + StationAddress::writeRequest(2) +
               " readBack=station_address expected=station_address:2";
    // The new rate appears twice: as the value to expect when the setting is read back, and as
    // newRate, which a data row for another kind of write does not have.
    QTest::newRow("write baud") << dot << QStringList{"write", "baud", "19200"} << Command::Write
                                << "request=" +
                                       *BaudSetting::writeRequest(*Rates::hostRateIndex(19200)) +
                                       " readBack=baud expected=baud:19200 newRate=19200";
    QTest::newRow("profile apply")
        << dot << QStringList{"profile", "apply", "cab.qx40.json", "--with-address", "--dry-run"}
        << Command::ProfileApply << "file=cab.qx40.json with-address dry-run";
    QTest::newRow("profile save") << dot << QStringList{"profile", "save", "m.json"}
                                  << Command::ProfileSave << "file=m.json";
    QTest::newRow("profile diff") << dot << QStringList{"profile", "diff", "m.json", "--json"}
                                  << Command::ProfileDiff << "json file=m.json";
    // A diff takes the options that widen an apply, so that it can compare the same fields. The
    // description names the address first although the baud rate came first on the command line.
    QTest::newRow("profile diff as a given apply writes")
        << dot << QStringList{"profile", "diff", "m.json", "--with-baud", "--with-address"}
        << Command::ProfileDiff << "file=m.json with-address with-baud";
    // Six arguments and one argument with stray spaces have to end in the same request text, with
    // single spaces between the bytes and none around them.
    QTest::newRow("raw as six arguments")
        << dot << QStringList{"raw", "00", "03", "00", "28", "00", "01"} << Command::Raw
        << "raw=00 03 00 28 00 01";
    QTest::newRow("raw with doubled spaces") << dot << QStringList{"raw", " 00  03 00 28 00 01 "}
                                             << Command::Raw << "raw=00 03 00 28 00 01";
    // The port list is sorted and freed of duplicates: 1-3,7,2 gives 1, 2, 3 and 7. The rates keep
    // the order in which they were typed.
    QTest::newRow("search over ports and rates")
        << dot << QStringList{"search", "--ports", "1-3,7,2", "--rates", "19200,9600"}
        << Command::Search << "ports=1,2,3,7 rates=19200,9600";
    QTest::newRow("search on a device") << dot << QStringList{"search", "--device", "/dev/ttyUSB0"}
                                        << Command::Search << "device=/dev/ttyUSB0";
    QTest::newRow("ports") << dot << QStringList{"ports", "--json"} << Command::Ports << "json";
    // Channel 9 and the offset "x" would each be refused. With --help they are not looked at, and
    // the empty description shows that nothing of the write is left in the invocation.
    QTest::newRow("help wins over the rest")
        << dot << QStringList{"write", "offset", "9", "x", "--help"} << Command::Help << "";
    QTest::newRow("version") << dot << QStringList{"--version"} << Command::Version << "";
    // With the reference alone given, the rest is filled in: the eight channels, a tolerance of
    // 1.0 degree, 10 readings within 0.2 degrees as stable, and 120 seconds to settle.
    QTest::newRow("calibrate with the defaults")
        << dot << QStringList{"calibrate", "--reference", "0"} << Command::Calibrate
        << "channels=1,2,3,4,5,6,7,8 reference=0 tolerance=10 stable=10/2 settle=120000";
    // The overlapping "5-6,1,5" becomes 1, 5 and 6. The span 0.1 is written with a full stop and
    // is accepted although the separator is a comma. The settle limit is in seconds, so 2,5 gives
    // 2500, while the 800 of --timeout is already in milliseconds.
    QTest::newRow("calibrate with every option, in the user's decimal separator")
        << comma << QStringList{"calibrate",        "--reference=-1,5",
                                "--channels",       "5-6,1,5",
                                "--tolerance",      "0,3",
                                "--stable-span",    "0.1",
                                "--stable-count",   "4",
                                "--settle-timeout", "2,5",
                                "--adjust",         "--json",
                                "--timeout",        "800"}
        << Command::Calibrate
        << "timeout=800 json channels=1,5,6 reference=-15 tolerance=3 stable=4/1 settle=2500 "
           "adjust";
    QTest::newRow("calibrate with a record, in the default language")
        << dot << QStringList{"calibrate", "--reference", "0", "--record", "sheet.pdf"}
        << Command::Calibrate
        << "channels=1,2,3,4,5,6,7,8 reference=0 tolerance=10 stable=10/2 settle=120000 "
           "record=sheet.pdf/zh";
    // The language may be given before the record that it belongs to; the two are matched up after
    // the whole line has been read.
    QTest::newRow("calibrate with a record in English")
        << dot << QStringList{"calibrate", "--reference", "0",         "--record-language",
                              "en",        "--record",    "sheet.html"}
        << Command::Calibrate
        << "channels=1,2,3,4,5,6,7,8 reference=0 tolerance=10 stable=10/2 settle=120000 "
           "record=sheet.html/en";
}

void tst_ctlarguments::accepted() {
    QFETCH(QString, separator);
    QFETCH(QStringList, arguments);
    QFETCH(Command, command);
    QFETCH(QString, described);
    // The separator comes from the data row and not from the system's region, so both ways of
    // writing a number are tested in one run.
    const Parsed parsed = parseArguments(arguments, separator);
    QVERIFY2(parsed.invocation, qPrintable(parsed.error));
    QCOMPARE(parsed.invocation->command, command);
    QCOMPARE(describe(*parsed.invocation), described);
}

// The message column holds a piece of the error text, usually the part that quotes the offending
// word. The wording around it can change without touching these rows.
void tst_ctlarguments::refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("channel 0") << QStringList{"write", "offset", "0", "1"} << "通道 \"0\"";
    QTest::newRow("channel 9") << QStringList{"write", "type", "9", "K"} << "通道 \"9\"";
    QTest::newRow("type not in the list")
        << QStringList{"write", "type", "1", "X"} << "类型 \"X\" 不是 K, J, R, S, T, E, B, N 之一";
    QTest::newRow("two letters") << QStringList{"write", "type", "1", "KJ"} << "类型 \"KJ\"";
    QTest::newRow("offset no number")
        << QStringList{"write", "offset", "3", "abc"} << "偏移值 \"abc\"";
    // 3276.8 is 32768 tenths, one more than the 32767 that a signed 16-bit register can hold.
    QTest::newRow("offset beyond the register")
        << QStringList{"write", "offset", "3", "3276.8"} << "偏移值 \"3276.8\"";
    // Many number parsers read 1e2 as 100; here it is refused, so an offset has to be written out
    // in plain digits.
    QTest::newRow("offset as an exponent")
        << QStringList{"write", "offset", "3", "1e2"} << "偏移值 \"1e2\"";
    // The counterpart to the accepted "1,5": refused() parses with a full stop as the separator,
    // and the comma is then no part of a number.
    QTest::newRow("offset with a comma in a full-stop region")
        << QStringList{"write", "offset", "3", "1,5"} << "偏移值 \"1,5\"";
    QTest::newRow("address beyond 65535")
        << QStringList{"write", "address", "65536"} << "站地址 \"65536\"";
    QTest::newRow("address below 0") << QStringList{"write", "address", "-1"} << "站地址 \"-1\"";
    // Two different refusals for a baud write: 1234 is not in the module's list, while 43000 is in
    // it but is not set on a module.
    QTest::newRow("rate the module does not list")
        << QStringList{"write", "baud", "1234"} << "波特率 \"1234\" 不在模块的列表中";
    QTest::newRow("rate the module lists but never takes")
        << QStringList{"write", "baud", "43000"} << "\"43000\" 在模块的列表中, 但从不设给模块";
    QTest::newRow("line rate not listed")
        << QStringList{"--rate", "1234", "read", "temps"} << "波特率 \"1234\"";
    // The line rate has a second hurdle of its own: 56000 gets past the list that stops 1234 and
    // is then refused because the serial port has no setting for it.
    QTest::newRow("line rate without a serial code")
        << QStringList{"--rate", "56000", "read", "temps"} << "串口不支持波特率 \"56000\"";
    QTest::newRow("seven types") << QStringList{"write", "types", "K,K,K,K,K,K,K"} << "需要 8 个值";
    // In a list the message names the channel as well. The Q is the eighth value, hence CH8.
    QTest::newRow("a bad type in the list")
        << QStringList{"write", "types", "K,K,K,K,K,K,K,Q"} << "CH8: 类型 \"Q\"";
    QTest::newRow("a bad offset in the list")
        << QStringList{"write", "offsets", "0,0,0,x,0,0,0,0"} << "CH4: 偏移值 \"x\"";
    QTest::newRow("no part") << QStringList{"read"} << "缺少参数";
    QTest::newRow("two parts") << QStringList{"read", "temps", "module"} << "多余的参数 \"module\"";
    QTest::newRow("unknown part") << QStringList{"read", "foo"} << "\"foo\" 不是可读取的部分";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "未知命令 \"frobnicate\"";
    QTest::newRow("write alone") << QStringList{"write"} << "\"write\" 需要以下之一: type, types";
    QTest::newRow("unknown profile command") << QStringList{"profile", "load", "x"}
                                             << "\"profile load\" 需要以下之一: save, apply, diff";
    QTest::newRow("nothing") << QStringList{} << "未给出命令";
    QTest::newRow("unknown option")
        << QStringList{"read", "temps", "--bogus"} << "未知选项 \"--bogus\"";
    QTest::newRow("unknown letter") << QStringList{"read", "temps", "-x"} << "未知选项 \"-x\"";
    QTest::newRow("value missing") << QStringList{"read", "temps", "--rate"} << "--rate 需要一个值";
    QTest::newRow("value to a switch")
        << QStringList{"read", "temps", "--json=1"} << "--json 不带值";
    QTest::newRow("option twice") << QStringList{"read", "temps", "--json", "--json"}
                                  << "--json 给了两次";
    // --watch is a known option, so the message says which command it does not fit instead of
    // calling it unknown.
    QTest::newRow("option of another command")
        << QStringList{"write", "offset", "3", "1", "--watch", "2"}
        << "--watch 不能用于 write offset";
    QTest::newRow("dry run of a diff") << QStringList{"profile", "diff", "m.json", "--dry-run"}
                                       << "--dry-run 不能用于 profile diff";
    QTest::newRow("port for the listing")
        << QStringList{"ports", "--port", "COM1"} << "--port 不能用于 ports";
    QTest::newRow("count alone") << QStringList{"read", "temps", "--count", "3"}
                                 << "--count 需要 --watch";
    QTest::newRow("watch 0") << QStringList{"read", "temps", "--watch", "0"} << "重复周期 \"0\"";
    // 0.0004 seconds is 0.4 milliseconds. That is above 0 but less than the smallest period that
    // can be kept, so it is refused like a plain 0.
    QTest::newRow("watch below a millisecond")
        << QStringList{"read", "temps", "--watch", "0.0004"} << "重复周期 \"0.0004\"";
    QTest::newRow("watch no number")
        << QStringList{"read", "temps", "--watch", "abc"} << "重复周期 \"abc\"";
    QTest::newRow("count 0") << QStringList{"read", "temps", "--watch", "1", "--count", "0"}
                             << "次数 \"0\"";
    QTest::newRow("csv of types") << QStringList{"read", "types", "--csv", "t.csv"}
                                  << "--csv 记录温度";
    QTest::newRow("port 0") << QStringList{"--port", "COM0", "read", "temps"} << "端口 \"COM0\"";
    QTest::newRow("port 101") << QStringList{"--port", "COM101", "read", "temps"}
                              << "端口 \"COM101\"";
    QTest::newRow("port no number") << QStringList{"--port", "x", "read", "temps"} << "端口 \"x\"";
    QTest::newRow("port and device")
        << QStringList{"--port", "COM1", "--device", "/dev/x", "read", "temps"}
        << "--port 与 --device";
    QTest::newRow("timeout 0") << QStringList{"--timeout", "0", "read", "temps"} << "超时 \"0\"";
    // This option counts in whole milliseconds, so a fraction is refused here, unlike in --watch,
    // which takes seconds.
    QTest::newRow("timeout with a fraction")
        << QStringList{"--timeout", "1.5", "read", "temps"} << "超时 \"1.5\"";
    // The message quotes the whole piece, "0-3", although just its lower end is out of range.
    QTest::newRow("search port 0") << QStringList{"search", "--ports", "0-3"} << "\"0-3\"";
    // A range that runs downwards is an error; its ends are not swapped.
    QTest::newRow("search range backwards") << QStringList{"search", "--ports", "5-2"} << "\"5-2\"";
    QTest::newRow("search empty piece")
        << QStringList{"search", "--ports", "1,,2"} << "端口列表 \"1,,2\"";
    QTest::newRow("search rate not listed")
        << QStringList{"search", "--rates", "9600,9601"} << "波特率 \"9601\"";
    QTest::newRow("search ports and device")
        << QStringList{"search", "--ports", "1", "--device", "/dev/x"} << "--ports 与 --device";
    QTest::newRow("raw no hex") << QStringList{"raw", "zz"} << "\"zz\" 不是请求";
    QTest::newRow("raw one byte") << QStringList{"raw", "00"} << "\"00\" 不是请求";
    // "100" has three hex digits and does not fit into a byte. The message shows the arguments
    // joined into one request, as they would have been sent.
    QTest::newRow("raw byte beyond FF")
        << QStringList{"raw", "00", "03", "100"} << "\"00 03 100\" 不是请求";
    QTest::newRow("profile without file") << QStringList{"profile", "save"} << "缺少参数: FILE";
    QTest::newRow("calibrate without a reference")
        << QStringList{"calibrate", "--adjust"} << "calibrate 需要 --reference DEG";
    // Values are kept in tenths of a degree, and 0.25 would be two and a half of them. It is
    // refused rather than rounded.
    QTest::newRow("calibrate reference of two decimals")
        << QStringList{"calibrate", "--reference", "0.25"} << "--reference \"0.25\"";
    // -204.8 is -2048 tenths, the value that stands for a faulty sensor, so no valid reading could
    // match such a reference.
    QTest::newRow("calibrate reference at the fault value")
        << QStringList{"calibrate", "--reference", "-204.8"} << "--reference \"-204.8\"";
    QTest::newRow("calibrate channel 9")
        << QStringList{"calibrate", "--reference", "0", "--channels", "1,9"}
        << "通道列表 \"1,9\": \"9\"";
    QTest::newRow("calibrate negative tolerance")
        << QStringList{"calibrate", "--reference", "0", "--tolerance", "-1"} << "--tolerance";
    // Stability is judged by the span between readings, and a single reading has no span: it would
    // count as stable at once.
    QTest::newRow("calibrate one reading is no stability")
        << QStringList{"calibrate", "--reference", "0", "--stable-count", "1"}
        << "--stable-count \"1\"";
    QTest::newRow("calibrate settle limit of nothing")
        << QStringList{"calibrate", "--reference", "0", "--settle-timeout", "0"}
        << "--settle-timeout \"0\"";
    QTest::newRow("calibrate takes no argument")
        << QStringList{"calibrate", "0", "--reference", "0"} << "多余的参数 \"0\"";
    QTest::newRow("record language of its own")
        << QStringList{"calibrate", "--reference",       "0", "--record",
                       "a.pdf",     "--record-language", "de"}
        << "--record-language \"de\" 不是 zh 或 en";
    QTest::newRow("record language without a record")
        << QStringList{"calibrate", "--reference", "0", "--record-language", "en"}
        << "--record-language 需要 --record";
    // An equals sign with nothing after it counts as giving the option, but without the file name
    // that it needs.
    QTest::newRow("record without a name")
        << QStringList{"calibrate", "--reference", "0", "--record="} << "--record 需要文件名";
    QTest::newRow("record belongs to calibrate")
        << QStringList{"read", "temps", "--record", "a.pdf"} << "--record 不能用于 read";
    QTest::newRow("adjust belongs to calibrate")
        << QStringList{"read", "temps", "--adjust"} << "--adjust 不能用于 read";
}

void tst_ctlarguments::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Parsed parsed = parseArguments(arguments, QStringLiteral("."));
    QVERIFY2(!parsed.invocation, qPrintable(describe(*parsed.invocation)));
    QVERIFY2(parsed.error.contains(message), qPrintable(parsed.error));
}

void tst_ctlarguments::readOutput_data() {
    QTest::addColumn<QVector<ReadPart>>("parts");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("text");
    // A faulty channel is null in "temps" and true in "temps_fault". JSON keeps one decimal, as in
    // 0.0 and 25.0, where the text drops a zero and prints 0 and 25.
    QTest::newRow("read all")
        << allReadParts() << false << true
        << "{\"temps\": [23.5, null, 0.0, -0.5, 25.0, 3276.7, -3276.8, 0.1], "
           "\"temps_fault\": [false, true, false, false, false, false, false, false], "
           "\"module\": 26.5, \"module_fault\": false, "
           "\"station_address\": 7, \"baud\": 9600, "
           "\"offsets\": [1.5, -0.3, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0], "
           "\"types\": [\"K\", \"J\", \"R\", \"S\", \"T\", \"E\", \"B\", \"N\"]}"
        << QStringList{"CH1~CH8 温度: 23,5  错误  0  -0,5  25  3276,7  -3276,8  0,1",
                       "模块温度: 26,5",
                       "站地址: 7",
                       "波特率: 9600",
                       "CH1~CH8 偏移值: 1,5  -0,3  0  0  0  0  0  0",
                       "CH1~CH8 传感器类型: K  J  R  S  T  E  B  N"};
    // A round of a watch begins with its time. JSON has it with milliseconds and offset; the text
    // has the region's short date, which is why that part is built by QLocale here and not written
    // out.
    QTest::newRow("a watched round")
        << QVector<ReadPart>{ReadPart::Module} << true << true
        << "{\"time\": \"2026-12-31T10:15:00.000+08:00\", \"module\": 26.5, \"module_fault\": "
           "false}"
        << QStringList{QStringLiteral("时间: ") +
                           QLocale::system().toString(QDate(2026, 12, 31), QLocale::ShortFormat) +
                           QStringLiteral(" 10:15:00"),
                       "模块温度: 26,5"};
    // Without a reply the fault flag is null too, since nothing is known about the sensor. That
    // keeps a missing reply apart from a fault, where the flag is true.
    QTest::newRow("no reply")
        << allReadParts() << false << false
        << "{\"temps\": null, \"temps_fault\": null, \"module\": null, \"module_fault\": null, "
           "\"station_address\": null, \"baud\": null, "
           "\"offsets\": null, \"types\": null}"
        << QStringList{"CH1~CH8 温度: 无应答",   "模块温度: 无应答",
                       "站地址: 无应答",         "波特率: 无应答",
                       "CH1~CH8 偏移值: 无应答", "CH1~CH8 传感器类型: 无应答"};
}

// JSON keeps its keys and full stops whatever the region; the text is in the user's separator
// (a comma here) with the window's word for a faulty sensor.
void tst_ctlarguments::readOutput() {
    QFETCH(QVector<ReadPart>, parts);
    QFETCH(bool, withTime);
    QFETCH(bool, known);
    QFETCH(QString, json);
    QFETCH(QStringList, text);
    // A default ReadValues stands for a module that did not answer. The time is set on it as well,
    // because it belongs to the poll and not to the reply.
    ReadValues values = known ? sampleValues() : ReadValues{};
    values.sample.time = sampleValues().sample.time;
    QCOMPARE(readJson(parts, values, withTime), json);
    // The comparison before this has shown that the output equals the expected text, so parsing
    // the expected text also proves that the output is a valid JSON object.
    QVERIFY(QJsonDocument::fromJson(json.toUtf8()).isObject());
    QCOMPARE(readText(parts, values, withTime, QStringLiteral(",")), text);
}

void tst_ctlarguments::jsonStringsReadBack_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "/dev/ttyUSB0";
    QTest::newRow("quotes and backslashes") << "C:\\\"cab 3\"\\";
    // The \x01 has to stay at the end of the literal, because a hex escape swallows any hex digits
    // that follow it.
    QTest::newRow("control characters") << "a\tb\nc\r\x01";
    QTest::newRow("Chinese") << "机柜 3 配置.qx40.json";
}

void tst_ctlarguments::jsonStringsReadBack() {
    QFETCH(QString, text);
    // The string is wrapped in an array so that the document has a container at its top. Should
    // the escaping be wrong, the parse fails, the document is empty and the comparison sees an
    // empty string.
    const QJsonDocument document =
        QJsonDocument::fromJson((u'[' + jsonString(text) + u']').toUtf8());
    QCOMPARE(document.array().at(0).toString(), text);
}

// The result is carried as an int and turned back into a SerialLibrary::Result when the text is
// asked for.
void tst_ctlarguments::openFailure_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("text");
    // NoDevice has two texts: without a device path the port number is reported as having nothing
    // behind it, and with one, further down, the path is reported as not existing.
    QTest::newRow("no device behind the number")
        << "" << int(SerialLibrary::NoDevice) << "COM3 没有对应的串口设备 (qx40ctl ports 列出串口)";
    // The expected text comes from noPermissionLine(), the function of the port report, so this
    // row checks that both places say the same and does not fix the wording.
    QTest::newRow("no permission") << "/dev/ttyUSB0" << int(SerialLibrary::NoPermission)
                                   << noPermissionLine({QStringLiteral("/dev/ttyUSB0")});
    QTest::newRow("not there") << "/dev/ttyUSB0" << int(SerialLibrary::NoDevice)
                               << "设备 /dev/ttyUSB0 不存在";
    QTest::newRow("held by another program")
        << "/dev/ttyUSB0" << int(SerialLibrary::Busy) << "COM3 (/dev/ttyUSB0) 已被其他程序占用";
    QTest::newRow("a file, a folder, /dev/null")
        << "/dev/null" << int(SerialLibrary::NotSerialLine) << "COM3 (/dev/null) 不是串口";
    QTest::newRow("the line refused to be set up")
        << "/dev/ttyUSB0" << int(SerialLibrary::Failed) << "COM3 (/dev/ttyUSB0) 无法打开或设置";
}

void tst_ctlarguments::openFailure() {
    QFETCH(QString, device);
    QFETCH(int, why);
    QFETCH(QString, text);
    QCOMPARE(openFailureText(QStringLiteral("COM3"), device, SerialLibrary::Result(why)), text);
}

// The manual page lists every command of qx40ctl's table, in its order: the command is the first
// word, or the first quoted words, of the line after each .TP of its COMMANDS section, as in
// ".B ports", "\fBsearch\fP [...]" and ".BI "write type " "CH LETTER"".
void tst_ctlarguments::manualPageListsEveryCommand() {
    QFile page(QString::fromUtf8(QX40CTL_MANUAL_PAGE));
    QVERIFY2(page.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(page.fileName()));
    const QStringList lines = QString::fromUtf8(page.readAll()).split(u'\n');
    // Looks for a line that is exactly this heading. The search gives -1 when there is none, and
    // the check after it stops the test before the loop could start at the top of the page.
    const qsizetype start = lines.indexOf(QStringLiteral(".SH COMMANDS"));
    QVERIFY(start >= 0);
    // Matches the font switches \fB, \fI, \fR and \fP, which would otherwise stick to the
    // command's name.
    static const QRegularExpression fonts(QStringLiteral(R"re(\\f[BIRP])re"));
    // Skips a leading .B, .BI or .BR and captures quoted words as group 1 or a single bare word as
    // group 2. The raw strings carry the delimiter "re" because this pattern itself contains a
    // bracket followed by a quote, which would end a plain one.
    static const QRegularExpression first(
        QStringLiteral(R"re(^(?:\.B[IR]? )?(?:"([^"]+)"|(\S+)))re"));
    QStringList listed;
    // Runs to the next section heading or the end of the page. Stopping one line early keeps
    // lines[i + 1] within the list.
    for (qsizetype i = start + 1; i + 1 < lines.size() && !lines[i].startsWith(".SH"); ++i) {
        if (lines[i] != QStringLiteral(".TP"))
            continue;
        const QRegularExpressionMatch match = first.match(QString(lines[i + 1]).remove(fonts));
        QVERIFY2(match.hasMatch(), qPrintable(lines[i + 1]));
        // For .BI "write type " "CH LETTER" group 1 is "write type " with its trailing space,
        // which simplified() removes to give the name in the table.
        listed.append((match.hasCaptured(1) ? match.captured(1) : match.captured(2)).simplified());
    }
    // Compares the order as well as the names, so a command that is added, renamed or moved in the
    // table needs the same change in the manual page.
    QCOMPARE(listed, Ctl::commandNames());
}

QTEST_GUILESS_MAIN(tst_ctlarguments)
#include "tst_ctlarguments.moc"
