/*
 * Turns a commissioning record into two outputs: a printable HTML sheet in a chosen language and
 * an indented JSON object. Whether the record holds a calibration decides the middle of both: with
 * one, its result fills it; without one, the settings and temperatures of the module map do, and
 * the sheet adds the last apply. The sheet grows section by section from helpers that return
 * finished HTML, and plain text is escaped where it enters that markup. A Texts object made from
 * the language is passed down to whatever needs words. Without a calibration both outputs walk the
 * same list of map rows, so they cover the same quantities.
 */
#include "profiles/commissioningrecord.h"

#include "profiles/calibrationjson.h"
#include "protocol/filetexts.h"
#include "protocol/sensortypes.h"
#include "protocol/textrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>

#include <cmath>

namespace {

// The record's own texts in the language it is made in.
class Texts {
public:
    explicit Texts(Language language) : m_language(language) {}
    // The source is the Chinese text itself, wrapped in QT_TRANSLATE_NOOP by the callers so that
    // Qt's lupdate collects it. The context named there and the one named here must stay the same
    // string, or the lookup finds no translation.
    QString operator()(const char* source) const {
        return textIn(m_language, "CommissioningRecord", source);
    }
    // A caption of the module map's, which the window's translation carries.
    QString mapText(std::string_view label) const {
        // data() hands over a bare pointer without the view's length, so a label has to be
        // followed by a terminating zero, as a view of a whole string literal is.
        return textIn(m_language, "ModuleMap", label.data());
    }
    // A field's name and an apply's outcome, in the record's language.
    QString field(ProfileField field) const { return fieldLabel(field, m_language); }
    QString outcome(FieldOutcome outcome) const { return outcomeText(outcome, m_language); }
    // A text the rest of the program made in Chinese (an apply's outcome, a failed request).
    QString programText(const QString& text) const {
        // The local keeps the UTF-8 bytes alive while constData() is in use. The text is known
        // only at run time, so lupdate finds nothing to collect here: the strings that arrive need
        // their own entries in this context.
        const QByteArray source = text.toUtf8();
        return textIn(m_language, "CommissioningRecord", source.constData());
    }

private:
    Language m_language;
};

QString escaped(const QString& text) {
    // The escape comes before the line breaks are replaced; the other way round, the break tags
    // would be escaped too and printed as letters.
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// The attributes go into the tag as they stand, straight after its name, so they must begin with a
// space and already be valid HTML. The two-argument arg() fills both places in one pass, so a "%1"
// typed into a tag or a customer's name is printed as it is instead of being taken for a place to
// fill.
QString cell(const QString& text, const QString& attributes = QString()) {
    return QStringLiteral("<td%1>%2</td>").arg(attributes, escaped(text));
}

QString headerCell(const QString& text, const QString& attributes = QString()) {
    return QStringLiteral("<th align=\"left\"%1>%2</th>").arg(attributes, escaped(text));
}

// Expects cells already wrapped by cell() or headerCell(); a bare text passed here would reach the
// page without being escaped.
QString row(const QStringList& cells) {
    return QStringLiteral("<tr>") + cells.join(QString()) + QStringLiteral("</tr>\n");
}

// A full-width table; its columns share the page as their contents ask, each wrapping what does
// not fit.
QString table(const QString& rows) {
    return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                          "width=\"100%\">\n") +
           rows + QStringLiteral("</table>\n");
}

QString heading(const QString& text) {
    return QStringLiteral("<h3>%1</h3>\n").arg(escaped(text));
}

// The record's note passes through here, so its line breaks survive as breaks on the sheet.
QString paragraph(const QString& text) {
    return QStringLiteral("<p>%1</p>\n").arg(escaped(text));
}

// Pairs of a caption and its value, two pairs a row.
QString fieldTable(const QVector<std::pair<QString, QString>>& fields) {
    QString rows;
    // Eight fields give four full rows. Seven give three, then a fourth whose right half is one
    // empty cell spanning two columns, so that each row covers four columns.
    for (qsizetype index = 0; index < fields.size(); index += 2) {
        // The widths of a row add up to the table's: 18 + 32 + 18 + 32 = 100 percent.
        QStringList cells = {headerCell(fields[index].first, QStringLiteral(" width=\"18%\"")),
                             cell(fields[index].second, QStringLiteral(" width=\"32%\""))};
        if (index + 1 < fields.size())
            cells << headerCell(fields[index + 1].first, QStringLiteral(" width=\"18%\""))
                  << cell(fields[index + 1].second, QStringLiteral(" width=\"32%\""));
        else
            cells << cell(QString(), QStringLiteral(" colspan=\"2\""));
        rows += row(cells);
    }
    return table(rows);
}

QString settingText(const Texts& say, const ModuleReading& reading, ProfileField field) {
    // No value means the setting was not read, which is kept apart from a setting that was read as
    // 0.
    const std::optional<int> value = fieldValue(reading, field);
    return value ? fieldValueText(field, *value)
                 : say(QT_TRANSLATE_NOOP("CommissioningRecord", "未读取"));
}

QString temperatureCell(const Texts& say, const std::optional<qint16>& tenths) {
    if (!tenths)
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "无应答"));
    // The fault value arrives as an ordinary number in the register, so it has to be caught before
    // the formatting below, which would print it as a temperature.
    if (*tenths == kFaultTemperature)
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "错误"));
    return fileTenthsText(*tenths);
}

// The rows of the module map the record of readings holds, in the map's order: the settings and
// the temperatures, those of one register or the channel quantities.
QVector<int> recordedRows(bool channels) {
    QVector<int> found;
    for (int quantity = 0; quantity < ModuleMap::kQuantityCount; ++quantity) {
        // Quantities that are neither writable nor temperatures are left out. valueCell() and
        // addReading() rely on this: they take whatever is not writable in these rows for a
        // temperature without looking at its codec, so a further kind of row let in here needs a
        // case in both.
        const bool held = ModuleMap::isWritable(quantity) ||
                          ModuleMap::quantity(quantity).codec == ModuleMap::Codec::Temperature;
        if (held && ModuleMap::isChannelQuantity(quantity) == channels)
            found.append(quantity);
    }
    return found;
}

QString recordLabel(const Texts& say, int quantity) {
    return say.mapText(ModuleMap::quantity(quantity).recordLabel);
}

// The text of a quantity's cell; `channel` 0 for one of one register.
QString valueCell(const Texts& say, const CommissioningRecord& record, int quantity, int channel) {
    // Takes quantities from recordedRows() only. Channels count from 1 while the array counts from
    // 0, so CH1 is channelTenths[0]; channel 0 picks the module's own temperature.
    if (ModuleMap::isWritable(quantity))
        return settingText(say, record.configuration, {quantity, channel});
    return temperatureCell(say,
                           channel == 0 ? record.moduleTenths : record.channelTenths[channel - 1]);
}

QString dash() {
    return QStringLiteral("—");
}

// Degrees from tenths with the given decimals and a sign where asked: "23.46", "+0.12".
QString degrees(double tenths, int decimals, bool signed_ = false) {
    // With two decimals the limit below is 0.005 degrees: -0.04 tenths is -0.004 degrees, falls
    // under it and prints as "0.00". A value at or above the limit is left for QString::number to
    // round.
    const double value = tenths / 10.0;
    // -0.00 reads as a fault of the sheet; a mean that rounds to zero is zero.
    const double shown = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    QString text = QString::number(shown, 'f', decimals);
    // The sign is decided on the value after it was set to zero, so 0.004 degrees gets no plus,
    // while 1.2 tenths gives "+0.12". A negative number already brings its minus.
    if (signed_ && shown > 0)
        text.prepend(u'+');
    return text;
}

QString optionalTenths(const std::optional<int>& tenths) {
    return tenths ? fileTenthsText(*tenths) : dash();
}

QString verdictText(const Texts& say, const std::optional<bool>& passed) {
    // No verdict means the channel was not judged, which must not read as a failure.
    if (!passed)
        return dash();
    return *passed ? say(QT_TRANSLATE_NOOP("CommissioningRecord", "合格"))
                   : say(QT_TRANSLATE_NOOP("CommissioningRecord", "不合格"));
}

// A measurement's reading and error, or why it has none.
std::pair<QString, QString> measurementCells(const Texts& say, const ChannelMeasurement& m) {
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a state added later. Q_UNREACHABLE() is a promise to the compiler: a value outside the
    // enumeration is undefined behaviour, here and in the other switches of this kind below.
    switch (m.state) {
    case ChannelMeasurement::NotMeasured:
        return {dash(), dash()};
    case ChannelMeasurement::Stable:
        // The mean of a stable window can fall between tenths, hence two decimals: 234.6 tenths
        // gives "23.46". The error carries its sign to show which way the channel reads off.
        return {degrees(m.meanTenths, 2), degrees(m.errorTenths, 2, true)};
    case ChannelMeasurement::Unstable:
        return {say(QT_TRANSLATE_NOOP("CommissioningRecord", "不稳定")), dash()};
    case ChannelMeasurement::Fault:
        return {say(QT_TRANSLATE_NOOP("CommissioningRecord", "错误")), dash()};
    }
    Q_UNREACHABLE();
}

QString typeText(const std::optional<int>& code) {
    const QStringList& letters = SensorTypes::typeTexts();
    // The code is used as an index into the list of type texts, so its range is tested first; a
    // missing code and one the list does not reach both show a dash.
    if (!code || *code < 0 || *code >= letters.size())
        return dash();
    return letters[*code];
}

// What became of a channel's offset, when it is more than its columns say.
QString adjustmentRemark(const Texts& say, const ChannelCalibration& channel) {
    // An empty text means there is nothing to add, and calibrationSection() then prints no remark
    // for the channel.
    switch (channel.adjustment) {
    case ChannelCalibration::Adjustment::NotTouched:
    case ChannelCalibration::Adjustment::WrittenAndVerified:
        return QString();
    case ChannelCalibration::Adjustment::OutOfRange:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "超出偏移范围, 偏移值未写入"));
    // The change is filled in after the translation is looked up, so a translation has to keep the
    // %1. A change of 8 tenths reads "+0.80".
    case ChannelCalibration::Adjustment::Restored:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord",
                                     "模块未按预期响应调整 (误差变化 %1 ℃), 已恢复校前偏移值"))
            .arg(degrees(channel.restoredErrorChangeTenths, 2, true));
    case ChannelCalibration::Adjustment::NotVerified:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "偏移值已写入但未经回读确认"));
    }
    Q_UNREACHABLE();
}

QString modeText(const Texts& say, CalibrationMode mode) {
    switch (mode) {
    case CalibrationMode::CheckOnly:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "仅检查"));
    case CalibrationMode::CheckAndAdjust:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "检查并调整"));
    }
    Q_UNREACHABLE();
}

QString endingText(const Texts& say, const CalibrationResult& result) {
    switch (result.ending) {
    case CalibrationResult::Ending::Completed:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "完成"));
    case CalibrationResult::Ending::Cancelled:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "已取消"));
    case CalibrationResult::Ending::PortClosed:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "串口已关闭"));
    // The failure is optional, so a dash stands in when none was recorded. Its text is made in
    // Chinese and goes through programText() to reach the sheet's language.
    case CalibrationResult::Ending::RequestFailed:
        return say(QT_TRANSLATE_NOOP("CommissioningRecord", "请求失败: %1"))
            .arg(result.failure ? say.programText(failureText(*result.failure)) : dash());
    }
    Q_UNREACHABLE();
}

// The minute is what a sheet is signed for; the seconds and the zone are in the JSON and the
// file's name.
QString sheetTime(const QDateTime& time) {
    // The time is converted to the zone of the computer that makes the sheet, so one record can
    // print different hours on machines set to different zones.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString ambientText(const Texts& say, const std::optional<int>& tenths) {
    return tenths ? fileTenthsText(*tenths) : say(QT_TRANSLATE_NOOP("CommissioningRecord", "未测"));
}

QString sheetSection(const Texts& say, const CommissioningRecord& record) {
    const RecordSheet& sheet = record.sheet;
    // Eight pairs fill four rows of the table; their order here is the reading order, left to
    // right and then down.
    return fieldTable({
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "工具版本")), record.tool},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "日期时间")), sheetTime(record.takenAt)},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "客户")), sheet.customer},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "项目")), sheet.project},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "机柜")), sheet.cabinet},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "位号")), sheet.tag},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "技术员")), sheet.technician},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "环境温度(℃)")),
         ambientText(say, sheet.ambientTenths)},
    });
}

QString identitySection(const Texts& say, const CommissioningRecord& record) {
    QVector<std::pair<QString, QString>> fields = {
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "串口")),
         QStringLiteral("%1, %2 bit/s").arg(record.port).arg(record.portBaud)},
    };
    // Only the quantities of one register belong here, as channel 0. A record made by
    // recordOfCalibration() has no module temperature set, so without the skip below the sheet
    // would claim that the module did not answer.
    for (int quantity : recordedRows(false)) {
        // The module's temperature is a reading, shown with the others where there are readings.
        if (record.calibration && !ModuleMap::isWritable(quantity))
            continue;
        fields.append({recordLabel(say, quantity), valueCell(say, record, quantity, 0)});
    }
    return heading(say(QT_TRANSLATE_NOOP("CommissioningRecord", "模块"))) + fieldTable(fields);
}

QString referenceSection(const Texts& say, const RecordSheet& sheet) {
    return heading(say(QT_TRANSLATE_NOOP("CommissioningRecord", "参考仪器"))) +
           fieldTable({
               {say(QT_TRANSLATE_NOOP("CommissioningRecord", "厂家/型号")), sheet.referenceModel},
               {say(QT_TRANSLATE_NOOP("CommissioningRecord", "序列号")), sheet.referenceSerial},
               {say(QT_TRANSLATE_NOOP("CommissioningRecord", "证书编号")),
                sheet.referenceCertificate},
               {say(QT_TRANSLATE_NOOP("CommissioningRecord", "有效期至")), sheet.referenceDue},
           });
}

// To be called only for a record that holds a calibration, as commissioningRecordText() does: the
// optional is dereferenced without a test.
QString calibrationSection(const Texts& say, const CommissioningRecord& record) {
    const CalibrationResult& result = *record.calibration;
    const StabilityRule& rule = result.settings.stability;
    QString html = heading(say(QT_TRANSLATE_NOOP("CommissioningRecord", "通道校准")));
    html += fieldTable({
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "方式")),
         modeText(say, result.settings.mode)},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "稳定判据")),
         say(QT_TRANSLATE_NOOP("CommissioningRecord", "最近 %1 次读数极差 ≤ %2 ℃"))
             .arg(rule.count)
             .arg(fileTenthsText(rule.spanTenths))},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "开始")), sheetTime(result.startedAt)},
        {say(QT_TRANSLATE_NOOP("CommissioningRecord", "结束")),
         sheetTime(result.endedAt) + QStringLiteral(", ") + endingText(say, result)},
    });

    // The header takes two rows. Five captions span both, and three groups span 3 + 2 + 3 columns,
    // thirteen in all; the second row supplies the eight captions under the groups. The channel
    // rows below list thirteen cells in the same order, so a column added or moved has to change
    // in all three places.
    const QString spanTwo = QStringLiteral(" rowspan=\"2\"");
    QString rows = row({
        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "通道")), spanTwo),
        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "位号")), spanTwo),
        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "类型")), spanTwo),
        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "参考值(℃)")), spanTwo),
        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "允差(±℃)")), spanTwo),
        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "校前")),
                   QStringLiteral(" colspan=\"3\"")),
        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "偏移值(℃)")),
                   QStringLiteral(" colspan=\"2\"")),
        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "校后")),
                   QStringLiteral(" colspan=\"3\"")),
    });
    const QString reading = say(QT_TRANSLATE_NOOP("CommissioningRecord", "读数"));
    const QString error = say(QT_TRANSLATE_NOOP("CommissioningRecord", "误差"));
    const QString verdict = say(QT_TRANSLATE_NOOP("CommissioningRecord", "结论"));
    rows += row({headerCell(reading), headerCell(error), headerCell(verdict),
                 headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "校前"))),
                 headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "校后"))),
                 headerCell(reading), headerCell(error), headerCell(verdict)});

    // Remarks are gathered while the rows are built and printed as paragraphs under the table,
    // since a sentence would not fit its narrow columns.
    QStringList remarks;
    for (const ChannelCalibration& channel : result.channels) {
        // Each side is worded on its own, so a channel with as-found readings but no as-left
        // measurement shows values on the left and dashes on the right.
        const auto [foundReading, foundError] = measurementCells(say, channel.asFound);
        const auto [leftReading, leftError] = measurementCells(say, channel.asLeft);
        // The channel number comes from the result and indexes the fixed list of tags, so its
        // range is tested in the tag's cell; a number outside it gets an empty tag and keeps its
        // row.
        rows += row({
            cell(QStringLiteral("CH%1").arg(channel.channel)),
            cell(channel.channel >= 1 && channel.channel <= kChannelCount
                     ? record.sheet.channelTags[std::size_t(channel.channel - 1)]
                     : QString()),
            cell(typeText(channel.typeCode)),
            cell(fileTenthsText(channel.referenceTenths)),
            cell(fileTenthsText(channel.toleranceTenths)),
            cell(foundReading),
            cell(foundError),
            cell(verdictText(say, channel.passedAsFound())),
            cell(optionalTenths(channel.offsetBeforeTenths)),
            cell(optionalTenths(channel.offsetAfterTenths)),
            cell(leftReading),
            cell(leftError),
            cell(verdictText(say, channel.passedAsLeft())),
        });
        if (const QString remark = adjustmentRemark(say, channel); !remark.isEmpty())
            remarks.append(QStringLiteral("CH%1: %2").arg(channel.channel).arg(remark));
    }
    // The channel table's own, smaller type: thirteen columns share the page's width.
    html += QStringLiteral("<div style=\"font-size:8.5pt\">") + table(rows) +
            QStringLiteral("</div>\n");
    for (const QString& remark : remarks)
        html += paragraph(remark);
    // The overall verdict comes from the result itself and is not worked out from the rows above.
    // Unlike a channel's verdict it has no dash: it reads either pass or fail.
    html += QStringLiteral("<p><b>%1: %2</b></p>\n")
                .arg(escaped(say(QT_TRANSLATE_NOOP("CommissioningRecord", "总结论"))),
                     escaped(result.passed()
                                 ? say(QT_TRANSLATE_NOOP("CommissioningRecord", "合格"))
                                 : say(QT_TRANSLATE_NOOP("CommissioningRecord", "不合格"))));
    return html;
}

QString readingsSection(const Texts& say, const CommissioningRecord& record) {
    QString html = heading(say(QT_TRANSLATE_NOOP("CommissioningRecord", "通道")));
    QStringList header = {headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "通道"))),
                          headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "位号")))};
    // The header and the channel rows both walk recordedRows(true) after the same two leading
    // columns, which is what keeps each caption above its values.
    for (int quantity : recordedRows(true))
        header.append(headerCell(recordLabel(say, quantity)));
    QString rows = row(header);
    // Each channel gets its row whether or not it answered; missing values are worded by
    // valueCell().
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        QStringList cells = {cell(QStringLiteral("CH%1").arg(channel)),
                             cell(record.sheet.channelTags[std::size_t(channel - 1)])};
        for (int quantity : recordedRows(true))
            cells.append(cell(valueCell(say, record, quantity, channel)));
        rows += row(cells);
    }
    return html + table(rows);
}

// The fields the apply changed or failed on; the others held the profile's value already.
QString applySection(const Texts& say, const QVector<FieldResult>& results) {
    QString html = heading(say(QT_TRANSLATE_NOOP("CommissioningRecord", "最近一次写入配置")));
    // No results at all and results that all matched are told apart: the first prints "无", the
    // second says that nothing had to be written.
    if (results.isEmpty())
        return html + paragraph(say(QT_TRANSLATE_NOOP("CommissioningRecord", "无")));
    QString rows = row({headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "项目"))),
                        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "配置值"))),
                        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "回读值"))),
                        headerCell(say(QT_TRANSLATE_NOOP("CommissioningRecord", "结果")))});
    bool anyListed = false;
    for (const FieldResult& result : results) {
        // Only fields with this outcome are left out, which is what lets the closing sentence say
        // that the unlisted fields match the profile.
        if (result.outcome == FieldOutcome::Same)
            continue;
        anyListed = true;
        rows +=
            row({cell(say.field(result.field)), cell(fieldValueText(result.field, result.wanted)),
                 cell(result.after ? fieldValueText(result.field, *result.after)
                                   : say(QT_TRANSLATE_NOOP("CommissioningRecord", "未读取"))),
                 cell(say.outcome(result.outcome))});
    }
    if (!anyListed)
        return html + paragraph(say(
                          QT_TRANSLATE_NOOP("CommissioningRecord", "全部字段与配置相同, 未写入")));
    return html + table(rows) +
           paragraph(say(QT_TRANSLATE_NOOP("CommissioningRecord", "未列出的字段与配置相同")));
}

QString signatureSection(const Texts& say) {
    // A non-breaking space keeps the cells to be signed from being empty. It is already an HTML
    // entity and goes in unescaped, or its letters would be printed.
    const QString line = QStringLiteral("&nbsp;");
    // The second place is used twice, for the signature and for the date. The widths add up to the
    // page: 18 + 42 + 10 + 30 percent.
    const auto signatureRow = [&](const QString& who) {
        return QStringLiteral("<tr><th align=\"left\" width=\"18%\">%1</th>"
                              "<td width=\"42%\" height=\"40\">%2</td>"
                              "<th align=\"left\" width=\"10%\">%3</th>"
                              "<td width=\"30%\">%2</td></tr>\n")
            .arg(escaped(who), line,
                 escaped(say(QT_TRANSLATE_NOOP("CommissioningRecord", "日期"))));
    };
    return heading(say(QT_TRANSLATE_NOOP("CommissioningRecord", "签字"))) +
           table(signatureRow(say(QT_TRANSLATE_NOOP("CommissioningRecord", "技术员签字"))) +
                 signatureRow(say(QT_TRANSLATE_NOOP("CommissioningRecord", "客户签字"))));
}

QJsonValue optionalText(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue optionalDegrees(const std::optional<int>& tenths) {
    return tenths ? QJsonValue(fileTenthsText(*tenths).toDouble()) : QJsonValue(QJsonValue::Null);
}

QJsonObject sheetJson(const RecordSheet& sheet) {
    // An empty tag becomes null instead of being dropped, so the position in the array still tells
    // the channel: the first entry is CH1. The other texts of the sheet are written as they are,
    // an empty one as an empty string.
    QJsonArray tags;
    for (const QString& tag : sheet.channelTags)
        tags.append(optionalText(tag));
    return {
        {QStringLiteral("customer"), sheet.customer},
        {QStringLiteral("project"), sheet.project},
        {QStringLiteral("cabinet"), sheet.cabinet},
        {QStringLiteral("tag"), sheet.tag},
        {QStringLiteral("technician"), sheet.technician},
        {QStringLiteral("reference_model"), sheet.referenceModel},
        {QStringLiteral("reference_serial"), sheet.referenceSerial},
        {QStringLiteral("reference_certificate"), sheet.referenceCertificate},
        {QStringLiteral("reference_due"), sheet.referenceDue},
        {QStringLiteral("ambient"), optionalDegrees(sheet.ambientTenths)},
        {QStringLiteral("channel_tags"), tags},
    };
}

// A temperature register in degrees: null for a fault (its "_fault" key says so) and for no
// reply.
QJsonValue temperatureJson(const std::optional<qint16>& tenths) {
    if (!tenths || *tenths == kFaultTemperature)
        return QJsonValue::Null;
    return fileTenthsText(*tenths).toDouble();
}

// Gives false for no reply, so the two keys together tell the cases apart: null with false is no
// reply, null with true is a sensor fault.
bool isFault(const std::optional<qint16>& tenths) {
    return tenths && *tenths == kFaultTemperature;
}

// The module as read, under the keys of the module map, as the profile file and qx40ctl name
// them; a temperature row is followed by its "_fault" key.
void addReading(QJsonObject& object, const CommissioningRecord& record) {
    for (int row : recordedRows(false) + recordedRows(true)) {
        const QString key = QString::fromLatin1(ModuleMap::quantity(row).key);
        // Holds because recordedRows() lets in nothing but writable quantities and temperatures.
        const bool temperature = !ModuleMap::isWritable(row);
        if (!ModuleMap::isChannelQuantity(row)) {
            if (temperature) {
                object.insert(key, temperatureJson(record.moduleTenths));
                object.insert(key + QStringLiteral("_fault"), isFault(record.moduleTenths));
            } else {
                const std::optional<int> value = fieldValue(record.configuration, {row});
                // A setting of one register is written as its plain number, where the sheet shows
                // the text fieldValueText() makes of it.
                object.insert(key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
            }
            continue;
        }
        QJsonArray values;
        QJsonArray faults;
        // Both arrays get one entry per channel even where nothing was read, so the same position
        // means the same channel in the values and in the faults.
        for (int channel = 1; channel <= kChannelCount; ++channel) {
            if (temperature) {
                const std::optional<qint16>& tenths = record.channelTenths[channel - 1];
                values.append(temperatureJson(tenths));
                faults.append(isFault(tenths));
                continue;
            }
            const ProfileField field{row, channel};
            // A setting that was not read is null, a type is its letter, and the remaining channel
            // settings are taken as tenths and written in degrees, so 5 becomes 0.5. A channel
            // setting in another unit would need its own branch.
            const std::optional<int> value = fieldValue(record.configuration, field);
            if (!value)
                values.append(QJsonValue::Null);
            else if (ModuleMap::quantity(row).codec == ModuleMap::Codec::TypeLetter)
                values.append(typeText(value));
            else
                values.append(fileTenthsText(*value).toDouble());
        }
        object.insert(key, values);
        if (temperature)
            object.insert(key + QStringLiteral("_fault"), faults);
    }
}

} // namespace

// Copies what the result knows and dates the record by the end of the run. The sheet's fields, the
// note, the temperatures and the last apply are not set here; the temperatures and the apply are
// not shown on a calibration sheet.
CommissioningRecord recordOfCalibration(const CalibrationResult& result, const QString& tool) {
    CommissioningRecord record;
    record.tool = tool;
    record.takenAt = result.endedAt;
    record.port = result.port;
    record.portBaud = result.portBaud;
    record.configuration = result.configuration;
    record.calibration = result;
    return record;
}

RecordText commissioningRecordText(const CommissioningRecord& record, Language language) {
    const Texts say(language);
    RecordText text;
    text.title = record.calibration ? say(QT_TRANSLATE_NOOP("CommissioningRecord", "通道校准记录"))
                                    : say(QT_TRANSLATE_NOOP("CommissioningRecord", "模块调试记录"));
    // The two places for the page and the page count are left unfilled in the returned text, since
    // the number of pages is not known until the sheet is laid out.
    text.pageNumber = say(QT_TRANSLATE_NOOP("CommissioningRecord", "第 %1 页 / 共 %2 页"));

    // arg() is used on this opening part only, where the title fills both places. The sections are
    // appended afterwards, so percent signs in their texts are never taken for places to fill.
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                  "<body>\n<h2>%1</h2>\n")
                       .arg(escaped(text.title));
    html += sheetSection(say, record);
    html += identitySection(say, record);
    html += referenceSection(say, record.sheet);
    // The one choice between the two kinds of sheet; calibrationSection() depends on this test.
    html += record.calibration ? calibrationSection(say, record) : readingsSection(say, record);
    html += heading(say(QT_TRANSLATE_NOOP("CommissioningRecord", "备注")));
    html += paragraph(record.note.isEmpty() ? say(QT_TRANSLATE_NOOP("CommissioningRecord", "无"))
                                            : record.note);
    if (!record.calibration)
        html += applySection(say, record.lastApply);
    html += signatureSection(say);
    html += QStringLiteral("</body></html>\n");
    text.html = html;
    return text;
}

QByteArray commissioningRecordJson(const CommissioningRecord& record, Language language) {
    QJsonObject object;
    // A calibration brings its own object and the shared keys are added to it below; insert()
    // replaces a key that is already there, so those keys win over any of the same name.
    if (record.calibration) {
        object = calibrationResultJson(*record.calibration);
    } else {
        object.insert(QStringLiteral("tool"), record.tool);
        object.insert(QStringLiteral("port"), record.port);
        object.insert(QStringLiteral("port_baud"), record.portBaud);
        addReading(object, record);
    }
    object.insert(QStringLiteral("taken_at"), fileTimestamp(record.takenAt));
    object.insert(QStringLiteral("sheet"), sheetJson(record.sheet));
    object.insert(QStringLiteral("note"), record.note);
    // The language is only named here; it does not change the other values, so the JSON reads the
    // same whichever language the sheet is printed in.
    object.insert(QStringLiteral("language"), languageKey(language));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
