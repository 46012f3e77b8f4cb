#include "acquisition/csvrow.h"

#include "protocol/filetexts.h"
#include "protocol/textrules.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString temperatureField(const std::optional<qint16>& tenths) {
    if (!tenths || *tenths == kFaultTemperature)
        return QString();
    return fileTenthsText(*tenths);
}

QString statusOf(const PollSample& sample) {
    QStringList reasons;
    const auto& channels = sample.channelTenths;
    const bool noChannel =
        std::none_of(channels.begin(), channels.end(),
                     [](const std::optional<qint16>& t) { return t.has_value(); });
    if (noChannel)
        reasons.append(QStringLiteral("通道温度无应答"));
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::optional<qint16>& tenths = channels[channel - 1];
        if (!tenths && !noChannel)
            reasons.append(QStringLiteral("CH%1 无应答").arg(channel));
        else if (tenths == kFaultTemperature)
            reasons.append(QStringLiteral("CH%1 错误").arg(channel));
    }
    if (!sample.moduleTenths)
        reasons.append(QStringLiteral("模块温度无应答"));
    else if (*sample.moduleTenths == kFaultTemperature)
        reasons.append(QStringLiteral("模块温度错误"));
    return reasons.join(QStringLiteral("; "));
}

} // namespace

QString csvField(const QString& text) {
    const bool quoted =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoted)
        return text;
    QString escaped = text;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

const QList<CsvLayout>& knownCsvLayouts() {
    static const QList<CsvLayout> layouts = [] {
        CsvLayout first = {QStringLiteral("time")};
        for (int channel = 1; channel <= kChannelCount; ++channel)
            first.append(QStringLiteral("CH%1").arg(channel));
        first << QStringLiteral("module") << QStringLiteral("status");
        return QList<CsvLayout>{first};
    }();
    return layouts;
}

std::optional<CsvLayout> csvLayoutOfHeader(const QByteArray& line, const QList<CsvLayout>& known) {
    const QByteArray header = line.trimmed();
    for (const CsvLayout& layout : known) {
        if (header == layout.join(u',').toUtf8())
            return layout;
    }
    return std::nullopt;
}

QString csvHeaderLine(const CsvLayout& layout) {
    return layout.join(u',') + kLineEnd;
}

QString csvRowLine(const PollSample& sample, const CsvLayout& layout) {
    QHash<QString, QString> values = {
        {QStringLiteral("time"), fileTimestamp(sample.time)},
        {QStringLiteral("module"), temperatureField(sample.moduleTenths)},
        {QStringLiteral("status"), statusOf(sample)},
    };
    for (int channel = 1; channel <= kChannelCount; ++channel)
        values.insert(QStringLiteral("CH%1").arg(channel),
                      temperatureField(sample.channelTenths[channel - 1]));
    QStringList fields;
    for (const QString& column : layout)
        fields.append(csvField(values.value(column)));
    return fields.join(u',') + kLineEnd;
}

QString csvMarkerPrefix() {
    return QStringLiteral("标记: ");
}

QString csvMarkerLine(const QDateTime& time, const QString& text, const CsvLayout& layout) {
    QStringList fields;
    for (const QString& column : layout) {
        if (column == QLatin1String("time"))
            fields.append(csvField(fileTimestamp(time)));
        else if (column == QLatin1String("status"))
            fields.append(csvField(csvMarkerPrefix() + text));
        else
            fields.append(QString());
    }
    return fields.join(u',') + kLineEnd;
}
