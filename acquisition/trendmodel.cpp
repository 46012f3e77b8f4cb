#include "acquisition/trendmodel.h"

#include "protocol/textrules.h"

#include <algorithm>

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
    Q_UNREACHABLE();
}

double celsius(qint16 tenths) {
    return tenths / 10.0;
}

} // namespace

void TrendModel::append(const PollSample& sample) {
    Sample kept{sample.time.toMSecsSinceEpoch(), {}, 0};
    if (!isEmpty())
        kept.msecs = std::max(kept.msecs, lastTime());
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        const std::optional<qint16>& tenths =
            series == kModuleSeries ? sample.moduleTenths : sample.channelTenths[series];
        if (tenths)
            kept.tenths[series] = *tenths;
        else
            kept.missed |= quint16(1u << series);
    }
    if (m_samples.capacity() < size_t(kCapacity))
        m_samples.reserve(kCapacity);
    if (size() < kCapacity) {
        m_samples.push_back(kept);
        return;
    }
    m_samples[m_oldest] = kept;
    m_oldest = (m_oldest + 1) % kCapacity;
}

void TrendModel::clear() {
    m_samples.clear();
    m_oldest = 0;
}

const TrendModel::Sample& TrendModel::at(qsizetype index) const {
    return m_samples[(m_oldest + index) % size()];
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
    if (span == TrendSpan::All)
        return {isEmpty() ? end : std::min(firstTime(), end), end};
    return {end - spanMsecs(span), end};
}

QVector<QVector<QPointF>> TrendModel::segments(int series, TimeWindow window) const {
    Q_ASSERT(series >= 0 && series < kTrendSeriesCount);
    QVector<QVector<QPointF>> lines;
    bool inGap = true;
    for (qsizetype i = firstAtOrAfter(window.from); i < size() && at(i).msecs <= window.to; ++i) {
        const Sample& sample = at(i);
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
    if (sample.missed & (1u << series))
        return {SeriesReading::Missed};
    if (sample.tenths[series] == kFaultTemperature)
        return {SeriesReading::Fault};
    return {SeriesReading::Value, celsius(sample.tenths[series])};
}
