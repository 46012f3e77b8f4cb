/*
 * Runs qx40ctl calibrate as a child process on a simulated module with known offsets, then
 * inspects the record it leaves and the JSON file beside it. The two data rows vary the record's
 * format and language, while the module and the calibration stay the same. Checks go from the
 * outside in: first how the process ended, then the kind of record, then the figures, which show
 * whether the offsets were really adjusted.
 */
#include "support/simprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Generous, so a loaded machine only makes the test slower: two waits for three readings a
// second apart, and the record.
constexpr int kRunWaitMs = 120000;

// CH1 and CH2 truly at 0.0, their offsets 1.5 and -0.8 off it, with a jitter.
const QStringList kOffModule = {"--temperature", "1:0",      "--temperature", "2:0",     "--offset",
                                "1:1.5",         "--offset", "2:-0.8",        "--noise", "1:0.05",
                                "--noise",       "2:0.05",   "--seed",        "7"};

QByteArray contentOf(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, so the checks on its contents fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// qx40ctl calibrate's record, as a real process against the simulator over a pseudo-terminal,
// with no display at all.
class tst_e2e_record : public QObject {
    Q_OBJECT
private slots:
    void calibrateWritesTheRecord_data();
    void calibrateWritesTheRecord();
};

void tst_e2e_record::calibrateWritesTheRecord_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("language");
    QTest::addColumn<QString>("languageKey");
    QTest::newRow("PDF, the default language") << "sheet.pdf" << QStringList{} << "zh";
    QTest::newRow("HTML in English")
        << "sheet.html" << QStringList{"--record-language", "en"} << "en";
}

void tst_e2e_record::calibrateWritesTheRecord() {
    QFETCH(QString, name);
    QFETCH(QStringList, language);
    QFETCH(QString, languageKey);
    SimulatorProcess sim(kOffModule);
    QVERIFY(sim.start());
    QTemporaryDir dir;
    const QString path = dir.filePath(name);

    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: if the test run had set a platform that needs no display, qx40ctl
    // would inherit it and a hidden need for a display would not show.
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(display));
    ctl.setProcessEnvironment(env);
    // The reference 0 equals the true temperature of both channels, so what they read is their
    // offset error plus noise. The language arguments come last and are empty in the first row,
    // which leaves the default.
    ctl.start(QStringLiteral(QX40CTL_PATH),
              QStringList{"--device", sim.devicePath(), "calibrate", "--reference", "0",
                          "--channels", "1,2", "--stable-count", "3", "--adjust", "--record",
                          path} +
                  language);
    QVERIFY(ctl.waitForFinished(kRunWaitMs));
    const QString err = QString::fromUtf8(ctl.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    QVERIFY2(ctl.exitCode() == 0, qPrintable(err));

    const QByteArray record = contentOf(path);
    if (name.endsWith(QLatin1String(".pdf")))
        QVERIFY(record.startsWith("%PDF-"));
    else
        QVERIFY(record.contains("<h2>") && record.contains("<td>CH2</td>"));
    // The data file shares the record's base name: "sheet.pdf" is cut at the first dot to "sheet",
    // which gives "sheet.json".
    const QJsonObject data =
        QJsonDocument::fromJson(contentOf(dir.filePath(name.section(u'.', 0, 0) + ".json")))
            .object();
    QCOMPARE(data["language"].toString(), languageKey);
    QVERIFY(data["passed"].toBool());
    QVERIFY(data["sheet"].isObject());
    const QJsonArray channels = data["channels"].toArray();
    QCOMPARE(channels.size(), 2);
    // CH1 starts with the simulator's 1.5. As the true value matches the reference, the adjustment
    // has to take the whole offset away, down to 0.0, and CH2's -0.8 likewise.
    QCOMPARE(channels[0].toObject()["offset_before"].toDouble(), 1.5);
    QCOMPARE(channels[0].toObject()["offset_after"].toDouble(), 0.0);
    QCOMPARE(channels[1].toObject()["offset_after"].toDouble(), 0.0);
}

// Creates an application object without a GUI, so the test process needs no display either.
QTEST_GUILESS_MAIN(tst_e2e_record)
#include "tst_e2e_record.moc"
