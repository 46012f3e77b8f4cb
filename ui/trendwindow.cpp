/*
 * Draws the temperature lines of a live model or of a recording the window owns, with legend,
 * limit bands, markers, cursor, statistics and exports. Span, pause and zoom decide what
 * wantedWindow() returns; their handlers end in redraw(), which forces refresh() to draw.
 * refresh() stores that window in m_shown, sets the axes, hands the points to layOut() and places
 * the overlays last. The conversions between pixels and values go by m_shown and m_valueShown, so
 * these must change together with the axes. While the window is hidden nothing is drawn, and
 * showEvent() catches up.
 */
#include "ui/trendwindow.h"

#include "acquisition/recordingexport.h"
#include "protocol/textrules.h"
#include "ui/filedialog.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/trendlimitsdialog.h"
#include "ui/trendscale.h"
#include "ui/windowplace.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScatterSeries>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString kGeometryKey = QStringLiteral("Trend/Geometry");
const QString kSpanKey = QStringLiteral("Trend/Span");
// Shared by the picture and the data export, so both start in the folder used last by either.
const QString kExportFolderKey = QStringLiteral("Trend/ExportFolder");

// `name` serves as the source text for translation and, untranslated, as the end of the legend
// entry's object name.
struct SeriesLook {
    const char* name;
    QColor colour;
    Qt::PenStyle style;
};

// Eight colours told apart also by most colour-blind eyes, and the module in black, dashed.
const SeriesLook kLooks[kTrendSeriesCount] = {
    {"CH1", QColor(31, 119, 180), Qt::SolidLine},
    {"CH2", QColor(255, 127, 14), Qt::SolidLine},
    {"CH3", QColor(44, 160, 44), Qt::SolidLine},
    {"CH4", QColor(214, 39, 40), Qt::SolidLine},
    {"CH5", QColor(148, 103, 189), Qt::SolidLine},
    {"CH6", QColor(140, 86, 75), Qt::SolidLine},
    {"CH7", QColor(227, 119, 194), Qt::SolidLine},
    {"CH8", QColor(23, 190, 207), Qt::SolidLine},
    {QT_TRANSLATE_NOOP("TrendWindow", "模块"), QColor(0, 0, 0), Qt::DashLine},
};

QString seriesName(int series) {
    return QCoreApplication::translate("TrendWindow", kLooks[series].name);
}

struct SpanChoice {
    TrendSpan span;
    const char* caption;
};

// The order is that of the combo box, whose index is also what the settings keep. Moving an entry
// changes the meaning of saved choices and of the two indices below.
constexpr SpanChoice kSpans[] = {
    {TrendSpan::OneMinute, QT_TRANSLATE_NOOP("TrendWindow", "1分钟")},
    {TrendSpan::TenMinutes, QT_TRANSLATE_NOOP("TrendWindow", "10分钟")},
    {TrendSpan::OneHour, QT_TRANSLATE_NOOP("TrendWindow", "1小时")},
    {TrendSpan::All, QT_TRANSLATE_NOOP("TrendWindow", "全部")},
};
constexpr int kDefaultSpan = 0;
constexpr int kAllSpan = 3;

// A combo box without a selection has the index -1, which is taken as the first choice.
const SpanChoice& chosenSpan(const QComboBox& list) {
    return kSpans[std::max(0, list.currentIndex())];
}

// A window shorter than this (the first polls of "全部") is widened to the left.
constexpr qint64 kShortestWindowMs = 10 * 1000;

constexpr double kLineWidth = 1.5;
// The dots stand for runs of a single point, which have no line to draw.
constexpr double kDotSize = 5.0;
constexpr int kFontPoints = 9;
// A wheel notch or a press of + or − zooms by this much; an arrow pans by a tenth of the time.
constexpr double kZoomStep = 0.8;
constexpr double kPanShare = 0.1;
// A drag shorter than this is a click, not a rectangle.
constexpr int kLeastDragPixels = 4;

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

// The value is handed on in tenths, rounded to the nearest: 23.46 is passed as 235.
QString degrees(double celsius) {
    return temperatureText(float(std::lround(celsius * 10))) + QStringLiteral("℃");
}

// The three states without a temperature leave the switch with their own text; a value breaks out
// of it to the number below. Legend and cursor readout share this wording.
QString readingText(const SeriesReading& reading) {
    switch (reading.state) {
    case SeriesReading::NoPoll:
        return QStringLiteral("—");
    case SeriesReading::Missed:
        return QCoreApplication::translate("TrendWindow", "无应答");
    case SeriesReading::Fault:
        return temperatureText(kFaultTemperature);
    case SeriesReading::Value:
        break;
    }
    return degrees(reading.celsius);
}

// The C locale keeps the decimal sign a full stop in the copied statistics, whatever the region.
QString fileNumber(double value) {
    return QLocale::c().toString(value, 'f', 1);
}

// Compares local dates, not the time between: 23:59 and 00:01 are two minutes apart but not on the
// same day.
bool sameDay(qint64 from, qint64 to) {
    return QDateTime::fromMSecsSinceEpoch(from).date() == QDateTime::fromMSecsSinceEpoch(to).date();
}

} // namespace

// The cursor and its readout over the chart. A move of the mouse repaints this alone, over a
// picture of the chart taken when the chart last changed: painting the chart itself strokes
// every line and lays out every label again.
class TrendCursorOverlay : public QWidget {
public:
    explicit TrendCursorOverlay(QChartView* view) : QWidget(view->viewport()), m_view(view) {
        // The overlay lies over the whole viewport; the mouse has to pass through it, or the
        // window's event filter on the viewport would no longer see moves, drags and the wheel.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // It covers the chart: the view is not painted beneath it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFont(songFont(kFontPoints));
        connect(view->scene(), &QGraphicsScene::changed, this, [this](const QList<QRectF>& parts) {
            // The scene tells of every pass over it, most with nothing changed.
            if (parts.isEmpty())
                return;
            // The mark is set even while hidden, so the next showing takes a fresh picture instead
            // of an old one.
            m_chartStale = true;
            if (isVisible())
                update();
        });
        hide();
    }

    // The cursor's line from `top` to `bottom` at `x` and the readout beside it within `plot`,
    // in the viewport's coordinates.
    void place(const QLineF& line, const QRectF& plot, const QString& readout) {
        m_line = line;
        m_readout = readout;
        // size() takes the line breaks of the readout into account, so the box fits its widest
        // line and all its rows. The 8 and 6 added below are the insets of 4 and 3 that
        // paintEvent() takes off on either side.
        const QSizeF text = fontMetrics().size(0, readout);
        const QSizeF size(text.width() + 8, text.height() + 6);
        // Beside the cursor, on the side with room for it.
        const double x = line.x1();
        // With the cursor at 100, a box 120 wide and the plot ending at 200, the right side would
        // need 228, so the box goes left, to -28. The maximum below then moves it to the plot's
        // left edge.
        const double left = x + 8 + size.width() <= plot.right() ? x + 8 : x - 8 - size.width();
        m_box = QRectF(QPointF(std::max(plot.left(), left), plot.top() + 4), size);
        // The overlay is in no layout, so it takes on the viewport's current size at each
        // placement.
        setGeometry(parentWidget()->rect());
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal ratio = devicePixelRatioF();
        // The pixmap is sized in device pixels. The size test catches a resized view as well as a
        // move to a screen of another pixel density.
        if (m_chartStale || m_chart.size() != size() * ratio) {
            m_chart = QPixmap(size() * ratio);
            m_chart.setDevicePixelRatio(ratio);
            // Rendering the scene leaves out the background brush, which belongs to the view;
            // without this fill the new pixmap would have undefined contents behind the lines.
            m_chart.fill(m_view->backgroundBrush().color());
            QPainter chart(&m_chart);
            chart.setRenderHints(m_view->renderHints());
            // Renders just the part of the scene the view shows, so that the picture lies exactly
            // over the chart beneath it.
            m_view->scene()->render(&chart, QRectF(rect()),
                                    m_view->mapToScene(rect()).boundingRect());
            m_chartStale = false;
        }
        // From here on only the stored picture, the line and the box are painted, which is all a
        // mouse move costs.
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_chart);
        painter.setPen(QPen(QColor(90, 90, 90), 1));
        painter.drawLine(m_line);
        painter.setPen(QPen(QColor(160, 160, 160)));
        painter.setBrush(QColor(255, 255, 255, 225));
        painter.drawRect(m_box);
        painter.setPen(Qt::black);
        painter.drawText(m_box.adjusted(4, 3, -4, -3), Qt::AlignLeft | Qt::AlignTop, m_readout);
    }

private:
    QChartView* m_view;
    QPixmap m_chart;
    bool m_chartStale = true;
    QLineF m_line;
    QRectF m_box;
    QString m_readout;
};

QString trendPictureTitle(const QString& source, const QString& span, const QDateTime& from,
                          const QDateTime& to) {
    const QString dateAndTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The end repeats the date only if it differs from the start's, which keeps the title short
    // for a window within one day.
    const QString end =
        to.toString(from.date() == to.date() ? QStringLiteral("HH:mm:ss") : dateAndTime);
    QStringList parts{QCoreApplication::translate("TrendWindow", "QX40-K 温度曲线")};
    // An empty source is left out altogether; joined as an empty part it would leave a double gap
    // in the title.
    if (!source.isEmpty())
        parts.append(source);
    parts << span << from.toString(dateAndTime) + QStringLiteral(" – ") + end;
    return parts.join(QStringLiteral("  "));
}

// The time comes first, then one line per reading in the order given. The overlay measures and
// draws the result as text with line breaks.
QString cursorReadoutText(const QDateTime& at, bool withDate,
                          const QVector<std::pair<QString, SeriesReading>>& readings) {
    QStringList lines{
        at.toString(withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss"))};
    for (const auto& [name, reading] : readings)
        lines.append(name + u' ' + readingText(reading));
    return lines.join(u'\n');
}

// Tab-separated, for pasting into a table. A series without values still writes four empty fields,
// so that its faults and misses stay under their headings.
QString statisticsText(const QVector<std::pair<QString, SeriesStatistics>>& rows) {
    QStringList lines{QStringLiteral("series\tmin\tmax\tmean\tlast\tfaults\tmisses")};
    for (const auto& [name, statistics] : rows) {
        QStringList fields{name};
        if (statistics.values > 0)
            fields << fileNumber(statistics.minimum) << fileNumber(statistics.maximum)
                   << QLocale::c().toString(statistics.mean, 'f', 2) << fileNumber(statistics.last);
        else
            fields << QString() << QString() << QString() << QString();
        fields << QString::number(statistics.faults) << QString::number(statistics.misses);
        lines.append(fields.join(u'\t'));
    }
    return lines.join(u'\n') + u'\n';
}

// The window keeps a reference to the live model and does not own it: the model has to outlive the
// window.
TrendWindow::TrendWindow(const TrendModel& model, QSettings& settings, Messenger& messenger,
                         FileDialog& fileDialog, QWidget* parent)
    : TrendWindow(&model, nullptr, settings, messenger, fileDialog, parent) {}

// The delegated constructor builds the complete window first; what belongs to live data is then
// hidden, not left out. The other methods can therefore use m_follow without asking whether it
// exists.
TrendWindow::TrendWindow(std::unique_ptr<TrendModel> recording, const TrendReview& review,
                         QSettings& settings, Messenger& messenger, FileDialog& fileDialog,
                         QWidget* parent)
    : TrendWindow(nullptr, std::move(recording), settings, messenger, fileDialog, parent) {
    m_review = review;
    for (QPushButton* live : {m_follow, m_mark, m_clear})
        live->hide();
    // Set on the label directly, because showStatus() ignores its text in a review.
    m_status->setText(review.status);
    // A review shows the whole recording at first, without changing the live window's choice.
    const QSignalBlocker quiet(m_span);
    m_span->setCurrentIndex(kAllSpan);
}

// One of `live` and `recording` is given, the other is null. m_model is bound through m_ownedModel
// because `recording` has been moved from by then; members are initialised in the order of their
// declaration, so m_ownedModel has to be declared before m_model.
TrendWindow::TrendWindow(const TrendModel* live, std::unique_ptr<TrendModel> recording,
                         QSettings& settings, Messenger& messenger, FileDialog& fileDialog,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), m_ownedModel(std::move(recording)),
      m_model(m_ownedModel ? *m_ownedModel : *live), m_settings(settings), m_messenger(messenger),
      m_fileDialog(fileDialog), m_limits(loadTrendLimits(settings)) {
    setObjectName(QStringLiteral("frmTrend"));
    setWindowTitle(tr("QX40-K 温度曲线"));
    setFont(songFont(kFontPoints));
    // The default source asks in an input dialog and returns no value on cancel. It is a function
    // so that setMarkerTextSource() can put another in its place.
    m_markerText = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, tr("标记"), tr("标记文字:"),
                                                   QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    buildWindow();
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // The saved place is checked against the screens present now. If none comes back, as on a
    // first start, the window opens at its default size.
    if (const std::optional<QRect> placed =
            placedWindow(m_settings.value(kGeometryKey).toString(), screens))
        setGeometry(*placed);
    else
        resize(900, 640);
}

TrendWindow::~TrendWindow() = default;

void TrendWindow::buildWindow() {
    auto* spanLabel = new QLabel(tr("时间范围"), this);
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("ComboSpan"));
    for (const SpanChoice& choice : kSpans)
        m_span->addItem(tr(choice.caption));
    const int saved = m_settings.value(kSpanKey, kDefaultSpan).toInt();
    // A saved index outside the list falls back to the default. The index is set before the signal
    // is connected, so restoring it neither writes the setting nor redraws.
    m_span->setCurrentIndex(saved >= 0 && saved < m_span->count() ? saved : kDefaultSpan);
    // Choosing a span ends a zoom, since wantedWindow() would otherwise go on returning the zoomed
    // window. A review leaves the saved span alone.
    connect(m_span, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!isReview())
            m_settings.setValue(kSpanKey, index);
        m_zoom.reset();
        redraw();
    });

    m_follow = new QPushButton(tr("暂停"), this);
    m_follow->setObjectName(QStringLiteral("cmdFollow"));
    // Checked means paused. The caption names what the next press does, so it has to change along
    // with the state.
    m_follow->setCheckable(true);
    m_follow->setToolTip(tr("暂停: 曲线停在此刻, 数据照常记录; 跟随: 显示最新数据"));
    connect(m_follow, &QPushButton::toggled, this, &TrendWindow::onFollowToggled);

    m_all = new QPushButton(tr("全部"), this);
    m_all->setObjectName(QStringLiteral("cmdShowAll"));
    m_all->setToolTip(tr("显示全部数据 (Esc); 拖动矩形或滚轮缩放, 右键拖动平移"));
    connect(m_all, &QPushButton::clicked, this, &TrendWindow::showAll);

    m_mark = new QPushButton(tr("标记…"), this);
    m_mark->setObjectName(QStringLiteral("cmdMark"));
    m_mark->setToolTip(tr("在此刻加一条带文字的竖线, 并写入正在进行的记录"));
    connect(m_mark, &QPushButton::clicked, this, &TrendWindow::askMarker);

    m_clear = new QPushButton(tr("清除"), this);
    m_clear->setObjectName(QStringLiteral("cmdClear"));
    m_clear->setToolTip(tr("清除曲线, 开始新的曲线"));
    connect(m_clear, &QPushButton::clicked, this, &TrendWindow::clearRequested);

    m_limitsButton = new QPushButton(tr("限值…"), this);
    m_limitsButton->setObjectName(QStringLiteral("cmdLimits"));
    connect(m_limitsButton, &QPushButton::clicked, this, &TrendWindow::editLimits);

    m_exportData = new QPushButton(tr("导出数据…"), this);
    m_exportData->setObjectName(QStringLiteral("cmdExportData"));
    m_exportData->setToolTip(tr("把所显示时间内的数据和标记存为 CSV 记录文件"));
    connect(m_exportData, &QPushButton::clicked, this, &TrendWindow::exportData);

    m_openRecording = new QPushButton(tr("打开记录…"), this);
    m_openRecording->setObjectName(QStringLiteral("cmdOpenRecording"));
    m_openRecording->setToolTip(tr("打开一个 CSV 温度记录文件, 在新窗口中查看"));
    connect(m_openRecording, &QPushButton::clicked, this, &TrendWindow::openRecordingRequested);

    m_export = new QPushButton(tr("导出图片…"), this);
    m_export->setObjectName(QStringLiteral("cmdExport"));
    connect(m_export, &QPushButton::clicked, this, &TrendWindow::exportPicture);

    auto* controls = new QHBoxLayout;
    controls->addWidget(spanLabel);
    controls->addWidget(m_span);
    controls->addWidget(m_follow);
    controls->addWidget(m_all);
    controls->addWidget(m_mark);
    controls->addWidget(m_clear);
    controls->addWidget(m_limitsButton);
    controls->addStretch();
    controls->addWidget(m_export);

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    // The white behind the chart is the view's, painted once and kept: the chart's own
    // background, a rounded shape, was filled anew at every poll.
    m_chart->setBackgroundVisible(false);
    // Times are milliseconds since the epoch; the labels sit on round times of the clock.
    m_timeAxis = new QCategoryAxis(m_chart);
    // Puts each label at its category's end value, which is the tick, and not in the middle
    // between two ticks.
    m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_timeAxis->setLabelsFont(songFont(kFontPoints));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_valueAxis = new QValueAxis(m_chart);
    m_valueAxis->setTitleText(QStringLiteral("℃"));
    m_valueAxis->setTitleFont(songFont(kFontPoints));
    m_valueAxis->setLabelsFont(songFont(kFontPoints));
    // Ticks are counted from the anchor 0 in multiples of the interval: a step of 5 puts them at
    // 0, 5, 10 whatever the ends of the range are.
    m_valueAxis->setTickType(QValueAxis::TicksDynamic);
    m_valueAxis->setTickAnchor(0.0);
    // Gives the axis a range, a step and a label format before there is data; refresh() replaces
    // them once there is a point to show.
    updateValueAxis({0, 50});
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    // Each series has one dot series from the start, while its lines are made by layOut() when
    // needed. A series can be attached to an axis only after both are in the chart, hence the
    // order here.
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

    // The plot area also changes after a resize, when the chart lays itself out. Bands, markers
    // and cursor are placed in pixels and would otherwise stay where the old plot was.
    connect(m_chart, &QChart::plotAreaChanged, this, &TrendWindow::placeOverlays);

    m_picture = new QWidget(this);
    m_picture->setObjectName(QStringLiteral("trendPicture"));
    m_picture->setAutoFillBackground(true);
    QPalette white = m_picture->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_picture->setPalette(white);
    m_view = new QChartView(m_chart, m_picture);
    // The plot is drawn without antialiasing: smoothing the lines and the grid cost a third of a
    // poll's paint and changes little at this line width. The labels' text stays smoothed.
    m_view->setRenderHint(QPainter::Antialiasing, false);
    m_view->setBackgroundBrush(Qt::white);
    // A poll moves the time axis, and with it every line, grid line and label: the whole plot is
    // painted again anyway, and working out the changed parts item by item cost more than that.
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // The mouse is the window's own (cursor, zoom, pan): the chart's items are not told of it,
    // which spares finding the line under the mouse at every move and the lines' repaint on it.
    m_view->setInteractive(false);
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // follow the mouse.
    m_view->setMouseTracking(true);
    m_view->viewport()->setMouseTracking(true);
    // The viewport receives the mouse events, not the view, so the filter sits there;
    // eventFilter() handles them.
    m_view->viewport()->installEventFilter(this);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_cursorOverlay = new TrendCursorOverlay(m_view);
    // A child of the viewport, so the mouse positions of the events can be used for its geometry
    // as they are.
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, m_view->viewport());
    auto* legend = new QVBoxLayout;
    legend->setSpacing(2);
    // Measured from a wide sample text, with three text heights added for the check box, the
    // swatch and the gaps. As a minimum width it keeps the plot from changing its width when a
    // reading grows by a digit.
    const int legendWidth =
        fontMetrics().horizontalAdvance(tr("模块 -3276.8℃ ▲")) + fontMetrics().height() * 3;
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        const SeriesLook& look = kLooks[series];
        auto* entry = new QCheckBox(m_picture);
        entry->setObjectName(QStringLiteral("Legend") + QString::fromUtf8(look.name));
        entry->setChecked(true);
        entry->setIcon(swatch(look.colour, look.style));
        entry->setIconSize(QSize(12, 12));
        entry->setMinimumWidth(legendWidth);
        entry->setToolTip(tr("显示或隐藏此曲线"));
        // Connected after setChecked(), so building the legend asks for no redraw. Afterwards each
        // toggle needs a full one, because the value axis and the statistics follow the visible
        // series.
        connect(entry, &QCheckBox::toggled, this, &TrendWindow::redraw);
        m_legend[series] = entry;
        legend->addWidget(entry);
    }
    legend->addStretch();
    auto* pictureLayout = new QHBoxLayout(m_picture);
    pictureLayout->setContentsMargins(0, 0, 6, 0);
    pictureLayout->addWidget(m_view, 1);
    pictureLayout->addLayout(legend);

    m_statistics = new QTableWidget(0, 7, this);
    m_statistics->setObjectName(QStringLiteral("tblStatistics"));
    m_statistics->setHorizontalHeaderLabels(
        {tr("曲线"), tr("最小"), tr("最大"), tr("平均"), tr("最新"), tr("错误"), tr("无应答")});
    m_statistics->verticalHeader()->hide();
    m_statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statistics->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_statistics->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Room for ten rows: the header and the nine series.
    m_statistics->setMaximumHeight((fontMetrics().height() + 4) * 10 + 6);
    m_copyStatistics = new QPushButton(tr("复制统计"), this);
    m_copyStatistics->setObjectName(QStringLiteral("cmdCopyStatistics"));
    m_copyStatistics->setToolTip(tr("把所显示时间内各曲线的统计复制为文本"));
    // The text is put together at the click, from the series and the time window shown at that
    // moment.
    connect(m_copyStatistics, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(statisticsAsText()); });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblTrendStatus"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_copyStatistics);
    bottom->addWidget(m_exportData);
    bottom->addWidget(m_openRecording);

    auto* root = new QVBoxLayout(this);
    root->addLayout(controls);
    root->addWidget(m_picture, 1);
    root->addWidget(m_statistics);
    root->addLayout(bottom);
    // Needs all the entries made above. It fills in their texts right away, as refresh() does
    // nothing until the window is visible.
    updateLegend();
}

// A zoom counts like a pause: wantedWindow() then returns a fixed window, which new polls do not
// move.
bool TrendWindow::isFollowing() const {
    return !isReview() && !m_follow->isChecked() && !m_zoom;
}

void TrendWindow::onFollowToggled(bool paused) {
    m_follow->setText(paused ? tr("跟随") : tr("暂停"));
    // The pause holds the end of the window at the last poll's time, while the model goes on
    // filling. An empty model has no last time, so the present moment is used.
    if (paused)
        m_pausedAt = m_model.isEmpty() ? QDateTime::currentMSecsSinceEpoch() : m_model.lastTime();
    else
        m_zoom.reset();
    // Needed in both directions: following again has to bring in the polls that came during the
    // pause.
    redraw();
}

void TrendWindow::zoomTo(TimeWindow window) {
    // A factor of 1.0 changes nothing but applies the shortest length: 10000 to 10500 becomes 9250
    // to 11250, around the same middle.
    if (window.to - window.from < kShortestZoomMs)
        window = zoomedWindow(window, 1.0, (window.from + window.to) / 2);
    m_zoom = window;
    if (!isReview() && !m_follow->isChecked()) {
        // Zooming a live window pauses it. The blocked signal would run onFollowToggled() and draw
        // a second time, so the caption and the pause time are set here by hand.
        const QSignalBlocker quiet(m_follow);
        m_follow->setChecked(true);
        m_follow->setText(tr("跟随"));
        // Not used while the zoom lasts. It is the end of the window if a span is chosen next,
        // which drops the zoom but leaves the pause.
        m_pausedAt = m_model.isEmpty() ? window.to : m_model.lastTime();
    }
    redraw();
}

void TrendWindow::showAll() {
    m_zoom.reset();
    {
        // Unblocked, the toggle would draw once with the old span before the one below is set. In
        // a live window a change of span here is also saved like one made by hand.
        const QSignalBlocker quiet(m_follow);
        m_follow->setChecked(false);
        m_follow->setText(tr("暂停"));
    }
    // A change of span draws the chart itself.
    if (m_span->currentIndex() != kAllSpan)
        m_span->setCurrentIndex(kAllSpan);
    else
        redraw();
}

// A review keeps the status its constructor set; messages for the live window must not overwrite
// it.
void TrendWindow::showStatus(const QString& text) {
    if (!isReview())
        m_status->setText(text);
}

void TrendWindow::setMarkerTextSource(std::function<std::optional<QString>()> source) {
    m_markerText = std::move(source);
}

// A cancelled or blank text asks for nothing. The marker is only requested by signal here, with
// the spaces around it removed; it appears once the model holds it and the overlays are placed
// again.
void TrendWindow::askMarker() {
    const std::optional<QString> text = m_markerText();
    if (text && !text->trimmed().isEmpty())
        emit markRequested(text->trimmed());
}

// Saved at once, not when the window closes. Limits change neither lines nor axes, so updating the
// legend and the overlays is enough and no redraw is needed.
void TrendWindow::setLimits(const TrendLimits& limits) {
    m_limits = limits;
    saveTrendLimits(m_settings, limits);
    updateLegend();
    placeOverlays();
}

void TrendWindow::editLimits() {
    if (const std::optional<TrendLimits> edited = askTrendLimits(this, m_limits, m_messenger))
        setLimits(*edited);
}

QString TrendWindow::legendText(int series) const {
    return m_legend[series]->text();
}

// Shows the model's latest reading, not the one at the cursor, and so also changes during a pause
// or a zoom. It works on hidden series too, whose entries stay in the legend.
void TrendWindow::updateLegend() {
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        const SeriesReading reading = m_model.latest(series);
        QString text = seriesName(series) + u' ' + readingText(reading);
        QString tip = tr("显示或隐藏此曲线");
        // Series from kChannelCount on, the module, have no limits; indexing m_limits with them
        // would run past its end.
        if (series < kChannelCount) {
            // A mark beside the value, the limit passed in the tooltip: the legend keeps its
            // width.
            const ChannelLimits& limits = m_limits[size_t(series)];
            const LimitState state = limitState(reading, limits);
            if (state != LimitState::Within) {
                text += state == LimitState::Above ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
                tip = limitStateText(state, limits) + u'\n' + tip;
            }
        }
        // Text and tooltip are set only on a change, because this runs at each refresh() of a
        // visible window, even when the lines are left as they are.
        if (m_legend[series]->text() != text)
            m_legend[series]->setText(text);
        if (m_legend[series]->toolTip() != tip)
            m_legend[series]->setToolTip(tip);
    }
}

// For changes the test in refresh() would not notice, such as a toggled legend entry, which leaves
// the window's end in place. In a hidden window the mark stays set until it is shown.
void TrendWindow::redraw() {
    m_stale = true;
    refresh();
}

// A zoom comes first and is returned as it is. Otherwise the end is chosen (last poll for a
// review, pause time, or last poll again) and the span reaches back from it.
TimeWindow TrendWindow::wantedWindow() const {
    if (m_zoom)
        return *m_zoom;
    const qint64 end = isReview()              ? (m_model.isEmpty() ? 0 : m_model.lastTime())
                       : m_follow->isChecked() ? m_pausedAt
                       : m_model.isEmpty()     ? QDateTime::currentMSecsSinceEpoch()
                                               : m_model.lastTime();
    TimeWindow window = m_model.window(chosenSpan(*m_span).span, end);
    // The end stays fixed: three seconds of data are shown as a window of ten seconds with the
    // data at its right.
    window.from = std::min(window.from, window.to - kShortestWindowMs);
    return window;
}

void TrendWindow::refresh() {
    // Returning here leaves m_stale untouched, so no change is lost for the next showing.
    if (!isVisible())
        return;
    updateLegend();
    const TimeWindow window = wantedWindow();
    // In a long window a new poll moves the lines by less than a pixel: they are laid out again
    // once they have moved by one (at every poll for the short spans), or when the model has
    // started anew.
    const double msPerPixel =
        double(window.to - window.from) / std::max(1.0, m_chart->plotArea().width());
    // One hour on a plot 900 pixels wide is 4000 ms per pixel, so with a poll a second about each
    // fourth one draws. One minute is 67 ms per pixel, and each poll does.
    const bool moved = std::abs(double(window.to - m_drawnUntil)) >= msPerPixel;
    // Fewer polls than were drawn means the model was emptied in between, even if the end has
    // hardly moved. The statistics also wait behind this return, so they always belong to the
    // lines drawn.
    if (!m_stale && !moved && m_model.size() >= m_drawnPolls)
        return;
    m_stale = false;
    m_drawnUntil = window.to;
    m_drawnPolls = m_model.size();
    // Set before the axes and overlays, which are placed by it; the cursor, the statistics and the
    // exports use it as well until the next drawing.
    m_shown = window;
    updateTimeAxis(window);

    // About one point per pixel: a denser line shows nothing more.
    const qsizetype maxPoints = std::max<qsizetype>(200, qsizetype(m_chart->plotArea().width()));
    // The thinned lines keep every interval's lowest and highest value, so their points span
    // what the model holds in the window: the value axis needs no pass of its own over the polls.
    QVector<int> shown;
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        if (m_legend[series]->isChecked())
            shown.append(series);
    }
    const std::array<QVector<QVector<QPointF>>, kTrendSeriesCount> lines =
        m_model.segments(shown, window, maxPoints);
    // Stays empty when no visible series has a point in the window; the value axis then keeps its
    // last range.
    std::optional<ValueRange> range;
    for (const QVector<QVector<QPointF>>& runs : lines) {
        for (const QVector<QPointF>& run : runs) {
            for (const QPointF& point : run) {
                if (!range)
                    range = ValueRange{point.y(), point.y()};
                range->low = std::min(range->low, point.y());
                range->high = std::max(range->high, point.y());
            }
        }
    }
    // Every change of an axis lays out every line again at once: the value axis is set before
    // the lines get their new points, so they are laid out for them once, not twice.
    if (range)
        updateValueAxis(paddedValueRange(*range));
    // Goes over the hidden series as well: without runs, layOut() clears the lines such a series
    // had before.
    for (int series = 0; series < kTrendSeriesCount; ++series)
        layOut(series, lines[size_t(series)]);
    updateStatistics();
    // Last, because bands and markers are placed by the ranges that were set above.
    placeOverlays();
}

void TrendWindow::updateTimeAxis(TimeWindow window) {
    // Set ahead of the early return below: the range moves with each drawing, even when the labels
    // stay the same.
    m_timeAxis->setRange(double(window.from), double(window.to));
    const qint64 span = window.to - window.from;
    const QString format = timeLabelFormat(span, !sameDay(window.from, window.to));
    // A label and as much room again beside it: the labels stay readable, and each label is
    // one more text the chart lays out at every move of the axis.
    const int labelWidth = 2 * fontMetrics().horizontalAdvance(
                                   QDateTime::fromMSecsSinceEpoch(window.to).toString(format));
    // Two intervals at least, and a width of 200 assumed while the chart is not laid out yet. On
    // 800 pixels, a label 35 wide counts as 70 and gives 11 intervals.
    const int intervals =
        std::max(2, int(std::max(200.0, m_chart->plotArea().width()) / labelWidth));
    const QVector<qint64> ticks = timeTicks(window, niceTimeStep(span, intervals));
    // The labels are laid out again only when they change: while following a short span they
    // move with the time, but stay the same for several polls.
    if (ticks == m_timeTicks && format == m_timeFormat)
        return;
    m_timeTicks = ticks;
    m_timeFormat = format;
    {
        // Each change of a category lays the axis out anew: the chart hears of them once, after.
        const QSignalBlocker quiet(m_timeAxis);
        // categoriesLabels() returns a list of its own, so removing categories does not disturb
        // the loop.
        for (const QString& label : m_timeAxis->categoriesLabels())
            m_timeAxis->remove(label);
        // Done while the axis has no categories: with some present, Qt accepts a start only below
        // the end of the first.
        m_timeAxis->setStartValue(double(window.from));
        for (const qint64 tick : ticks) {
            const QString label = QDateTime::fromMSecsSinceEpoch(tick).toString(format);
            // A category's label is its key: a repeated one (the hour left out) is left out.
            if (!m_timeAxis->categoriesLabels().contains(label))
                m_timeAxis->append(label, double(tick));
        }
    }
    // Sent by hand in place of the blocked signals; without it the chart would go on showing the
    // old labels.
    emit m_timeAxis->categoriesChanged();
}

void TrendWindow::updateValueAxis(ValueRange range) {
    // Kept for chartYOf(), which has to use the same range as the axis or the limit bands would
    // not match the labels.
    m_valueShown = range;
    m_valueAxis->setRange(range.low, range.high);
    // Two and a half text heights per interval: text 12 pixels high gives 30, a plot of 300 pixels
    // gives 10 intervals, and a range of 21 then gets a step of 5.
    const int rowHeight = fontMetrics().height() * 5 / 2;
    const int intervals =
        std::max(2, int(std::max(100.0, m_chart->plotArea().height()) / rowHeight));
    const double step = niceValueStep(range.high - range.low, intervals);
    // The tick interval and the label format depend on the step alone, so an unchanged step leaves
    // both standing.
    if (step == m_valueStep)
        return;
    m_valueStep = step;
    m_valueAxis->setTickInterval(step);
    // arg() replaces just the "%1": a step of 0.5 needs one decimal and gives the format "%.1f".
    m_valueAxis->setLabelFormat(QStringLiteral("%.%1f").arg(valueLabelDecimals(step)));
}

// Rows are packed: only the visible series have one, so a row number is not a series number.
// `shown` translates between the two, while the model's result is indexed by series.
void TrendWindow::updateStatistics() {
    QVector<int> shown;
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        if (m_legend[series]->isChecked())
            shown.append(series);
    }
    m_statistics->setRowCount(int(shown.size()));
    const std::array<SeriesStatistics, kTrendSeriesCount> all = m_model.statistics(shown, m_shown);
    // Cells are created the first time a row is used and then reused; the table owns them from
    // setItem() on and deletes those of rows taken away. Text that has not changed is not set
    // again.
    const auto put = [this](int row, int column, const QString& text) {
        QTableWidgetItem* item = m_statistics->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_statistics->setItem(row, column, item);
        }
        if (item->text() != text)
            item->setText(text);
    };
    for (int row = 0; row < shown.size(); ++row) {
        const int series = shown[row];
        const SeriesStatistics& statistics = all[size_t(series)];
        const bool any = statistics.values > 0;
        put(row, 0, seriesName(series));
        // Without a single value in the window, minimum, maximum, mean and last have nothing to
        // show and become a dash; the two counts are still written.
        const auto cell = [any](double celsius, int decimals) {
            return any ? QLocale::c().toString(celsius, 'f', decimals) + QStringLiteral("℃")
                       : QStringLiteral("—");
        };
        put(row, 1, cell(statistics.minimum, 1));
        put(row, 2, cell(statistics.maximum, 1));
        put(row, 3, cell(statistics.mean, 2));
        put(row, 4, cell(statistics.last, 1));
        put(row, 5, QString::number(statistics.faults));
        put(row, 6, QString::number(statistics.misses));
    }
}

// Asks the model again for the window shown instead of reading the cells, whose texts carry units
// and dashes.
QString TrendWindow::statisticsAsText() const {
    QVector<std::pair<QString, SeriesStatistics>> rows;
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        if (m_legend[series]->isChecked())
            rows.append({seriesName(series), m_model.statistics(series, m_shown)});
    }
    return statisticsText(rows);
}

// Linear from time to the chart's own coordinates: in a window of 60000 ms on a plot from 50 with
// a width of 600, 15000 ms after the start lies at 200. The minimum span of 1 prevents a division
// by zero before the first drawing.
double TrendWindow::chartXOf(qint64 msecs) const {
    const QRectF plot = m_chart->plotArea();
    const double span = double(std::max<qint64>(1, m_shown.to - m_shown.from));
    return plot.left() + double(msecs - m_shown.from) / span * plot.width();
}

// Pixels count downwards, so the height is taken off the bottom: on an axis from 0 to 50 and a
// plot from 20 to 320, 25 degrees lie at 170. Values beyond the axis give positions outside the
// plot, which the caller has to cut off.
double TrendWindow::chartYOf(double celsius) const {
    const QRectF plot = m_chart->plotArea();
    const double span = std::max(1e-9, m_valueShown.high - m_valueShown.low);
    return plot.bottom() - (celsius - m_valueShown.low) / span * plot.height();
}

// The way back from chartXOf(), but starting in the viewport's coordinates, as mouse events give
// them. Positions beside the plot count as its nearest edge, so a drag that leaves the plot
// selects up to its end.
std::optional<qint64> TrendWindow::timeAtViewX(double x) const {
    const QRectF plot = m_chart->plotArea();
    const double chartX = m_chart->mapFromScene(m_view->mapToScene(QPoint(int(x), 0))).x();
    if (plot.width() <= 0)
        return std::nullopt;
    const double share = std::clamp((chartX - plot.left()) / plot.width(), 0.0, 1.0);
    return m_shown.from + qint64(std::llround(share * double(m_shown.to - m_shown.from)));
}

// Runs after each drawing, and also alone when the limits or the plot area change. It places
// everything anew from m_shown and m_valueShown, so it can be called repeatedly.
void TrendWindow::placeOverlays() {
    const QRectF plot = m_chart->plotArea();
    // Limit bands: the values beyond a limit of a line shown, shaded in its colour.
    size_t band = 0;
    // Hands out the rectangles made earlier and makes a new one only when they run out. They are
    // children of the chart, and the z value of -1 puts them behind it.
    const auto nextBand = [&]() {
        if (band == m_bandItems.size()) {
            auto* item = new QGraphicsRectItem(m_chart);
            item->setZValue(-1);
            m_bandItems.push_back(item);
        }
        return m_bandItems[band++];
    };
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // A hidden line has no bands either, as they would shade the plot without a line to go
        // with them.
        if (!m_legend[channel]->isChecked())
            continue;
        const ChannelLimits& limits = m_limits[size_t(channel)];
        QColor fill = kLooks[channel].colour;
        fill.setAlpha(28);
        QPen edge(kLooks[channel].colour, 1, Qt::DashLine);
        // Takes the two ends in either order and cuts them to the plot. A high limit above the
        // axis has both ends at the plot's top, and its band, less than half a pixel high, is left
        // out.
        const auto shade = [&](double from, double to) {
            const double top = std::clamp(std::min(from, to), plot.top(), plot.bottom());
            const double bottom = std::clamp(std::max(from, to), plot.top(), plot.bottom());
            if (bottom - top < 0.5)
                return;
            QGraphicsRectItem* item = nextBand();
            item->setRect(QRectF(plot.left(), top, plot.width(), bottom - top));
            item->setBrush(fill);
            item->setPen(edge);
            item->show();
        };
        if (limits.high)
            shade(chartYOf(*limits.high), plot.top());
        if (limits.low)
            shade(chartYOf(*limits.low), plot.bottom());
    }
    // Rectangles left over from a time with more bands are hidden and kept for later use.
    for (size_t i = band; i < m_bandItems.size(); ++i)
        m_bandItems[i]->hide();

    // Lines and labels are reused in pairs in the same way: made when there are more markers than
    // before, hidden when there are fewer. Their z value of 10 keeps them above the lines.
    const QVector<TrendMarker> markers = m_model.markers(m_shown);
    while (m_markerItems.size() < size_t(markers.size())) {
        auto* line = new QGraphicsLineItem(m_chart);
        line->setPen(QPen(QColor(60, 60, 60), 1, Qt::DashLine));
        line->setZValue(10);
        auto* label = new QGraphicsSimpleTextItem(m_chart);
        label->setFont(songFont(kFontPoints));
        label->setZValue(10);
        m_markerItems.emplace_back(line, label);
    }
    for (size_t i = 0; i < m_markerItems.size(); ++i) {
        auto [line, label] = m_markerItems[i];
        const bool used = i < size_t(markers.size());
        line->setVisible(used);
        label->setVisible(used);
        if (!used)
            continue;
        const double x = chartXOf(markers[qsizetype(i)].msecs);
        line->setLine(x, plot.top(), x, plot.bottom());
        label->setText(markers[qsizetype(i)].text);
        label->setPos(x + 3, plot.top() + 2);
    }
    // The cursor belongs to a time, whose pixel and readout may have changed along with the
    // window.
    placeCursor();
}

// Holds a time, not a pixel: while new polls move the lines, the cursor moves with the data until
// the mouse moves again.
void TrendWindow::setCursorTime(std::optional<qint64> msecs) {
    m_cursor = msecs;
    placeCursor();
}

// Lists the visible series in the legend's order. The date is added when the window touches two
// days, as the clock alone would then be ambiguous.
QString TrendWindow::cursorReadout() const {
    if (!m_cursor)
        return {};
    QVector<std::pair<QString, SeriesReading>> readings;
    for (int series = 0; series < kTrendSeriesCount; ++series) {
        if (m_legend[series]->isChecked())
            readings.append({seriesName(series), m_model.readingAt(series, *m_cursor)});
    }
    return cursorReadoutText(QDateTime::fromMSecsSinceEpoch(*m_cursor),
                             !sameDay(m_shown.from, m_shown.to), readings);
}

void TrendWindow::placeCursor() {
    // A cursor outside the window is hidden but not forgotten, and comes back if the window takes
    // it in again.
    const bool shown = m_cursor && *m_cursor >= m_shown.from && *m_cursor <= m_shown.to;
    if (!shown) {
        m_cursorOverlay->hide();
        return;
    }
    const QRectF plot =
        m_view->mapFromScene(m_chart->mapToScene(m_chart->plotArea())).boundingRect();
    // chartXOf() gives chart coordinates, while the overlay is a child of the viewport; the way
    // leads through the scene. The y of 0 plays no part, as only x is used.
    const double x = m_view->mapFromScene(m_chart->mapToScene(QPointF(chartXOf(*m_cursor), 0))).x();
    m_cursorOverlay->place(QLineF(x, plot.top(), x, plot.bottom()), plot, cursorReadout());
}

// The keys start from the window shown, whether it came from a span or a zoom, and set the result
// as the new zoom. In a live window that pauses as well, through zoomTo().
void TrendWindow::keyPressEvent(QKeyEvent* event) {
    const TimeWindow shown = m_shown;
    const qint64 span = shown.to - shown.from;
    const qint64 middle = shown.from + span / 2;
    switch (event->key()) {
    case Qt::Key_Escape:
        showAll();
        return;
    case Qt::Key_Left:
        // A tenth of the time shown: six seconds in a window of one minute, earlier for the left
        // arrow.
        zoomTo(pannedWindow(shown, -qint64(double(span) * kPanShare)));
        return;
    case Qt::Key_Right:
        zoomTo(pannedWindow(shown, qint64(double(span) * kPanShare)));
        return;
    case Qt::Key_Plus:
    // On many keyboards the plus sign is the shifted equals key; this way it works without Shift.
    case Qt::Key_Equal:
        zoomTo(zoomedWindow(shown, kZoomStep, middle));
        return;
    case Qt::Key_Minus:
        // The factor 1 / 0.8 = 1.25 undoes one press of plus, apart from the shortest zoom and
        // rounding to whole milliseconds.
        zoomTo(zoomedWindow(shown, 1.0 / kZoomStep, middle));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Returning true keeps an event from the view, false lets the view have it too.
bool TrendWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The right button pans, and so does the left one with Shift held; the left button alone
        // draws the zoom rectangle. Other buttons are passed on to the view.
        const bool pan =
            mouse->button() == Qt::RightButton ||
            (mouse->button() == Qt::LeftButton && mouse->modifiers().testFlag(Qt::ShiftModifier));
        if (!pan && mouse->button() != Qt::LeftButton)
            return false;
        m_dragFrom = mouse->position().toPoint();
        m_panning = pan;
        // Each move of a pan is reckoned from this window and the point of the press, so rounding
        // errors do not add up over a long drag.
        m_panFrom = m_shown;
        if (!pan) {
            m_rubberBand->setGeometry(QRect(*m_dragFrom, QSize()));
            m_rubberBand->show();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (m_dragFrom && m_panning) {
            const double msPerPixel =
                double(m_panFrom.to - m_panFrom.from) / std::max(1.0, m_chart->plotArea().width());
            // Dragging to the right brings in earlier times, hence the minus: with one minute on
            // 600 pixels, 50 pixels to the right show a window five seconds earlier.
            zoomTo(pannedWindow(m_panFrom, -qint64((at.x() - m_dragFrom->x()) * msPerPixel)));
        } else if (m_dragFrom) {
            // The rectangle takes the plot's full height wherever the mouse is, because a zoom
            // chooses a time and the value axis adapts by itself.
            const QRect plot =
                m_view->mapFromScene(m_chart->mapToScene(m_chart->plotArea())).boundingRect();
            m_rubberBand->setGeometry(
                QRect(QPoint(std::min(m_dragFrom->x(), at.x()), plot.top()),
                      QPoint(std::max(m_dragFrom->x(), at.x()), plot.bottom())));
        }
        // After the pan, so that the position is translated with the window already moved.
        setCursorTime(timeAtViewX(at.x()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // A release without a drag begun here is left to the view.
        if (!m_dragFrom)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int from = m_dragFrom->x();
        const int to = mouse->position().toPoint().x();
        // The drag is over before zoomTo() draws; its start has been copied to `from` above.
        m_dragFrom.reset();
        m_rubberBand->hide();
        if (!m_panning && std::abs(to - from) >= kLeastDragPixels) {
            // Sorted, so a drag to the left selects the same time as one to the right.
            const std::optional<qint64> start = timeAtViewX(std::min(from, to));
            const std::optional<qint64> end = timeAtViewX(std::max(from, to));
            if (start && end)
                zoomTo({*start, *end});
        }
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // One notch is 120: a delta of 240 gives 2 and shortens the window to 0.64 of its length,
        // one of -120 lengthens it to 1.25. The time under the mouse stays where it is.
        const int notches = wheel->angleDelta().y() / 120;
        const std::optional<qint64> around = timeAtViewX(wheel->position().x());
        if (notches == 0 || !around)
            return true;
        zoomTo(zoomedWindow(m_shown, std::pow(kZoomStep, notches), *around));
        return true;
    }
    case QEvent::Leave:
        setCursorTime(std::nullopt);
        return false;
    default:
        return false;
    }
}

// Each run gets a line series of its own, so that no stroke bridges the gap between two runs.
// Series already made are reused; the chart owns them, and m_lines only keeps their pointers.
void TrendWindow::layOut(int series, const QVector<QVector<QPointF>>& runs) {
    std::vector<QLineSeries*>& lines = m_lines[series];
    while (lines.size() < size_t(runs.size())) {
        auto* line = new QLineSeries;
        QPen pen(kLooks[series].colour, kLineWidth);
        pen.setStyle(kLooks[series].style);
        line->setPen(pen);
        // Added to the chart before the axes are attached, as attachAxis() requires.
        m_chart->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_valueAxis);
        lines.push_back(line);
    }
    QVector<QPointF> dots;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // Replaces the points in one go, so the chart hears of one change and not of one for each
        // point.
        lines[i]->replace(runs[i]);
        if (runs[i].size() == 1)
            dots.append(runs[i].first());
    }
    for (qsizetype i = runs.size(); i < m_linesInUse[series]; ++i)
        lines[i]->clear();
    m_linesInUse[series] = runs.size();
    // Also called with no dots, which removes those of the drawing before.
    m_dots[series]->replace(dots);
}

// Stops at the lines in use; the reserve behind them is empty and would appear as runs without
// points.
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
    const QString name =
        stampedFileName(tr("温度曲线"), QDateTime::currentDateTime(), QStringLiteral(".png"));
    const QString path =
        m_fileDialog.saveFileName(this, {tr("导出曲线图片"), QDir(folder).filePath(name),
                                         tr("PNG 图片 (*.png)"), QStringLiteral("png"), true});
    // An empty path means no file was chosen; neither the folder nor anything else is changed
    // then.
    if (path.isEmpty())
        return;
    // Remembered before the picture is written, so the folder is kept even if saving fails.
    m_settings.setValue(kExportFolderKey, QFileInfo(path).absolutePath());
    if (!picture().save(path, "PNG"))
        m_messenger.show(tr("无法保存图片 %1").arg(path), Messenger::Icon::Information);
}

// Exports the time window shown, not the whole model: the bounds are those of m_shown, for the
// readings as well as for the markers.
void TrendWindow::exportData() {
    const QString folder = m_settings.value(kExportFolderKey, QDir::homePath()).toString();
    const QString name =
        stampedFileName(tr("温度数据"), QDateTime::currentDateTime(), QStringLiteral(".csv"));
    const QString path =
        m_fileDialog.saveFileName(this, {tr("导出所显示的数据"), QDir(folder).filePath(name),
                                         tr("CSV 文件 (*.csv)"), QStringLiteral("csv"), true});
    if (path.isEmpty())
        return;
    m_settings.setValue(kExportFolderKey, QFileInfo(path).absolutePath());
    // A returned text is the reason for a failure and is shown as it stands; no value means
    // success.
    if (const std::optional<QString> failure =
            exportRecordingSpan(path, m_model, m_shown, m_model.markers(m_shown)))
        m_messenger.show(*failure, Messenger::Icon::Information);
}

QString TrendWindow::pictureTitle() const {
    const QString source = m_review ? m_review->source : m_portName;
    // A zoomed window no longer has the length the span list names, so the title calls it a part
    // instead.
    const QString span = m_zoom ? tr("局部") : m_span->currentText();
    return trendPictureTitle(source, span, QDateTime::fromMSecsSinceEpoch(m_shown.from),
                             QDateTime::fromMSecsSinceEpoch(m_shown.to));
}

// Puts the picture together from the grabbed chart, a title above and a legend beside it. The
// legend is drawn anew from the entries' texts and icons, so it has no check boxes and leaves out
// the hidden series.
QImage TrendWindow::picture() const {
    const QPixmap chart = m_view->grab();
    const qreal ratio = chart.devicePixelRatio();
    // The pixmap's size is in device pixels: at a ratio of 2, 1600 by 900 is an area of 800 by 450
    // for the layout below.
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
    // Leaves room for the swatch and the gaps; without visible series the column is just this
    // wide.
    legendWidth += swatchSize.width() + 3 * margin;
    const QString title = pictureTitle();
    const int titleHeight = lineHeight + margin;

    QImage image(QSize(chartSize.width() + legendWidth, titleHeight + chartSize.height()) * ratio,
                 QImage::Format_RGB32);
    // The image is created in device pixels and told its ratio, so the painter can work in the
    // same units as the widgets and the text stays sharp.
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, so the areas around chart and text have to be filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(margin, margin / 2, chartSize.width() + legendWidth - margin, lineHeight),
        Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawPixmap(0, titleHeight, chart);
    // The legend begins at the height of the chart, below the title, and moves down one line for
    // each series.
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
    // redraw() and not refresh(): what changed while the window was hidden has to be drawn even if
    // the time window has not moved.
    redraw();
}

// Only marks the drawing as outdated; the next refresh() does the work, while the overlays follow
// the new plot area by its own signal.
void TrendWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The chart lays its plot area out anew later: the points per line follow its new width.
    m_stale = true;
}

// normalGeometry() is the place without maximising, so a maximised window does not save the
// screen's size as its own. A review saves nothing and leaves the live window's place as it was.
void TrendWindow::hideEvent(QHideEvent* event) {
    if (!isReview())
        m_settings.setValue(kGeometryKey, windowPlaceText(normalGeometry()));
    QWidget::hideEvent(event);
}
