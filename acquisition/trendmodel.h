#pragma once

#include "acquisition/pollsample.h"

#include <QPointF>
#include <QString>
#include <QVector>

#include <array>
#include <optional>
#include <vector>

// The trend's data: the polls of the running acquisition, kept in a ring of fixed size, and the
// lines and value ranges a chart of any time span needs. Times are milliseconds since the epoch
// (what a date-time axis takes), values degrees Celsius.

// Series 0 to 7 are CH1 to CH8, series 8 is the module.
inline constexpr int kTrendSeriesCount = kChannelCount + 1;
inline constexpr int kModuleSeries = kChannelCount;

enum class TrendSpan { OneMinute, TenMinutes, OneHour, All };

// From `from` to `to`, both included.
struct TimeWindow {
    qint64 from;
    qint64 to;
};

struct ValueRange {
    double low;
    double high;
};

// What a series read at one poll: its value, or why it has none. NoPoll where no poll was
// taken (before the first, after the last, in a pause of the acquisition).
struct SeriesReading {
    enum State { NoPoll, Value, Fault, Missed };
    State state = NoPoll;
    double celsius = 0.0;
};

// A labelled moment of the trend ("加热开始"), drawn as a vertical line and recorded as a row.
struct TrendMarker {
    qint64 msecs;
    QString text;
};

// One series over a window: its values' lowest, highest and mean and the newest of them (all
// meaningless when `values` is 0), and how many polls had no value for it.
struct SeriesStatistics {
    qsizetype values = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    double last = 0.0;
    qsizetype faults = 0;
    qsizetype misses = 0;
};

class TrendModel {
public:
    // The newest 100 000 polls are kept (27 h 46 min at 1 s, 13 h 53 min at 0.5 s); each takes
    // 32 bytes, so the model never holds more than 3.2 MB, reserved at the first poll.
    static constexpr qsizetype kCapacity = 100000;

    // A live trend keeps kCapacity polls; a recording opened for review is given room for all
    // of its rows.
    explicit TrendModel(qsizetype capacity = kCapacity) : m_capacity(capacity) {}
    qsizetype capacity() const { return m_capacity; }

    // Keeps the poll, dropping the oldest one when the ring is full. A time earlier than the
    // previous poll's (the clock set back) is taken as the previous poll's, so the times stay
    // in order.
    void append(const PollSample& sample);
    // The next poll follows a pause of the acquisition: the lines break before it, as at a gap,
    // without a reading of its own being counted as missed.
    void pauseBeforeNextPoll();
    // Forgets the polls and the markers.
    void clear();
    qsizetype size() const { return qsizetype(m_samples.size()); }
    bool isEmpty() const { return m_samples.empty(); }
    // Of the oldest and the newest poll kept; the model must not be empty.
    qint64 firstTime() const;
    qint64 lastTime() const;

    // The window `span` shows when it ends at `end` (the newest poll when following, the time
    // of the pause otherwise); all of it for TrendSpan::All.
    TimeWindow window(TrendSpan span, qint64 end) const;

    // The line of `series` in `window`: runs of points, split wherever a poll had no value for
    // the series (a fault or a missed poll), so a gap is never drawn as a value.
    QVector<QVector<QPointF>> segments(int series, TimeWindow window) const;
    // The same, thinned for a chart: when the window holds more than `maxPoints` polls, the time
    // from its first poll to 1 ms past its last is cut into maxPoints / 2 intervals of equal
    // length to the millisecond (interval k starts k · length / (maxPoints / 2) after the first
    // poll, rounded down), and each interval gives the lowest and the highest value of the
    // series in it, in the order they were taken, so no peak is lost. An interval without a
    // value is a gap; a gap shorter than an interval is not shown.
    QVector<QVector<QPointF>> segments(int series, TimeWindow window, qsizetype maxPoints) const;
    // The same for each of `series` (at its index), in one pass over the polls.
    std::array<QVector<QVector<QPointF>>, kTrendSeriesCount>
    segments(const QVector<int>& series, TimeWindow window, qsizetype maxPoints) const;

    // The lowest and highest value of `series` in `window`; none when they hold no value there.
    std::optional<ValueRange> valueRange(const QVector<int>& series, TimeWindow window) const;

    SeriesReading latest(int series) const;
    // What `series` read at `msecs`: the nearer poll's value between two polls with values, and
    // where the line breaks between them (a fault, a miss) the reason of the poll without one;
    // NoPoll outside the polls kept and in a pause.
    SeriesReading readingAt(int series, qint64 msecs) const;
    SeriesStatistics statistics(int series, TimeWindow window) const;
    // The same for each of `series` (at its index), in one pass over the polls.
    std::array<SeriesStatistics, kTrendSeriesCount> statistics(const QVector<int>& series,
                                                               TimeWindow window) const;

    // The polls in `window` as they were taken, oldest first, for an export of the window.
    QVector<PollSample> polls(TimeWindow window) const;
    // The times of the polls in `window` that came after a pause of the acquisition.
    QVector<qint64> pollsAfterPauses(TimeWindow window) const;

    // Markers are kept in time order; those older than the oldest poll kept go with it.
    void addMarker(const TrendMarker& marker);
    const QVector<TrendMarker>& markers() const { return m_markers; }
    QVector<TrendMarker> markers(TimeWindow window) const;

private:
    struct Sample {
        qint64 msecs;
        // Temperature registers in tenths, -2048 for a fault.
        std::array<qint16, kTrendSeriesCount> tenths;
        // Bit s set: the poll did not get series s; kPauseBit: a pause came before this poll.
        quint16 missed;
    };
    static_assert(sizeof(Sample) == 32, "the documented bound counts 32 bytes per poll");

    static constexpr quint16 kPauseBit = 1u << 15;

    const Sample& at(qsizetype index) const;
    // Index one past the newest poll at or before the window's end.
    qsizetype endOf(TimeWindow window) const;
    static bool hasValue(const Sample& sample, int series);
    // Index of the oldest poll at or after `msecs`.
    qsizetype firstAtOrAfter(qint64 msecs) const;

    qsizetype m_capacity;
    std::vector<Sample> m_samples;
    // Where the oldest poll lies once the ring is full.
    qsizetype m_oldest = 0;
    bool m_pauseBeforeNext = false;
    QVector<TrendMarker> m_markers;
};
