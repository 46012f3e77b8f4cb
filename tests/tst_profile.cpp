/*
 * Follows a module profile through its whole use: written as JSON, parsed or refused, saved, read
 * from register replies, compared with a module, turned into planned writes, verified by read-back
 * and put into a record. Most tests start from one example profile, whose JSON text states the
 * same values, and from a second module that differs from it in four fields. Small helpers change
 * one part of the example, so that a table row shows one fault at a time. No port is opened:
 * replies are frames built from hex text, and the fate of each write is handed in as a state.
 */
#include "profiles/applyplan.h"
#include "profiles/calibrationjson.h"
#include "profiles/commissioningrecord.h"
#include "profiles/moduleprofile.h"
#include "profiles/profileformat.h"
#include "profiles/profilejson.h"
#include "protocol/codec.h"
#include "support/frames.h"
#include "support/profiles.h"
#include "support/recordsheets.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The profile of the example file: K K J K N K K K, offsets 1.5 0 -0.3 0 0 0 0 12.7.
ModuleProfile exampleProfile() {
    ModuleProfile profile;
    setFieldValue(profile, {ProfileField::StationAddress}, 1);
    setFieldValue(profile, {ProfileField::Baud}, 9600);
    // The module's codes index the letters K J R S T E B N from zero: 1 is J, 7 is N.
    setRow(profile, ProfileField::Type, {0, 0, 1, 0, 7, 0, 0, 0});
    // Offsets are whole tenths of a degree, so 15 is 1.5 and -3 is -0.3; no fraction is stored.
    setRow(profile, ProfileField::Offset, {15, 0, -3, 0, 0, 0, 0, 127});
    // The zone is given in seconds, 8 * 3600 for +08:00. The 123 milliseconds are there to show
    // that the file keeps them.
    profile.readAt =
        QDateTime(QDate(2026, 12, 31), QTime(10, 15, 0, 123), Qt::OffsetFromUTC, 8 * 3600);
    profile.tool = QStringLiteral("qx40tool 1.1.0");
    return profile;
}

// Key order, blanks and the final newline all count, because writesTheExampleFile compares the
// whole text. The rows "cut short" and "huge" in refused_data also depend on its layout.
const char kExampleJson[] = R"({
  "format": 1,
  "station_address": 1,
  "baud": 9600,
  "types": ["K", "K", "J", "K", "N", "K", "K", "K"],
  "offsets": [1.5, 0.0, -0.3, 0.0, 0.0, 0.0, 0.0, 12.7],
  "note": "",
  "read_at": "2026-12-31T10:15:00.123+08:00",
  "tool": "qx40tool 1.1.0"
}
)";

// Parsed afresh on each call, so a test may alter the object without touching another test's copy.
QJsonObject exampleObject() {
    return QJsonDocument::fromJson(kExampleJson).object();
}

// Replaces the key if it is there and adds it otherwise. Qt writes the keys sorted, so files made
// this way also show that the parser does not depend on the order the tool writes.
QByteArray jsonWith(const QString& key, const QJsonValue& value) {
    QJsonObject object = exampleObject();
    object.insert(key, value);
    return QJsonDocument(object).toJson();
}

QByteArray jsonWithout(const QStringList& keys) {
    QJsonObject object = exampleObject();
    for (const QString& key : keys)
        object.remove(key);
    return QJsonDocument(object).toJson();
}

// The index counts from zero, while messages count channels from one: index 2 is reported as CH3.
QByteArray jsonWithElement(const QString& key, int index, const QJsonValue& value) {
    QJsonArray array = exampleObject().value(key).toArray();
    array.replace(index, value);
    return jsonWith(key, array);
}

// Another module: address 7 at 19200, CH3 type K and CH1 offset 0.
ModuleReading otherModule() {
    ModuleReading reading = readingOf(exampleProfile());
    setFieldValue(reading, {ProfileField::StationAddress}, 7);
    setFieldValue(reading, {ProfileField::Baud}, 19200);
    setFieldValue(reading, {ProfileField::Type, 3}, 0);
    setFieldValue(reading, {ProfileField::Offset, 1}, 0);
    return reading;
}

// "key=outcome" of every field whose outcome is not Same.
QString changedOutcomes(const QVector<FieldResult>& results) {
    QStringList parts;
    for (const FieldResult& result : results) {
        if (result.outcome != FieldOutcome::Same)
            parts.append(fieldKey(result.field) + u'=' + outcomeText(result.outcome));
    }
    return parts.join(u' ');
}

} // namespace

// Needed so that QTest columns and QFETCH can carry these types inside a QVariant.
Q_DECLARE_METATYPE(ModuleReading)
Q_DECLARE_METATYPE(ApplyOptions)

class tst_profile : public QObject {
    Q_OBJECT
private slots:
    void writesTheExampleFile();
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void newerFormatIsRefusedUnread();
    void earlierFormatTakesDefaults_data();
    void earlierFormatTakesDefaults();
    void optionalFieldsAndWarnings();
    void files();
    void noRegularFileIsRefused_data();
    void noRegularFileIsRefused();
    void readsTheConfiguration();
    void applyOrder_data();
    void applyOrder();
    void verification_data();
    void verification();
    void diff();
    void commissioningRecord();
    void calibrationSheet();
    void englishRecordFromAChineseWindow_data();
    void englishRecordFromAChineseWindow();
    void recordData();
};

void tst_profile::writesTheExampleFile() {
    // Both sides are turned into QString, so a mismatch is printed as readable text, Chinese
    // included.
    QCOMPARE(QString::fromUtf8(profileJson(exampleProfile())), QString::fromUtf8(kExampleJson));
}

void tst_profile::roundTrip_data() {
    QTest::addColumn<ModuleProfile>("profile");
    QTest::newRow("example") << exampleProfile();
    // Takes each field to its ends: the largest 16-bit address, all eight type codes, and both
    // limits of a signed 16-bit offset.
    ModuleProfile extremes = exampleProfile();
    setFieldValue(extremes, {ProfileField::StationAddress}, 65535);
    setFieldValue(extremes, {ProfileField::Baud}, 115200);
    setRow(extremes, ProfileField::Type, {0, 1, 2, 3, 4, 5, 6, 7});
    setRow(extremes, ProfileField::Offset, {-32768, 32767, -1, 1, -128, 128, -10, 10});
    // Quotes, a backslash, a line break, a tab and a control character all have to be escaped in
    // JSON. The blank after \x01 ends the hex escape, which would otherwise swallow the e of
    // "end".
    extremes.note = QStringLiteral("柜 3 \"A\" \\ 行1\n行2\t\x01 end");
    // An invalid time and an empty tool must come back as just that, not as a refusal or as some
    // default time.
    extremes.readAt = QDateTime();
    extremes.tool.clear();
    QTest::newRow("extremes, odd note, no time") << extremes;
    ModuleProfile westOfUtc = exampleProfile();
    setFieldValue(westOfUtc, {ProfileField::StationAddress}, 0);
    setFieldValue(westOfUtc, {ProfileField::Baud}, 300);
    // -12600 seconds are minus three and a half hours: a negative zone that is no whole hour. The
    // 4 milliseconds need leading zeros in the text to read back as 4.
    westOfUtc.readAt = QDateTime(QDate(2026, 6, 1), QTime(1, 2, 3, 4), Qt::OffsetFromUTC, -12600);
    QTest::newRow("address 0, 300 bit/s, -03:30") << westOfUtc;
}

void tst_profile::roundTrip() {
    QFETCH(ModuleProfile, profile);
    const QByteArray json = profileJson(profile);
    QJsonParseError error;
    // The text must be JSON to a general reader too, not merely something parseProfile puts up
    // with.
    QVERIFY(QJsonDocument::fromJson(json, &error).isObject());
    const ProfileLoad load = parseProfile(json);
    // On failure this macro leaves the function, so the optional is not dereferenced when empty.
    QVERIFY2(load.profile, qPrintable(load.error));
    QCOMPARE(*load.profile, profile);
    // QDateTime compares moments, so 10:15 at +08:00 equals 02:15 UTC and the comparison above
    // would miss a lost zone. The offset is therefore compared by itself.
    QCOMPARE(load.profile->readAt.offsetFromUtc(), profile.readAt.offsetFromUtc());
}

// The column "fields" is the complete list of refused fields in order; "message" is just a part
// the error text must contain. Rows that fail as a whole document name no field.
void tst_profile::refused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message");
    const QString invalid = QStringLiteral("以下字段无效或缺失");

    QTest::newRow("empty") << QByteArray() << QStringList() << "配置文件为空";
    QTest::newRow("blank") << QByteArray(" \n\t ") << QStringList() << "配置文件为空";
    QTest::newRow("not JSON") << QByteArray("station_address=1") << QStringList() << "JSON";
    // The first 60 bytes end right after the quote that opens the key "types", so the text stops
    // inside a string.
    QTest::newRow("cut short") << QByteArray(kExampleJson).left(60) << QStringList() << "JSON";
    QTest::newRow("array") << QByteArray("[1, 2]") << QStringList() << "JSON 对象";
    // Qt cannot be asked to write such a number, so a 0 is written first and then swapped in the
    // text. The baud line holds the only ": 0" there. 1e400 exceeds the largest double, about
    // 1.8e308.
    QTest::newRow("number beyond double")
        << jsonWith("baud", 0).replace(": 0", ": 1e400") << QStringList() << "JSON";
    QByteArray huge = QByteArray(kExampleJson);
    // The note alone is as long as the limit, so the whole file exceeds it while still being
    // well-formed JSON. Size is thus the one reason to refuse it.
    huge.replace("\"note\": \"\"", "\"note\": \"" + QByteArray(kMaxProfileBytes, 'x') + '"');
    QTest::newRow("huge") << huge << QStringList() << "过大";

    // These five are the required fields, in the order they are reported; note, read_at and tool
    // may be absent and are not named.
    QTest::newRow("all missing") << QByteArray("{}")
                                 << QStringList{"format", "station_address", "baud", "types",
                                                "offsets"}
                                 << invalid;
    QTest::newRow("baud missing") << jsonWithout({"baud"}) << QStringList{"baud"} << "baud(缺失)";
    QTest::newRow("format not a number")
        << jsonWith("format", "1") << QStringList{"format"} << invalid;
    // Formats count from 1, so 0 is an invalid value of the field and not an old format.
    QTest::newRow("format 0") << jsonWith("format", 0) << QStringList{"format"} << invalid;
    QTest::newRow("address as text")
        << jsonWith("station_address", "1") << QStringList{"station_address"} << invalid;
    QTest::newRow("address 65536")
        << jsonWith("station_address", 65536) << QStringList{"station_address"} << "0 到 65535";
    QTest::newRow("address -1") << jsonWith("station_address", -1) << QStringList{"station_address"}
                                << invalid;
    // A fraction is refused, neither rounded nor cut to 1.
    QTest::newRow("address 1.5") << jsonWith("station_address", 1.5)
                                 << QStringList{"station_address"} << invalid;
    QTest::newRow("baud not listed") << jsonWith("baud", 14400) << QStringList{"baud"} << "波特率";
    // A reading can hold 43000, as readsTheConfiguration shows, but a profile file may not.
    QTest::newRow("baud 43000, never given")
        << jsonWith("baud", 43000) << QStringList{"baud"} << invalid;
    QTest::newRow("types not an array")
        << jsonWith("types", "KKJKNKKK") << QStringList{"types"} << "8 个元素";
    // The array must have exactly eight elements. A wrong length is charged to "types" as a whole,
    // while a wrong element in a full array is charged to its channel, as in the next rows.
    QTest::newRow("seven types") << jsonWith("types", QJsonArray{"K", "K", "K", "K", "K", "K", "K"})
                                 << QStringList{"types"} << invalid;
    QTest::newRow("type letter unknown")
        << jsonWithElement("types", 2, "X") << QStringList{"types.CH3"} << "K J R S T E B N";
    QTest::newRow("type in lower case")
        << jsonWithElement("types", 7, "k") << QStringList{"types.CH8"} << invalid;
    // The register code 0 means K to the module, but the file takes letters alone.
    QTest::newRow("type as code") << jsonWithElement("types", 0, 0) << QStringList{"types.CH1"}
                                  << invalid;
    QTest::newRow("offset as text")
        << jsonWithElement("offsets", 0, "1.5") << QStringList{"offsets.CH1"} << invalid;
    // 0.05 is half a tenth and has no whole register value, so it is refused rather than rounded
    // to 0.0 or 0.1.
    QTest::newRow("offset with two decimals")
        << jsonWithElement("offsets", 1, 0.05) << QStringList{"offsets.CH2"} << "一位小数";
    // 3276.8 is 32768 tenths, one more than a signed 16-bit register holds; the row below, at
    // -32769, is one less than it holds.
    QTest::newRow("offset above the register")
        << jsonWithElement("offsets", 7, 3276.8) << QStringList{"offsets.CH8"} << "寄存器范围";
    QTest::newRow("offset below the register")
        << jsonWithElement("offsets", 7, -3276.9) << QStringList{"offsets.CH8"} << invalid;
    // Optional does not mean unchecked: if one of these fields is present it must have the right
    // kind, and null does not count as absent.
    QTest::newRow("note not text") << jsonWith("note", 5) << QStringList{"note"} << invalid;
    QTest::newRow("read_at not a time")
        << jsonWith("read_at", "yesterday") << QStringList{"read_at"} << invalid;
    QTest::newRow("tool not text")
        << jsonWith("tool", QJsonValue::Null) << QStringList{"tool"} << invalid;

    // All faults come back in one pass, so a file can be corrected in one go. They are listed in
    // the order of the profile's fields; the sorted order of the JSON keys would put baud first
    // and station_address last.
    QJsonObject several = exampleObject();
    several.remove("station_address");
    several.insert("baud", 1234);
    QJsonArray types = several.value("types").toArray();
    types.replace(2, "Q");
    // An empty string is text, so this element has the right kind, and it is still no type letter.
    types.replace(5, "");
    several.insert("types", types);
    QJsonArray offsets = several.value("offsets").toArray();
    offsets.replace(3, 0.25);
    several.insert("offsets", offsets);
    QTest::newRow("several at once")
        << QJsonDocument(several).toJson()
        << QStringList{"station_address", "baud", "types.CH3", "types.CH6", "offsets.CH4"}
        << invalid;
}

// A refused profile is never half-read: nothing of it comes back, and its message names every
// field that was wrong.
void tst_profile::refused() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    const ProfileLoad load = parseProfile(content);
    // Ahead of the checks on names and message, the optional must be empty: a caller that looks at
    // it alone cannot take a refused file for a loaded one.
    QVERIFY(!load.profile);
    QVERIFY2(load.error.contains(message), qPrintable(load.error));
    QCOMPARE(load.invalidFields, fields);
    // The bracket that follows the name makes the match exact: "types" alone would also be found
    // inside "types.CH3(".
    for (const QString& field : fields)
        QVERIFY2(load.error.contains(field + u'('), qPrintable(load.error));
    // Warnings go with a profile that was loaded; a refused one reports errors and nothing else.
    QVERIFY(load.warnings.isEmpty());
}

// The format is judged before the other fields. In a format 1 file the text under "types" and the
// missing baud would both be named, yet here neither is. The 2 has to stay above kProfileFormat
// for this test to mean anything.
void tst_profile::newerFormatIsRefusedUnread() {
    QJsonObject newer = exampleObject();
    newer.insert("format", 2);
    newer.insert("types", "something new");
    newer.remove("baud");
    const ProfileLoad load = parseProfile(QJsonDocument(newer).toJson());
    QVERIFY(!load.profile);
    QVERIFY2(load.error.contains("格式 2"), qPrintable(load.error));
    QVERIFY(load.invalidFields.isEmpty());
}

void tst_profile::earlierFormatTakesDefaults_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QJsonObject>("read");
    QTest::addColumn<QStringList>("defaulted");
    const QJsonObject none;
    // What a format 1 file should gain from the table in earlierFormatTakesDefaults, where cjc
    // came with format 2 and filter with format 3.
    const QJsonObject both = {{"cjc", 0}, {"filter", "none"}};
    QTest::newRow("format 1 lacks both") << 1 << none << both << QStringList{"cjc", "filter"};
    // A default fills a gap but does not replace a value that the file gives.
    QTest::newRow("format 1 holding one keeps its value")
        << 1 << QJsonObject{{"filter", "fast"}} << QJsonObject{{"cjc", 0}, {"filter", "fast"}}
        << QStringList{"cjc"};
    QTest::newRow("format 2 lacks only the later one")
        << 2 << none << QJsonObject{{"filter", "none"}} << QStringList{"filter"};
    // cjc came with format 2, so a format 2 file was bound to hold it. It is not later than the
    // file's format, gets no default, and its absence stays visible to whoever checks the fields.
    QTest::newRow("format 2 lacking its own field stays lacking it")
        << 2 << QJsonObject{{"filter", "slow"}} << QJsonObject{{"filter", "slow"}} << QStringList{};
    QTest::newRow("the newest format has nothing filled in") << 3 << none << none << QStringList{};
}

// The rule a later format's fields follow, on a table as two later formats would have it: a
// file of an earlier format stands for each field added after it by that field's value.
void tst_profile::earlierFormatTakesDefaults() {
    QFETCH(int, format);
    QFETCH(QJsonObject, fields);
    QFETCH(QJsonObject, read);
    QFETCH(QStringList, defaulted);
    // The test brings its own table, so the rule is tried with two later formats whatever the
    // tool's own table holds.
    const QList<AddedProfileField> added = {{2, "cjc", 0}, {3, "filter", "none"}};
    // Both objects still say format 1 in the "format" key, also in the rows for 2 and 3: the
    // argument decides which defaults apply, not the object.
    QJsonObject root = exampleObject();
    QJsonObject expected = exampleObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        root.insert(it.key(), it.value());
    for (auto it = read.begin(); it != read.end(); ++it)
        expected.insert(it.key(), it.value());
    // Filled by the call below with the keys that took a default, so it must be compared after
    // that call.
    QStringList set;
    QCOMPARE(withFormatDefaults(root, format, set, added), expected);
    QCOMPARE(set, defaulted);
    // Every field this tool added came after the first format and by this tool's format.
    for (const AddedProfileField& field : addedProfileFields())
        QVERIFY2(field.since > 1 && field.since <= kProfileFormat, qPrintable(field.key));
}

void tst_profile::optionalFieldsAndWarnings() {
    QJsonObject object = exampleObject();
    object.remove("note");
    object.remove("read_at");
    object.remove("tool");
    QJsonArray offsets = object.value("offsets").toArray();
    // 12.8 and -12.9 each lie one tenth outside the advised range of -12.8 to 12.7 but fit the
    // register, so they load with a warning instead of being refused.
    offsets.replace(0, 12.8);
    offsets.replace(7, -12.9);
    object.insert("offsets", offsets);
    object.insert("colour", "blue");
    const ProfileLoad load = parseProfile(QJsonDocument(object).toJson());
    QVERIFY2(load.profile, qPrintable(load.error));
    QVERIFY(load.error.isEmpty());
    // Most decimal fractions have no exact binary form, yet 12.8 must become exactly 128 tenths
    // and -12.9 exactly -129.
    QCOMPARE(fieldValue(*load.profile, {ProfileField::Offset, 1}), qint16(128));
    QCOMPARE(fieldValue(*load.profile, {ProfileField::Offset, 8}), qint16(-129));
    QVERIFY(load.profile->note.isEmpty() && load.profile->tool.isEmpty());
    QVERIFY(!load.profile->readAt.isValid());
    // Two offsets and the unknown key make three warnings, the offsets first in channel order. The
    // three absent optional fields add none.
    QCOMPARE(load.warnings.size(), 3);
    QVERIFY(load.warnings.at(0).contains("offsets.CH1") && load.warnings.at(0).contains("12.8"));
    QVERIFY(load.warnings.at(1).contains("offsets.CH8"));
    QVERIFY(load.warnings.at(2).contains("colour"));
    // The last offsets the panel advises load without a word.
    offsets.replace(0, 12.7);
    offsets.replace(7, -12.8);
    // The array is a copy of what the object holds, so the changed values count only after being
    // inserted again.
    object.insert("offsets", offsets);
    object.remove("colour");
    QVERIFY(parseProfile(QJsonDocument(object).toJson()).warnings.isEmpty());
}

void tst_profile::files() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("cabinet.qx40.json");
    // The save returns an optional error text, so an empty result is success.
    QVERIFY(!saveProfile(path, exampleProfile()));
    const ProfileLoad load = loadProfile(path);
    QVERIFY2(load.profile, qPrintable(load.error));
    QCOMPARE(*load.profile, exampleProfile());

    // The folder "gone" does not exist; a save does not create it, and the message names the path
    // that failed.
    const std::optional<QString> notSaved =
        saveProfile(dir.filePath("gone/cabinet.qx40.json"), exampleProfile());
    QVERIFY(notSaved && notSaved->contains("gone"));
    QVERIFY(loadProfile(dir.filePath("missing.qx40.json")).error.contains("missing.qx40.json"));

    QFile huge(dir.filePath("huge.qx40.json"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Grows the file to 64 times the limit without writing content. The message must speak of the
    // size, not of content that is no JSON.
    QVERIFY(huge.resize(64 * kMaxProfileBytes));
    huge.close();
    QVERIFY(loadProfile(huge.fileName()).error.contains("过大"));
}

void tst_profile::noRegularFileIsRefused_data() {
    // "pipe" and "folder" are not real paths but marks from which the test makes an object in its
    // own temporary folder; /dev/null is used as it stands.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    // Nobody is at the pipe's other end: opening it would wait for good.
    QTest::newRow("a pipe") << "pipe"
                            << "是一个管道, 不是普通文件";
    QTest::newRow("a device") << "/dev/null"
                              << "是一个设备, 不是普通文件";
    QTest::newRow("a folder") << "folder"
                              << "是一个目录";
}

// A profile is neither read from nor saved into what is no regular file; a save leaves it as it
// was, and the check before a save says the same as the save.
void tst_profile::noRegularFileIsRefused() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    if (path == "pipe") {
        path = dir.filePath(path);
        // The pipe has to exist before the profile calls. Mode 0600 lets its owner read and write
        // it, so permission cannot be the reason for refusal.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (path == "folder") {
        path = dir.filePath(path);
        QVERIFY(QDir(dir.path()).mkdir("folder"));
    }
    // The whole message is compared, not a part, so the path and the reason must both be there and
    // nothing more.
    QCOMPARE(loadProfile(path).error, "无法打开配置文件 " + path + ": " + reason);
    const QString notSaved = "无法创建配置文件 " + path + ": " + reason;
    QCOMPARE(profileSaveRefusal(path), notSaved);
    QCOMPARE(saveProfile(path, exampleProfile()), notSaved);
    // A save that wrote a new file and renamed it over the path would leave a regular file here,
    // which this would show.
    QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    // Neither the profile nor a temporary file may be left beside the path. The filter lists
    // regular files, so the pipe and the folder do not appear.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The four reads of a module's configuration and what their replies fill in; an exception reply
// or a value that is no type or rate leaves its field unknown, so no profile can be made of it.
void tst_profile::readsTheConfiguration() {
    const QVector<ConfigurationRead>& reads = configurationReads();
    QCOMPARE(reads.size(), 4);
    // Request texts carry no checksum: address, function 03, first register, register count. "02
    // 58 00 08" thus asks for eight registers from 0x0258, which is 600.
    QCOMPARE(reads.at(0).request.text(), "00 03 00 01 00 01");
    QCOMPARE(reads.at(1).request.text(), "00 03 00 03 00 01");
    QCOMPARE(reads.at(2).request.text(), "00 03 02 58 00 08");
    QCOMPARE(reads.at(3).request.text(), "00 03 01 F4 00 08");
    // Each under its panel's own read code, so the replies also show in the window's controls.
    QList<int> codes;
    for (const ConfigurationRead& read : reads)
        codes.append(read.code);
    QCOMPARE(codes, (QList<int>{9, 10, 28, 39}));

    ModuleReading reading;
    // The reply gives its byte count, here 02, and then the value high byte first: 00FF is 255.
    // crcFrame adds the checksum, so the reply is a complete frame.
    takeConfigurationReply(reading, ProfileField::StationAddress, crcFrame("00030200FF"));
    // The register holds a code and not the rate itself: 5 has to come out as the example's 9600.
    takeConfigurationReply(reading, ProfileField::Baud, crcFrame("0003020005"));
    takeConfigurationReply(reading, ProfileField::Type,
                           crcFrame("00031000000000000100000007000000000000"));
    // Byte count 0x10 is 16, two for each of eight channels. FFFD must be read as signed, -3
    // tenths, and the last value 007F is 127.
    takeConfigurationReply(reading, ProfileField::Offset,
                           crcFrame("000310000F0000FFFD0000000000000000007F"));
    const ModuleProfile example = exampleProfile();
    QCOMPARE(fieldValue(reading, {ProfileField::StationAddress}), quint16(255));
    // 255 has shown that the low byte is read unsigned. Set back to the example's address, the
    // whole reading can be compared in one step, so a stray value in a field not named here would
    // also be noticed.
    setFieldValue(reading, {ProfileField::StationAddress},
                  fieldValue(example, {ProfileField::StationAddress}));
    QCOMPARE(reading, readingOf(example));
    // The module holds no note, time or tool name, so the caller supplies them.
    const auto profile =
        profileFromReading(reading, QString(), example.readAt, QStringLiteral("qx40tool 1.1.0"));
    QVERIFY(profile);
    QCOMPARE(*profile, example);

    ModuleReading partial;
    // 83 is function 03 with the top bit set, which marks an exception; the 02 after it is the
    // exception code and must not be taken for an address.
    takeConfigurationReply(partial, ProfileField::StationAddress, crcFrame("008302"));
    // Code 8 is a known rate, so the reading keeps 43000, but a profile may not hold it. The field
    // therefore has a value and is still listed as missing below.
    takeConfigurationReply(partial, ProfileField::Baud, crcFrame("0003020008"));
    // The third type is 9, beyond the last code 7. One bad value costs its own channel and not the
    // row: the other seven types are kept.
    takeConfigurationReply(partial, ProfileField::Type,
                           crcFrame("00031000000000000900000007000000000000"));
    takeConfigurationReply(partial, ProfileField::Offset,
                           crcFrame("000310000F0000FFFD0000000000000000007F"));
    QCOMPARE(fieldValue(partial, {ProfileField::Baud}), 43000);
    QStringList missing;
    for (ProfileField field : fieldsMissingForProfile(partial))
        missing.append(fieldKey(field));
    QCOMPARE(missing, (QStringList{"station_address", "baud", "types.CH3"}));
    // A profile is whole or not made at all; the sixteen good channel values do not matter while a
    // field is missing.
    QVERIFY(!profileFromReading(partial, QString(), QDateTime(), QString()));
}

void tst_profile::applyOrder_data() {
    QTest::addColumn<ModuleReading>("current");
    QTest::addColumn<ApplyOptions>("options");
    QTest::addColumn<QStringList>("requests");
    // Function 10 writes several registers: start 0x0258, count 8, 16 bytes, then the codes 0 0 1
    // 0 7 0 0 0, two bytes each.
    const QString types = "00 10 02 58 00 08 10 00 00 00 00 00 01 00 00 00 07 00 00 00 00 00 00";
    const QString offsets = "00 10 01 F4 00 08 10 00 0F 00 00 FF FD 00 00 00 00 00 00 00 00 00 7F";
    // Function 06 writes a single register: register 1 takes the address 1. In the next text
    // register 3 takes 5, the code for 9600.
    const QString address = "00 06 00 01 00 01";
    const QString baud = "00 06 00 03 00 05";

    QTest::newRow("address and baud left out by default")
        << otherModule() << ApplyOptions{} << QStringList{types, offsets};
    // The first option lets the address be written, the second the baud. The order is fixed:
    // types, offsets, address, baud; a part that is left out does not move the others.
    QTest::newRow("all of it, baud last")
        << otherModule() << ApplyOptions{true, true} << QStringList{types, offsets, address, baud};
    QTest::newRow("baud without the address")
        << otherModule() << ApplyOptions{false, true} << QStringList{types, offsets, baud};
    // With nothing to change the plan is empty even though both options are on: options permit a
    // write, a difference calls for it.
    QTest::newRow("module holds the profile")
        << readingOf(exampleProfile()) << ApplyOptions{true, true} << QStringList();
    // Offsets are written as a row, so one differing channel sends all eight values.
    ModuleReading offsetOnly = readingOf(exampleProfile());
    setFieldValue(offsetOnly, {ProfileField::Offset, 8}, 0);
    QTest::newRow("one offset differs")
        << offsetOnly << ApplyOptions{true, true} << QStringList{offsets};
    // An unknown value counts as different; otherwise a module that could not be read would be
    // taken as already holding the profile.
    QTest::newRow("nothing known") << ModuleReading() << ApplyOptions{true, true}
                                   << QStringList{types, offsets, address, baud};
}

void tst_profile::applyOrder() {
    QFETCH(ModuleReading, current);
    QFETCH(ApplyOptions, options);
    QFETCH(QStringList, requests);
    const QVector<PlannedWrite> plan = applyPlan(exampleProfile(), current, options);
    QStringList sent;
    for (const PlannedWrite& write : plan) {
        sent.append(write.request.text());
        // Each planned text must also be one the codec can turn into a frame, not just text that
        // looks right.
        QVERIFY(Module1::BuildFrame(write.request.text()));
    }
    QCOMPARE(sent, requests);
    for (const PlannedWrite& write : plan)
        QCOMPARE(write.fields.size(), write.request.text().startsWith("00 10") ? kChannelCount : 1);
}

// States belong to the planned writes by position. A list shorter than the plan means that the
// writes after its end were not sent.
void tst_profile::verification_data() {
    QTest::addColumn<ApplyOptions>("options");
    QTest::addColumn<QVector<WriteState>>("states");
    QTest::addColumn<ModuleReading>("readBack");
    QTest::addColumn<QString>("outcomes");
    using enum WriteState;
    const ModuleReading applied = readingOf(exampleProfile());
    // What a module reads back after an apply with default options: types and offsets as in the
    // profile, address and baud still its own.
    ModuleReading appliedAddressKept = applied;
    setFieldValue(appliedAddressKept, {ProfileField::StationAddress}, 7);
    setFieldValue(appliedAddressKept, {ProfileField::Baud}, 19200);

    QTest::newRow("defaults: address and baud not written")
        << ApplyOptions{} << QVector<WriteState>{Acknowledged, Acknowledged} << appliedAddressKept
        << "station_address=未写入 baud=未写入 types.CH3=已写入并校验 offsets.CH1=已写入并校验";
    // The last write was acknowledged but there is no value to compare, so the outcome says
    // written, not read back, and does not claim success.
    ModuleReading afterBaud = applied;
    forgetFieldValue(afterBaud, {ProfileField::Baud});
    QTest::newRow("baud acknowledged, not read back")
        << ApplyOptions{true, true}
        << QVector<WriteState>{Acknowledged, Acknowledged, Acknowledged, Acknowledged} << afterBaud
        << "station_address=已写入并校验 baud=已写入, 未回读 types.CH3=已写入并校验 "
           "offsets.CH1=已写入并校验";
    // Two states for a plan of four: the apply ended at the offsets, so address and baud count as
    // not written. The read-back has the new type but the old offset 0, which makes CH1 a failure.
    QTest::newRow("offsets unanswered: apply stopped")
        << ApplyOptions{true, true} << QVector<WriteState>{Acknowledged, Unanswered} <<
        [&] {
            ModuleReading r = otherModule();
            setFieldValue(r, {ProfileField::Type, 3}, 1);
            return r;
        }()
        << "station_address=未写入 baud=未写入 types.CH3=已写入并校验 offsets.CH1=失败";
    // The states are those of the row before, but this read-back holds 1.5 for CH1. The value
    // found in the module outweighs the missing reply.
    QTest::newRow("offsets' reply lost, the write took")
        << ApplyOptions{} << QVector<WriteState>{Acknowledged, Unanswered} << appliedAddressKept
        << "station_address=未写入 baud=未写入 types.CH3=已写入并校验 offsets.CH1=已写入并校验";
    // The offsets were planned but not sent, so they are "not written" rather than failed.
    QTest::newRow("types refused, nothing after")
        << ApplyOptions{} << QVector<WriteState>{Failed} << otherModule()
        << "station_address=未写入 baud=未写入 types.CH3=失败 offsets.CH1=未写入";
    // 14 tenths instead of 15: even an acknowledged write fails if the module then shows another
    // value.
    ModuleReading wrongValue = applied;
    setFieldValue(wrongValue, {ProfileField::Offset, 1}, 14);
    QTest::newRow("read-back shows another value")
        << ApplyOptions{true, true} << QVector<WriteState>(4, Acknowledged) << wrongValue
        << "station_address=已写入并校验 baud=已写入并校验 types.CH3=已写入并校验 "
           "offsets.CH1=失败";
    ModuleReading unread = appliedAddressKept;
    forgetFieldValue(unread, {ProfileField::Type, 3});
    forgetFieldValue(unread, {ProfileField::Offset, 1});
    // Neither an answer nor a read-back: the module may hold the offsets or not.
    QTest::newRow("fields the read-back missed")
        << ApplyOptions{} << QVector<WriteState>{Acknowledged, Unanswered} << unread
        << "station_address=未写入 baud=未写入 types.CH3=已写入, 未回读 offsets.CH1=未确认";
    // The same read-back as in the row above, which leaves CH1 unknown. A refusal is itself an
    // answer, so the outcome is failed and not unconfirmed.
    QTest::newRow("offsets refused, not read back")
        << ApplyOptions{} << QVector<WriteState>{Acknowledged, Failed} << unread
        << "station_address=未写入 baud=未写入 types.CH3=已写入, 未回读 offsets.CH1=失败";
}

// Only the read-back makes a write count as done; a field that held the profile already is the
// same, whether or not its write-all went out.
void tst_profile::verification() {
    QFETCH(ApplyOptions, options);
    QFETCH(QVector<WriteState>, states);
    QFETCH(ModuleReading, readBack);
    QFETCH(QString, outcomes);
    // All rows start from the same module, so at most the four fields in which it differs can have
    // an outcome other than Same.
    const ModuleReading before = otherModule();
    const QVector<PlannedWrite> plan = applyPlan(exampleProfile(), before, options);
    // The plan is made anew from the same inputs instead of being written out, so the states in
    // the table must follow the order that applyOrder checks.
    const QVector<FieldResult> results =
        verifyApply(exampleProfile(), before, plan, states, readBack);
    QCOMPARE(results.size(), profileFields().size());
    QCOMPARE(changedOutcomes(results), outcomes);
}

void tst_profile::diff() {
    ModuleReading module = otherModule();
    // An unknown value counts as a difference and prints as "?", so the reader sees that the old
    // offset is not known.
    forgetFieldValue(module, {ProfileField::Offset, 8});
    const QVector<FieldDiff> diff = profileDiff(exampleProfile(), module);
    // There is an entry for each field of a profile, equal or not; diffLines then leaves out those
    // with nothing to show.
    QCOMPARE(diff.size(), profileFields().size());
    QCOMPARE(diffLines(diff),
             (QStringList{"站地址: 7 → 1", "波特率: 19200 → 9600", "CH3 传感器类型: K → J",
                          "CH1 偏移值: 0.0 → 1.5", "CH8 偏移值: ? → 12.7"}));
    QVERIFY(diffLines(profileDiff(exampleProfile(), readingOf(exampleProfile()))).isEmpty());

    // Compared as an apply with these options writes: the address and the baud only when asked.
    const QList<std::pair<ApplyOptions, QStringList>> compared = {
        {ApplyOptions{},
         {"CH3 传感器类型: K → J", "CH1 偏移值: 0.0 → 1.5", "CH8 偏移值: ? → 12.7"}},
        {ApplyOptions{true, false},
         {"站地址: 7 → 1", "CH3 传感器类型: K → J", "CH1 偏移值: 0.0 → 1.5",
          "CH8 偏移值: ? → 12.7"}},
        {ApplyOptions{false, true},
         {"波特率: 19200 → 9600", "CH3 传感器类型: K → J", "CH1 偏移值: 0.0 → 1.5",
          "CH8 偏移值: ? → 12.7"}},
    };
    for (const auto& [options, lines] : compared) {
        const QVector<FieldDiff> limited = profileDiff(exampleProfile(), module, options);
        // Options do not shorten the list. A field that would not be written keeps its entry with
        // compared off, and appliedField must give the same answer.
        QCOMPARE(limited.size(), profileFields().size());
        QCOMPARE(diffLines(limited), lines);
        for (const FieldDiff& entry : limited)
            QCOMPARE(entry.compared, appliedField(entry.field, options));
    }
}

// The record of the module's readings, without a check: the module as read, the last apply, the
// sheet's fields.
void tst_profile::commissioningRecord() {
    CommissioningRecord record;
    record.tool = QStringLiteral("qx40tool 1.1.0");
    // The page shows minutes, and 59 seconds are dropped rather than rounded up to 10:16.
    record.takenAt = QDateTime(QDate(2026, 12, 31), QTime(10, 15, 59));
    record.port = QStringLiteral("COM3");
    record.portBaud = 9600;
    record.configuration = readingOf(exampleProfile());
    // Temperatures are in tenths: 235 prints as 23.5. The value -2048 prints as an error, and a
    // channel without a value as no reply, so the two must not be mixed up.
    record.channelTenths = {235, -12, qint16(-2048), 0, 1000, 250, 251, std::nullopt};
    record.moduleTenths = 312;
    // Angle brackets and an ampersand in free text must arrive escaped, or they would be read as
    // markup.
    record.note = QStringLiteral("柜 <3> & 端子");
    // Index 1 belongs to CH2, as the expected cells below show.
    record.sheet.channelTags[1] = QStringLiteral("TT-102");
    const ModuleReading before = otherModule();
    // Without options the plan has two writes, types and offsets, which matches the two states.
    // The read-back is the old reading, so CH3 still shows K where J was wanted and fails although
    // its write was acknowledged.
    const QVector<PlannedWrite> plan = applyPlan(exampleProfile(), before);
    record.lastApply = verifyApply(exampleProfile(), before, plan,
                                   {WriteState::Acknowledged, WriteState::Failed}, before);

    const RecordText text = commissioningRecordText(record, Language::Chinese);
    QCOMPARE(text.title, QStringLiteral("模块调试记录"));
    // The page number is a pattern with two places, filled with page and total while the pages are
    // laid out.
    QCOMPARE(text.pageNumber.arg(1).arg(2), QStringLiteral("第 1 页 / 共 2 页"));
    const QString& html = text.html;
    for (const char* shown :
         {"<h2>模块调试记录</h2>", "qx40tool 1.1.0</td>", ">2026-12-31 10:15</td>",
          "COM3, 9600 bit/s", "<td>23.5</td>", "<td>-1.2</td>", "<td>错误</td>", "<td>无应答</td>",
          "31.2</td>", "<td>N</td>", "<td>-0.3</td>", "<td>12.7</td>", "柜 &lt;3&gt; &amp; 端子",
          "<td>CH2</td><td>TT-102</td>", "技术员签字", "客户签字", ">未测</td>",
          "<td>CH3 传感器类型</td><td>J</td><td>K</td><td>失败</td>"})
        QVERIFY2(html.contains(QString::fromUtf8(shown)), shown);
    QVERIFY(!html.contains(QStringLiteral("10:15:59")));
    // Eight rows for the channels and two for the last apply, the CH3 type and the CH1 offset.
    // Channel fields that already held the profile get no row there.
    QCOMPARE(html.count(QStringLiteral("<td>CH")), kChannelCount + 2);

    record.lastApply.clear();
    record.configuration = ModuleReading();
    const QString unread = commissioningRecordText(record, Language::Chinese).html;
    // Address and baud give two, type and offset of eight channels give sixteen: 18 in all. The
    // last apply is cleared first so that its rows cannot add to the count.
    QCOMPARE(unread.count(QStringLiteral("未读取")), 2 + 2 * kChannelCount);
}

// Two rows, because a record of readings and a record of a check have different parts with
// captions of their own.
void tst_profile::englishRecordFromAChineseWindow_data() {
    QTest::addColumn<bool>("calibration");
    QTest::newRow("the module's readings") << false;
    QTest::newRow("a channel check") << true;
}

// A record made in English while the window speaks Chinese (no translation installed) holds no
// Chinese of its own: every caption, value word, outcome and field name is English. The
// operator's own fields are given in English here, as an English-speaking customer's would be.
void tst_profile::englishRecordFromAChineseWindow() {
    QFETCH(bool, calibration);
    const QString tool = QStringLiteral("qx40tool 1.1.0");
    CommissioningRecord record;
    if (calibration) {
        // Builds the record from a finished check; the sheet fields and the note are set below for
        // both kinds.
        record = recordOfCalibration(filledCalibration(), tool);
    } else {
        record.tool = tool;
        record.takenAt = QDateTime(QDate(2026, 12, 31), QTime(10, 15, 59));
        record.port = QStringLiteral("COM3");
        record.portBaud = 9600;
        record.configuration = readingOf(exampleProfile());
        record.channelTenths = {235, -12, qint16(-2048), 0, 1000, 250, 251, std::nullopt};
        const ModuleReading before = otherModule();
        const QVector<PlannedWrite> plan = applyPlan(exampleProfile(), before);
        record.lastApply = verifyApply(exampleProfile(), before, plan,
                                       {WriteState::Acknowledged, WriteState::Failed}, before);
    }
    record.sheet.customer = QStringLiteral("Example Refinery");
    record.sheet.ambientTenths = 235;
    record.note = QStringLiteral("Checked after the revamp");
    const RecordText text = commissioningRecordText(record, Language::English);
    // Covers the common Chinese ideographs and their first extension. Static, so the pattern is
    // built once and shared by the two rows.
    static const QRegularExpression chinese(QStringLiteral("[\\x{3400}-\\x{9fff}]+"));
    for (const QString& shown : {text.title, text.html, text.pageNumber}) {
        const QRegularExpressionMatch left = chinese.match(shown);
        // On failure prints the characters found and 160 characters of their surroundings,
        // starting 80 before them. The max keeps the start from going negative when the match is
        // near the beginning.
        QVERIFY2(!left.hasMatch(),
                 qPrintable(left.captured() + QStringLiteral(" in ") +
                            shown.mid(std::max<qsizetype>(0, left.capturedStart() - 80), 160)));
    }
}

// The sheet of a check: every field the operator gave, the module as the check read it, and per
// channel every column and what became of its offset, with the overall result.
void tst_profile::calibrationSheet() {
    CommissioningRecord record =
        recordOfCalibration(filledCalibration(), QStringLiteral("qx40tool 1.1.0"));
    // The sheet is filled in after the record is made from the check, as the check's result holds
    // nothing of it.
    record.sheet = filledSheet();
    record.note = QStringLiteral("复核后签字");
    const RecordText text = commissioningRecordText(record, Language::Chinese);
    QCOMPARE(text.title, QStringLiteral("通道校准记录"));
    const QString& html = text.html;
    const RecordSheet sheet = filledSheet();
    // Compared in escaped form, since that is how a value with special characters stands in the
    // page.
    for (const QString& field :
         {sheet.customer, sheet.project, sheet.cabinet, sheet.tag, sheet.technician,
          sheet.referenceModel, sheet.referenceSerial, sheet.referenceCertificate,
          sheet.referenceDue, sheet.channelTags[7], QStringLiteral("复核后签字")})
        QVERIFY2(html.contains(field.toHtmlEscaped()), qPrintable(field));
    // Texts that span several cells also fix the order of the columns. CH1 is off by +1.53 with a
    // tolerance of 1.0 and fails as found, then passes as left with +0.04. The row with -0.21
    // passes at once, so its as-left cells are dashes.
    for (const char* shown : {
             "工具版本</th><td width=\"32%\">qx40tool 1.1.0</td>",
             "日期时间</th><td width=\"32%\">2026-12-31 10:15</td>",
             "<th align=\"left\" width=\"18%\">环境温度(℃)</th><td width=\"32%\">23.5</td>",
             "COM3, 9600 bit/s",
             "<td width=\"32%\">7</td>",
             "<td width=\"32%\">19200</td>",
             "<td width=\"32%\">检查并调整</td>",
             "最近 10 次读数极差 ≤ 0.2 ℃",
             "2026-12-31 10:15, 完成",
             // channel, tag, type, reference, tolerance, as found, offset, as left
             "<td>CH1</td><td>TT-101-REACTOR-OUTLET-BED101</td><td>K</td><td>0.0</td>"
             "<td>1.0</td><td>1.53</td><td>+1.53</td><td>不合格</td><td>1.5</td><td>0.0</td>"
             "<td>0.04</td><td>+0.04</td><td>合格</td>",
             "<td>-0.21</td><td>-0.21</td><td>合格</td><td>0.0</td><td>0.0</td><td>—</td>"
             "<td>—</td><td>—</td>",
             "<td>J</td><td>0.0</td><td>1.0</td><td>错误</td><td>—</td><td>—</td>",
             "<td>不稳定</td><td>—</td><td>—</td>",
             "<td>N</td><td>0.0</td><td>1.0</td><td>14.06</td><td>+14.06</td><td>不合格</td>",
             "<td>0.5</td><td>-0.62</td><td>-0.62</td><td>不合格</td><td>12.7</td><td>0.6</td>"
             "<td>-0.11</td><td>-0.11</td><td>合格</td>",
             "CH5: 超出偏移范围, 偏移值未写入",
             "CH6: 模块未按预期响应调整 (误差变化 +1.60 ℃), 已恢复校前偏移值",
             "CH7: 偏移值已写入但未经回读确认",
             "<b>总结论: 不合格</b>",
             "技术员签字",
             "客户签字",
         })
        QVERIFY2(html.contains(QString::fromUtf8(shown)), shown);
    // A readings record's parts are not on a check's sheet.
    QVERIFY(!html.contains(QStringLiteral("最近一次写入配置")));
    QVERIFY(!html.contains(QStringLiteral("模块温度")));

    CalibrationResult passing = filledCalibration();
    // The braces copy both channels before the list is replaced. CH1 failed as found and passed as
    // left, and the overall result is still a pass, so the state after adjustment is what counts.
    passing.channels = {passing.channels[0], passing.channels[1]};
    record = recordOfCalibration(passing, QStringLiteral("qx40tool 1.1.0"));
    QVERIFY(commissioningRecordText(record, Language::Chinese)
                .html.contains(QStringLiteral("<b>总结论: 合格</b>")));
}

// The data beside the record: the check's own JSON, the sheet, the note and the language; a
// record of readings keeps the module's values under the module map's keys.
void tst_profile::recordData() {
    CommissioningRecord record =
        recordOfCalibration(filledCalibration(), QStringLiteral("qx40tool 1.1.0"));
    record.sheet = filledSheet();
    // An emptied tag must become null at its own place; leaving it out would move the later tags
    // to the wrong channels.
    record.sheet.channelTags[2].clear();
    record.note = QStringLiteral("复核");
    QJsonParseError error;
    const QJsonObject data =
        QJsonDocument::fromJson(commissioningRecordJson(record, Language::English), &error)
            .object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Taking away the four keys of the record must leave exactly the JSON of the check, so the
    // record adds to that data but changes and drops nothing.
    QJsonObject withoutRecordKeys = data;
    for (const char* key : {"taken_at", "sheet", "note", "language"})
        withoutRecordKeys.remove(QLatin1String(key));
    QCOMPARE(withoutRecordKeys, calibrationResultJson(*record.calibration));
    QCOMPARE(data["language"].toString(), QStringLiteral("en"));
    QCOMPARE(data["note"].toString(), QStringLiteral("复核"));
    const QJsonObject sheet = data["sheet"].toObject();
    QCOMPARE(sheet["customer"].toString(), filledSheet().customer);
    QCOMPARE(sheet["reference_due"].toString(), QStringLiteral("2027-06-30"));
    // Stored as 235 tenths, written as a number in degrees.
    QCOMPARE(sheet["ambient"].toDouble(), 23.5);
    QCOMPARE(sheet["channel_tags"].toArray().size(), kChannelCount);
    QVERIFY(sheet["channel_tags"].toArray().at(2).isNull());
    // Qt returns the keys sorted, so the list does not depend on the order of writing. It is
    // complete: a new sheet field has to be added here.
    QCOMPARE(sheet.keys(), (QStringList{"ambient", "cabinet", "channel_tags", "customer", "project",
                                        "reference_certificate", "reference_due", "reference_model",
                                        "reference_serial", "tag", "technician"}));

    // No calibration is set here, so the JSON takes its values from the module reading instead of
    // from a check.
    CommissioningRecord readings;
    readings.tool = QStringLiteral("qx40tool 1.1.0");
    readings.configuration = readingOf(exampleProfile());
    readings.channelTenths = {235, -12, qint16(-2048), 0, 1000, 250, 251, std::nullopt};
    readings.moduleTenths = 312;
    const QJsonObject read =
        QJsonDocument::fromJson(commissioningRecordJson(readings, Language::Chinese)).object();
    QCOMPARE(read["language"].toString(), QStringLiteral("zh"));
    QCOMPARE(read["station_address"].toInt(), 1);
    // As in a profile file, types are written as letters and offsets in degrees: code 1 is "J" and
    // 127 tenths are 12.7.
    QCOMPARE(read["types"].toArray().at(2).toString(), QStringLiteral("J"));
    QCOMPARE(read["offsets"].toArray().at(7).toDouble(), 12.7);
    QCOMPARE(read["temps"].toArray().at(1).toDouble(), -1.2);
    // Both a fault and a missing reply give null, since neither is a temperature. The flag beside
    // it tells them apart: true for -2048 at index 2, false for the silent channel at index 7.
    QVERIFY(read["temps"].toArray().at(2).isNull() && read["temps_fault"].toArray().at(2).toBool());
    QVERIFY(read["temps"].toArray().at(7).isNull() &&
            !read["temps_fault"].toArray().at(7).toBool());
    QCOMPARE(read["module"].toDouble(), 31.2);
    // The sheet was not filled in, yet its object is there, so a reader can rely on the key.
    QVERIFY(read["sheet"].isObject());
}

// No window is needed even for the record tests, which look at the HTML as text and do not draw
// it.
QTEST_GUILESS_MAIN(tst_profile)
#include "tst_profile.moc"
