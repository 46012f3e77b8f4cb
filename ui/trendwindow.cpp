#include "ui/trendwindow.h"

#include "protocol/textrules.h"
#include "ui/filedialog.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/windowplace.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QString kGeometryKey = QStringLiteral("Trend/Geometry");
const QString kSpanKey = QStringLiteral("Trend/Span");
const QString kExportFolderKey = QStringLiteral("Trend/ExportFolder");

struct SeriesLook {
    const char* name;
    QColor colour;
    Qt::PenStyle style;
};

// Eight colours told apart also by most colour-blind eyes, and the module in black, dashed.
const SeriesLook kLooks[kTrendSeriesCount] = {
    {"CH1", QColor(31, 119, 180), Qt::SolidLine},  {"CH2", QColor(255, 127, 14), Qt::SolidLine},
    {"CH3", QColor(44, 160, 44), Qt::SolidLine},   {"CH4", QColor(214, 39, 40), Qt::SolidLine},
    {"CH5", QColor(148, 103, 189), Qt::SolidLine}, {"CH6", QColor(140, 86, 75), Qt::SolidLine},
    {"CH7", QColor(227, 119, 194), Qt::SolidLine}, {"CH8", QColor(23, 190, 207), Qt::SolidLine},
    {"模块", QColor(0, 0, 0), Qt::DashLine},
};

struct SpanChoice {
    TrendSpan span;
    const char* caption;
    // Time axis ticks, both ends included: ten seconds, two minutes, ten minutes apart.
    int ticks;
};

constexpr SpanChoice kSpans[] = {
    {TrendSpan::OneMinute, "1分钟", 7},
    {TrendSpan::TenMinutes, "10分钟", 6},
    {TrendSpan::OneHour, "1小时", 7},
    {TrendSpan::All, "全部", 7},
};
constexpr int kDefaultSpan = 0;

const SpanChoice& chosenSpan(const QComboBox& list) {
    return kSpans[std::max(0, list.currentIndex())];
}

// A window shorter than this (the first polls of "全部") is widened to the left.
constexpr qint64 kShortestWindowMs = 10 * 1000;
// Beyond an hour the time axis shows the date as well.
constexpr qint64 kClockOnlyMs = 60 * 60 * 1000;

constexpr double kLineWidth = 1.5;
constexpr double kDotSize = 5.0;
constexpr int kFontPoints = 9;

QIcon swatch(const QColor& colour, Qt::PenStyle style) {
    // Drawn large enough for a screen at twice the pixel density; shown at 12 × 12.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QPen pen(colour, 6);
    pen.setStyle(style);
    painter.setPen(pen);
    painter.drawLine(0, 16, 32, 16);
    return QIcon(pixmap);
}

QString readingText(const SeriesReading& reading) {
    switch (reading.state) {
    case SeriesReading::NoPoll:
        return QStringLiteral("—");
    case SeriesReading::Missed:
        return QStringLiteral("无应答");
    case SeriesReading::Fault:
        return temperatureText(kFaultTemperature);
    case SeriesReading::Value:
        break;
    }
    return temperatureText(float(std::lround(reading.celsius * 10))) + QStringLiteral("℃");
}

} // namespace

QString trendPictureTitle(const QString& port, const QString& span, const QDateTime& from,
                          const QDateTime& to) {
    const QString dateAndTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString end =
        to.toString(from.date() == to.date() ? QStringLiteral("HH:mm:ss") : dateAndTime);
    QStringList parts{QStringLiteral("QX40-K 温度曲线")};
    if (!port.isEmpty())
        parts.append(port);
    parts << span << from.toString(dateAndTime) + QStringLiteral(" – ") + end;
    return parts.join(QStringLiteral("  "));
}

TrendWindow::TrendWindow(const TrendModel& model, QSettings& settings, Messenger& messenger,
                         FileDialog& fileDialog, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model), m_settings(settings), m_messenger(messenger),
      m_fileDialog(fileDialog) {
    setObjectName(QStringLiteral("frmTrend"));
    setWindowTitle(QStringLiteral("QX40-K 温度曲线"));
    setFont(songFont(kFontPoints));
    buildWindow();
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    if (const std::optional<QRect> placed =
            placedWindow(m_settings.value(kGeometryKey).toString(), screens))
        setGeometry(*placed);
    else
        resize(900, 560);
}

void TrendWindow::buildWindow() {
    auto* spanLabel = new QLabel(QStringLiteral("时间范围"), this);
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("ComboSpan"));
    for (const SpanChoice& choice : kSpans)
        m_span->addItem(QString::fromUtf8(choice.caption));
    const int saved = m_settings.value(kSpanKey, kDefaultSpan).toInt();
    m_span->setCurrentIndex(saved >= 0 && saved < m_span->count() ? saved : kDefaultSpan);
    connect(m_span, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_settings.setValue(kSpanKey, index);
        redraw();
    });

    m_follow = new QPushButton(QStringLiteral("暂停"), this);
    m_follow->setObjectName(QStringLiteral("cmdFollow"));
    m_follow->setCheckable(true);
    m_follow->setToolTip(QStringLiteral("暂停: 曲线停在此刻, 数据照常记录; 跟随: 显示最新数据"));
    connect(m_follow, &QPushButton::toggled, this, &TrendWindow::onFollowToggled);

    m_export = new QPushButton(QStringLiteral("导出图片…"), this);
    m_export->setObjectName(QStringLiteral("cmdExport"));
    connect(m_export, &QPushButton::clicked, this, &TrendWindow::exportPicture);

    auto* controls = new QHBoxLayout;
    controls->addWidget(spanLabel);
    controls->addWidget(m_span);
    controls->addWidget(m_follow);
    controls->addStretch();
    controls->addWidget(m_export);

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_timeAxis = new QDateTimeAxis(m_chart);
    m_timeAxis->setLabelsFont(songFont(kFontPoints));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_valueAxis = new QValueAxis(m_chart);
    m_valueAxis->setLabelFormat(QStringLiteral("%.1f"));
    m_valueAxis->setTitleText(QStringLiteral("℃"));
    m_valueAxis->setTitleFont(songFont(kFontPoints));
    m_valueAxis->setLabelsFont(songFont(kFontPoints));
    m_valueAxis->setRange(0, 50);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        auto* dots = new QScatterSeries;
        dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        dots->setMarkerSize(kDotSize);
        dots->setColor(kLooks[series].colour);
        dots->setBorderColor(kLooks[series].colour);
        m_chart->addSeries(dots);
        dots->attachAxis(m_timeAxis);
        dots->attachAxis(m_valueAxis);
        m_dots[series] = dots;
    }

    m_picture = new QWidget(this);
    m_picture->setObjectName(QStringLiteral("trendPicture"));
    m_picture->setAutoFillBackground(true);
    QPalette white = m_picture->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_picture->setPalette(white);
    m_view = new QChartView(m_chart, m_picture);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(2);
    const int legendWidth = fontMetrics().horizontalAdvance(QStringLiteral("模块 -3276.8℃")) +
                            fontMetrics().height() * 3;
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        const SeriesLook& look = kLooks[series];
        auto* entry = new QCheckBox(m_picture);
        entry->setObjectName(QStringLiteral("Legend") + QString::fromUtf8(look.name));
        entry->setChecked(true);
        entry->setIcon(swatch(look.colour, look.style));
        entry->setIconSize(QSize(12, 12));
        entry->setMinimumWidth(legendWidth);
        entry->setToolTip(QStringLiteral("显示或隐藏此曲线"));
        connect(entry, &QCheckBox::toggled, this, &TrendWindow::redraw);
        m_legend[series] = entry;
        legend->addWidget(entry);
    }
    legend->addStretch();
    auto* pictureLayout = new QHBoxLayout(m_picture);
    pictureLayout->setContentsMargins(0, 0, 6, 0);
    pictureLayout->addWidget(m_view, 1);
    pictureLayout->addLayout(legend);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblTrendStatus"));

    auto* root = new QVBoxLayout(this);
    root->addLayout(controls);
    root->addWidget(m_picture, 1);
    root->addWidget(m_status);
    updateLegend();
}

void TrendWindow::onFollowToggled(bool paused) {
    m_follow->setText(paused ? QStringLiteral("跟随") : QStringLiteral("暂停"));
    if (paused)
        m_pausedAt = m_model.isEmpty() ? QDateTime::currentMSecsSinceEpoch() : m_model.lastTime();
    redraw();
}

void TrendWindow::showStatus(const QString& text) {
    m_status->setText(text);
}

void TrendWindow::updateLegend() {
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        m_legend[series]->setText(QString::fromUtf8(kLooks[series].name) + u' ' +
                                  readingText(m_model.latest(series)));
    }
}

void TrendWindow::redraw() {
    m_stale = true;
    refresh();
}

void TrendWindow::refresh() {
    if (!isVisible())
        return;
    updateLegend();
    const qint64 end = m_follow->isChecked() ? m_pausedAt
                       : m_model.isEmpty()   ? QDateTime::currentMSecsSinceEpoch()
                                             : m_model.lastTime();
    const SpanChoice& choice = chosenSpan(*m_span);
    TimeWindow window = m_model.window(choice.span, end);
    window.from = std::min(window.from, window.to - kShortestWindowMs);
    // In a long window a new poll moves the lines by less than a pixel: they are laid out again
    // once they have moved by one (at every poll for the short spans), or when the model has
    // started anew.
    const double msPerPixel =
        double(window.to - window.from) / std::max(1.0, m_chart->plotArea().width());
    const bool moved = std::abs(double(window.to - m_drawnUntil)) >= msPerPixel;
    if (!m_stale && !moved && m_model.size() >= m_drawnPolls)
        return;
    m_stale = false;
    m_drawnUntil = window.to;
    m_drawnPolls = m_model.size();
    m_timeAxis->setTickCount(choice.ticks);
    m_timeAxis->setFormat(window.to - window.from > kClockOnlyMs ? QStringLiteral("MM-dd HH:mm")
                                                                 : QStringLiteral("HH:mm:ss"));
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(window.from),
                         QDateTime::fromMSecsSinceEpoch(window.to));

    // About one point per pixel: a denser line shows nothing more.
    const qsizetype maxPoints = std::max<qsizetype>(200, qsizetype(m_chart->plotArea().width()));
    QVector<int> shown;
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        const bool visible = m_legend[series]->isChecked();
        if (visible)
            shown.append(series);
        layOut(series,
               visible ? m_model.segments(series, window, maxPoints) : QVector<QVector<QPointF>>());
    }
    if (const std::optional<ValueRange> range = m_model.valueRange(shown, window)) {
        const double margin = std::max(0.5, (range->high - range->low) * 0.05);
        m_valueAxis->setRange(range->low - margin, range->high + margin);
        m_valueAxis->applyNiceNumbers();
    }
}

void TrendWindow::layOut(int series, const QVector<QVector<QPointF>>& runs) {
    std::vector<QLineSeries*>& lines = m_lines[series];
    while (lines.size() < size_t(runs.size())) {
        auto* line = new QLineSeries;
        QPen pen(kLooks[series].colour, kLineWidth);
        pen.setStyle(kLooks[series].style);
        line->setPen(pen);
        m_chart->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_valueAxis);
        lines.push_back(line);
    }
    QVector<QPointF> dots;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        lines[i]->replace(runs[i]);
        if (runs[i].size() == 1)
            dots.append(runs[i].first());
    }
    for (qsizetype i = runs.size(); i < m_linesInUse[series]; ++i)
        lines[i]->clear();
    m_linesInUse[series] = runs.size();
    m_dots[series]->replace(dots);
}

QVector<QVector<QPointF>> TrendWindow::drawnSegments(int series) const {
    QVector<QVector<QPointF>> runs;
    for (qsizetype i = 0; i < m_linesInUse[series]; ++i)
        runs.append(m_lines[series][i]->points());
    return runs;
}

QVector<QPointF> TrendWindow::drawnDots(int series) const {
    return m_dots[series]->points();
}

void TrendWindow::exportPicture() {
    const QString folder = m_settings.value(kExportFolderKey, QDir::homePath()).toString();
    const QString name = stampedFileName(QStringLiteral("温度曲线"), QDateTime::currentDateTime(),
                                         QStringLiteral(".png"));
    const QString path = m_fileDialog.saveFileName(
        this, {QStringLiteral("导出曲线图片"), QDir(folder).filePath(name),
               QStringLiteral("PNG 图片 (*.png)"), QStringLiteral("png"), true});
    if (path.isEmpty())
        return;
    m_settings.setValue(kExportFolderKey, QFileInfo(path).absolutePath());
    if (!picture().save(path, "PNG"))
        m_messenger.show(QStringLiteral("无法保存图片 %1").arg(path), Messenger::Icon::Information);
}

QString TrendWindow::pictureTitle() const {
    return trendPictureTitle(m_portName, m_span->currentText(), m_timeAxis->min(),
                             m_timeAxis->max());
}

QImage TrendWindow::picture() const {
    const QPixmap chart = m_view->grab();
    const qreal ratio = chart.devicePixelRatio();
    const QSize chartSize = (QSizeF(chart.size()) / ratio).toSize();
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height() + 4;
    const int margin = metrics.height() / 2;
    const QSize swatchSize(12, 12);
    QVector<int> shown;
    int legendWidth = 0;
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        if (!m_legend[series]->isChecked())
            continue;
        shown.append(series);
        legendWidth = std::max(legendWidth, metrics.horizontalAdvance(m_legend[series]->text()));
    }
    legendWidth += swatchSize.width() + 3 * margin;
    const QString title = pictureTitle();
    const int titleHeight = lineHeight + margin;

    QImage image(QSize(chartSize.width() + legendWidth, titleHeight + chartSize.height()) * ratio,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(margin, margin / 2, chartSize.width() + legendWidth - margin, lineHeight),
        Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawPixmap(0, titleHeight, chart);
    int top = titleHeight + margin;
    for (int series : shown) {
        const int left = chartSize.width() + margin / 2;
        const QRect swatchPlace(QPoint(left, top + (lineHeight - swatchSize.height()) / 2),
                                swatchSize);
        painter.drawPixmap(swatchPlace, m_legend[series]->icon().pixmap(swatchSize, ratio));
        painter.drawText(QRect(left + swatchSize.width() + 4, top, legendWidth, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, m_legend[series]->text());
        top += lineHeight;
    }
    return image;
}

void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    redraw();
}

void TrendWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The chart lays its plot area out anew later: the points per line follow its new width.
    m_stale = true;
}

void TrendWindow::hideEvent(QHideEvent* event) {
    m_settings.setValue(kGeometryKey, windowPlaceText(normalGeometry()));
    QWidget::hideEvent(event);
}
