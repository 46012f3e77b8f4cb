/*
 * Fills a trend store with synthetic polls and checks what it gives back: line segments with their
 * gaps, time windows, thinned lines, statistics, markers, and the steps and labels of the chart's
 * axes. Most tests append polls from pollAt, take a window ending at the model's last time and
 * compare the segments, often as text through segmentTimes. The wide thinning test also keeps its
 * own copy of CH1 as KeptPoll records, from which thinningFault works out independently what a
 * thinned line must show. While that test runs, a HangGuard thread watches that its cases keep
 * coming. Each test builds its own model, so none depends on the order they run in.
 */
#include "acquisition/trendmodel.h"
#include "ui/trendscale.h"

#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A whole number of seconds, so an offset of n seconds comes back as exactly n in segmentTimes.
constexpr qint64 kStart = 1'790'000'000'000; // 2026-09-21, ms since the epoch
// In tenths of a degree like the readings, so taken as a value it would plot at -204.8. The tests
// expect the model to break the line there and to count it apart from a missed poll.
constexpr qint16 kFault = -2048;

// One poll a second from kStart; every channel and the module read `tenths`.
PollSample pollAt(int second, std::optional<qint16> tenths) {
    // The multiplication is done in 64 bits, since an int of milliseconds would overflow after
    // about 24 days. The channel array starts empty and is filled on the next line, while the
    // module reading is set here.
    PollSample sample{QDateTime::fromMSecsSinceEpoch(kStart + second * 1000LL), {}, tenths};
    sample.channelTenths.fill(tenths);
    return sample;
}

// The x of every point of each segment, in seconds from kStart: "0 1 | 3".
QString segmentTimes(const QVector<QVector<QPointF>>& segments) {
    QStringList parts;
    for (const QVector<QPointF>& segment : segments) {
        QStringList seconds;
        // A double holds whole numbers exactly up to 2^53, far above these times, so the cast back
        // loses nothing. The division drops parts of a second: a point at 2999 ms would print as
        // 2.
        for (const QPointF& point : segment)
            seconds.append(QString::number((qint64(point.x()) - kStart) / 1000));
        parts.append(seconds.join(u' '));
    }
    return parts.join(QStringLiteral(" | "));
}

// For queries to the model alone: pollsIn adds 1 to the window's end, which would overflow with
// this one.
TimeWindow everything() {
    return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
}

// Stops the run, naming the case at hand, when a call does not come back within `limit`: a loop
// that never ends would otherwise hold the test until the runner's timeout without saying where.
class HangGuard {
public:
    // The limit runs from one enter() to the next, not over the whole test, so thousands of quick
    // cases may together take far longer. The first wait starts at construction, with no case
    // named yet.
    explicit HangGuard(std::chrono::seconds limit)
        : m_limit(limit), m_thread([this] { watch(); }) {}
    // The flag is set under the lock so that the watcher cannot test it, miss the notification and
    // then sleep out its limit. The join must come before the members go, as destroying a thread
    // that is still joinable ends the process.
    ~HangGuard() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }
    // Call it just before the work to be watched. Raising the count is what tells the watcher that
    // the previous case came back, and the name is changed under the same lock, so a report never
    // mixes two cases.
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
            // The count is remembered and compared for inequality, so a spurious wake-up does not
            // pass for progress, and several cases entered before the watcher gets to run still
            // count as progress.
            const quint64 seen = m_calls;
            // The wait releases the lock, which lets enter() in, and holds it again on return, so
            // m_case can be read here. It yields false when the limit has passed with neither a
            // new case nor the end; qFatal then aborts the process, as a thread stuck in a loop
            // cannot be stopped from outside.
            if (!m_changed.wait_for(lock, m_limit, [&] { return m_finished || m_calls != seen; }))
                qFatal("no return after %lld s: %s", qint64(m_limit.count()), qPrintable(m_case));
        }
    }

    const std::chrono::seconds m_limit;
    // Guards m_case, m_calls and m_finished, which both threads touch; m_limit is constant and
    // needs no lock.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_case;
    quint64 m_calls = 0;
    bool m_finished = false;
    // Must stay the last member: members are initialised in the order of declaration, and the
    // thread starts reading the mutex, the condition and the flags as soon as it is made.
    std::thread m_thread;
};

// A poll as the test keeps it beside the model: its time and CH1's reading, none for a missed
// poll or a fault.
struct KeptPoll {
    qint64 msecs;
    std::optional<qint16> tenths;
};

// Ordering for std::lower_bound, which with it finds the first poll at or after a time.
bool earlier(const KeptPoll& poll, qint64 msecs) {
    return poll.msecs < msecs;
}

// The polls in `window`, as a range of `polls` (in time order).
std::pair<std::vector<KeptPoll>::const_iterator, std::vector<KeptPoll>::const_iterator>
pollsIn(const std::vector<KeptPoll>& polls, TimeWindow window) {
    // The window includes both ends, hence the search for `to + 1` as the end of the range: with
    // `to` at 3000 a poll at 3000 is in and one at 3001 is out. A window without polls gives two
    // equal iterators.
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
    // The range must not be empty, since its first and last polls are read right away. An interval
    // may show two points, so 101 points give 50 intervals.
    const auto [first, end] = pollsIn(polls, window);
    const qint64 intervals = maxPoints / 2;
    const qint64 start = first->msecs;
    // The intervals divide the time from the first poll to the last in the window, not the window
    // itself. The 1 counts the last poll's own millisecond in.
    const qint64 length = (end - 1)->msecs - start + 1;
    // Maps the last poll to the last interval and never past it, as (length * intervals - 1) /
    // length is intervals - 1. With polls at 0 to 5 s and two intervals, length is 5001: 2000 ms
    // gives 4001 / 5001 = 0, 3000 ms gives 6001 / 5001 = 1 and 5000 ms gives 10001 / 5001 = 1.
    const auto intervalOf = [&](qint64 msecs) {
        return ((msecs - start + 1) * intervals - 1) / length;
    };
    // An interval that was polled but has no lowest value is a gap. One that was not polled at all
    // is merely narrower than the time between polls and must not break the line, so the two are
    // kept apart.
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
        // The same division is used for the point check further down, so readings can be compared
        // with == and need no tolerance.
        const double value = *poll->tenths / 10.0;
        interval.lowest = std::min(interval.lowest.value_or(value), value);
        interval.highest = std::max(interval.highest.value_or(value), value);
    }
    // Looks strictly between the two intervals, as both ends hold a drawn value: from 3 to 6 it
    // tests 4 and 5. Two points in the same or in neighbouring intervals therefore never have a
    // gap between them, even if polls were missed there.
    const auto gapBetween = [&](qint64 from, qint64 to) {
        for (qint64 k = from + 1; k < to; ++k) {
            if (cut[size_t(k)].polled && !cut[size_t(k)].lowest)
                return true;
        }
        return false;
    };
    // Carried over from one line to the next, because a break is judged between the last point of
    // one line and the first of the following one.
    std::optional<qint64> previous;
    for (qsizetype run = 0; run < drawn.size(); ++run) {
        if (drawn[run].isEmpty())
            return QStringLiteral("an empty line");
        for (qsizetype i = 0; i < drawn[run].size(); ++i) {
            const QPointF& point = drawn[run][i];
            const qint64 msecs = qint64(point.x());
            // The search stays within the window's polls, so a point from outside the window is
            // reported as well. The end is tested first in the condition below, before the
            // iterator is read.
            const auto poll = std::lower_bound(first, end, msecs, earlier);
            if (poll == end || poll->msecs != msecs || !poll->tenths ||
                *poll->tenths / 10.0 != point.y())
                return QStringLiteral("a point where no reading was, at %1 ms").arg(msecs - start);
            const qint64 k = intervalOf(msecs);
            if (previous) {
                // Equal times fail too: a poll that is both the lowest and the highest of its
                // interval may be drawn just once.
                if (msecs <= *previous)
                    return QStringLiteral("points out of time order at %1 ms").arg(msecs - start);
                const bool gap = gapBetween(intervalOf(*previous), k);
                // i == 0 means a new line starts here. One comparison thus catches both errors, a
                // gap drawn through and a break where no gap is. The very first point has no
                // predecessor and is not judged.
                if (gap != (i == 0))
                    return QStringLiteral("%1 before the point at %2 ms")
                        .arg(gap ? QStringLiteral("a gap not shown")
                                 : QStringLiteral("a break without a gap"))
                        .arg(msecs - start);
            }
            previous = msecs;
            Interval& interval = cut[size_t(k)];
            ++interval.points;
            // Gathered over the interval's points, in whichever order they come. A single point
            // can satisfy both flags when the interval's values are equal. The lowest and highest
            // exist here, since the point was just matched to a poll with a reading.
            interval.lowestShown |= point.y() == *interval.lowest;
            interval.highestShown |= point.y() == *interval.highest;
        }
    }
    // Done after the points, so that an interval with readings but no point at all is found as
    // well: its flags are still false.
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

// Qt Test runs the private slots, and a slot with a partner of the same name plus _data runs once
// for each row that partner adds. The columns are fetched by name and type, so a rename or a new
// type must be made in both.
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
    void readingAt_data();
    void readingAt();
    void statistics_data();
    void statistics();
    void pauseBreaksTheLine_data();
    void pauseBreaksTheLine();
    void markersGoWithTheirPolls();
    void allLinesInOnePass();
    void valueStep_data();
    void valueStep();
    void timeStep_data();
    void timeStep();
    void timeTicksOnRoundTimes();
    void timeFormat_data();
    void timeFormat();
    void zoomAndPan_data();
    void zoomAndPan();
};

namespace {

// Seconds 0 to 2 read 25.0, 25.1, 25.2; 3 is missed, 4 a fault, 5 reads 25.5; then a pause of the
// acquisition and 20 reading 26.0, 21 missed.
TrendModel readingsWithGaps() {
    TrendModel model;
    for (int second = 0; second < 3; ++second)
        model.append(pollAt(second, qint16(250 + second)));
    model.append(pollAt(3, std::nullopt));
    model.append(pollAt(4, kFault));
    model.append(pollAt(5, 255));
    // Marks the next poll appended, the one at 20. Seconds 6 to 19 thus hold no polls at all,
    // unlike second 3, where a poll was made and got no answer.
    model.pauseBeforeNextPoll();
    model.append(pollAt(20, 260));
    model.append(pollAt(21, std::nullopt));
    return model;
}

// Turns a reading into a word or a number, so that one text column can state any outcome. The
// value itself is printed after the switch, in the short form: 25.0 becomes "25".
QString readingName(const SeriesReading& reading) {
    switch (reading.state) {
    case SeriesReading::NoPoll:
        return QStringLiteral("none");
    case SeriesReading::Missed:
        return QStringLiteral("missed");
    case SeriesReading::Fault:
        return QStringLiteral("fault");
    case SeriesReading::Value:
        break;
    }
    return QString::number(reading.celsius);
}

} // namespace

// Between two polls with values the nearer one counts, and the earlier at a tie. If either
// neighbour lacks a value the line is broken there, and the gap is reported even close to the
// value: 2100 ms is nearer to 25.2 at second 2 but gives the miss at 3. Between two gaps the
// earlier one wins, so 3700 ms is missed and not a fault. Inside a pause and outside the polls
// there is nothing.
void tst_trendmodel::readingAt_data() {
    QTest::addColumn<qint64>("at"); // ms after kStart
    QTest::addColumn<QString>("reading");
    QTest::newRow("before the first poll") << qint64(-1) << "none";
    QTest::newRow("on the first") << qint64(0) << "25";
    QTest::newRow("nearer the earlier") << qint64(1400) << "25.1";
    QTest::newRow("halfway takes the earlier") << qint64(1500) << "25.1";
    QTest::newRow("nearer the later") << qint64(1600) << "25.2";
    QTest::newRow("before a missed poll: the line breaks") << qint64(2100) << "missed";
    QTest::newRow("between a miss and a fault") << qint64(3700) << "missed";
    QTest::newRow("a fault") << qint64(4000) << "fault";
    QTest::newRow("after a fault, near the next value") << qint64(4900) << "fault";
    QTest::newRow("in the pause, near its start") << qint64(5200) << "none";
    QTest::newRow("in the pause, near its end") << qint64(19900) << "none";
    QTest::newRow("the first poll after it") << qint64(20000) << "26";
    QTest::newRow("the last poll") << qint64(21000) << "missed";
    QTest::newRow("after the last") << qint64(21001) << "none";
}

void tst_trendmodel::readingAt() {
    QFETCH(qint64, at);
    QFETCH(QString, reading);
    const TrendModel model = readingsWithGaps();
    QCOMPARE(readingName(model.readingAt(0, kStart + at)), reading);
    // An empty model must answer the same query without a poll to look at.
    QCOMPARE(readingName(TrendModel().readingAt(0, kStart + at)), QStringLiteral("none"));
}

void tst_trendmodel::statistics_data() {
    QTest::addColumn<int>("from"); // seconds after kStart, both ends included
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("values");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("faults");
    QTest::addColumn<int>("misses");
    // The five values sum to 126.8, which makes the mean 25.36. The misses are seconds 3 and 21,
    // the fault is second 4, and neither enters the mean.
    QTest::newRow("all") << 0 << 21 << 5 << 25.0 << 26.0 << 25.36 << 26.0 << 1 << 2;
    QTest::newRow("before the pause") << 0 << 5 << 4 << 25.0 << 25.5 << 25.2 << 25.5 << 1 << 1;
    QTest::newRow("only gaps") << 3 << 4 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 1 << 1;
    // Nothing was asked during a pause, so it counts neither as missed nor as a fault.
    QTest::newRow("the pause alone") << 6 << 19 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 0 << 0;
    QTest::newRow("one value") << 19 << 20 << 1 << 26.0 << 26.0 << 26.0 << 26.0 << 0 << 0;
}

void tst_trendmodel::statistics() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, values);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, mean);
    QFETCH(double, last);
    QFETCH(int, faults);
    QFETCH(int, misses);
    const SeriesStatistics got =
        readingsWithGaps().statistics(0, {kStart + from * 1000LL, kStart + to * 1000LL});
    QCOMPARE(got.values, values);
    QCOMPARE(got.faults, faults);
    QCOMPARE(got.misses, misses);
    // Without values the remaining columns are fillers, and just the counts are compared.
    if (values == 0)
        return;
    QCOMPARE(got.minimum, minimum);
    QCOMPARE(got.maximum, maximum);
    // Adding up readings such as 25.1 rounds in binary, so the mean gets a tolerance; the other
    // figures are single readings.
    QVERIFY2(std::abs(got.mean - mean) < 1e-9, qPrintable(QString::number(got.mean)));
    QCOMPARE(got.last, last);
}

void tst_trendmodel::pauseBreaksTheLine_data() {
    QTest::addColumn<int>("maxPoints"); // 0: not thinned
    QTest::addColumn<QString>("times");
    QTest::newRow("every poll") << 0 << "0 1 2 | 3 4 5";
    // Six polls in two intervals of three seconds: the pause falls inside the second and still
    // breaks the line there.
    QTest::newRow("thinned") << 4 << "0 2 | 3 5";
}

// A pause between "停止" and "开始" breaks the lines as a gap does, without a missed reading of
// its own; a pause before the first poll breaks nothing.
void tst_trendmodel::pauseBreaksTheLine() {
    QFETCH(int, maxPoints);
    QFETCH(QString, times);
    TrendModel model;
    // A pause with no poll before it: the expected times still start with a single line at 0.
    model.pauseBeforeNextPoll();
    for (int second = 0; second < 6; ++second) {
        if (second == 3)
            model.pauseBeforeNextPoll();
        // Rising values make the first and last poll of an interval its lowest and highest. That
        // is why the thinned row expects 0 and 2, then 3 and 5, with 1 and 4 dropped.
        model.append(pollAt(second, qint16(200 + second)));
    }
    const TimeWindow all = model.window(TrendSpan::All, model.lastTime());
    QCOMPARE(segmentTimes(maxPoints ? model.segments(0, all, maxPoints) : model.segments(0, all)),
             times);
    QCOMPARE(model.statistics(0, all).misses, 0);
    QCOMPARE(model.statistics(0, all).values, 6);
}

// Markers are kept in time order whatever order they come in, leave with the polls of their time
// when the ring drops them, and go on a clear.
void tst_trendmodel::markersGoWithTheirPolls() {
    // A ring of four polls, so the fifth append already pushes one out.
    TrendModel model(4);
    for (int second = 0; second < 4; ++second)
        model.append(pollAt(second, 200));
    model.addMarker({kStart + 2500, QStringLiteral("b")});
    model.addMarker({kStart + 500, QStringLiteral("a")});
    model.addMarker({kStart + 3000, QStringLiteral("c")});
    const auto texts = [](const QVector<TrendMarker>& markers) {
        QStringList names;
        for (const TrendMarker& marker : markers)
            names.append(marker.text);
        return names.join(u' ');
    };
    QCOMPARE(texts(model.markers()), QStringLiteral("a b c"));
    // The window's end is included, so "b" at exactly 2500 is in, while "a" at 500 and "c" at 3000
    // fall outside.
    QCOMPARE(texts(model.markers({kStart + 1000, kStart + 2500})), QStringLiteral("b"));
    model.append(pollAt(4, 200)); // drops second 0; "a" at 0.5 s is older than second 1
    QCOMPARE(texts(model.markers()), QStringLiteral("b c"));
    // The oldest poll is now second 2 and "b" at 2.5 s would still stay. The next append makes it
    // second 3, which drops "b" but keeps "c", as a marker at the very time of the oldest poll
    // remains.
    model.append(pollAt(5, 200));
    model.append(pollAt(6, 200));
    QCOMPARE(texts(model.markers()), QStringLiteral("c"));
    model.clear();
    QVERIFY(model.markers().isEmpty());
}

// The lines thinned together are each the line thinned alone: the series share the pass over
// the polls, not their gaps, pauses or extremes.
void tst_trendmodel::allLinesInOnePass() {
    TrendModel model;
    // A fixed seed gives the same polls on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int second = 0; second < 5000; ++second) {
        if (second % 1300 == 700)
            model.pauseBeforeNextPoll();
        PollSample sample = pollAt(second, std::nullopt);
        for (int channel = 0; channel < 8; ++channel) {
            // Of 100 rolls, 0 to 2 leave the reading missing, 3 to 5 make it a fault, and the rest
            // draw -50.0 to 149.9, a range that cannot hit the fault value by chance. Each channel
            // rolls for itself, so their gaps fall at different times.
            const int roll = random.bounded(100);
            if (roll >= 3)
                sample.channelTenths[size_t(channel)] =
                    roll < 6 ? kFault : qint16(random.bounded(-500, 1500));
        }
        // The module misses every 17th second, independent of the channels, so a gap leaking from
        // one series into another would show.
        if (second % 17)
            sample.moduleTenths = qint16(second % 400);
        model.append(sample);
    }
    const QVector<int> some = {0, 2, 3, kModuleSeries};
    const TimeWindow all = model.window(TrendSpan::All, model.lastTime());
    // The last size exceeds the 5000 polls, so it covers the path where nothing is thinned.
    for (const qsizetype maxPoints : {200, 1000, 20000}) {
        const auto together = model.segments(some, all, maxPoints);
        // The result is indexed by series number, not by position in the request: series 2 is at
        // index 2 although it was asked for second. A series that was not asked for must come back
        // empty.
        for (int series = 0; series < kTrendSeriesCount; ++series) {
            const auto alone = some.contains(series) ? model.segments(series, all, maxPoints)
                                                     : QVector<QVector<QPointF>>();
            QVERIFY2(together[size_t(series)] == alone,
                     qPrintable(QStringLiteral("series %1 at %2").arg(series).arg(maxPoints)));
        }
    }
}

// The step is the smallest of 1, 2 or 5 times a power of ten that needs no more than maxIntervals,
// and at least 0.1. For 51 in 10 rows, 5 would need 10.2 intervals, so it is 10; with 12 rows 5
// fits. An exact fit counts, as 10 in 5 gives 2. Zero intervals gives the same step as one would.
void tst_trendmodel::valueStep_data() {
    QTest::addColumn<double>("range");
    QTest::addColumn<int>("maxIntervals");
    QTest::addColumn<double>("step");
    // Data between 9 and 60 °C on a window of ordinary height: ten labels, not three.
    QTest::newRow("9 to 60, 10 rows") << 51.0 << 10 << 10.0;
    QTest::newRow("9 to 60, 12 rows") << 51.0 << 12 << 5.0;
    QTest::newRow("exactly 5 steps") << 10.0 << 5 << 2.0;
    QTest::newRow("just over") << 10.1 << 5 << 5.0;
    QTest::newRow("five channels within 1 °C") << 1.0 << 10 << 0.1;
    QTest::newRow("never below a tenth") << 0.4 << 10 << 0.1;
    QTest::newRow("0.3 in 3") << 0.3 << 3 << 0.1;
    QTest::newRow("large") << 1800.0 << 8 << 500.0;
    QTest::newRow("no intervals asked") << 10.0 << 0 << 10.0;
}

void tst_trendmodel::valueStep() {
    QFETCH(double, range);
    QFETCH(int, maxIntervals);
    QFETCH(double, step);
    const double got = niceValueStep(range, maxIntervals);
    QVERIFY2(std::abs(got - step) < step * 1e-9, qPrintable(QString::number(got)));
    // With no step below a tenth, one decimal is enough to tell neighbouring labels apart.
    QCOMPARE(valueLabelDecimals(got), step >= 1 ? 0 : 1);
}

// Steps follow the clock rather than powers of ten. A minute in 8 needs at least 7.5 s and gets 10
// s, an hour in 3 needs 20 minutes and gets 30, and a week in 4 needs 1.75 days and gets 2. An
// exact fit is taken, as with 3 hours for a day in 8.
void tst_trendmodel::timeStep_data() {
    QTest::addColumn<qint64>("span");
    QTest::addColumn<int>("maxIntervals");
    QTest::addColumn<qint64>("step");
    QTest::newRow("a minute in 8") << qint64(60'000) << 8 << qint64(10'000);
    QTest::newRow("a minute in 12") << qint64(60'000) << 12 << qint64(5'000);
    QTest::newRow("ten seconds") << qint64(10'000) << 10 << qint64(1'000);
    QTest::newRow("ten minutes in 8") << qint64(600'000) << 8 << qint64(120'000);
    QTest::newRow("an hour in 8") << qint64(3'600'000) << 8 << qint64(600'000);
    QTest::newRow("an hour in 3") << qint64(3'600'000) << 3 << qint64(1'800'000);
    QTest::newRow("a day in 8") << qint64(86'400'000) << 8 << qint64(10'800'000);
    QTest::newRow("a week in 4") << qint64(7 * 86'400'000LL) << 4 << qint64(2 * 86'400'000LL);
}

void tst_trendmodel::timeStep() {
    QFETCH(qint64, span);
    QFETCH(int, maxIntervals);
    QFETCH(qint64, step);
    QCOMPARE(niceTimeStep(span, maxIntervals), step);
}

// Ticks fall on round times of the local clock, inside the window, a step apart.
void tst_trendmodel::timeTicksOnRoundTimes() {
    // Built in local time and off any round value. Ticks taken as multiples of an hour since the
    // epoch would miss the full hour in time zones whose offset is not in whole hours.
    const QDateTime start(QDate(2026, 3, 9), QTime(7, 58, 47, 120));
    const TimeWindow window{start.toMSecsSinceEpoch(), start.addSecs(3 * 3600).toMSecsSinceEpoch()};
    const QVector<qint64> ticks = timeTicks(window, 3600'000);
    // The window ends at 10:58:47, so the ticks are 8:00, 9:00 and 10:00.
    QCOMPARE(ticks.size(), 3);
    for (qint64 tick : ticks) {
        const QTime time = QDateTime::fromMSecsSinceEpoch(tick).time();
        QCOMPARE(time.minute(), 0);
        QCOMPARE(time.second(), 0);
        QCOMPARE(time.msec(), 0);
    }
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(ticks.first()).time(), QTime(8, 0));
    // From 7:58:47.120 to 7:58:57.120 the multiples of five seconds are :50 and :55.
    const QVector<qint64> seconds = timeTicks({window.from, window.from + 10'000}, 5'000);
    QCOMPARE(seconds.size(), 2);
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(seconds.first()).time(), QTime(7, 58, 50));
}

// Short spans need seconds, longer ones hours. The date is added when midnight is crossed, however
// short the span, and for two days even with the flag off.
void tst_trendmodel::timeFormat_data() {
    QTest::addColumn<qint64>("span");
    QTest::addColumn<bool>("crossesMidnight");
    QTest::addColumn<QString>("format");
    QTest::newRow("a minute") << qint64(60'000) << false << "mm:ss";
    QTest::newRow("ten minutes") << qint64(600'000) << false << "mm:ss";
    QTest::newRow("an hour") << qint64(3'600'000) << false << "HH:mm";
    QTest::newRow("over midnight") << qint64(3'600'000) << true << "MM-dd HH:mm";
    QTest::newRow("two days") << qint64(2 * 86'400'000LL) << false << "MM-dd HH:mm";
}

void tst_trendmodel::timeFormat() {
    QFETCH(qint64, span);
    QFETCH(bool, crossesMidnight);
    QFETCH(QString, format);
    QCOMPARE(timeLabelFormat(span, crossesMidnight), format);
}

// Zooming scales the distance from `around` to both edges: by 2 around 12 000, the 2 000 to the
// left become 4 000 and the 8 000 to the right become 16 000, giving 8 000 to 28 000. The factor
// 0.01 would leave 100 ms, but the result is held at 2 000.
void tst_trendmodel::zoomAndPan_data() {
    QTest::addColumn<double>("factor"); // 0: pan by `by`
    QTest::addColumn<qint64>("around");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    // The window is 10 000 to 20 000.
    QTest::newRow("in around the middle")
        << 0.5 << qint64(15'000) << qint64(12'500) << qint64(17'500);
    QTest::newRow("in around the left edge")
        << 0.5 << qint64(10'000) << qint64(10'000) << qint64(15'000);
    QTest::newRow("out keeps the point under the mouse")
        << 2.0 << qint64(12'000) << qint64(8'000) << qint64(28'000);
    QTest::newRow("no shorter than the shortest")
        << 0.01 << qint64(15'000) << qint64(14'000) << qint64(16'000);
    QTest::newRow("pan back") << 0.0 << qint64(-3'000) << qint64(7'000) << qint64(17'000);
}

void tst_trendmodel::zoomAndPan() {
    QFETCH(double, factor);
    QFETCH(qint64, around);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    const TimeWindow window{10'000, 20'000};
    const TimeWindow got =
        factor == 0.0 ? pannedWindow(window, around) : zoomedWindow(window, factor, around);
    QCOMPARE(got.from, from);
    QCOMPARE(got.to, to);
}

void tst_trendmodel::faultsAndMissesAreGaps() {
    TrendModel model;
    QCOMPARE(model.latest(0).state, SeriesReading::NoPoll);
    model.append(pollAt(0, 250));
    model.append(pollAt(1, 251));
    model.append(pollAt(2, std::nullopt)); // missed poll
    model.append(pollAt(3, 253));
    PollSample fault = pollAt(4, 254);
    // One channel alone at fault: series 2 breaks at second 4 and leaves second 3 as a line of a
    // single point, while the others run on through 3, 4 and 5.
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
    // Its time, second 4, is before the last poll's. The latest reading follows the order of
    // appending, so this poll is the one reported.
    model.append(fault);
    QCOMPARE(model.latest(2).state, SeriesReading::Fault);
    // The latest reading does not reach back to an earlier value when the last poll was missed.
    model.append(pollAt(7, std::nullopt));
    QCOMPARE(model.latest(kModuleSeries).state, SeriesReading::Missed);
}

void tst_trendmodel::boundHoldsPastTheCapacity() {
    TrendModel model;
    const int extra = 1500;
    // Overfills the ring by 1500, so the oldest poll left is second 1500, whose value is (1500 %
    // 1000) / 10 = 50.0.
    for (int second = 0; second < TrendModel::kCapacity + extra; ++second)
        model.append(pollAt(second, qint16(second % 1000)));
    QCOMPARE(model.size(), TrendModel::kCapacity);
    QCOMPARE(model.firstTime(), kStart + extra * 1000LL);
    QCOMPARE(model.lastTime(), kStart + (TrendModel::kCapacity + extra - 1) * 1000LL);

    const auto all = model.segments(4, model.window(TrendSpan::All, model.lastTime()));
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().size(), TrendModel::kCapacity);
    // Times that rise all the way show that the ring is read from its oldest poll on and not from
    // the start of its storage.
    for (qsizetype i = 1; i < all.first().size(); ++i)
        QVERIFY(all.first()[i].x() > all.first()[i - 1].x());
    QCOMPARE(all.first().first().y(), (extra % 1000) / 10.0);
}

// Both ends are included, so one minute ending at 7199 starts at 7139 and holds 61 polls. A span
// reaching back before the first poll just starts with that poll.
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
    // The last row expects second 0 to be there still, so the capacity must not fall below these
    // 7200 polls.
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
    // A missed poll still moves the last time on to 160, which puts the start of the one-minute
    // window at 100. It adds no value, so the highest stays 35.9 from second 159.
    model.append(pollAt(160, std::nullopt));
    const TimeWindow window = model.window(TrendSpan::OneMinute, model.lastTime());
    const auto range = model.valueRange({0, 1, 3, kModuleSeries}, window);
    QVERIFY(range);
    QCOMPARE(range->low, 30.0);
    QCOMPARE(range->high, 35.9);
    // Nothing but faults and a miss in the window: there is no range, rather than one of zero.
    QVERIFY(!model.valueRange({3}, window));
    QCOMPARE(model.valueRange({4}, window)->low, -10.0);
    // Over the whole time second 0 is in the window, and its high CH2 reading counts.
    QCOMPARE(model.valueRange({1}, model.window(TrendSpan::All, model.lastTime()))->high, 999.9);
}

// A clock set back keeps the times in order, so the span queries still find every poll.
void tst_trendmodel::clockSetBack() {
    TrendModel model;
    model.append(pollAt(100, 1));
    model.append(pollAt(50, 2));
    model.append(pollAt(101, 3));
    // The poll stamped 50 is kept but placed at 100, the time of the one before it. Equal times
    // are therefore possible in the model.
    QCOMPARE(segmentTimes(model.segments(0, everything())), "100 100 101");
    QCOMPARE(model.segments(0, model.window(TrendSpan::OneMinute, model.lastTime())).first().size(),
             3);
}

// A day of polls drawn 200 points wide: the peaks stay, a gap longer than an interval stays,
// a single missed poll inside an interval is not drawn.
void tst_trendmodel::thinnedForTheChart() {
    TrendModel model;
    // The peaks at 5000 and 6000 must still be in the ring at the end, so its capacity must be at
    // least 81 400 polls.
    constexpr int kSeconds = 24 * 3600;
    for (int second = 0; second < kSeconds; ++second) {
        std::optional<qint16> tenths = qint16(200 + second % 7);
        if (second == 5000)
            tenths = 999;
        if (second == 6000)
            tenths = -999;
        // 200 points make 100 intervals of 864 s. A gap of 2000 s covers at least one of them
        // entirely and so breaks the line, while the lone miss at 7777 shares its interval with
        // values and leaves no mark.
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
    // The last minute has 61 polls, fewer than the 200 points allowed.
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
        // The upper bound is exclusive, so the jitter is -40 to 40 ms. Even at half a second the
        // times always rise, which the lookups by time in thinningFault need.
        msecs += periodMs + jitter.bounded(-40, 41);
        // 37 and 101 share no factor, so the values jump through all 101 steps from 20.0 to 30.0
        // before repeating, and the extremes of an interval seldom lie at its ends.
        std::optional<qint16> tenths = qint16(200 + (i * 37) % 101);
        // In each block of 997 polls the first 0, 40, 80, 120 or 160 are missed, in turn from
        // block to block. Every 89th poll lacks a value too.
        if (i % 997 < (i / 997) % 5 * 40 || i % 89 == 0)
            tenths.reset();
        PollSample sample{QDateTime::fromMSecsSinceEpoch(msecs), {}, tenths};
        sample.channelTenths.fill(tenths);
        // Set after the fill, which would overwrite it. The kept copy has no value here either,
        // since a fault and a miss must break the line alike.
        if (i % 89 == 0)
            sample.channelTenths[0] = kFault;
        model.append(sample);
        // Keeps just the polls that the full ring still holds, so that indexes into `polls` stay
        // below model.size() and dropped polls are not expected in the lines.
        if (i >= count - TrendModel::kCapacity)
            polls.push_back({msecs, tenths});
    }

    // Started after the filling, so its limit covers drawing and checking alone. A failed check
    // returns from the test, and the destructor then ends the thread.
    HangGuard guard(std::chrono::seconds(20));
    constexpr TrendSpan kSpans[] = {TrendSpan::OneMinute, TrendSpan::TenMinutes, TrendSpan::OneHour,
                                    TrendSpan::All};
    for (int width = 100; width <= 4000; ++width) {
        for (int span = 0; span < 4; ++span) {
            // Every sixteenth width sees "all" over the whole ring, the others over its first
            // stretch, which keeps the run short.
            const qsizetype reach =
                kSpans[span] != TrendSpan::All || width % 16 == 0 ? model.size() : qsizetype(4000);
            // Large multipliers scatter the windows' ends, and the remainder keeps the index
            // within reach. Width 100 with the last span gives (791 900 + 314 187) % 4000 = 2087.
            const qsizetype last = (qint64(width) * 7919 + span * 104729) % reach;
            const TimeWindow window = model.window(kSpans[span], polls[size_t(last)].msecs);
            const QString what = QStringLiteral("width %1, span %2, ending at poll %3")
                                     .arg(width)
                                     .arg(span)
                                     .arg(last);
            guard.enter(what);
            const auto drawn = model.segments(0, window, width);
            const auto [first, end] = pollsIn(polls, window);
            // thinningFault is meant for more polls than points. With fewer, the line must equal
            // the one drawn without a limit.
            if (end - first <= width) {
                QCOMPARE(drawn, model.segments(0, window));
                continue;
            }
            const QString fault = thinningFault(polls, window, width, drawn);
            QVERIFY2(fault.isEmpty(), qPrintable(what + QStringLiteral(": ") + fault));
        }
    }
}

// Nothing here needs a window or a font, so a core application is enough and the test runs without
// a display.
QTEST_GUILESS_MAIN(tst_trendmodel)
#include "tst_trendmodel.moc"
