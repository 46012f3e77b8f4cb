/*
 * Checks the text of a temperature recording and how the recorder treats the file it writes. The
 * first tests pass made-up samples straight to the functions that build header, row and field; the
 * later ones run start, append and stop on a file in a temporary directory and compare its bytes
 * with text built by those same functions. Failures come from the system itself (a size limit, a
 * pipe, a deleted file) or from a RecordingCalls whose write or sync the test replaces before it
 * constructs the recorder.
 */
#include "acquisition/csvrecorder.h"
#include "acquisition/csvrow.h"
#include "support/englishtexts.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Spelled out instead of taken from csvHeaderLine(), so that a renamed, moved or added column
// makes rows() fail. Files already on disk are recognised by this line.
const QString kHeader = QStringLiteral("time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,module,status\r\n");

// The offset is in seconds east of UTC: 8 * 3600 is written as +08:00 and -12600 as -03:30. A
// fixed offset keeps the expected texts independent of the time zone of the machine.
QDateTime at(int hour, int minute, int second, int msec, int offsetSeconds) {
    return QDateTime(QDate(2026, 3, 9), QTime(hour, minute, second, msec), Qt::OffsetFromUTC,
                     offsetSeconds);
}

// Temperatures are in tenths of a degree, so 235 stands for 23.5. An empty optional is a register
// that gave no reply, and {} for the channels leaves the eight of them empty.
PollSample sample(const QDateTime& time, std::array<std::optional<qint16>, kChannelCount> channels,
                  std::optional<qint16> module) {
    return PollSample{time, channels, module};
}

// The second has to stay within 0 to 59, or the QTime is invalid. Rows made from different seconds
// differ in their time but have the same length, which the size limit in
// fullDiskStopsTheRecordingOnce relies on.
PollSample plainSample(int second) {
    return sample(at(8, 0, second, 0, 3600), {235, 236, 237, 238, 239, 240, 241, 242}, 300);
}

CsvLayout layoutWithoutModule() {
    CsvLayout layout = currentCsvLayout();
    layout.removeAll(QStringLiteral("module"));
    return layout;
}

// Opens the file anew by its path, as another reader would, while the recorder may still hold it
// open. A missing file gives "(unreadable)", which keeps it apart from an empty one;
// pathNoLongerTheFile expects that text after a deletion.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A check that fails here marks the test as failed but returns from this function alone, so the
// calling test runs on. The content reaches the disk file when the QFile closes at the end of the
// function.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

// Lets a PollSample travel through the QVariant behind addColumn and QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(PollSample)

// The recording's rows, in the region the test runs in (the suite runs it also in de_DE, whose
// decimal separator is a comma), and the recorder's file handling.
class tst_csvrecorder : public QObject {
    Q_OBJECT
private slots:
    void regionUnderTest();
    void rows_data();
    void rows();
    void quoting_data();
    void quoting();
    void localTimeCarriesItsOffset();
    void newFileGetsTheHeaderAndEveryRowAtOnce();
    void statusInTheLanguageOfTheStart_data();
    void statusInTheLanguageOfTheStart();
    void appendsToAnEarlierRecording_data();
    void appendsToAnEarlierRecording();
    void earlierLayouts_data();
    void earlierLayouts();
    void leavesOtherFilesAlone();
    void cannotStart_data();
    void cannotStart();
    void fullDiskStopsTheRecordingOnce();
    void shortWriteIsCutBack_data();
    void shortWriteIsCutBack();
    void pathNoLongerTheFile_data();
    void pathNoLongerTheFile();
    void syncsAtMostOnceASecondOffTheCallersThread();
};

// Makes sure that the run meant for de_DE really has the comma. Were that locale not installed,
// the rows would pass there without having shown that they keep their full stop.
void tst_csvrecorder::regionUnderTest() {
    if (qEnvironmentVariable("LC_ALL").startsWith("de_DE"))
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
}

void tst_csvrecorder::rows_data() {
    QTest::addColumn<PollSample>("sample");
    QTest::addColumn<QString>("row");
    // Exactly this value marks a faulty sensor. Its neighbour -2047 is an ordinary -204.7, and the
    // lower -32768 is still written as -3276.8.
    const qint16 fault = -2048;
    // Holds both ends of the qint16 range and -5, which has to become -0.5 although its whole part
    // is 0 and carries no sign. With nothing to report the status is empty, so the row ends on a
    // comma.
    QTest::newRow("all answered")
        << sample(at(10, 15, 0, 123, 8 * 3600), {235, 0, -5, -2047, 32767, -32768, 10, 1}, 312)
        << "2026-03-09T10:15:00.123+08:00,23.5,0.0,-0.5,-204.7,3276.7,-3276.8,1.0,0.1,31.2,\r\n";
    // A fault leaves its field empty and is named in the status, channels first and the module
    // last. The parts are joined by a semicolon and a space, so the status holds no comma and
    // needs no quotes.
    QTest::newRow("faults") << sample(at(23, 59, 59, 999, -12600),
                                      {fault, 250, fault, 250, 250, 250, 250, 250}, fault)
                            << "2026-03-09T23:59:59.999-03:30,,25.0,,25.0,25.0,25.0,25.0,25.0,,"
                               "CH1 错误; CH3 错误; 模块温度错误\r\n";
    // With no channel answering, the status has one text for the channels together instead of
    // eight. Ten commas still follow the time, so the columns stay in place, and UTC is written as
    // +00:00.
    QTest::newRow("whole poll missed")
        << sample(at(0, 0, 0, 0, 0), {}, std::nullopt)
        << "2026-03-09T00:00:00.000+00:00,,,,,,,,,,通道温度无应答; 模块温度无应答\r\n";
    QTest::newRow("module missed")
        << sample(at(0, 0, 1, 5, 0), {1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt)
        << "2026-03-09T00:00:01.005+00:00,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,,模块温度无应答\r\n";
    QTest::newRow("channels missed, module answered")
        << sample(at(0, 0, 2, 0, 0), {}, 250)
        << "2026-03-09T00:00:02.000+00:00,,,,,,,,,25.0,通道温度无应答\r\n";
    // Once some channels have answered, the missing ones are named one by one. A missing register
    // and a faulty one both leave an empty field; the status alone tells them apart.
    QTest::newRow("some registers missing")
        << sample(at(0, 0, 3, 0, 0), {1, 2, 3, 4, std::nullopt, std::nullopt, 7, fault}, 250)
        << "2026-03-09T00:00:03.000+00:00,0.1,0.2,0.3,0.4,,,0.7,,25.0,"
           "CH5 无应答; CH6 无应答; CH8 错误\r\n";
}

void tst_csvrecorder::rows() {
    QFETCH(PollSample, sample);
    QFETCH(QString, row);
    QCOMPARE(csvHeaderLine(), kHeader);
    QCOMPARE(csvRowLine(sample), row);
}

// Quotes go around a field that holds a comma, a quote or a line break, and a quote inside is
// doubled: say "hi" becomes "say ""hi""". Spaces and Chinese characters need none, and an empty
// text stays empty.
void tst_csvrecorder::quoting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "CH3 错误"
                           << "CH3 错误";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\r\nb"
                                << "\"a\r\nb\"";
}

void tst_csvrecorder::quoting() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(csvField(text), field);
}

void tst_csvrecorder::localTimeCarriesItsOffset() {
    const QDateTime now = QDateTime::currentDateTime();
    // Sign and size are taken apart because division keeps the sign in both parts: -210 minutes
    // would give -3 and -30, where the row needs -03:30.
    const int minutes = now.offsetFromUtc() / 60;
    const QString offset =
        QString(minutes < 0 ? u'-' : u'+') + QStringLiteral("%1:%2")
                                                 .arg(qAbs(minutes) / 60, 2, 10, QLatin1Char('0'))
                                                 .arg(qAbs(minutes) % 60, 2, 10, QLatin1Char('0'));
    const QString row = csvRowLine(sample(now, {}, std::nullopt));
    // The time field is 29 characters long: 10 for the date, 1 for the T, 12 for the time with
    // milliseconds and 6 for the offset.
    QCOMPARE(row.left(29), now.toString("yyyy-MM-ddTHH:mm:ss.zzz") + offset);
    QCOMPARE(QDateTime::fromString(row.left(29), Qt::ISODateWithMs), now);
}

// Each row is in the file, for any other reader, as soon as it is taken.
void tst_csvrecorder::newFileGetsTheHeaderAndEveryRowAtOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    CsvRecorder recorder;
    QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
    QVERIFY(recorder.isRecording());
    // The header is in the file as soon as start() returns, before the first row.
    QCOMPARE(contentOf(path), kHeader.toUtf8());
    QByteArray expected = kHeader.toUtf8();
    // The file is read back after each append with the recorder still open, so a row held in a
    // buffer until stop() would fail here.
    for (int second = 0; second < 3; ++second) {
        recorder.append(plainSample(second));
        expected += csvRowLine(plainSample(second)).toUtf8();
        QCOMPARE(contentOf(path), expected);
    }
    recorder.stop();
    QVERIFY(!recorder.isRecording());
    // An append after stop() is dropped and leaves the file as it was.
    recorder.append(plainSample(9));
    QCOMPARE(contentOf(path), expected);
}

// Marker and pause rows fill the time and the status and leave the nine temperature fields empty.
// The marker's own text is the user's and stays 加热 in both languages; just the word before it
// changes.
void tst_csvrecorder::statusInTheLanguageOfTheStart_data() {
    QTest::addColumn<bool>("englishAtStart");
    QTest::addColumn<QString>("rows");
    QTest::newRow("Chinese") << false
                             << "2026-03-09T00:00:03.000+00:00,0.1,,0.3,0.4,0.5,0.6,0.7,,,"
                                "CH2 无应答; CH8 错误; 模块温度无应答\r\n"
                                "2026-03-09T00:00:04.000+00:00,,,,,,,,,,标记: 加热\r\n"
                                "2026-03-09T00:00:05.000+00:00,,,,,,,,,,暂停\r\n";
    QTest::newRow("English") << true
                             << "2026-03-09T00:00:03.000+00:00,0.1,,0.3,0.4,0.5,0.6,0.7,,,"
                                "CH2 no reply; CH8 fault; module temperature no reply\r\n"
                                "2026-03-09T00:00:04.000+00:00,,,,,,,,,,marker: 加热\r\n"
                                "2026-03-09T00:00:05.000+00:00,,,,,,,,,,pause\r\n";
}

// The status's words are those of the language the program spoke when the recording started,
// for as long as it runs; the header is language-free.
void tst_csvrecorder::statusInTheLanguageOfTheStart() {
    QFETCH(bool, englishAtStart);
    QFETCH(QString, rows);
    // The texts are English while an EnglishTexts object lives, so emplace() and reset() switch
    // the language. The switch comes after start() on purpose: rows in the second language would
    // show that the recorder looks the words up anew for them.
    std::optional<EnglishTexts> english;
    if (englishAtStart)
        english.emplace();
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    CsvRecorder recorder;
    QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
    // The other language from here on.
    if (englishAtStart)
        english.reset();
    else
        english.emplace();
    const qint16 fault = -2048;
    recorder.append(
        sample(at(0, 0, 3, 0, 0), {1, std::nullopt, 3, 4, 5, 6, 7, fault}, std::nullopt));
    recorder.appendMarker(at(0, 0, 4, 0, 0), QStringLiteral("加热"));
    recorder.appendPause(at(0, 0, 5, 0, 0));
    QCOMPARE(QString::fromUtf8(contentOf(path)), kHeader + rows);
}

// The column "kept" is what has to stand before the new row. It differs from "earlier" in two
// cases: an empty file gains the header, and a cut row gains its line break. A header ending in a
// bare line feed is accepted and not rewritten.
void tst_csvrecorder::appendsToAnEarlierRecording_data() {
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray header = kHeader.toUtf8();
    const QByteArray row = csvRowLine(plainSample(0)).toUtf8();
    QTest::newRow("empty file") << QByteArray() << header;
    QTest::newRow("header only") << header << header;
    QTest::newRow("rows") << header + row << header + row;
    QTest::newRow("header with a bare line feed") << QByteArray(header).replace("\r\n", "\n") + row
                                                  << QByteArray(header).replace("\r\n", "\n") + row;
    // A row cut short by a crash stays as it was, and the next row starts a line of its own.
    QTest::newRow("row cut short") << header + row.left(20) << header + row.left(20) + "\r\n";
}

void tst_csvrecorder::appendsToAnEarlierRecording() {
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    writeFile(path, earlier);
    CsvRecorder recorder;
    QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
    // The file is compared after this append, so the test leaves open whether start() or append()
    // adds a missing header or line break.
    recorder.append(plainSample(1));
    QCOMPARE(contentOf(path), kept + csvRowLine(plainSample(1)).toUtf8());
}

void tst_csvrecorder::earlierLayouts_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<std::optional<CsvLayout>>("layout");
    QTest::addColumn<QString>("row");
    const CsvLayout current = currentCsvLayout();
    // The part that both layouts share, up to the comma after CH8. The current layout goes on with
    // an empty module field and another comma; the one without that column goes straight to the
    // status, which still reports the missing module.
    const QString channels =
        QStringLiteral("2026-03-09T00:00:01.005+00:00,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,");
    QTest::newRow("this version's") << kHeader.toUtf8() << std::optional(current)
                                    << channels + QStringLiteral(",模块温度无应答\r\n");
    QTest::newRow("this version's, bare line feed")
        << QByteArray("time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,module,status\n")
        << std::optional(current) << channels + QStringLiteral(",模块温度无应答\r\n");
    QTest::newRow("an earlier one without the module's column")
        << QByteArray("time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,status\r\n")
        << std::optional(layoutWithoutModule()) << channels + QStringLiteral("模块温度无应答\r\n");
    // Starting with the known columns is not enough, and neither is having the same columns in
    // another order: the header has to match a whole layout. The empty row in these cases is not
    // compared.
    QTest::newRow("a later one with a column this version does not know")
        << QByteArray("time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,module,status,cjc\r\n")
        << std::optional<CsvLayout>() << QString();
    QTest::newRow("the columns in another order")
        << QByteArray("time,module,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,status\r\n")
        << std::optional<CsvLayout>() << QString();
    QTest::newRow("another program's table")
        << QByteArray("a,b,c\r\n") << std::optional<CsvLayout>() << QString();
}

// A recording is appended to under any header of a known layout, in that layout's columns; a
// header of a later version or of something else is no recording to append to.
void tst_csvrecorder::earlierLayouts() {
    QFETCH(QByteArray, header);
    QFETCH(std::optional<CsvLayout>, layout);
    QFETCH(QString, row);
    // The table as a version that added the module's column would have it.
    const QList<CsvLayout> known = {currentCsvLayout(), layoutWithoutModule()};
    const std::optional<CsvLayout> found = csvLayoutOfHeader(header, known);
    QCOMPARE(found, layout);
    if (found)
        QCOMPARE(
            csvRowLine(sample(at(0, 0, 1, 5, 0), {1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt), *found),
            row);
}

// start() has to look at what a file holds before it writes to it. Content without a recording's
// header is refused with a message that names the path, and it stays the same byte for byte, also
// after a further append.
void tst_csvrecorder::leavesOtherFilesAlone() {
    QTemporaryDir dir;
    const QString path = dir.filePath("cabinet.qx40.json");
    writeFile(path, "{\n  \"format\": 1\n}\n");
    CsvRecorder recorder;
    QVERIFY(!recorder.start(path));
    QVERIFY(!recorder.isRecording());
    QVERIFY(recorder.errorString().contains(path));
    recorder.append(plainSample(0));
    QCOMPARE(contentOf(path), QByteArray("{\n  \"format\": 1\n}\n"));
}

void tst_csvrecorder::cannotStart_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("directory gone") << "/nonexistent-qx40/run.csv"
                                    << "文件或目录不存在";
    QTest::newRow("a directory") << "/tmp"
                                 << "是一个目录";
    // Nobody reads the pipe: opening it to write would wait for a reader for good.
    QTest::newRow("a pipe") << "fifo"
                            << "是一个管道, 不是普通文件";
    QTest::newRow("a device") << "/dev/null"
                              << "是一个设备, 不是普通文件";
}

void tst_csvrecorder::cannotStart() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    if (path == "fifo") {
        path = dir.filePath(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    CsvRecorder recorder;
    QSignalSpy failed(&recorder, &CsvRecorder::failed);
    QVERIFY(!recorder.start(path));
    QVERIFY(!recorder.isRecording());
    QVERIFY2(recorder.errorString().contains(path) && recorder.errorString().endsWith(reason),
             qPrintable(recorder.errorString()));
    recorder.append(plainSample(0));
    // A recording that could not start is reported by the return value and errorString(). The
    // failed signal is kept for one that breaks off while running.
    QCOMPARE(failed.count(), 0);
}

// The disk fills up while recording (a file size limit stands in for it): one message that says
// why, the recording stops, and the file ends on the last row that went in whole.
void tst_csvrecorder::fullDiskStopsTheRecordingOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    CsvRecorder recorder;
    QSignalSpy failed(&recorder, &CsvRecorder::failed);
    QVERIFY(recorder.start(path));
    recorder.append(plainSample(0));
    // The header, row 0 and row 1, which is what has to be left at the end.
    const QByteArray written = contentOf(path) + csvRowLine(plainSample(1)).toUtf8();

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit full = saved;
    // Ten bytes more than that let row 1 in whole and cut row 2 after its first 10 bytes, which
    // the recorder then has to take away again. Lowering the soft limit alone allows it to be
    // raised back later.
    full.rlim_cur = rlim_t(written.size() + 10);
    // By default SIGXFSZ ends the process. With the signal ignored, the write fails with an error
    // that the recorder can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
    for (int second = 1; second < 5; ++second)
        recorder.append(plainSample(second));
    // Limit and handler apply to the whole process and are put back before the checks, because a
    // failing check returns at once and would leave them in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(failed.count(), 1);
    const QString message = failed.first().first().toString();
    QCOMPARE(message, "写入记录文件 " + path + " 失败: 文件超过允许的大小, 记录已停止");
    QCOMPARE(recorder.errorString(), message);
    QVERIFY(!recorder.isRecording());
    QCOMPARE(contentOf(path), written);
    recorder.append(plainSample(6));
    QCOMPARE(failed.count(), 1);
}

void tst_csvrecorder::shortWriteIsCutBack_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << ENOSPC << "磁盘已满";
    QTest::newRow("quota") << EDQUOT << "超出磁盘配额";
    QTest::newRow("no permission") << EACCES << "没有权限";
    QTest::newRow("read-only") << EROFS << "文件系统是只读的";
    QTest::newRow("device failing") << EIO << "磁盘读写错误";
    QTest::newRow("the rest goes in") << 0 << "";
}

// The system takes part of a row and then refuses the rest (or takes it): the file holds whole
// rows only, and the message names the system's reason.
void tst_csvrecorder::shortWriteIsCutBack() {
    QFETCH(int, error);
    QFETCH(QString, reason);
    bool refuse = false;
    bool partTaken = false;
    RecordingCalls calls = RecordingCalls::system();
    // Passes writes through until "refuse" is set. The next call takes half of the bytes, and the
    // one after it fails with the given errno or, when that is 0, takes the rest. The lambda
    // refers to the test's variables, so they are declared before the recorder and outlive it.
    calls.write = [&](int fd, const void* data, size_t size) -> ssize_t {
        if (!refuse || (partTaken && error == 0))
            return ::write(fd, data, size);
        if (!partTaken) {
            partTaken = true;
            return ::write(fd, data, size / 2);
        }
        errno = error;
        return -1;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    CsvRecorder recorder(nullptr, calls);
    QSignalSpy failed(&recorder, &CsvRecorder::failed);
    QVERIFY(recorder.start(path));
    recorder.append(plainSample(0));
    const QByteArray whole = contentOf(path);
    refuse = true;
    recorder.append(plainSample(1));
    if (error == 0) {
        QCOMPARE(failed.count(), 0);
        QCOMPARE(contentOf(path), whole + csvRowLine(plainSample(1)).toUtf8());
        return;
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             "写入记录文件 " + path + " 失败: " + reason + ", 记录已停止");
    // The half row that went in has been cut off again, and the file is as it was before the
    // append.
    QCOMPARE(contentOf(path), whole);
}

void tst_csvrecorder::pathNoLongerTheFile_data() {
    QTest::addColumn<bool>("replaced");
    QTest::newRow("deleted") << false;
    QTest::newRow("another file put in its place") << true;
}

// The recording is deleted, or another file takes its name, while it runs: the next row stops
// the recording with the one message and goes nowhere.
void tst_csvrecorder::pathNoLongerTheFile() {
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    CsvRecorder recorder;
    QSignalSpy failed(&recorder, &CsvRecorder::failed);
    QVERIFY(recorder.start(path));
    recorder.append(plainSample(0));
    // On Unix the recorder's open descriptor outlives the name, and writes to it would go on
    // succeeding. Comparing the path with the open file is what reveals the loss.
    QVERIFY(QFile::remove(path));
    if (replaced) {
        writeFile(dir.filePath("other.csv"), "other\n");
        QVERIFY(QFile::rename(dir.filePath("other.csv"), path));
    }
    recorder.append(plainSample(1));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             "写入记录文件 " + path + " 失败: 文件已被删除或替换, 记录已停止");
    QVERIFY(!recorder.isRecording());
    QCOMPARE(contentOf(path), replaced ? QByteArray("other\n") : QByteArray("(unreadable)"));
}

// A poll hands its row to the system and returns: the disk is waited on by a thread of the
// recorder's own, at most once a second, and what was written is on the disk once the recording
// has stopped.
void tst_csvrecorder::syncsAtMostOnceASecondOffTheCallersThread() {
    // Atomic because the sync call sets them on the recorder's thread while the test reads them on
    // its own. The size starts at -1, which no file can have.
    std::atomic<int> syncs = 0;
    std::atomic<bool> onCallersThread = false;
    std::atomic<qint64> syncedSize = -1;
    const std::thread::id caller = std::this_thread::get_id();
    RecordingCalls calls = RecordingCalls::system();
    calls.sync = [&](int fd) {
        if (std::this_thread::get_id() == caller)
            onCallersThread = true;
        struct stat status {};
        ::fstat(fd, &status);
        syncedSize = status.st_size;
        // Counted last, so that once the test sees a sync, its size has been stored.
        ++syncs;
        return 0;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    CsvRecorder recorder(nullptr, calls);
    QVERIFY(recorder.start(path));
    QElapsedTimer elapsed;
    elapsed.start();
    const int rows = 200;
    for (int second = 0; second < rows; ++second)
        recorder.append(plainSample(second % 60));
    QTRY_VERIFY(syncs >= 1);
    recorder.stop();
    const qint64 seconds = elapsed.elapsed() / 1000;
    QVERIFY(!onCallersThread);
    // The whole seconds are rounded down, and the 2 makes room for a first sync at the start and a
    // last one at stop(). In a run of 2.5 seconds, syncs at 0, 1 and 2 seconds and at the end make
    // 4, which is 2 + 2.
    QVERIFY2(syncs <= seconds + 2, qPrintable(QString::number(syncs)));
    // The last sync saw the file at its full size, so stop() does not leave rows behind that were
    // written after the previous one.
    QCOMPARE(syncedSize.load(), QFileInfo(path).size());
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_csvrecorder)
#include "tst_csvrecorder.moc"
