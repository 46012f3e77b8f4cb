#include "acquisition/csvrow.h"
#include "panels/acquisitionpanel.h"
#include "support/livewindow.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Generous: a loaded machine only makes the test slower.
constexpr int kWaitMs = 60000;

constexpr int kFields = 11;
constexpr int kCh2 = 2;
constexpr int kCh4 = 4;
constexpr int kStatus = 10;

// The recording's rows, split into fields, header left out.
QVector<QStringList> rowsOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    QVector<QStringList> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            rows.append(lines[i].split(u','));
    }
    return rows;
}

QString headerOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()) : QString();
}

double secondsBetween(const QStringList& from, const QStringList& to) {
    const QDateTime a = QDateTime::fromString(from[0], Qt::ISODateWithMs);
    const QDateTime b = QDateTime::fromString(to[0], Qt::ISODateWithMs);
    return a.msecsTo(b) / 1000.0;
}

} // namespace

// Acquisition against the module simulator in real time: channel 2 on a ramp, channel 4 at
// fault for seven seconds, every seventh reply missing, polled as fast as the line allows. A lost
// reply holds the polls for its deadline and the quiet window after it, over five seconds, so
// the fault lasts long enough for polls to see it.
class tst_e2e_acquisition : public QObject {
    Q_OBJECT
private slots:
    void recordingFollowsTheRamp();
};

void tst_e2e_acquisition::recordingFollowsTheRamp() {
    SimulatorProcess sim({"--ramp", "2:0.5", "--fault-for", "4:5:12", "--drop-every", "7"});
    QVERIFY(sim.start());
    LiveWindow live(sim.devicePath());
    live.click("cmdOpenPort");
    QVERIFY(live.window->oComm()->PortOpen());
    QTemporaryDir dir;
    const QString path = dir.filePath("ramp.csv");
    live.fileDialog.answers = {path};
    live.click("cmdRecord");
    auto* periods = live.find<QComboBox>("ComboPeriod");
    periods->setCurrentIndex(periods->findText(QStringLiteral("0.5秒")));
    live.click("cmdAcquire");
    const AcquisitionPanel& panel = *live.window->findChild<AcquisitionPanel*>();

    // Until the fault has come and gone again.
    auto faultOver = [&] {
        const QVector<QStringList> rows = rowsOf(path);
        bool faulted = false;
        for (const QStringList& row : rows) {
            if (row.size() != kFields)
                continue;
            if (row[kStatus].contains(QStringLiteral("CH4 错误")))
                faulted = true;
            else if (faulted && !row[kCh4].isEmpty())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(faultOver(), kWaitMs);
    live.click("cmdAcquire");
    QVERIFY(!panel.poller().isRunning());

    QVector<QStringList> rows = rowsOf(path);
    QCOMPARE(headerOf(path), csvHeaderLine());
    // One row per poll taken (the poll in flight at the stop gives none), then the stop's.
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.takeLast().value(kStatus), QStringLiteral("暂停"));
    QCOMPARE(rows.size(), panel.poller().pollsTaken());
    QVERIFY(rows.size() >= 5);
    int missed = 0;
    QVector<QStringList> answered;
    for (const QStringList& row : rows) {
        QCOMPARE(row.size(), kFields);
        if (row[kStatus].contains(QStringLiteral("无应答"))) {
            ++missed;
            continue;
        }
        if (row[kStatus].contains(QStringLiteral("CH4 错误")))
            QCOMPARE(row[kCh4], QString());
        else
            QVERIFY2(row[kStatus].isEmpty(), qPrintable(row.join(u',')));
        answered.append(row);
    }
    QCOMPARE(missed, panel.poller().pollsMissed());
    QVERIFY(missed > 0);
    // Channel 2 rises by half a degree a second: between any two answered rows by the time
    // between their polls, give or take a tenth of rounding and the time a request takes to
    // reach the module after its poll starts.
    QVERIFY(answered.size() >= 4);
    for (qsizetype i = 1; i < answered.size(); ++i) {
        const double rise = answered[i][kCh2].toDouble() - answered[0][kCh2].toDouble();
        const double expected = 0.5 * secondsBetween(answered[0], answered[i]);
        QVERIFY2(qAbs(rise - expected) <= 0.25,
                 qPrintable(QStringLiteral("%1 -> %2: rose %3, expected %4")
                                .arg(answered[0].join(u','), answered[i].join(u','))
                                .arg(rise)
                                .arg(expected)));
    }
    QVERIFY(live.messenger.shown.isEmpty());
}

QTEST_MAIN(tst_e2e_acquisition)
#include "tst_e2e_acquisition.moc"
