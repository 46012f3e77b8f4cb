#include "ui/recorddocument.h"

#include "platform/regularfile.h"
#include "profiles/toolversion.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {

constexpr double kMarginMillimetres = 15;
constexpr double kTextPoints = 10.5;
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
    return QStringLiteral("无法写入报告 %1: %2").arg(path, file.errorString());
}

} // namespace

void layOutRecord(QTextDocument& document, const QString& html, QPdfWriter& writer) {
    writer.setResolution(kDotsPerInch);
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("模块调试记录"));
    writer.setCreator(toolNameAndVersion());
    // Point sizes, not the window's pixel sizes: the page has its own resolution.
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(kTextPoints);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.documentLayout()->setPaintDevice(&writer);
    document.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    document.setHtml(html);
}

std::optional<QString> saveRecord(const QString& path, const QString& html) {
    // The record replaces the file at `path` by a new one: a pipe or a device in its place is
    // someone's, not a record.
    if (const std::optional<QString> reason = notRegularFileReason(path))
        return QStringLiteral("无法写入报告 %1: %2").arg(path, *reason);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file);
    if (isHtmlPath(path)) {
        file.write(html.toUtf8());
    } else {
        QPdfWriter writer(&file);
        QTextDocument document;
        layOutRecord(document, html, writer);
        QPainter painter(&writer);
        const QSizeF page = document.pageSize();
        for (int index = 0; index < document.pageCount(); ++index) {
            if (index > 0)
                writer.newPage();
            painter.save();
            painter.translate(0, -page.height() * index);
            document.drawContents(&painter, QRectF(-kBorderSlack, page.height() * index,
                                                   page.width() + 2 * kBorderSlack, page.height()));
            painter.restore();
        }
        if (!painter.end())
            return QStringLiteral("无法生成 PDF 报告 %1").arg(path);
    }
    if (!file.commit())
        return failed(path, file);
    return std::nullopt;
}
