#include "acquisition/trendmodel.h"

#include <QTest>

namespace {

constexpr qint64 kStart = 1'790'000'000'000; // 2026-09-21, ms since the epoch
constexpr qint16 kFault = -2048;

// One poll a second from kStart; every channel and the module read `tenths`.
PollSample pollAt(int second, std::optional<qint16> tenths) {
    PollSample sample{QDateTime::fromMSecsSinceEpoch(kStart + second * 1000LL), {}, tenths};
    sample.channelTenths.fill(tenths);
    return sample;
}

// The x of every point of each segment, in seconds from kStart: "0 1 | 3".
QString segmentTimes(const QVector<QVector<QPointF>>& segments) {
    QStringList parts;
    for (const QVector<QPointF>& segment : segments) {
        QStringList seconds;
        for (const QPointF& point : segment)
            seconds.append(QString::number((qint64(point.x()) - kStart) / 1000));
        parts.append(seconds.join(u' '));
    }
    return parts.join(QStringLiteral(" | "));
}

TimeWindow everything() {
    return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
}

} // namespace

class tst_trendmodel : public QObject {
    Q_OBJECT
private slots:
    void faultsAndMissesAreGaps();
    void boundHoldsPastTheCapacity();
    void spans_data();
    void spans();
    void valueRangeOfTheVisibleSeries();
    void clockSetBack();
    void thinnedForTheChart();
};

void tst_trendmodel::faultsAndMissesAreGaps() {
    TrendModel model;
    QCOMPARE(model.latest(0).state, SeriesReading::NoPoll);
    model.append(pollAt(0, 250));
    model.append(pollAt(1, 251));
    model.append(pollAt(2, std::nullopt)); // missed poll
    model.append(pollAt(3, 253));
    PollSample fault = pollAt(4, 254);
    fault.channelTenths[2] = kFault;
    model.append(fault);
    model.append(pollAt(5, -12));

    QCOMPARE(segmentTimes(model.segments(0, everything())), "0 1 | 3 4 5");
    QCOMPARE(segmentTimes(model.segments(2, everything())), "0 1 | 3 | 5");
    QCOMPARE(segmentTimes(model.segments(kModuleSeries, everything())), "0 1 | 3 4 5");
    QCOMPARE(model.segments(0, everything()).first().first().y(), 25.0);
    QCOMPARE(model.segments(0, everything()).last().last().y(), -1.2);

    QCOMPARE(model.latest(0).state, SeriesReading::Value);
    QCOMPARE(model.latest(0).celsius, -1.2);
    model.append(fault);
    QCOMPARE(model.latest(2).state, SeriesReading::Fault);
    model.append(pollAt(7, std::nullopt));
    QCOMPARE(model.latest(kModuleSeries).state, SeriesReading::Missed);
}

void tst_trendmodel::boundHoldsPastTheCapacity() {
    TrendModel model;
    const int extra = 1500;
    for (int second = 0; second < TrendModel::kCapacity + extra; ++second)
        model.append(pollAt(second, qint16(second % 1000)));
    QCOMPARE(model.size(), TrendModel::kCapacity);
    QCOMPARE(model.firstTime(), kStart + extra * 1000LL);
    QCOMPARE(model.lastTime(), kStart + (TrendModel::kCapacity + extra - 1) * 1000LL);

    const auto all = model.segments(4, model.window(TrendSpan::All, model.lastTime()));
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().size(), TrendModel::kCapacity);
    for (qsizetype i = 1; i < all.first().size(); ++i)
        QVERIFY(all.first()[i].x() > all.first()[i - 1].x());
    QCOMPARE(all.first().first().y(), (extra % 1000) / 10.0);
}

void tst_trendmodel::spans_data() {
    QTest::addColumn<TrendSpan>("span");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("1 min following") << TrendSpan::OneMinute << 7199 << 7139 << 7199;
    QTest::newRow("1 min paused") << TrendSpan::OneMinute << 100 << 40 << 100;
    QTest::newRow("10 min") << TrendSpan::TenMinutes << 7199 << 6599 << 7199;
    QTest::newRow("1 h") << TrendSpan::OneHour << 7199 << 3599 << 7199;
    QTest::newRow("1 h at the start") << TrendSpan::OneHour << 30 << 0 << 30;
    QTest::newRow("all") << TrendSpan::All << 7199 << 0 << 7199;
}

void tst_trendmodel::spans() {
    QFETCH(TrendSpan, span);
    QFETCH(int, end);
    QFETCH(int, first);
    QFETCH(int, last);
    TrendModel model;
    for (int second = 0; second < 2 * 3600; ++second)
        model.append(pollAt(second, 200));
    const TimeWindow window = model.window(span, kStart + end * 1000LL);
    QCOMPARE(window.to, kStart + end * 1000LL);
    const auto segments = model.segments(0, window);
    QCOMPARE(segments.size(), 1);
    QCOMPARE(qint64(segments.first().first().x()), kStart + first * 1000LL);
    QCOMPARE(qint64(segments.first().last().x()), kStart + last * 1000LL);
    QCOMPARE(segments.first().size(), last - first + 1);
}

void tst_trendmodel::valueRangeOfTheVisibleSeries() {
    TrendModel model;
    PollSample hot = pollAt(0, 250);
    hot.channelTenths[1] = 9999; // CH2, long before the window
    model.append(hot);
    for (int second = 100; second < 160; ++second) {
        PollSample sample = pollAt(second, qint16(200 + second));
        sample.channelTenths[3] = kFault; // never a -204.8
        sample.channelTenths[4] = -100;   // CH5 hidden
        model.append(sample);
    }
    model.append(pollAt(160, std::nullopt));
    const TimeWindow window = model.window(TrendSpan::OneMinute, model.lastTime());
    const auto range = model.valueRange({0, 1, 3, kModuleSeries}, window);
    QVERIFY(range);
    QCOMPARE(range->low, 30.0);
    QCOMPARE(range->high, 35.9);
    QVERIFY(!model.valueRange({3}, window));
    QCOMPARE(model.valueRange({4}, window)->low, -10.0);
    QCOMPARE(model.valueRange({1}, model.window(TrendSpan::All, model.lastTime()))->high, 999.9);
}

// A clock set back keeps the times in order, so the span queries still find every poll.
void tst_trendmodel::clockSetBack() {
    TrendModel model;
    model.append(pollAt(100, 1));
    model.append(pollAt(50, 2));
    model.append(pollAt(101, 3));
    QCOMPARE(segmentTimes(model.segments(0, everything())), "100 100 101");
    QCOMPARE(model.segments(0, model.window(TrendSpan::OneMinute, model.lastTime())).first().size(),
             3);
}

// A day of polls drawn 200 points wide: the peaks stay, a gap longer than an interval stays,
// a single missed poll inside an interval is not drawn.
void tst_trendmodel::thinnedForTheChart() {
    TrendModel model;
    constexpr int kSeconds = 24 * 3600;
    for (int second = 0; second < kSeconds; ++second) {
        std::optional<qint16> tenths = qint16(200 + second % 7);
        if (second == 5000)
            tenths = 999;
        if (second == 6000)
            tenths = -999;
        if (second == 7777 || (second >= 40000 && second < 42000))
            tenths.reset();
        model.append(pollAt(second, tenths));
    }
    const TimeWindow all = model.window(TrendSpan::All, model.lastTime());
    const auto thinned = model.segments(0, all, 200);
    QCOMPARE(thinned.size(), 2);
    qsizetype points = 0;
    double lowest = 1e9;
    double highest = -1e9;
    for (const QVector<QPointF>& run : thinned) {
        points += run.size();
        for (qsizetype i = 0; i < run.size(); ++i) {
            lowest = std::min(lowest, run[i].y());
            highest = std::max(highest, run[i].y());
            if (i > 0)
                QVERIFY(run[i].x() > run[i - 1].x());
        }
    }
    QVERIFY2(points <= 200, qPrintable(QString::number(points)));
    QCOMPARE(lowest, -99.9);
    QCOMPARE(highest, 99.9);
    QVERIFY(thinned[0].last().x() < kStart + 40000 * 1000.0);
    QVERIFY(thinned[1].first().x() >= kStart + 42000 * 1000.0);
    // A window that holds no more polls than points is drawn as it is.
    const TimeWindow minute = model.window(TrendSpan::OneMinute, model.lastTime());
    QCOMPARE(model.segments(0, minute, 200), model.segments(0, minute));
}

QTEST_GUILESS_MAIN(tst_trendmodel)
#include "tst_trendmodel.moc"
