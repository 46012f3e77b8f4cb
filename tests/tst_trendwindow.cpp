#include "serial/settingsfile.h"
#include "support/recordingfiledialog.h"
#include "support/recordingmessenger.h"
#include "ui/trendwindow.h"
#include "ui/windowplace.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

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

// What is wrong with what the window draws of `series`, against the polls given (each channel's
// reading, none for a miss); empty when nothing is.
QString markFault(const TrendWindow& window, int series,
                  const std::map<qint64, std::array<std::optional<qint16>, 8>>& polls) {
    const auto reading = [&](const QPointF& point) {
        const auto poll = polls.find(qint64(point.x()));
        return poll != polls.end() && poll->second[size_t(series)] &&
               *poll->second[size_t(series)] / 10.0 == point.y();
    };
    QVector<QPointF> lone;
    for (const QVector<QPointF>& run : window.drawnSegments(series)) {
        for (const QPointF& point : run) {
            if (!reading(point))
                return QStringLiteral("a line through (%1, %2)").arg(point.x()).arg(point.y());
        }
        if (run.size() == 1)
            lone.append(run.first());
    }
    for (const QPointF& dot : window.drawnDots(series)) {
        if (!reading(dot))
            return QStringLiteral("a dot at (%1, %2)").arg(dot.x()).arg(dot.y());
    }
    if (window.drawnDots(series) != lone)
        return QStringLiteral("dots other than the lone values");
    return {};
}

} // namespace

class tst_trendwindow : public QObject {
    Q_OBJECT
private slots:
    void followsADayOfPolls();
    void everyMarkIsAReading();
    void placedWindow_data();
    void placedWindow();
    void placeKeptAsText();
    void pictureTitle_data();
    void pictureTitle();
    void pictureIsTitleChartAndLegend();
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
        QCOMPARE(f.window->shownWindow().to, at.toMSecsSinceEpoch());
        // The last interval's lowest or highest value, at most a few of the narrowest window's
        // 100 intervals before the end.
        const qint64 range = at.toMSecsSinceEpoch() - f.window->shownWindow().from;
        QVERIFY(qint64(drawn.last().last().x()) > at.toMSecsSinceEpoch() - range / 30);
    }
    QCOMPARE(f.model.size(), 24 * 3600);
}

// Polls a second apart, the window opened after the first: the channels ramp at different rates
// so the value axis rescales, and missed polls leave values alone between gaps now and then.
// After every poll each point of every line and every dot is a reading of its channel at its time
// and value, the dots are exactly the lone values, every series follows both axes, and no line
// marks its points itself (a line's markers are painted beyond its bounds, so they stayed on the
// screen at an old place once the line or the axis moved on).
void tst_trendwindow::everyMarkIsAReading() {
    TrendOnModel f;
    std::map<qint64, std::array<std::optional<qint16>, 8>> polls;
    const QSet<int> missed = {2, 4, 5, 11, 13, 20, 21, 23, 30};
    QDateTime at = kStart;
    for (int i = 0; i < 40; ++i) {
        PollSample sample{at, {}, qint16(232 - i)};
        for (int channel = 0; channel < 8; ++channel) {
            if (!missed.contains(i) || channel % 2)
                sample.channelTenths[size_t(channel)] = qint16(240 + channel * 5 + i * channel * 4);
        }
        polls[at.toMSecsSinceEpoch()] = sample.channelTenths;
        f.model.append(sample);
        if (i == 0)
            f.showWindow();
        f.window->refresh();
        for (int series = 0; series < 8; ++series) {
            const QString fault = markFault(*f.window, series, polls);
            QVERIFY2(
                fault.isEmpty(),
                qPrintable(QStringLiteral("poll %1, CH%2: %3").arg(i).arg(series + 1).arg(fault)));
        }
        at = at.addMSecs(1000);
    }
    QVERIFY(!f.window->drawnDots(0).isEmpty());
    QVERIFY(f.window->valueAxis()->max() > 50);
    const QChart* chart = f.window->findChild<QChartView*>()->chart();
    for (QAbstractSeries* series : chart->series()) {
        QCOMPARE(series->attachedAxes().size(), 2);
        if (auto* line = qobject_cast<QLineSeries*>(series))
            QVERIFY(!line->pointsVisible());
    }
    // A hidden channel takes its dots with its lines.
    f.window->findChild<QCheckBox*>(QStringLiteral("LegendCH1"))->setChecked(false);
    QVERIFY(f.window->drawnSegments(0).isEmpty());
    QVERIFY(f.window->drawnDots(0).isEmpty());
}

void tst_trendwindow::placedWindow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("placed"); // null: none
    const QRect none;
    QTest::newRow("as kept") << "120,90,700,450" << QRect(120, 90, 700, 450);
    QTest::newRow("blanks") << " 120 , 90 ,700, 450 " << QRect(120, 90, 700, 450);
    QTest::newRow("on the second screen") << "2000,100,700,450" << QRect(2000, 100, 700, 450);
    QTest::newRow("half off the right edge") << "3500,100,700,450" << QRect(3140, 100, 700, 450);
    QTest::newRow("above the top") << "100,-300,700,450" << QRect(100, 0, 700, 450);
    QTest::newRow("larger than its screen") << "10,10,2500,1300" << QRect(0, 0, 1920, 1050);
    QTest::newRow("on no screen") << "9000,9000,700,450" << QRect(1220, 600, 700, 450);
    QTest::newRow("no width") << "120,90,0,450" << none;
    QTest::newRow("three numbers") << "120,90,700" << none;
    QTest::newRow("a fraction") << "120,90.5,700,450" << none;
    QTest::newRow("beyond any desktop") << "120,90,2147483000,450" << none;
    QTest::newRow("empty") << "" << none;
    // What an earlier version left: the bytes of a binary geometry read as text.
    QTest::newRow("binary") << QString::fromUtf8(
                                   QByteArrayLiteral("\x01\xd9\xd0\xcb\0\x03\0\0\0\0\0x\0\0\0Z"))
                                   .append(QChar(0xFFFD))
                            << none;
}

// Two screens side by side, the first with a panel along its bottom.
void tst_trendwindow::placedWindow() {
    QFETCH(QString, text);
    QFETCH(QRect, placed);
    const QList<QRect> screens = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1920, 1080)};
    const std::optional<QRect> got = ::placedWindow(text, screens);
    QCOMPARE(got.value_or(QRect()), placed);
    if (got)
        QCOMPARE(::placedWindow(windowPlaceText(*got), screens), got);
}

// The window's place and size go into the settings file as a line of text and come back from it
// in a window made anew; an earlier version's binary value gives the default size.
void tst_trendwindow::placeKeptAsText() {
    TrendOnModel f;
    f.showWindow();
    const QRect kept(40, 30, 700, 420);
    f.window->setGeometry(kept);
    f.window->hide();
    f.window.reset();
    f.settings->sync();
    QFile file(f.settings->fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("[Trend]\nGeometry=40,30,700,420\n")), qPrintable(text));
    file.close();

    f.settings = openSettingsFile(file.fileName());
    f.showWindow();
    QCOMPARE(f.window->geometry(), kept);
    f.window.reset();

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        QByteArrayLiteral("[Trend]\nGeometry=\x01\xd9\xd0\xcb\0\x03\0\0\0\0\0x\xef\xbf\xbd\n"));
    file.close();
    f.settings = openSettingsFile(file.fileName());
    f.showWindow();
    QCOMPARE(f.window->size(), QSize(900, 640));
}

void tst_trendwindow::pictureTitle_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("span");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("title");
    QTest::newRow("a minute") << "COM1"
                              << "1分钟" << kStart.addSecs(-60) << kStart
                              << "QX40-K 温度曲线  COM1  1分钟  2026-03-09 07:59:00 – 08:00:00";
    QTest::newRow("past midnight")
        << "COM12"
        << "全部" << QDateTime(QDate(2026, 3, 8), QTime(22, 15, 5)) << kStart
        << "QX40-K 温度曲线  COM12  全部  2026-03-08 22:15:05 – 2026-03-09 08:00:00";
    QTest::newRow("no port yet") << ""
                                 << "1小时" << kStart.addSecs(-3600) << kStart
                                 << "QX40-K 温度曲线  1小时  2026-03-09 07:00:00 – 08:00:00";
}

void tst_trendwindow::pictureTitle() {
    QFETCH(QString, port);
    QFETCH(QString, span);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, title);
    QCOMPARE(trendPictureTitle(port, span, from, to), title);
}

// The picture is the chart as shown with the title line above it and a legend of the lines shown
// beside it, in place of the window's check boxes.
void tst_trendwindow::pictureIsTitleChartAndLegend() {
    TrendOnModel f;
    for (int second = 0; second < 20; ++second)
        f.model.append(PollSample{kStart.addSecs(second), {}, qint16(250 + second)});
    f.showWindow();
    f.window->setPortName(QStringLiteral("COM3"));
    f.window->findChild<QCheckBox*>(QStringLiteral("LegendCH2"))->setChecked(false);
    QCOMPARE(f.window->pictureTitle(),
             QStringLiteral("QX40-K 温度曲线  COM3  1分钟  2026-03-09 07:59:19 – 08:00:19"));

    const QImage picture = f.window->picture();
    const QImage chart = f.window->findChild<QChartView*>()->grab().toImage();
    QVERIFY(picture.width() > chart.width() + 50);
    const int titleHeight = picture.height() - chart.height();
    QVERIFY(titleHeight > 10);
    QCOMPARE(picture.copy(0, titleHeight, chart.width(), chart.height()),
             chart.convertToFormat(picture.format()));
    const auto inked = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (picture.pixelColor(x, y) != Qt::white)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(inked(QRect(0, 0, picture.width(), titleHeight)));
    QVERIFY(
        inked(QRect(chart.width(), titleHeight, picture.width() - chart.width(), chart.height())));
}

QTEST_MAIN(tst_trendwindow)
#include "tst_trendwindow.moc"
