/*
 * Tests the way a temperature recording goes from CSV text back to polls and markers. Single rows
 * and timestamps are handed straight to the parsers; whole files are written to a temporary folder
 * and read through RecordingReader or loadRecording(), which gives either a recording or a failure
 * text. CsvRecorder and exportRecordingSpan() then write files of their own, which are loaded
 * again and compared with what went in. The last tests drive RecordingLoader, whose results come
 * as signals and so need a running event loop.
 */
#include "acquisition/csvrecorder.h"
#include "acquisition/csvrow.h"
#include "acquisition/recordingexport.h"
#include "acquisition/recordingloader.h"
#include "acquisition/recordingreader.h"
#include "protocol/filetexts.h"
#include "protocol/textrules.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

using Tenths = std::optional<qint16>;
using Channels = std::array<Tenths, kChannelCount>;

// Being a literal, it does not follow currentCsvLayout(): a column changed there makes
// exportRoundTrip() fail, which compares this text with the first line written.
const QByteArray kHeader = "time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,module,status\r\n";
const QByteArray kTime = "2026-03-09T08:00:01.250+08:00";
// 08:00:01.250 at +08:00 is 00:00:01.250 UTC, on day 20521 of the epoch: 20521 * 86400000 + 1250.
constexpr qint64 kMsecs = 1773014401250; // kTime
// What an empty field reads as when the status names a fault for it; std::nullopt stands for an
// empty field without such a reason.
constexpr qint16 F = kFaultTemperature;

// The offset moves the moment, not the clock reading: at(1) is kMsecs, while at(5, -5 * 3600) is
// 08:00:05.250 at -05:00, which is 13:00:05.250 UTC.
QDateTime at(int second, int offsetSeconds = 8 * 3600) {
    return QDateTime(QDate(2026, 3, 9), QTime(8, 0, second, 250), Qt::OffsetFromUTC, offsetSeconds);
}

// A second call with the same name replaces the first file, so a test that needs two files at once
// must name them. QVERIFY cannot be used in a function that returns a value, hence qFatal, which
// ends the whole run. The file is closed as the function returns, so the path can be read at once.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content,
                  const QString& name = QStringLiteral("r.csv")) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test's file");
    return path;
}

// The polls a model keeps, as they were appended (times as moments).
struct KeptPoll {
    // A moment has no UTC offset, so polls written at one offset and read back at another still
    // compare equal. A test that cares about the offset must check it separately, as rows() does.
    qint64 msecs;
    Channels channels;
    Tenths module;
    bool operator==(const KeptPoll&) const = default;
};

// Goes through the model's own polls(), so it shows what the model hands out for the window and
// not merely what was appended.
QVector<KeptPoll> keptPolls(const TrendModel& trend, TimeWindow window) {
    QVector<KeptPoll> polls;
    for (const PollSample& sample : trend.polls(window))
        polls.append({sample.time.toMSecsSinceEpoch(), sample.channelTenths, sample.moduleTenths});
    return polls;
}

// Relies on polls() counting a poll that lies exactly on either end of the window; otherwise the
// first and last polls would be missing from the comparison.
QVector<KeptPoll> keptPolls(const TrendModel& trend) {
    return keptPolls(trend, {trend.firstTime(), trend.lastTime()});
}

// Lets a sample that is in no TrendModel, parsed or prepared by hand, be compared with polls taken
// from one.
KeptPoll keptOf(const PollSample& sample) {
    return {sample.time.toMSecsSinceEpoch(), sample.channelTenths, sample.moduleTenths};
}

// Values are in raw tenths and a missing one is "-", so a fault and a miss look different in a
// failure message. The caller owns the result and frees it with delete[], as qstrdup() allocates
// with new[].
char* text(const Channels& channels, const Tenths& module) {
    QStringList parts;
    for (const Tenths& t : channels)
        parts.append(t ? QString::number(*t) : QStringLiteral("-"));
    parts.append(module ? QString::number(*module) : QStringLiteral("-"));
    return qstrdup(parts.join(u' ').toUtf8().constData());
}

} // namespace

namespace QTest {
// QCOMPARE finds this only as a specialization inside namespace QTest, declared before its first
// use with KeptPoll. Qt Test frees the returned string with delete[], so it has to come from
// qstrdup(); the string from text() is ours to free.
template <> char* toString(const KeptPoll& poll) {
    char* values = text(poll.channels, poll.module);
    char* all = qstrdup(QByteArray::number(poll.msecs).append(' ').append(values).constData());
    delete[] values;
    return all;
}
} // namespace QTest

// The data tables keep their values in QVariant, so each column type must be known to the
// meta-type system. The alias Channels is needed here too: the comma in std::array<Tenths,
// kChannelCount> would split the macro's argument.
Q_DECLARE_METATYPE(RecordingRow::Kind)
Q_DECLARE_METATYPE(Channels)
Q_DECLARE_METATYPE(Tenths)

// Recordings read back: a row as the writer writes it, the files the reader takes and those it
// refuses, the off-thread loading, and the rows round the recorder and the export.
class tst_recordingreader : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void markers_data();
    void markers();
    void times_data();
    void times();
    void earlierHeader();
    void files_data();
    void files();
    void refused_data();
    void refused();
    void recorderRoundTrip();
    void exportRoundTrip();
    void exportFailsWhole();
    void loaderDeliversOnItsThread();
    void loaderCancels();
    void newLoadGivesUpTheOneBefore();
};

// The fields are the ten after the time: eight channels, the module, the status. Expected values
// are in tenths, so "23.5" is 235, and "-0.3" must be -3, its sign kept although the whole part is
// zero.
void tst_recordingreader::rows_data() {
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<RecordingRow::Kind>("kind");
    QTest::addColumn<Channels>("channels");
    QTest::addColumn<Tenths>("module");

    const auto S = RecordingRow::Sample;
    const auto M = RecordingRow::Malformed;
    const Tenths none;
    QTest::newRow("values") << QByteArray("23.5,-0.3,0.0,100.0,1.2,-204.7,0.1,3276.7,26.5,") << S
                            << Channels{235, -3, 0, 1000, 12, -2047, 1, 32767} << Tenths(265);
    QTest::newRow("fault") << QByteArray("23.5,24.6,23.8,,23.2,25.0,24.4,23.9,26.5,CH4 错误") << S
                           << Channels{235, 246, 238, F, 232, 250, 244, 239} << Tenths(265);
    QTest::newRow("missed channel")
        << QByteArray("23.5,24.6,23.8,,23.2,25.0,24.4,23.9,26.5,CH4 无应答") << S
        << Channels{235, 246, 238, none, 232, 250, 244, 239} << Tenths(265);
    // Each reason goes to its own column: CH1, CH4 and CH8 become F, CH3 had no reply and stays
    // empty, and the last reason turns the module's empty field into F.
    QTest::newRow("faults and misses, module fault")
        << QByteArray(",24.6,,,23.2,25.0,24.4,,,CH1 错误; CH3 无应答; CH4 错误; CH8 错误; "
                      "模块温度错误")
        << S << Channels{F, 246, none, F, 232, 250, 244, F} << Tenths(F);
    // One reason stands for all eight channels. The row is still a Sample, since the module was
    // read.
    QTest::newRow("no channel read")
        << QByteArray(",,,,,,,,26.5,通道温度无应答") << S << Channels{} << Tenths(265);
    // A recording started while the program spoke English.
    QTest::newRow("English faults and misses, module fault")
        << QByteArray(",24.6,,,23.2,25.0,24.4,,,CH1 fault; CH3 no reply; CH4 fault; CH8 fault; "
                      "module temperature fault")
        << S << Channels{F, 246, none, F, 232, 250, 244, F} << Tenths(F);
    QTest::newRow("English, no channel read")
        << QByteArray(",,,,,,,,26.5,channel temperatures no reply") << S << Channels{}
        << Tenths(265);
    QTest::newRow("module missed") << QByteArray("1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,,模块温度无应答")
                                   << S << Channels{10, 20, 30, 40, 50, 60, 70, 80} << none;
    QTest::newRow("empty without a reason is a miss")
        << QByteArray("1.0,,3.0,4.0,5.0,6.0,7.0,8.0,9.0,") << S
        << Channels{10, none, 30, 40, 50, 60, 70, 80} << Tenths(90);
    // A reason only explains an empty field. CH2 has 2.0, so it stays 20 although the status calls
    // it a fault.
    QTest::newRow("a value is kept whatever the status")
        << QByteArray("1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,CH2 错误") << S
        << Channels{10, 20, 30, 40, 50, 60, 70, 80} << Tenths(90);
    QTest::newRow("a reason it does not know")
        << QByteArray("1.0,,3.0,4.0,5.0,6.0,7.0,8.0,9.0,CH2 过热") << S
        << Channels{10, none, 30, 40, 50, 60, 70, 80} << Tenths(90);
    // A number past CH8 names no field, so the empty CH2 stays a miss, and the unknown name does
    // not make the row malformed.
    QTest::newRow("CH10 is no channel")
        << QByteArray("1.0,,3.0,4.0,5.0,6.0,7.0,8.0,9.0,CH10 错误") << S
        << Channels{10, none, 30, 40, 50, 60, 70, 80} << Tenths(90);
    // The quotes are taken off before the reasons are read, so this gives the same F for CH2 as
    // the bare text would.
    QTest::newRow("quoted status") << QByteArray("1.0,,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\"CH2 错误\"")
                                   << S << Channels{10, F, 30, 40, 50, 60, 70, 80} << Tenths(90);
    QTest::newRow("pause") << QByteArray(",,,,,,,,,暂停") << RecordingRow::Pause << Channels{}
                           << none;
    QTest::newRow("English pause")
        << QByteArray(",,,,,,,,,pause") << RecordingRow::Pause << Channels{} << none;
    // Nine fields here and eleven in the next row: with any count but the layout's, the row is
    // refused whole and no values are taken from it.
    QTest::newRow("a field short")
        << QByteArray("1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0") << M << Channels{} << none;
    QTest::newRow("a field more") << QByteArray("1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,,") << M
                                  << Channels{} << none;
    QTest::newRow("two decimals") << QByteArray("1.25,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,") << M
                                  << Channels{} << none;
    QTest::newRow("not a number") << QByteArray("abc,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,") << M
                                  << Channels{} << none;
    // The quotes keep the comma inside one field, so the count is still ten and it is the number
    // itself that is refused.
    QTest::newRow("decimal comma")
        << QByteArray("\"1,5\",2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,") << M << Channels{} << none;
    // 3276.8 would be 32768, one more than a qint16 holds; 3276.7 in the first row is 32767 and is
    // the highest value taken.
    QTest::newRow("beyond a register")
        << QByteArray("3276.8,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,") << M << Channels{} << none;
    QTest::newRow("unclosed quote")
        << QByteArray("1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\"CH2") << M << Channels{} << none;
    QTest::newRow("cut in the middle") << QByteArray("23.5,24") << M << Channels{} << none;
}

void tst_recordingreader::rows() {
    QFETCH(QByteArray, fields);
    QFETCH(RecordingRow::Kind, kind);
    // parse() is given the line without its line end.
    const RecordingRow row = RecordingColumns(currentCsvLayout()).parse(kTime + ',' + fields);
    QCOMPARE(row.kind, kind);
    // For a pause or a malformed row the last two columns are only fillers, and the sample is not
    // looked at.
    if (kind != RecordingRow::Sample)
        return;
    QFETCH(Channels, channels);
    QFETCH(Tenths, module);
    QCOMPARE(keptOf(row.sample), (KeptPoll{kMsecs, channels, module}));
    // KeptPoll holds the moment alone, so the offset written in the file is checked here.
    QCOMPARE(row.sample.time.offsetFromUtc(), 8 * 3600);
}

void tst_recordingreader::markers_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("marker");
    QTest::newRow("plain") << QByteArray("标记: 加热开始") << QStringLiteral("加热开始");
    // The field is quoted because of its comma, and a quote inside it is doubled: ""A"" reads back
    // as "A".
    QTest::newRow("comma and quote")
        << QByteArray("\"标记: 炉门 \"\"A\"\", 开\"") << QStringLiteral("炉门 \"A\", 开");
    QTest::newRow("empty text") << QByteArray("标记: ") << QString();
    QTest::newRow("English") << QByteArray("marker: door open") << QStringLiteral("door open");
    // Once the status starts as a marker, the rest is its text and is not searched for reasons.
    QTest::newRow("looks like reasons") << QByteArray("标记: CH1 错误; 模块温度无应答")
                                        << QStringLiteral("CH1 错误; 模块温度无应答");
}

// Checks both directions: the row in the table is parsed, then its text is written by
// csvMarkerLine() and parsed again. Only kind and text are compared the second time, because an
// English row need not be written back with the same prefix.
void tst_recordingreader::markers() {
    QFETCH(QByteArray, status);
    QFETCH(QString, marker);
    const RecordingRow row =
        RecordingColumns(currentCsvLayout()).parse(kTime + ",,,,,,,,,," + status);
    QCOMPARE(row.kind, RecordingRow::Marker);
    QCOMPARE(row.marker.msecs, kMsecs);
    QCOMPARE(row.marker.text, marker);
    // The writer's own marker row reads back as the same marker.
    const QByteArray written = csvMarkerLine(at(1), marker).toUtf8();
    // Cuts off the CR LF that csvMarkerLine() puts at the end, since parse() takes a line without
    // it.
    const RecordingRow again = RecordingColumns(currentCsvLayout()).parse(written.chopped(2));
    QCOMPARE(again.kind, RecordingRow::Marker);
    QCOMPARE(again.marker.text, marker);
}

// The msecs and offset columns count only for valid times; the refused ones carry zeros as
// fillers.
void tst_recordingreader::times_data() {
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<int>("offset");
    QTest::newRow("east") << kTime << true << kMsecs << 8 * 3600;
    // 08:00:01.250 at -03:30 is 11:30:01.250 UTC, eleven and a half hours after kMsecs. The
    // minutes of the offset take the sign of its hours: -(3 * 3600 + 1800) is -12600 seconds.
    QTest::newRow("west, half hour") << QByteArray("2026-03-09T08:00:01.250-03:30") << true
                                     << kMsecs + (11 * 3600 + 1800) * 1000 << -(3 * 3600 + 1800);
    QTest::newRow("UTC") << QByteArray("1970-01-01T00:00:00.000+00:00") << true << qint64(0) << 0;
    // One millisecond before 2028-03-01 UTC, so a leap day counted wrongly would shift the result
    // by a whole day.
    QTest::newRow("leap day") << QByteArray("2028-02-29T23:59:59.999+00:00") << true
                              << qint64(1835481599999) << 0;
    QTest::newRow("no leap day") << QByteArray("2026-02-29T00:00:00.000+00:00") << false
                                 << qint64(0) << 0;
    QTest::newRow("no offset") << QByteArray("2026-03-09T08:00:01.250") << false << qint64(0) << 0;
    // UTC is taken only as +00:00, the form in which fileTimestamp() writes it.
    QTest::newRow("Z") << QByteArray("2026-03-09T08:00:01.250Z") << false << qint64(0) << 0;
    QTest::newRow("hour 24") << QByteArray("2026-03-09T24:00:01.250+08:00") << false << qint64(0)
                             << 0;
    QTest::newRow("letter") << QByteArray("2026-03-09T08:0x:01.250+08:00") << false << qint64(0)
                            << 0;
}

// A valid time must also come back from fileTimestamp() byte for byte, so reader and writer cannot
// drift apart in format unnoticed.
void tst_recordingreader::times() {
    QFETCH(QByteArray, time);
    QFETCH(bool, valid);
    const std::optional<RecordingTime> parsed = parseRecordingTime(time);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    QFETCH(qint64, msecs);
    QFETCH(int, offset);
    QCOMPARE(parsed->msecs, msecs);
    QCOMPARE(parsed->offsetSeconds, offset);
    // The writer's own text of that moment.
    QCOMPARE(
        fileTimestamp(QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset)).toUtf8(),
        time);
}

void tst_recordingreader::earlierHeader() {
    // A version before had no module column, and one this version no longer fills.
    CsvLayout earlier = currentCsvLayout();
    earlier.removeAll(QStringLiteral("module"));
    earlier.insert(1, QStringLiteral("cjc"));
    const QList<CsvLayout> known{currentCsvLayout(), earlier};
    QTemporaryDir dir;
    // The columns are now time, cjc, CH1 to CH8, status. 7.5 belongs to cjc and reaches no poll,
    // 1.0 is CH1, and the empty field after it is CH2, a fault by the status. A reader that went
    // by position would put 7.5 into CH1. The module has no column and so no value.
    const QString path = writeFile(dir, csvHeaderLine(earlier).toUtf8() + kTime +
                                            ",7.5,1.0,,3.0,4.0,5.0,6.0,7.0,8.0,CH2 错误\r\n");
    RecordingReader reader;
    QVERIFY2(reader.open(path, known), qPrintable(reader.errorString()));
    QCOMPARE(reader.layout(), earlier);
    RecordingRow row;
    QVERIFY(reader.next(row));
    QCOMPARE(row.kind, RecordingRow::Sample);
    QCOMPARE(keptOf(row.sample),
             (KeptPoll{kMsecs, Channels{10, F, 30, 40, 50, 60, 70, 80}, std::nullopt}));
    QVERIFY(!reader.next(row));
    QVERIFY(!reader.tornLastRow());
    // The current layout alone does not take it.
    QVERIFY(!reader.open(path));
}

void tst_recordingreader::files_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("polls");
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("firstSkippedLine");
    QTest::addColumn<bool>("torn");

    const QByteArray row1 =
        "2026-03-09T08:00:01.000+08:00,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\r\n";
    const QByteArray row2 =
        "2026-03-09T08:00:02.000+08:00,1.1,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\r\n";
    const QByteArray row3 =
        "2026-03-09T08:00:03.000+08:00,1.2,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\r\n";
    const QByteArray marker = "2026-03-09T08:00:02.500+08:00,,,,,,,,,,标记: 加热开始\r\n";
    QTest::newRow("rows and a marker")
        << row1 + row2 + marker + row3 << 3 << QStringList{"加热开始"} << 0 << 0 << false;
    QTest::newRow("line feeds alone")
        << QByteArray(row1 + row2).replace("\r\n", "\n") << 2 << QStringList{} << 0 << 0 << false;
    // 29 of the 40 bytes are the time, the other eleven are ",1.2,2.0,3.", so the cut falls inside
    // the third channel's number.
    QTest::newRow("torn last row")
        << row1 + row2 + row3.left(40) << 2 << QStringList{} << 0 << 0 << true;
    QTest::newRow("torn in the status")
        << row1 + QByteArray(",,,,,,,,9.0,通道温度").prepend(row2.left(29)) << 1 << QStringList{}
        << 0 << 0 << true;
    // The zeros have no line end either, so they count as one torn row.
    QTest::newRow("cut by a power loss to zeros")
        << row1 + row2 + QByteArray(300, '\0') << 2 << QStringList{} << 0 << 0 << true;
    // The recorder continues a recording whose last row was cut on a line of its own.
    QTest::newRow("cut row continued")
        << row1 + row2.left(40) + "\r\n" + row3 << 2 << QStringList{} << 1 << 3 << false;
    // An empty line is a row that cannot be read, not one passed over in silence: it is counted,
    // and it moves the line numbers on.
    QTest::newRow("empty line") << row1 + "\r\n" + row3 << 2 << QStringList{} << 1 << 3 << false;
    // Inside quotes a line end is part of the text, so two lines of the file make one row, and the
    // CR LF stays in the marker.
    QTest::newRow("marker across lines")
        << row1 + "2026-03-09T08:00:02.500+08:00,,,,,,,,,,\"标记: 第一行\r\n第二行\"\r\n" + row3
        << 2 << QStringList{"第一行\r\n第二行"} << 0 << 0 << false;
    QTest::newRow("stray quote holds no rows") << row1 + "2026-03-09T08:00:02.000+08:00,\"1.0\r\n" +
                                                      row3 + QByteArray(70000, 'x') + "\r\n" + row3
                                               << 3 << QStringList{} << 2 << 3 << false;
    // Three megabytes without a line end cost one skipped line, and reading goes on with the row
    // after them.
    QTest::newRow("a line too long for a row")
        << row1 + QByteArray(3 << 20, 'x') + "\r\n" + row3 << 2 << QStringList{} << 1 << 3 << false;
    // A row takes 68 bytes, so 20000 of them are 1.36 million and some row falls across a megabyte
    // boundary. They all have the same time, and each must still be kept as a poll of its own.
    QTest::newRow("rows across blocks")
        << row1.repeated(20000) + row3 << 20001 << QStringList{} << 0 << 0 << false;
}

void tst_recordingreader::files() {
    QFETCH(QByteArray, body);
    QFETCH(int, polls);
    QFETCH(QStringList, markers);
    QFETCH(int, skipped);
    QFETCH(int, firstSkippedLine);
    QFETCH(bool, torn);
    QTemporaryDir dir;
    const QString path = writeFile(dir, kHeader + body);
    // What follows refers into this result, so it has to live to the end of the test.
    const RecordingLoad load = loadRecording(path);
    QVERIFY2(load.recording, qPrintable(load.failure));
    const LoadedRecording& recording = *load.recording;
    QCOMPARE(recording.trend->size(), polls);
    // A model with less room than the file has polls could not hold the recording whole.
    QVERIFY(recording.trend->capacity() >= polls);
    QStringList texts;
    for (const TrendMarker& m : recording.trend->markers())
        texts.append(m.text);
    QCOMPARE(texts, markers);
    QCOMPARE(recording.skippedRows, skipped);
    QCOMPARE(recording.firstSkippedLine, firstSkippedLine);
    QCOMPARE(recording.tornLastRow, torn);
    // The text must begin with the file's name, the default one of writeFile(), and the number of
    // polls. The notes on a torn last row and on skipped rows appear independently of each other.
    const QString status = recordingStatusText(recording);
    QVERIFY2(status.startsWith(QStringLiteral("文件 r.csv, %1 行, 从 ").arg(polls)),
             qPrintable(status));
    QCOMPARE(status.contains(QStringLiteral("最后一行不完整, 已忽略")), torn);
    QCOMPARE(status.contains(QStringLiteral("行无法读取, 已跳过")), skipped > 0);
}

// Two answers are told apart: a first line that is no known header, and a proper header with no
// readable row after it.
void tst_recordingreader::refused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // Only the beginning of the message, broken off within its list of columns.
    const QString notRecording = QStringLiteral("不是温度记录文件(首行不是 time,CH1,");
    QTest::newRow("empty") << QByteArray() << notRecording;
    QTest::newRow("profile") << QByteArray(
                                    "{\n  \"format\": \"qx40-profile\",\n  \"offsets\": []\n}\n")
                             << notRecording;
    // The length is given because the data holds zero bytes; without it the array would end at the
    // first one.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << notRecording;
    // Without a line end there is no first line to find, so the refusal must not depend on one
    // coming.
    QTest::newRow("no line end in megabytes") << QByteArray(2 << 20, 'a') << notRecording;
    // Every column of the current layout is there, yet one unknown column is enough to refuse the
    // file rather than read part of it.
    QTest::newRow("a later version's column")
        << QByteArray("time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,module,cjc,status\r\n") << notRecording;
    QTest::newRow("header only") << kHeader << QStringLiteral("中没有可读的数据行");
    QTest::newRow("nothing but a torn row")
        << kHeader + kTime + ",1.0" << QStringLiteral("中没有可读的数据行");
}

void tst_recordingreader::refused() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const RecordingLoad load = loadRecording(writeFile(dir, content));
    QVERIFY(!load.recording);
    QVERIFY2(load.failure.contains(message), qPrintable(load.failure));
    // Not a file at all: a folder.
    QVERIFY(loadRecording(dir.path()).failure.contains(QStringLiteral("是一个目录")));
}

// The samples cover full values, a fault next to a miss, no channel at all, no module, and another
// UTC offset. The last one lies 13 hours after the one before, so the times still rise.
void tst_recordingreader::recorderRoundTrip() {
    const QVector<PollSample> taken = {
        {at(1), Channels{235, -3, 0, 1000, 12, -2047, 1, 32767}, Tenths(265)},
        {at(2), Channels{235, 246, F, std::nullopt, 232, 250, 244, 239}, Tenths(F)},
        {at(3), Channels{}, Tenths(265)},
        {at(4), Channels{10, 20, 30, 40, 50, 60, 70, 80}, std::nullopt},
        {at(5, -5 * 3600), Channels{F, F, F, F, F, F, F, F}, Tenths(-5)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recorded.csv"));
    {
        // The recorder is destroyed at the end of this block, so the file is read with its writer
        // gone.
        CsvRecorder recorder;
        QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
        for (const PollSample& sample : taken)
            recorder.append(sample);
    }
    const RecordingLoad load = loadRecording(path);
    QVERIFY2(load.recording, qPrintable(load.failure));
    QVector<KeptPoll> expected;
    for (const PollSample& sample : taken)
        expected.append(keptOf(sample));
    QCOMPARE(keptPolls(*load.recording->trend), expected);
}

// Ten polls a second apart, of which the span takes those of seconds 2 to 7. Each has a fault, a
// miss and a changing first value, and every third has no module value.
void tst_recordingreader::exportRoundTrip() {
    TrendModel trend;
    for (int second = 0; second < 10; ++second)
        trend.append({at(second), Channels{qint16(second), F, std::nullopt, 40, 50, 60, 70, 80},
                      second % 3 ? Tenths(265) : std::nullopt});
    // Given out of order on purpose for the sorting: the first lies exactly on the end of the span
    // and is kept, the second falls 100 ms after its start, and the third is before it and left
    // out.
    const QVector<TrendMarker> markers = {
        {at(7).toMSecsSinceEpoch(), QStringLiteral("after, same moment as a poll")},
        {at(2).toMSecsSinceEpoch() - 500, QStringLiteral("炉门, 开")},
        {at(0).toMSecsSinceEpoch(), QStringLiteral("before the span")},
    };
    const TimeWindow span{at(2).toMSecsSinceEpoch() - 600, at(7).toMSecsSinceEpoch()};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("span.csv"));
    const std::optional<QString> failure = exportRecordingSpan(path, trend, span, markers);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    const RecordingLoad load = loadRecording(path);
    QVERIFY2(load.recording, qPrintable(load.failure));
    QCOMPARE(keptPolls(*load.recording->trend), keptPolls(trend, span));
    QCOMPARE(load.recording->trend->size(), 6);
    QCOMPARE(load.recording->trend->markers().size(), 2);
    QCOMPARE(load.recording->trend->markers()[0].text, QStringLiteral("炉门, 开"));
    // Sorted by time, so the second marker passed in comes back first.
    QCOMPARE(load.recording->trend->markers()[0].msecs, markers[1].msecs);
    QCOMPARE(load.recording->trend->markers()[1].msecs, markers[0].msecs);

    // The rows in the order of their times: a marker after the polls of its moment.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.first(), kHeader.chopped(1));
    QVERIFY(lines[1].contains("标记: 炉门, 开"));
    QVERIFY(lines[8].contains("标记: after"));
    QVERIFY(lines[7].startsWith(
        fileTimestamp(QDateTime::fromMSecsSinceEpoch(markers[0].msecs)).toUtf8()));
}

// A failure comes back as a text for the user, and a missing folder is neither created nor left
// with part of a file.
void tst_recordingreader::exportFailsWhole() {
    TrendModel trend;
    trend.append({at(1), Channels{}, Tenths(265)});
    QTemporaryDir dir;
    // A folder in the file's place, and a folder that is not there.
    const std::optional<QString> folder =
        exportRecordingSpan(dir.path(), trend, {0, at(2).toMSecsSinceEpoch()}, {});
    QVERIFY(folder && folder->contains(QStringLiteral("是一个目录")));
    const QString missing = dir.filePath(QStringLiteral("none/span.csv"));
    const std::optional<QString> noFolder =
        exportRecordingSpan(missing, trend, {0, at(2).toMSecsSinceEpoch()}, {});
    QVERIFY(noFolder && noFolder->startsWith(QStringLiteral("无法写入数据文件 ") + missing));
    QVERIFY(!QFile::exists(missing));
}

// load() returns while the reading still goes on, and the signals arrive once QTRY_COMPARE runs
// the event loop. The 50000 rows of 68 bytes make 3.4 million bytes, enough for several reports of
// progress.
void tst_recordingreader::loaderDeliversOnItsThread() {
    QTemporaryDir dir;
    const QByteArray row = "2026-03-09T08:00:01.000+08:00,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\r\n";
    const QString path = writeFile(dir, kHeader + row.repeated(50000));
    RecordingLoader loader;
    QVector<qint64> reads;
    qint64 total = 0;
    // With this as the context object, the slot runs in the test's own thread, so the captured
    // locals need no lock.
    connect(&loader, &RecordingLoader::progress, this, [&](qint64 read, qint64 size) {
        QCOMPARE(QThread::currentThread(), thread());
        reads.append(read);
        total = size;
    });
    qsizetype polls = 0;
    connect(&loader, &RecordingLoader::loaded, this, [&](const LoadedRecording& recording) {
        QCOMPARE(QThread::currentThread(), thread());
        polls = recording.trend->size();
    });
    QSignalSpy failed(&loader, &RecordingLoader::failed);
    loader.load(path);
    QVERIFY(loader.isLoading());
    QTRY_COMPARE(polls, 50000);
    QVERIFY(!loader.isLoading());
    QCOMPARE(total, QFileInfo(path).size());
    QVERIFY(reads.size() >= 3);
    QVERIFY(std::is_sorted(reads.begin(), reads.end()));
    // The last report must reach the full size, so that a progress display ends at its end.
    QCOMPARE(reads.last(), total);

    // The same loader is used again after a finished load. The spy has watched since before the
    // first one, so a count of 1 also shows that the first load did not fail.
    loader.load(writeFile(dir, "{}\n", QStringLiteral("profile.json")));
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains(QStringLiteral("不是温度记录文件")));
}

void tst_recordingreader::loaderCancels() {
    QTemporaryDir dir;
    const QByteArray row = "2026-03-09T08:00:01.000+08:00,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\r\n";
    RecordingLoader loader;
    QSignalSpy loaded(&loader, &RecordingLoader::loaded);
    QSignalSpy cancelled(&loader, &RecordingLoader::cancelled);
    // The reading looks at the cancel every megabyte and once more at its end.
    loader.load(writeFile(dir, kHeader + row.repeated(100000)));
    // Called before the event loop has run, so no result can have been delivered yet.
    loader.cancel();
    QTRY_COMPARE(cancelled.size(), 1);
    QVERIFY(!loader.isLoading());
    QCOMPARE(loaded.size(), 0);
}

// The first file is 6.8 million bytes and the second only three rows. If the first load were still
// delivered, its path would be in the list and the comparison would fail.
void tst_recordingreader::newLoadGivesUpTheOneBefore() {
    QTemporaryDir dir;
    const QByteArray row = "2026-03-09T08:00:01.000+08:00,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\r\n";
    const QString first = writeFile(dir, kHeader + row.repeated(100000), QStringLiteral("a.csv"));
    const QString second = writeFile(dir, kHeader + row.repeated(3), QStringLiteral("b.csv"));
    RecordingLoader loader;
    QStringList paths;
    connect(&loader, &RecordingLoader::loaded, this,
            [&](const LoadedRecording& recording) { paths.append(recording.path); });
    QSignalSpy cancelled(&loader, &RecordingLoader::cancelled);
    loader.load(first);
    loader.load(second);
    QTRY_COMPARE(paths, QStringList{second});
    // The reading given up says nothing of itself.
    QCOMPARE(cancelled.size(), 0);
    {
        // A loader ended while it reads gives the reading up and waits for its thread.
        RecordingLoader ending;
        ending.load(first);
    }
}

// No window is needed, but the application object is: its event loop delivers the loader's signals
// from the reading thread.
QTEST_GUILESS_MAIN(tst_recordingreader)
#include "tst_recordingreader.moc"
