/*
 * Turns polls, markers and pauses into the lines of a recording, and finds the layout a header
 * line belongs to. The row builders gather field texts under their column names; lineOf then picks
 * them in the order of the layout and passes each through csvField, so the layout alone decides
 * which columns appear and where. The lists of layouts and wordings are built at first use and
 * shared from then on.
 */
#include "acquisition/csvrow.h"

#include "protocol/filetexts.h"
#include "protocol/textrules.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString temperatureField(const std::optional<qint16>& tenths) {
    // A fault and a missing register both give an empty field; statusOf is what tells the two
    // apart in the row.
    if (!tenths || *tenths == kFaultTemperature)
        return QString();
    return fileTenthsText(*tenths);
}

// The status's words as written, the sources of their translation in the context "CsvRow".
CsvStatusWording wordingOf(const std::function<QString(const char*)>& say) {
    // The order must be that of the members of CsvStatusWording: all are strings, so two swapped
    // entries would still compile and put the wrong reason in the file.
    return {say(QT_TRANSLATE_NOOP("CsvRow", "CH%1 错误")),
            say(QT_TRANSLATE_NOOP("CsvRow", "CH%1 无应答")),
            say(QT_TRANSLATE_NOOP("CsvRow", "通道温度无应答")),
            say(QT_TRANSLATE_NOOP("CsvRow", "模块温度错误")),
            say(QT_TRANSLATE_NOOP("CsvRow", "模块温度无应答")),
            say(QT_TRANSLATE_NOOP("CsvRow", "标记: ")),
            say(QT_TRANSLATE_NOOP("CsvRow", "暂停")),
            QStringLiteral("; ")};
}

QString statusOf(const PollSample& sample, const CsvStatusWording& words) {
    QStringList reasons;
    const auto& channels = sample.channelTenths;
    const bool noChannel =
        std::none_of(channels.begin(), channels.end(),
                     [](const std::optional<qint16>& t) { return t.has_value(); });
    if (noChannel)
        reasons.append(words.allChannelsMissed);
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::optional<qint16>& tenths = channels[channel - 1];
        // When no channel answered, the one reason above stands for all and neither branch
        // applies, since an empty optional never equals a value. With CH1 missing and CH3 at
        // fault, CH1's miss comes first, then CH3's fault.
        if (!tenths && !noChannel)
            reasons.append(words.channelMissed.arg(channel));
        else if (tenths == kFaultTemperature)
            reasons.append(words.channelFault.arg(channel));
    }
    if (!sample.moduleTenths)
        reasons.append(words.moduleMissed);
    else if (*sample.moduleTenths == kFaultTemperature)
        reasons.append(words.moduleFault);
    return reasons.join(words.separator);
}

// The line of `values` in the columns of `layout`; a column without a value stays empty.
QString lineOf(const CsvLayout& layout, const QHash<QString, QString>& values) {
    QStringList fields;
    for (const QString& column : layout)
        fields.append(csvField(values.value(column)));
    return fields.join(u',') + kLineEnd;
}

} // namespace

QString csvField(const QString& text) {
    const bool quoted =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoted)
        return text;
    QString escaped = text;
    // The inner quotes are doubled before the outer pair is added, which must stay single: a"b,c
    // becomes "a""b,c".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

CsvStatusWording csvStatusWording(Language language) {
    return wordingOf([language](const char* source) { return textIn(language, "CsvRow", source); });
}

CsvStatusWording currentCsvStatusWording() {
    return wordingOf(
        [](const char* source) { return QCoreApplication::translate("CsvRow", source); });
}

const QList<CsvStatusWording>& csvStatusWordings() {
    static const QList<CsvStatusWording> wordings = {csvStatusWording(Language::Chinese),
                                                     csvStatusWording(Language::English)};
    return wordings;
}

const QList<CsvLayout>& knownCsvLayouts() {
    static const QList<CsvLayout> layouts = [] {
        // These names are also the keys the row builders file their values under; a column spelt
        // differently here would be written empty.
        CsvLayout first = {QStringLiteral("time")};
        for (int channel = 1; channel <= kChannelCount; ++channel)
            first.append(QStringLiteral("CH%1").arg(channel));
        first << QStringLiteral("module") << QStringLiteral("status");
        return QList<CsvLayout>{first};
    }();
    return layouts;
}

std::optional<CsvLayout> csvLayoutOfHeader(const QByteArray& line, const QList<CsvLayout>& known) {
    // The line end goes, be it LF or CR LF; what remains must match a header exactly, so a line
    // with one column more or another order finds no layout.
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

QString csvRowLine(const PollSample& sample, const CsvLayout& layout,
                   const CsvStatusWording& words) {
    // A value whose column the layout does not name is left out of the line, as lineOf asks only
    // for the layout's columns.
    QHash<QString, QString> values = {
        {QStringLiteral("time"), fileTimestamp(sample.time)},
        {QStringLiteral("module"), temperatureField(sample.moduleTenths)},
        {QStringLiteral("status"), statusOf(sample, words)},
    };
    for (int channel = 1; channel <= kChannelCount; ++channel)
        values.insert(QStringLiteral("CH%1").arg(channel),
                      temperatureField(sample.channelTenths[channel - 1]));
    return lineOf(layout, values);
}

QString csvMarkerLine(const QDateTime& time, const QString& text, const CsvLayout& layout,
                      const CsvStatusWording& words) {
    // The text may hold commas, quotes or line breaks: lineOf has the whole status quoted, so it
    // stays one field.
    return lineOf(layout, {{QStringLiteral("time"), fileTimestamp(time)},
                           {QStringLiteral("status"), words.marker + text}});
}

QString csvPauseLine(const QDateTime& time, const CsvLayout& layout,
                     const CsvStatusWording& words) {
    return lineOf(layout, {{QStringLiteral("time"), fileTimestamp(time)},
                           {QStringLiteral("status"), words.pause}});
}
