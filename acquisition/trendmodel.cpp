/*
 * Keeps the polls of an acquisition in a vector that grows to m_capacity entries and is then
 * overwritten in place, oldest poll first. Polls enter through append(), which forces their times
 * into non-decreasing order; the binary search in firstAtOrAfter() depends on that. Window queries
 * over the polls turn times into indexes counted from the oldest poll and read through at(), which
 * hides where the ring wraps. A stored poll holds register values in tenths, one bit per series
 * for a missing value and one bit for a pause before it. Markers live in a separate list, sorted
 * by time and trimmed as old polls are overwritten.
 */
#include "acquisition/trendmodel.h"

#include "protocol/textrules.h"

#include <algorithm>
#include <limits>

namespace {

qint64 spanMsecs(TrendSpan span) {
    switch (span) {
    case TrendSpan::OneMinute:
        return 60 * 1000;
    case TrendSpan::TenMinutes:
        return 10 * 60 * 1000;
    case TrendSpan::OneHour:
        return 60 * 60 * 1000;
    case TrendSpan::All:
        break;
    }
    // TrendSpan::All has no fixed length, so window() deals with it before calling here. A new
    // span needs its own case above, since reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

double celsius(qint16 tenths) {
    return tenths / 10.0;
}

} // namespace

void TrendModel::append(const PollSample& sample) {
    Sample kept{sample.time.toMSecsSinceEpoch(), {}, 0};
    // Equal times are allowed, earlier ones are not: after a poll at 5000, one stamped 4200 is
    // stored as 5000. The binary search would return wrong indexes if times ever decreased.
    if (!isEmpty())
        kept.msecs = std::max(kept.msecs, lastTime());
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        const std::optional<qint16>& tenths =
            series == kModuleSeries ? sample.moduleTenths : sample.channelTenths[series];
        // A miss on series 2 sets bit 2 (0x4) and leaves its tenths at 0. That 0 would pass for a
        // real 0.0 degrees, so readers must test the bit before using the value.
        if (tenths)
            kept.tenths[series] = *tenths;
        else
            kept.missed |= quint16(1u << series);
    }
    // The first poll of an empty model gets no pause bit, as there is no line before it to break.
    // The request is used up all the same.
    if (m_pauseBeforeNext && !isEmpty())
        kept.missed |= kPauseBit;
    m_pauseBeforeNext = false;
    // Reserves the whole ring once, so growing never moves the samples. clear() leaves the
    // vector's capacity alone, and a later acquisition reuses the memory.
    if (m_samples.capacity() < size_t(m_capacity))
        m_samples.reserve(size_t(m_capacity));
    if (size() < m_capacity) {
        m_samples.push_back(kept);
        return;
    }
    // The ring is full: the newest poll takes the oldest one's slot, and the next slot becomes the
    // oldest. m_oldest must move before firstTime() is called, or the markers would be compared
    // with the new poll's time.
    m_samples[m_oldest] = kept;
    m_oldest = (m_oldest + 1) % m_capacity;
    const qint64 oldest = firstTime();
    const auto firstKept =
        std::find_if(m_markers.begin(), m_markers.end(),
                     [oldest](const TrendMarker& m) { return m.msecs >= oldest; });
    // The markers are in time order, so those older than the oldest poll form a prefix. A marker
    // at exactly the oldest poll's time stays.
    m_markers.erase(m_markers.begin(), firstKept);
}

void TrendModel::pauseBeforeNextPoll() {
    m_pauseBeforeNext = true;
}

void TrendModel::clear() {
    m_samples.clear();
    m_oldest = 0;
    m_pauseBeforeNext = false;
    m_markers.clear();
}

void TrendModel::addMarker(const TrendMarker& marker) {
    // upper_bound places a marker behind those with the same time, so markers of one moment keep
    // the order in which they were added.
    const auto place =
        std::upper_bound(m_markers.begin(), m_markers.end(), marker.msecs,
                         [](qint64 msecs, const TrendMarker& m) { return msecs < m.msecs; });
    m_markers.insert(place, marker);
}

QVector<TrendMarker> TrendModel::markers(TimeWindow window) const {
    QVector<TrendMarker> inside;
    for (const TrendMarker& marker : m_markers) {
        if (marker.msecs >= window.from && marker.msecs <= window.to)
            inside.append(marker);
    }
    return inside;
}

const TrendModel::Sample& TrendModel::at(qsizetype index) const {
    // No division: the chart's queries take every poll in view, several times a second.
    const qsizetype position = m_oldest + index;
    // m_oldest and index are both below size(), so one subtraction is enough to wrap. With 5 polls
    // and m_oldest 3, index 1 is at position 4 and index 2 at 5 - 5 = 0. Until the ring is full
    // m_oldest is 0 and index equals position.
    return m_samples[position < size() ? position : position - size()];
}

qint64 TrendModel::firstTime() const {
    Q_ASSERT(!isEmpty());
    return at(0).msecs;
}

qint64 TrendModel::lastTime() const {
    Q_ASSERT(!isEmpty());
    return at(size() - 1).msecs;
}

bool TrendModel::hasValue(const Sample& sample, int series) {
    return !(sample.missed & (1u << series)) && sample.tenths[series] != kFaultTemperature;
}

// Binary search for the first poll not earlier than msecs. Among polls with equal times it finds
// the oldest, and it returns size() when all polls are earlier or there are none, so the result
// must be checked before it goes to at().
qsizetype TrendModel::firstAtOrAfter(qint64 msecs) const {
    qsizetype low = 0;
    qsizetype high = size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (at(middle).msecs < msecs)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

TimeWindow TrendModel::window(TrendSpan span, qint64 end) const {
    // The start is held at or before `end`, so the window is never reversed, even if `end` lies
    // before the first poll. An empty model gives a window of the single moment `end`.
    if (span == TrendSpan::All)
        return {isEmpty() ? end : std::min(firstTime(), end), end};
    return {end - spanMsecs(span), end};
}

qsizetype TrendModel::endOf(TimeWindow window) const {
    // Searching for to + 1 includes all polls that share the time `to`. The largest qint64 is
    // handled apart because adding 1 to it would overflow.
    return window.to == std::numeric_limits<qint64>::max() ? size() : firstAtOrAfter(window.to + 1);
}

QVector<QVector<QPointF>> TrendModel::segments(int series, TimeWindow window) const {
    Q_ASSERT(series >= 0 && series < kTrendSeriesCount);
    QVector<QVector<QPointF>> lines;
    // Starting in a gap makes the first value open the first run. Runs are opened only when a
    // value is there to go in, so none is ever empty.
    bool inGap = true;
    for (qsizetype i = firstAtOrAfter(window.from); i < size() && at(i).msecs <= window.to; ++i) {
        const Sample& sample = at(i);
        // A pause breaks the line but does not discard this poll: if it has a value, that value
        // starts the new run.
        if (sample.missed & kPauseBit)
            inGap = true;
        if (!hasValue(sample, series)) {
            inGap = true;
            continue;
        }
        if (inGap)
            lines.append(QVector<QPointF>());
        inGap = false;
        lines.last().append(QPointF(double(sample.msecs), celsius(sample.tenths[series])));
    }
    return lines;
}

QVector<QVector<QPointF>> TrendModel::segments(int series, TimeWindow window,
                                               qsizetype maxPoints) const {
    return segments(QVector<int>{series}, window, maxPoints)[size_t(series)];
}

std::array<QVector<QVector<QPointF>>, kTrendSeriesCount>
TrendModel::segments(const QVector<int>& series, TimeWindow window, qsizetype maxPoints) const {
    std::array<QVector<QVector<QPointF>>, kTrendSeriesCount> lines;
    const qsizetype first = firstAtOrAfter(window.from);
    const qsizetype end = endOf(window);
    const qsizetype intervals = maxPoints / 2;
    // An empty window also leaves here, which keeps at(first) and at(end - 1) below within range.
    // A maxPoints under 2 gives no interval to thin into, so the full lines are returned.
    if (end - first <= maxPoints || intervals < 1) {
        for (const int s : series)
            lines[size_t(s)] = segments(s, window);
        return lines;
    }
    // Interval k runs from `from` + k·span/intervals to the next one's start, in whole
    // milliseconds: its end is worked out from the quotient and the remainder, so nothing
    // overflows and every poll lies in exactly one interval. (In floating point a poll on a
    // boundary could fall in none, and the loop then never moved on.)
    const qint64 from = at(first).msecs;
    // The extra millisecond puts the last poll strictly before the end of the last interval. With
    // span 10 and 3 intervals, whole is 3 and rest is 1, so the ends lie at from + 3, + 6 and +
    // 10.
    const qint64 span = at(end - 1).msecs - from + 1;
    const qint64 whole = span / intervals;
    const qint64 rest = span % intervals;
    // k and rest stay below intervals, which is below maxPoints: k · rest is far inside 64 bits.
    const auto intervalEnd = [&](qint64 k) { return from + k * whole + k * rest / intervals; };
    // One pass over the polls for all the series: a day of polls is read once, not once a line.
    struct Thinning {
        bool inGap = true;
        std::optional<QPointF> lowest;
        std::optional<QPointF> highest;
    };
    std::array<Thinning, kTrendSeriesCount> thinning;
    // The lowest and highest value taken so far go into the line, in the order they were taken;
    // a part of an interval without a value is a gap.
    const auto close = [&](int s) {
        // lowest and highest are set and reset together, so testing one is enough. Each series may
        // be listed only once, because a second close() in the same interval would find no value
        // and mark a gap.
        Thinning& t = thinning[size_t(s)];
        if (!t.lowest) {
            t.inGap = true;
            return;
        }
        QVector<QVector<QPointF>>& runs = lines[size_t(s)];
        if (t.inGap)
            runs.append(QVector<QPointF>());
        t.inGap = false;
        const bool lowFirst = t.lowest->x() <= t.highest->x();
        runs.last().append(lowFirst ? *t.lowest : *t.highest);
        // When one poll is both lowest and highest, as in an interval of constant values, it is
        // added only once.
        if (*t.lowest != *t.highest)
            runs.last().append(lowFirst ? *t.highest : *t.lowest);
        t.lowest.reset();
        t.highest.reset();
    };
    qint64 interval = 0;
    qsizetype i = first;
    while (i < end) {
        // The interval of poll i; the last one ends past the last poll, so this stops there.
        while (intervalEnd(interval + 1) <= at(i).msecs)
            ++interval;
        // Poll i lies before `until`, so the inner loop takes at least one poll and the outer loop
        // always advances. Intervals that hold no poll are skipped above and break no line.
        const qint64 until = intervalEnd(interval + 1);
        for (; i < end && at(i).msecs < until; ++i) {
            const Sample& sample = at(i);
            // A pause breaks the lines where it falls; the polls before it stay in their runs.
            if (sample.missed & kPauseBit) {
                // The values gathered before the pause are written out first, otherwise they would
                // be merged with those after it. An interval with a pause inside can therefore
                // give two points for each side.
                for (const int s : series) {
                    if (thinning[size_t(s)].lowest)
                        close(s);
                    thinning[size_t(s)].inGap = true;
                }
            }
            for (const int s : series) {
                if (!hasValue(sample, s))
                    continue;
                Thinning& t = thinning[size_t(s)];
                const QPointF point(double(sample.msecs), celsius(sample.tenths[s]));
                // Strict comparisons keep the first of several equal extremes.
                if (!t.lowest || point.y() < t.lowest->y())
                    t.lowest = point;
                if (!t.highest || point.y() > t.highest->y())
                    t.highest = point;
            }
        }
        for (const int s : series)
            close(s);
    }
    return lines;
}

std::optional<ValueRange> TrendModel::valueRange(const QVector<int>& series,
                                                 TimeWindow window) const {
    std::optional<ValueRange> range;
    for (qsizetype i = firstAtOrAfter(window.from); i < size() && at(i).msecs <= window.to; ++i) {
        for (int s : series) {
            if (!hasValue(at(i), s))
                continue;
            const double value = celsius(at(i).tenths[s]);
            if (!range)
                range = ValueRange{value, value};
            range->low = std::min(range->low, value);
            range->high = std::max(range->high, value);
        }
    }
    return range;
}

SeriesReading TrendModel::latest(int series) const {
    Q_ASSERT(series >= 0 && series < kTrendSeriesCount);
    if (isEmpty())
        return {};
    const Sample& sample = at(size() - 1);
    // The miss is tested before the fault because a missed series holds a placeholder 0, not a
    // reading.
    if (sample.missed & (1u << series))
        return {SeriesReading::Missed};
    if (sample.tenths[series] == kFaultTemperature)
        return {SeriesReading::Fault};
    return {SeriesReading::Value, celsius(sample.tenths[series])};
}

SeriesReading TrendModel::readingAt(int series, qint64 msecs) const {
    Q_ASSERT(series >= 0 && series < kTrendSeriesCount);
    if (isEmpty() || msecs < firstTime() || msecs > lastTime())
        return {};
    const auto readingOf = [&](const Sample& sample) -> SeriesReading {
        if (sample.missed & (1u << series))
            return {SeriesReading::Missed};
        if (sample.tenths[series] == kFaultTemperature)
            return {SeriesReading::Fault};
        return {SeriesReading::Value, celsius(sample.tenths[series])};
    };
    // msecs lies between the first and last poll, so `after` is a valid index. If that poll is not
    // exactly at msecs, at least one earlier poll exists, which makes after - 1 valid too.
    const qsizetype after = firstAtOrAfter(msecs);
    if (at(after).msecs == msecs)
        return readingOf(at(after));
    const Sample& earlier = at(after - 1);
    const Sample& later = at(after);
    // Only times strictly inside the pause end here; the polls on either side of it were answered
    // by the exact match above.
    if (later.missed & kPauseBit)
        return {};
    // Where the line is broken between the two polls, the cursor tells why, as the gap shows.
    if (!hasValue(earlier, series))
        return readingOf(earlier);
    if (!hasValue(later, series))
        return readingOf(later);
    // A tie goes to the earlier poll: between polls at 1000 and 2000, the moment 1500 reads the
    // one at 1000.
    return readingOf(msecs - earlier.msecs <= later.msecs - msecs ? earlier : later);
}

SeriesStatistics TrendModel::statistics(int series, TimeWindow window) const {
    return statistics(QVector<int>{series}, window)[size_t(series)];
}

std::array<SeriesStatistics, kTrendSeriesCount> TrendModel::statistics(const QVector<int>& series,
                                                                       TimeWindow window) const {
    std::array<SeriesStatistics, kTrendSeriesCount> statistics;
    // Tenths summed as integers: a day of polls adds up without rounding.
    struct Sums {
        qint64 sum = 0;
        qint16 lowest = std::numeric_limits<qint16>::max();
        qint16 highest = std::numeric_limits<qint16>::min();
        qint16 last = 0;
    };
    std::array<Sums, kTrendSeriesCount> sums;
    const qsizetype end = endOf(window);
    for (qsizetype i = firstAtOrAfter(window.from); i < end; ++i) {
        const Sample& sample = at(i);
        for (const int s : series) {
            Q_ASSERT(s >= 0 && s < kTrendSeriesCount);
            SeriesStatistics& counted = statistics[size_t(s)];
            if (sample.missed & (1u << s)) {
                ++counted.misses;
                continue;
            }
            const qint16 tenths = sample.tenths[s];
            if (tenths == kFaultTemperature) {
                ++counted.faults;
                continue;
            }
            Sums& summed = sums[size_t(s)];
            ++counted.values;
            summed.sum += tenths;
            summed.lowest = std::min(summed.lowest, tenths);
            summed.highest = std::max(summed.highest, tenths);
            // Polls are visited oldest first, so the value left here at the end is the newest.
            summed.last = tenths;
        }
    }
    for (const int s : series) {
        SeriesStatistics& counted = statistics[size_t(s)];
        const Sums& summed = sums[size_t(s)];
        // Without values, lowest and highest still hold their starting limits, so the statistics
        // stay at their zero defaults.
        if (counted.values == 0)
            continue;
        counted.minimum = celsius(summed.lowest);
        counted.maximum = celsius(summed.highest);
        // Divided only at the end: 251, 252 and 254 tenths sum to 757, giving 757 / 3 / 10 = 25.23
        // degrees.
        counted.mean = double(summed.sum) / double(counted.values) / 10.0;
        counted.last = celsius(summed.last);
    }
    return statistics;
}

QVector<qint64> TrendModel::pollsAfterPauses(TimeWindow window) const {
    QVector<qint64> times;
    const qsizetype end = endOf(window);
    for (qsizetype i = firstAtOrAfter(window.from); i < end; ++i) {
        if (at(i).missed & kPauseBit)
            times.append(at(i).msecs);
    }
    return times;
}

QVector<PollSample> TrendModel::polls(TimeWindow window) const {
    QVector<PollSample> taken;
    const qsizetype end = endOf(window);
    for (qsizetype i = firstAtOrAfter(window.from); i < end; ++i) {
        const Sample& sample = at(i);
        // The time is the one append() stored, so a poll taken after the clock was set back
        // carries the previous poll's time.
        PollSample poll{QDateTime::fromMSecsSinceEpoch(sample.msecs), {}, {}};
        for (int series = 0; series < kTrendSeriesCount; ++series) {
            std::optional<qint16> tenths;
            // Undoes the packing of append(): a missed series becomes an empty optional again,
            // while a fault keeps its register value.
            if (!(sample.missed & (1u << series)))
                tenths = sample.tenths[series];
            if (series == kModuleSeries)
                poll.moduleTenths = tenths;
            else
                poll.channelTenths[size_t(series)] = tenths;
        }
        taken.append(poll);
    }
    return taken;
}
