/*
 * Drives RecordingReview::open with a scripted file dialog and a recording messenger, so no real
 * dialog needs a user. Each test writes a CSV into a temporary directory, hands its path over as
 * the dialog's answer, then runs the event loop until the loader stops. The outcome is read from
 * what the review callback collected, what the messenger was told, and whether the progress dialog
 * has gone.
 */
#include "support/recordingfiledialog.h"
#include "support/recordingmessenger.h"
#include "ui/recordingreview.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

const QByteArray kHeader = "time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,module,status\r\n";
const QByteArray kRow = "2026-03-09T08:00:01.000+08:00,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,\r\n";

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test's file");
    return path;
}

// Member order matters: review takes the messenger and dialog by reference and its callback
// appends to shown, so it is built last and destroyed first. The callback captures this, so a
// Fixture must stay where it was built.
struct Fixture {
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    QVector<LoadedRecording> shown;
    QWidget window;
    RecordingReview review{messenger, fileDialog,
                           [this](const LoadedRecording& recording) { shown.append(recording); }};
};

} // namespace

// "打开记录…" from the dialog to the review: what is asked, what is refused, the progress.
class tst_recordingreview : public QObject {
    Q_OBJECT
private slots:
    void opens_data();
    void opens();
    void progressCancels();
};

void tst_recordingreview::opens_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Expected number of points in the loaded trend, one per data row; 0 means no recording may be
    // shown. An empty message likewise means the messenger must stay silent.
    QTest::addColumn<int>("polls");
    QTest::addColumn<QString>("message");
    QTest::newRow("a recording") << "r.csv" << kHeader + kRow.repeated(3) << 3 << QString();
    QTest::newRow("a profile") << "p.json" << QByteArray("{\"offsets\": []}\n") << 0
                               << "p.json 不是温度记录文件(首行不是 time,CH1,";
    QTest::newRow("no rows") << "empty.csv" << kHeader << 0 << "empty.csv 中没有可读的数据行";
    QTest::newRow("dialog cancelled") << QString() << QByteArray() << 0 << QString();
}

void tst_recordingreview::opens() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, polls);
    QFETCH(QString, message);
    QTemporaryDir dir;
    Fixture f;
    // An empty answer plays the cancelled dialog, after which neither a load nor a progress dialog
    // may exist.
    f.fileDialog.answer = name.isEmpty() ? QString() : writeFile(dir, name, content);
    f.review.open(&f.window, dir.path());
    QCOMPARE(f.fileDialog.openRequests.size(), 1);
    QCOMPARE(f.fileDialog.openRequests[0].start, dir.path());
    QCOMPARE(f.fileDialog.openRequests[0].caption, QStringLiteral("打开记录"));
    QVERIFY(f.fileDialog.openRequests[0].filter.startsWith(QStringLiteral("CSV 文件 (*.csv)")));
    if (name.isEmpty()) {
        QVERIFY(!f.review.loader().isLoading());
        QVERIFY(!f.review.progressDialog());
        return;
    }
    QVERIFY(f.review.progressDialog());
    // Loading outlives open(), so the wait has to process events.
    QTRY_VERIFY(!f.review.loader().isLoading());
    QVERIFY(!f.review.progressDialog());
    QCOMPARE(f.shown.size(), polls > 0 ? 1 : 0);
    if (polls > 0) {
        QCOMPARE(f.shown[0].path, f.fileDialog.answer);
        QCOMPARE(f.shown[0].trend->size(), polls);
    }
    QCOMPARE(f.messenger.shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(f.messenger.shown[0].text.contains(message),
                 qPrintable(f.messenger.shown[0].text));
}

void tst_recordingreview::progressCancels() {
    QTemporaryDir dir;
    Fixture f;
    f.fileDialog.answer =
        writeFile(dir, QStringLiteral("big.csv"), kHeader + kRow.repeated(100000));
    f.review.open(&f.window, dir.path());
    QVERIFY(f.review.progressDialog());
    auto* cancel = f.review.progressDialog()->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    cancel->click();
    QTRY_VERIFY(!f.review.loader().isLoading());
    QVERIFY(!f.review.progressDialog());
    // Cancelling ends silently: no partial recording and no message.
    QVERIFY(f.shown.isEmpty());
    QVERIFY(f.messenger.shown.isEmpty());
}

QTEST_MAIN(tst_recordingreview)
#include "tst_recordingreview.moc"
