#include "serial/settingsfile.h"
#include "support/recordingfiledialog.h"
#include "support/recordingmessenger.h"
#include "ui/trendwindow.h"

#include <QComboBox>
#include <QDateTimeAxis>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kStart{QDate(2026, 3, 9), QTime(8, 0)};

// The trend window over a model of the test's own, which the test fills as the polls would, in
// its own time; shown, with a settings file of its own.
struct TrendOnModel {
    TrendOnModel() : settings(openSettingsFile(dir.filePath(QStringLiteral("qx40.conf")))) {}
    void showWindow() {
        window = std::make_unique<TrendWindow>(model, *settings, messenger, fileDialog);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // A poll at `at`: every channel and the module read `tenths`.
    void poll(const QDateTime& at, std::optional<qint16> tenths) {
        PollSample sample{at, {}, tenths};
        sample.channelTenths.fill(tenths);
        model.append(sample);
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    TrendModel model;
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    std::unique_ptr<TrendWindow> window;
};

} // namespace

class tst_trendwindow : public QObject {
    Q_OBJECT
private slots:
    void followsADayOfPolls();
};

// A day of 1 s polls, each a few milliseconds late or early as a real line answers them, the
// window redrawn at every tenth (the acquisition does at every poll: the others would show the
// same windows again, at ten times the run's length); the span moves on every hour and the width
// changes between one that thins "10分钟" and one that does not. Every hour comes back, and
// the chart ends at the newest poll.
void tst_trendwindow::followsADayOfPolls() {
    TrendOnModel f;
    f.showWindow();
    auto* spans = f.window->findChild<QComboBox*>(QStringLiteral("ComboSpan"));
    QRandomGenerator jitter(24);
    QDateTime at = kStart;
    for (int hour = 0; hour < 24; ++hour) {
        spans->setCurrentIndex(hour % spans->count());
        f.window->resize(hour % 8 < 4 ? 420 : 700, 500);
        QCoreApplication::processEvents();
        for (int second = 0; second < 3600; ++second) {
            at = at.addMSecs(1000 + jitter.bounded(-40, 41));
            f.poll(at, qint16(200 + (hour * 3600 + second) / 30 % 400));
            if (second % 10 == 0)
                f.window->refresh();
        }
        f.window->redraw();
        const QVector<QVector<QPointF>> drawn = f.window->drawnSegments(0);
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(f.window->timeAxis()->max(), at);
        // The last interval's lowest or highest value, at most a few of the narrowest window's
        // 100 intervals before the end.
        const qint64 range = f.window->timeAxis()->min().msecsTo(at);
        QVERIFY(qint64(drawn.last().last().x()) > at.toMSecsSinceEpoch() - range / 30);
    }
    QCOMPARE(f.model.size(), 24 * 3600);
}

QTEST_MAIN(tst_trendwindow)
#include "tst_trendwindow.moc"
