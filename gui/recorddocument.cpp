#include "gui/recorddocument.h"

#include "gui/songfont.h"
#include "platform/regularfile.h"
#include "profiles/toolversion.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextOption>

namespace {

constexpr double kMarginMillimetres = 15;
constexpr double kTextPoints = 10.5;
constexpr double kPageNumberPoints = 9;
// Layout units of 1/96 inch, as on the screen, so the tables' borders and padding come out as
// the window's would; the PDF is drawn in vectors, so nothing is lost by it.
constexpr int kDotsPerInch = 96;
// A full-width table's outer border lies on the page's right edge: the clip of each page spares
// that much on either side (the margins are blank).
constexpr double kBorderSlack = 2;

bool isHtmlPath(const QString& path) {
    return path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
}

std::optional<QString> failed(const QString& path, const QSaveFile& file) {
    return QCoreApplication::translate("RecordDocument", "无法写入报告 %1: %2")
        .arg(path, file.errorString());
}

QFont songFontInPoints(double points) {
    // qx40ctl makes records without the window, which installs them otherwise.
    installFontSubstitutes();
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    return font;
}

// The pages of `document` on `writer`, each with its number centred in the bottom margin; false
// when the PDF could not be made.
bool paintPages(QTextDocument& document, QPdfWriter& writer, const QString& pageNumber) {
    QPainter painter(&writer);
    const QSizeF page = document.pageSize();
    const QFont numberFont = songFontInPoints(kPageNumberPoints);
    const double lineHeight = QFontMetricsF(numberFont, &writer).height();
    // Half way down the bottom margin, below the text.
    const double marginPixels = kMarginMillimetres / 25.4 * kDotsPerInch;
    const QRectF numberBox(0, page.height() + (marginPixels - lineHeight) / 2, page.width(),
                           lineHeight);
    const int count = document.pageCount();
    for (int index = 0; index < count; ++index) {
        if (index > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -page.height() * index);
        document.drawContents(&painter, QRectF(-kBorderSlack, page.height() * index,
                                               page.width() + 2 * kBorderSlack, page.height()));
        painter.restore();
        painter.setFont(numberFont);
        painter.drawText(numberBox, Qt::AlignCenter, pageNumber.arg(index + 1).arg(count));
    }
    return painter.end();
}

} // namespace

void layOutRecord(QTextDocument& document, const QString& html, QPdfWriter& writer) {
    writer.setResolution(kDotsPerInch);
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter));
    writer.setCreator(toolNameAndVersion());
    // Point sizes, not the window's pixel sizes: the page has its own resolution.
    document.setDefaultFont(songFontInPoints(kTextPoints));
    // A tag or a serial number without a blank breaks where it must: a line wider than its
    // column would widen the table past the page's edge, where it is cut off.
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setDocumentMargin(0);
    document.documentLayout()->setPaintDevice(&writer);
    document.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    document.setHtml(html);
}

std::optional<QString> saveRecord(const QString& path, const RecordText& text) {
    // The record replaces the file at `path` by a new one: a pipe or a device in its place is
    // someone's, not a record.
    if (const std::optional<QString> reason = notRegularFileReason(path))
        return QCoreApplication::translate("RecordDocument", "无法写入报告 %1: %2")
            .arg(path, *reason);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file);
    if (isHtmlPath(path)) {
        file.write(text.html.toUtf8());
    } else {
        QPdfWriter writer(&file);
        writer.setTitle(text.title);
        QTextDocument document;
        layOutRecord(document, text.html, writer);
        if (!paintPages(document, writer, text.pageNumber))
            return QCoreApplication::translate("RecordDocument", "无法生成 PDF 报告 %1").arg(path);
    }
    if (!file.commit())
        return failed(path, file);
    return std::nullopt;
}

QString recordDataPath(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return stem + QStringLiteral(".json");
}

std::optional<QString> saveRecordFiles(const QString& path, const CommissioningRecord& record,
                                       Language language) {
    if (const std::optional<QString> error =
            saveRecord(path, commissioningRecordText(record, language)))
        return error;
    const QString dataPath = recordDataPath(path);
    if (const std::optional<QString> reason = notRegularFileReason(dataPath))
        return QCoreApplication::translate("RecordDocument", "无法写入报告数据 %1: %2")
            .arg(dataPath, *reason);
    QSaveFile data(dataPath);
    if (!data.open(QIODevice::WriteOnly) ||
        data.write(commissioningRecordJson(record, language)) < 0 || !data.commit())
        return QCoreApplication::translate("RecordDocument", "无法写入报告数据 %1: %2")
            .arg(dataPath, data.errorString());
    return std::nullopt;
}
