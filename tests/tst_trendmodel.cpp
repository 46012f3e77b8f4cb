#include "acquisition/trendmodel.h"

#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// Stops the run, naming the case at hand, when a call does not come back within `limit`: a loop
// that never ends would otherwise hold the test until the runner's timeout without saying where.
class HangGuard {
public:
    explicit HangGuard(std::chrono::seconds limit)
        : m_limit(limit), m_thread([this] { watch(); }) {}
    ~HangGuard() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }
    void enter(const QString& what) {
        {
            std::lock_guard lock(m_mutex);
            m_case = what;
            ++m_calls;
        }
        m_changed.notify_one();
    }

private:
    void watch() {
        std::unique_lock lock(m_mutex);
        while (!m_finished) {
            const quint64 seen = m_calls;
            if (!m_changed.wait_for(lock, m_limit, [&] { return m_finished || m_calls != seen; }))
                qFatal("no return after %lld s: %s", qint64(m_limit.count()), qPrintable(m_case));
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_case;
    quint64 m_calls = 0;
    bool m_finished = false;
    std::thread m_thread;
};

// A poll as the test keeps it beside the model: its time and CH1's reading, none for a missed
// poll or a fault.
struct KeptPoll {
    qint64 msecs;
    std::optional<qint16> tenths;
};

bool earlier(const KeptPoll& poll, qint64 msecs) {
    return poll.msecs < msecs;
}

// The polls in `window`, as a range of `polls` (in time order).
std::pair<std::vector<KeptPoll>::const_iterator, std::vector<KeptPoll>::const_iterator>
pollsIn(const std::vector<KeptPoll>& polls, TimeWindow window) {
    const auto first = std::lower_bound(polls.begin(), polls.end(), window.from, earlier);
    return {first, std::lower_bound(first, polls.end(), window.to + 1, earlier)};
}

// What is wrong with `drawn`, the thinned line of CH1 in `window` at `maxPoints`, against the
// polls it was drawn from (in time order), more than `maxPoints` in the window; empty when nothing
// is. Every point must be a poll at its time and value, each interval must show its lowest and its
// highest value in at most two points, and a line must break exactly where an interval between two
// points has polls but no value.
QString thinningFault(const std::vector<KeptPoll>& polls, TimeWindow window, qsizetype maxPoints,
                      const QVector<QVector<QPointF>>& drawn) {
    const auto [first, end] = pollsIn(polls, window);
    const qint64 intervals = maxPoints / 2;
    const qint64 start = first->msecs;
    const qint64 length = (end - 1)->msecs - start + 1;
    const auto intervalOf = [&](qint64 msecs) {
        return ((msecs - start + 1) * intervals - 1) / length;
    };
    struct Interval {
        bool polled = false;
        std::optional<double> lowest;
        std::optional<double> highest;
        int points = 0;
        bool lowestShown = false;
        bool highestShown = false;
    };
    std::vector<Interval> cut(static_cast<size_t>(intervals));
    for (auto poll = first; poll != end; ++poll) {
        Interval& interval = cut[size_t(intervalOf(poll->msecs))];
        interval.polled = true;
        if (!poll->tenths)
            continue;
        const double value = *poll->tenths / 10.0;
        interval.lowest = std::min(interval.lowest.value_or(value), value);
        interval.highest = std::max(interval.highest.value_or(value), value);
    }
    const auto gapBetween = [&](qint64 from, qint64 to) {
        for (qint64 k = from + 1; k < to; ++k) {
            if (cut[size_t(k)].polled && !cut[size_t(k)].lowest)
                return true;
        }
        return false;
    };
    std::optional<qint64> previous;
    for (qsizetype run = 0; run < drawn.size(); ++run) {
        if (drawn[run].isEmpty())
            return QStringLiteral("an empty line");
        for (qsizetype i = 0; i < drawn[run].size(); ++i) {
            const QPointF& point = drawn[run][i];
            const qint64 msecs = qint64(point.x());
            const auto poll = std::lower_bound(first, end, msecs, earlier);
            if (poll == end || poll->msecs != msecs || !poll->tenths ||
                *poll->tenths / 10.0 != point.y())
                return QStringLiteral("a point where no reading was, at %1 ms").arg(msecs - start);
            const qint64 k = intervalOf(msecs);
            if (previous) {
                if (msecs <= *previous)
                    return QStringLiteral("points out of time order at %1 ms").arg(msecs - start);
                const bool gap = gapBetween(intervalOf(*previous), k);
                if (gap != (i == 0))
                    return QStringLiteral("%1 before the point at %2 ms")
                        .arg(gap ? QStringLiteral("a gap not shown")
                                 : QStringLiteral("a break without a gap"))
                        .arg(msecs - start);
            }
            previous = msecs;
            Interval& interval = cut[size_t(k)];
            ++interval.points;
            interval.lowestShown |= point.y() == *interval.lowest;
            interval.highestShown |= point.y() == *interval.highest;
        }
    }
    for (size_t k = 0; k < cut.size(); ++k) {
        const Interval& interval = cut[k];
        if (interval.points > 2)
            return QStringLiteral("%1 points in interval %2").arg(interval.points).arg(k);
        if (interval.lowest && !(interval.lowestShown && interval.highestShown))
            return QStringLiteral("interval %1 without its lowest or highest value").arg(k);
    }
    return {};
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
    void thinningHoldsAtEveryWidth_data();
    void thinningHoldsAtEveryWidth();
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

void tst_trendmodel::thinningHoldsAtEveryWidth_data() {
    QTest::addColumn<int>("periodMs");
    QTest::newRow("1 s polls") << 1000;
    QTest::newRow("0.5 s polls") << 500;
}

// The ring filled past its bound with polls a period apart, a few milliseconds late or early as
// a real line answers, missed in stretches shorter and longer than an interval and now and then
// at fault; every plot width from 100 to 4000 pixels, each span ending somewhere else in the
// ring, so the windows hold anything from a minute to the whole ring.
void tst_trendmodel::thinningHoldsAtEveryWidth() {
    QFETCH(int, periodMs);
    QRandomGenerator jitter(19);
    TrendModel model;
    std::vector<KeptPoll> polls;
    const int count = int(TrendModel::kCapacity) + 1234;
    qint64 msecs = kStart;
    for (int i = 0; i < count; ++i) {
        msecs += periodMs + jitter.bounded(-40, 41);
        std::optional<qint16> tenths = qint16(200 + (i * 37) % 101);
        if (i % 997 < (i / 997) % 5 * 40 || i % 89 == 0)
            tenths.reset();
        PollSample sample{QDateTime::fromMSecsSinceEpoch(msecs), {}, tenths};
        sample.channelTenths.fill(tenths);
        if (i % 89 == 0)
            sample.channelTenths[0] = kFault;
        model.append(sample);
        if (i >= count - TrendModel::kCapacity)
            polls.push_back({msecs, tenths});
    }

    HangGuard guard(std::chrono::seconds(20));
    constexpr TrendSpan kSpans[] = {TrendSpan::OneMinute, TrendSpan::TenMinutes, TrendSpan::OneHour,
                                    TrendSpan::All};
    for (int width = 100; width <= 4000; ++width) {
        for (int span = 0; span < 4; ++span) {
            // Every sixteenth width sees "all" over the whole ring, the others over its first
            // stretch, which keeps the run short.
            const qsizetype reach =
                kSpans[span] != TrendSpan::All || width % 16 == 0 ? model.size() : qsizetype(4000);
            const qsizetype last = (qint64(width) * 7919 + span * 104729) % reach;
            const TimeWindow window = model.window(kSpans[span], polls[size_t(last)].msecs);
            const QString what = QStringLiteral("width %1, span %2, ending at poll %3")
                                     .arg(width)
                                     .arg(span)
                                     .arg(last);
            guard.enter(what);
            const auto drawn = model.segments(0, window, width);
            const auto [first, end] = pollsIn(polls, window);
            if (end - first <= width) {
                QCOMPARE(drawn, model.segments(0, window));
                continue;
            }
            const QString fault = thinningFault(polls, window, width, drawn);
            QVERIFY2(fault.isEmpty(), qPrintable(what + QStringLiteral(": ") + fault));
        }
    }
}

QTEST_GUILESS_MAIN(tst_trendmodel)
#include "tst_trendmodel.moc"
