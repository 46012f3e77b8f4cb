#include "acquisition/csvrow.h"
#include "protocol/filetexts.h"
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
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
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
    void zoomAndPan_data();
    void zoomAndPan();
    void cursorReadsTheModel();
    void cursorOverTheChartAsItIs();
    void limitsKeptAndMarked();
    void statisticsOfTheTimeShown();
    void reviewOfARecording();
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

namespace {

// Ten minutes of polls a second, CH1 ramping by a tenth a second, shown following "10分钟".
void fillTenMinutes(TrendOnModel& f) {
    for (int second = 0; second <= 600; ++second)
        f.poll(kStart.addSecs(second), qint16(200 + second));
    f.settings->setValue(QStringLiteral("Trend/Span"), 1);
    f.showWindow();
}

QPoint plotPoint(TrendWindow& window, double share) {
    auto* view = window.findChild<QChartView*>();
    const QRectF plot = view->chart()->plotArea();
    return view->mapFromScene(
        view->chart()->mapToScene(QPointF(plot.left() + share * plot.width(), plot.center().y())));
}

void wheel(QWidget* viewport, QPoint at, int notches) {
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

void tst_trendwindow::zoomAndPan_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("zoomed");
    // The window after, in seconds from kStart (the window before is 0 to 600).
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("slack"); // seconds either way, for the pixels of a drag
    QTest::newRow("rectangle") << "drag 0.25 0.75" << true << 150 << 450 << 3;
    QTest::newRow("a click is no rectangle") << "drag 0.5 0.5" << false << 0 << 600 << 0;
    QTest::newRow("wheel in at the right edge") << "wheel 1.0 1" << true << 120 << 600 << 3;
    QTest::newRow("wheel out") << "wheel 0.5 -1" << true << -75 << 675 << 3;
    QTest::newRow("right button pans back") << "pan 0.5 0.75" << true << -150 << 450 << 3;
    QTest::newRow("shift and left button too") << "shiftpan 0.5 0.75" << true << -150 << 450 << 3;
    QTest::newRow("left arrow") << "key left" << true << -60 << 540 << 0;
    QTest::newRow("right arrow") << "key right" << true << 60 << 660 << 0;
    QTest::newRow("plus") << "key plus" << true << 60 << 540 << 0;
    QTest::newRow("minus") << "key minus" << true << -75 << 675 << 0;
    QTest::newRow("escape after a zoom") << "key plus, key escape" << false << 0 << 600 << 0;
    QTest::newRow("全部 after a zoom") << "key plus, all" << false << 0 << 600 << 0;
    QTest::newRow("跟随 after a zoom") << "key plus, follow" << false << 0 << 600 << 0;
}

// What the mouse and the keys do to the time shown: a zoom holds the chart still, "跟随",
// Escape and "全部" follow the polls again; the value axis fits what is visible.
void tst_trendwindow::zoomAndPan() {
    QFETCH(QString, action);
    QFETCH(bool, zoomed);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, slack);
    TrendOnModel f;
    fillTenMinutes(f);
    QWidget* viewport = f.window->findChild<QChartView*>()->viewport();
    for (const QString& step : action.split(QStringLiteral(", "))) {
        const QStringList words = step.split(u' ');
        const auto at = [&](int word) { return plotPoint(*f.window, words[word].toDouble()); };
        if (words[0] == QLatin1String("drag")) {
            QTest::mousePress(viewport, Qt::LeftButton, {}, at(1));
            QTest::mouseMove(viewport, at(2));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(2));
        } else if (words[0].endsWith(QLatin1String("pan"))) {
            const Qt::MouseButton button =
                words[0] == QLatin1String("pan") ? Qt::RightButton : Qt::LeftButton;
            const Qt::KeyboardModifiers modifiers =
                words[0] == QLatin1String("pan") ? Qt::NoModifier : Qt::ShiftModifier;
            QTest::mousePress(viewport, button, modifiers, at(1));
            QMouseEvent move(QEvent::MouseMove, at(2), viewport->mapToGlobal(at(2)), Qt::NoButton,
                             button, modifiers);
            QCoreApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, button, modifiers, at(2));
        } else if (words[0] == QLatin1String("wheel")) {
            wheel(viewport, at(1), words[2].toInt());
        } else if (words[0] == QLatin1String("key")) {
            const QHash<QString, Qt::Key> keys = {{"left", Qt::Key_Left},
                                                  {"right", Qt::Key_Right},
                                                  {"plus", Qt::Key_Plus},
                                                  {"minus", Qt::Key_Minus},
                                                  {"escape", Qt::Key_Escape}};
            QTest::keyClick(f.window.get(), keys.value(words[1]));
        } else if (words[0] == QLatin1String("all")) {
            QTest::mouseClick(f.window->findChild<QPushButton*>("cmdShowAll"), Qt::LeftButton);
        } else {
            QTest::mouseClick(f.window->findChild<QPushButton*>("cmdFollow"), Qt::LeftButton);
        }
    }
    QCOMPARE(f.window->isZoomed(), zoomed);
    QCOMPARE(f.window->isFollowing(), !zoomed);
    const TimeWindow shown = f.window->shownWindow();
    const qint64 start = kStart.toMSecsSinceEpoch();
    QVERIFY2(std::abs(shown.from - (start + from * 1000LL)) <= slack * 1000LL,
             qPrintable(QString::number((shown.from - start) / 1000.0)));
    QVERIFY2(std::abs(shown.to - (start + to * 1000LL)) <= slack * 1000LL,
             qPrintable(QString::number((shown.to - start) / 1000.0)));
    // The line shown fits the value axis, inside its frame.
    const ValueRange visible = f.model.valueRange({0}, shown).value_or(ValueRange{20.0, 80.0});
    const auto* axis = f.window->valueAxis();
    QVERIFY(axis->min() < visible.low && axis->max() > visible.high);
    QVERIFY(axis->max() - axis->min() < (visible.high - visible.low) * 1.3 + 0.5);
    // Polls coming in move a zoomed chart no more.
    f.poll(kStart.addSecs(700), 900);
    f.window->refresh();
    QCOMPARE(f.window->shownWindow().to == shown.to, zoomed);
}

// The cursor under the mouse reads the model at its time: a value on the line, the reason in a
// gap, nothing in a pause; the date is shown once the time shown crosses midnight.
void tst_trendwindow::cursorReadsTheModel() {
    TrendOnModel f;
    const QDateTime late(QDate(2026, 3, 9), QTime(23, 59, 30));
    for (int second = 0; second < 60; ++second) {
        PollSample sample{late.addSecs(second), {}, qint16(260)};
        if (second < 20 || second >= 30)
            sample.channelTenths[0] = qint16(250 + second);
        sample.channelTenths[4] = second >= 40 ? qint16(-2048) : qint16(300);
        f.model.append(sample);
    }
    f.showWindow();
    QWidget* viewport = f.window->findChild<QChartView*>()->viewport();
    const TimeWindow shown = f.window->shownWindow();
    const auto pointAt = [&](const QDateTime& time) {
        const double share =
            double(time.toMSecsSinceEpoch() - shown.from) / (shown.to - shown.from);
        return plotPoint(*f.window, share);
    };
    QTest::mouseMove(viewport, pointAt(late.addSecs(25)));
    QString readout = f.window->cursorReadout();
    QVERIFY2(readout.startsWith(QStringLiteral("2026-03-09 23:59:5")), qPrintable(readout));
    QVERIFY2(readout.contains(QStringLiteral("\nCH1 无应答\n")), qPrintable(readout));
    QVERIFY2(readout.contains(QStringLiteral("\nCH5 30℃")), qPrintable(readout));

    f.window->setCursorTime(late.addSecs(45).toMSecsSinceEpoch());
    readout = f.window->cursorReadout();
    QVERIFY2(readout.contains(QStringLiteral("\nCH1 29.5℃\n")), qPrintable(readout));
    QVERIFY2(readout.contains(QStringLiteral("\nCH5 错误\n")), qPrintable(readout));
    QVERIFY2(readout.contains(QStringLiteral("\n模块 26℃")), qPrintable(readout));

    // Within one day, the time alone; a hidden line is not read.
    f.window->zoomTo({late.toMSecsSinceEpoch(), late.addSecs(29).toMSecsSinceEpoch()});
    f.window->findChild<QCheckBox*>(QStringLiteral("LegendCH5"))->setChecked(false);
    f.window->setCursorTime(late.addSecs(10).toMSecsSinceEpoch());
    QCOMPARE(f.window->cursorReadout().section(u'\n', 0, 1), QStringLiteral("23:59:40\nCH1 26℃"));
    QVERIFY(!f.window->cursorReadout().contains(QStringLiteral("CH5")));
    QTest::mouseMove(viewport, QPoint(1, 1));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport, &leave);
    QVERIFY(f.window->cursorReadout().isEmpty());
}

// The cursor is painted over a picture of the chart: a change of the chart under a cursor shown
// (here the lines hidden, and then a poll) is in that picture, as the chart shows it without the
// cursor, left of the cursor's line.
void tst_trendwindow::cursorOverTheChartAsItIs() {
    TrendOnModel f;
    for (int second = 0; second < 40; ++second)
        f.poll(kStart.addSecs(second), qint16(200 + second * 5));
    f.showWindow();
    auto* view = f.window->findChild<QChartView*>();
    const QPoint cursorAt = plotPoint(*f.window, 0.7);
    // Left of where the cursor's line is before and after the poll moves it.
    const QRect leftOfCursor(QPoint(0, 0),
                             QPoint(plotPoint(*f.window, 0.5).x(), view->viewport()->height()));
    const auto shownLeft = [&] {
        QCoreApplication::processEvents();
        return view->viewport()->grab(leftOfCursor).toImage();
    };
    QTest::mouseMove(view->viewport(), cursorAt);
    const QImage withLines = shownLeft();
    for (QCheckBox* legend : f.window->findChildren<QCheckBox*>())
        legend->setChecked(false);
    const QImage hiddenUnderCursor = shownLeft();
    QVERIFY(hiddenUnderCursor != withLines);
    f.window->findChild<QCheckBox*>(QStringLiteral("LegendCH1"))->setChecked(true);
    f.poll(kStart.addSecs(40), qint16(600));
    f.window->refresh();
    const QImage polledUnderCursor = shownLeft();
    f.window->setCursorTime(std::nullopt);
    QCOMPARE(polledUnderCursor, shownLeft());
}

// The limits are kept under [Trend] and come back in a window made anew; a newest reading beyond
// one is marked in the legend, with the limit in its tooltip.
void tst_trendwindow::limitsKeptAndMarked() {
    TrendOnModel f;
    f.poll(kStart, 255);
    f.showWindow();
    TrendLimits limits;
    limits[0] = {std::nullopt, 25.0};
    limits[1] = {30.0, 80.5};
    f.window->setLimits(limits);
    auto* legend = f.window->findChild<QCheckBox*>(QStringLiteral("LegendCH1"));
    QCOMPARE(legend->text(), QStringLiteral("CH1 25.5℃ ▲"));
    QVERIFY(legend->toolTip().startsWith(QStringLiteral("超上限 25.0℃")));
    QCOMPARE(f.window->findChild<QCheckBox*>(QStringLiteral("LegendCH2"))->text(),
             QStringLiteral("CH2 25.5℃ ▼"));
    QCOMPARE(f.window->findChild<QCheckBox*>(QStringLiteral("LegendCH3"))->text(),
             QStringLiteral("CH3 25.5℃"));

    f.window.reset();
    f.settings->sync();
    QFile file(f.settings->fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("CH1High=25\n")) &&
                 text.contains(QStringLiteral("CH2High=80.5\nCH2Low=30\n")) &&
                 !text.contains(QStringLiteral("CH1Low")),
             qPrintable(text));
    file.close();
    f.settings = openSettingsFile(file.fileName());
    f.settings->setValue(QStringLiteral("Trend/CH3Low"), QStringLiteral("warm"));
    f.showWindow();
    TrendLimits expected = limits;
    QCOMPARE(f.window->limits(), expected);
}

// The table and the copied text hold each line shown over the time shown, a zoom included.
void tst_trendwindow::statisticsOfTheTimeShown() {
    TrendOnModel f;
    fillTenMinutes(f);
    f.window->findChild<QCheckBox*>(QStringLiteral("LegendCH2"))->setChecked(false);
    const qint64 start = kStart.toMSecsSinceEpoch();
    f.window->zoomTo({start + 100'000, start + 199'000});
    const QStringList lines = f.window->statisticsAsText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 8);
    QCOMPARE(lines[0], QStringLiteral("series\tmin\tmax\tmean\tlast\tfaults\tmisses"));
    QCOMPARE(lines[1], QStringLiteral("CH1\t30.0\t39.9\t34.95\t39.9\t0\t0"));
    QVERIFY(lines[2].startsWith(QStringLiteral("CH3\t")));
    auto* table = f.window->findChild<QTableWidget*>(QStringLiteral("tblStatistics"));
    QCOMPARE(table->rowCount(), 8);
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("34.95℃"));
    QCOMPARE(statisticsText({{QStringLiteral("CH4"), SeriesStatistics{0, 0, 0, 0, 0, 3, 2}}}),
             QStringLiteral("series\tmin\tmax\tmean\tlast\tfaults\tmisses\nCH4\t\t\t\t\t3\t2\n"));
}

// A recording opened for review shows all of it with its markers, says which file in its status
// and the picture's title, offers no following, clearing or marking, and exports what it shows.
void tst_trendwindow::reviewOfARecording() {
    TrendOnModel f;
    auto recording = std::make_unique<TrendModel>(10);
    for (int second = 0; second < 10; ++second) {
        PollSample sample{kStart.addSecs(second), {}, qint16(250)};
        sample.channelTenths.fill(qint16(200 + second));
        recording->append(sample);
    }
    recording->addMarker({kStart.addSecs(4).toMSecsSinceEpoch(), QStringLiteral("加热开始")});
    TrendWindow review(std::move(recording),
                       {QStringLiteral("run.csv"), QStringLiteral("文件 run.csv, 10 行")},
                       *f.settings, f.messenger, f.fileDialog);
    review.show();
    QVERIFY(QTest::qWaitForWindowExposed(&review));
    QVERIFY(review.isReview());
    for (const char* live : {"cmdFollow", "cmdMark", "cmdClear"})
        QVERIFY2(!review.findChild<QPushButton*>(live)->isVisible(), live);
    review.showStatus(QStringLiteral("已读取 3 次"));
    QCOMPARE(review.findChild<QLabel*>("lblTrendStatus")->text(),
             QStringLiteral("文件 run.csv, 10 行"));
    QVERIFY2(review.pictureTitle().startsWith(QStringLiteral("QX40-K 温度曲线  run.csv  全部  ")),
             qPrintable(review.pictureTitle()));
    QCOMPARE(review.drawnSegments(0).value(0).size(), 10);
    // The live window's choice of span is left as it was.
    QVERIFY(!f.settings->contains(QStringLiteral("Trend/Span")));

    review.zoomTo({kStart.addSecs(3).toMSecsSinceEpoch(), kStart.addSecs(6).toMSecsSinceEpoch()});
    const QString path = f.dir.filePath(QStringLiteral("span.csv"));
    f.fileDialog.answers = {path};
    QTest::mouseClick(review.findChild<QPushButton*>("cmdExportData"), Qt::LeftButton);
    QVERIFY(f.messenger.shown.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 4 + 1);
    QCOMPARE(lines[0], csvHeaderLine().trimmed());
    QVERIFY(lines[1].startsWith(fileTimestamp(kStart.addSecs(3)) + QStringLiteral(",20.3,")));
    // A marker comes after the poll of its own time, as a live recording writes it.
    QVERIFY(lines[2].startsWith(fileTimestamp(kStart.addSecs(4)) + QStringLiteral(",20.4,")));
    QVERIFY(lines[3].startsWith(fileTimestamp(kStart.addSecs(4)) + QStringLiteral(",,")));
    QVERIFY(lines[3].endsWith(QStringLiteral(",标记: 加热开始")));
    QVERIFY(lines[5].startsWith(fileTimestamp(kStart.addSecs(6)) + QStringLiteral(",20.6,")));
}

QTEST_MAIN(tst_trendwindow)
#include "tst_trendwindow.moc"
