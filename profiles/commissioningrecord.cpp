#include "profiles/commissioningrecord.h"

#include "protocol/filetexts.h"
#include "protocol/textrules.h"

#include <QStringList>

namespace {

const QString kUnknown = QStringLiteral("未读取");

QString cell(const QString& text) {
    return QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
}

QString headerCell(const QString& text) {
    return QStringLiteral("<th align=\"left\">%1</th>").arg(text.toHtmlEscaped());
}

QString row(const QStringList& cells) {
    return QStringLiteral("<tr>") + cells.join(QString()) + QStringLiteral("</tr>\n");
}

QString table(const QString& rows) {
    return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                          "width=\"100%\">\n") +
           rows + QStringLiteral("</table>\n");
}

QString settingText(const ModuleReading& reading, ProfileField field) {
    const std::optional<int> value = fieldValue(reading, field);
    return value ? fieldValueText(field, *value) : kUnknown;
}

QString temperatureCell(const std::optional<qint16>& tenths) {
    if (!tenths)
        return QStringLiteral("无应答");
    if (*tenths == kFaultTemperature)
        return QStringLiteral("错误");
    return fileTenthsText(*tenths);
}

// The rows of the module map the record holds, in the map's order: the settings and the
// temperatures, those of one register or the channel quantities.
QVector<int> recordedRows(bool channels) {
    QVector<int> found;
    for (int quantity = 0; quantity < ModuleMap::kQuantityCount; ++quantity) {
        const bool held = ModuleMap::isWritable(quantity) ||
                          ModuleMap::quantity(quantity).codec == ModuleMap::Codec::Temperature;
        if (held && ModuleMap::isChannelQuantity(quantity) == channels)
            found.append(quantity);
    }
    return found;
}

QString recordLabel(int quantity) {
    const std::u16string_view label = ModuleMap::quantity(quantity).recordLabel;
    return QString::fromUtf16(label.data(), qsizetype(label.size()));
}

// The text of a quantity's cell; `channel` 0 for one of one register.
QString valueCell(const CommissioningRecord& record, int quantity, int channel) {
    if (ModuleMap::isWritable(quantity))
        return settingText(record.configuration, {quantity, channel});
    return temperatureCell(channel == 0 ? record.moduleTenths : record.channelTenths[channel - 1]);
}

// The fields the apply changed or failed on; the others held the profile's value already.
QString applySection(const QVector<FieldResult>& results) {
    QString rows = row({headerCell(QStringLiteral("项目")), headerCell(QStringLiteral("配置值")),
                        headerCell(QStringLiteral("回读值")), headerCell(QStringLiteral("结果"))});
    bool anyListed = false;
    for (const FieldResult& result : results) {
        if (result.outcome == FieldOutcome::Same)
            continue;
        anyListed = true;
        rows +=
            row({cell(fieldLabel(result.field)), cell(fieldValueText(result.field, result.wanted)),
                 cell(result.after ? fieldValueText(result.field, *result.after) : kUnknown),
                 cell(outcomeText(result.outcome))});
    }
    if (!anyListed)
        return QStringLiteral("<p>全部字段与配置相同, 未写入</p>\n");
    return table(rows) + QStringLiteral("<p>未列出的字段与配置相同</p>\n");
}

} // namespace

QString commissioningRecordHtml(const CommissioningRecord& record) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\">"
                                  "<title>模块调试记录</title></head><body>\n"
                                  "<h2>模块调试记录</h2>\n");

    QString rows;
    const auto addLine = [&rows](const QString& label, const QString& value) {
        rows += row({headerCell(label), cell(value)});
    };
    addLine(QStringLiteral("工具版本"), record.tool);
    addLine(QStringLiteral("日期时间"), fileTimestamp(record.takenAt));
    addLine(QStringLiteral("串口"),
            QStringLiteral("%1, %2 bit/s").arg(record.port).arg(record.portBaud));
    for (int quantity : recordedRows(false))
        addLine(recordLabel(quantity), valueCell(record, quantity, 0));
    html += table(rows);

    html += QStringLiteral("<h3>通道</h3>\n");
    QStringList header = {headerCell(QStringLiteral("通道"))};
    for (int quantity : recordedRows(true))
        header.append(headerCell(recordLabel(quantity)));
    rows = row(header);
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        QStringList cells = {cell(QStringLiteral("CH%1").arg(channel))};
        for (int quantity : recordedRows(true))
            cells.append(cell(valueCell(record, quantity, channel)));
        rows += row(cells);
    }
    html += table(rows);

    html += QStringLiteral("<h3>备注</h3>\n<p>%1</p>\n")
                .arg(record.note.isEmpty()
                         ? QStringLiteral("无")
                         : record.note.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));

    html += QStringLiteral("<h3>最近一次写入配置</h3>\n");
    html +=
        record.lastApply.isEmpty() ? QStringLiteral("<p>无</p>\n") : applySection(record.lastApply);
    html += QStringLiteral("</body></html>\n");
    return html;
}
