#pragma once

#include "acquisition/trendmodel.h"
#include "ui/trendlimits.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FileDialog;
class Messenger;
class QCategoryAxis;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QPushButton;
class QRubberBand;
class QScatterSeries;
class QSettings;
class QTableWidget;
class QValueAxis;
class TrendCursorOverlay;

// The title line of an exported trend picture: the window's name, the port the polls came from
// or the recording's file (left out when there is none), the span chosen and the time shown, its
// date at the start and again at the end when it ends on another day.
QString trendPictureTitle(const QString& source, const QString& span, const QDateTime& from,
                          const QDateTime& to);

// The cursor's readout: the time to the second (with the date when `withDate`), then a line per
// series given, its name and its reading there ("错误", "无应答", "—" where no poll was taken).
QString cursorReadoutText(const QDateTime& at, bool withDate,
                          const QVector<std::pair<QString, SeriesReading>>& readings);

// The statistics of the series shown as text to paste elsewhere: a header line and a line per
// series, fields separated by tabs, values in °C with a full stop.
QString statisticsText(const QVector<std::pair<QString, SeriesStatistics>>& rows);

// A recording opened for review: the file it came from (named in the picture's title) and the
// status line to show ("文件 X, N 行, 从 … 到 …").
struct TrendReview {
    QString source;
    QString status;
};

// The trend of the acquisition: CH1 to CH8 and the module temperature against the wall clock,
// drawn from the trend's model. A fault, a missed poll or a pause of the acquisition leaves a gap
// in its line. The legend beside the chart shows each line's colour and newest value and shows or
// hides the line; the table below it the statistics of the lines shown over the time shown.
//
// The mouse over the chart shows a cursor with each line's reading at its time; a rectangle
// dragged with the left button, or the wheel, zooms the time, the right button (or the left
// with Shift) drags it along; arrows pan, + and − zoom, Escape and "全部" show everything again.
// Zooming holds the chart still; "跟随" follows the polls again.
//
// Its place and size are kept in the settings store, as text, when it is hidden, and brought
// back within the screens when it is made.
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    // The live trend of the acquisition, which keeps `model` filled.
    TrendWindow(const TrendModel& model, QSettings& settings, Messenger& messenger,
                FileDialog& fileDialog, QWidget* parent = nullptr);
    // A recording opened for review, its markers in the model: no polls come, so there is no
    // following, no clearing and no marking.
    TrendWindow(std::unique_ptr<TrendModel> recording, const TrendReview& review,
                QSettings& settings, Messenger& messenger, FileDialog& fileDialog,
                QWidget* parent = nullptr);
    ~TrendWindow() override;

    bool isReview() const { return m_ownedModel != nullptr; }

    // Draws what the model holds now; nothing while the window is hidden (it draws when shown).
    void refresh();
    // The same, with the lines laid out anew even when they would not have moved.
    void redraw();
    // The status line: polls taken and missed, the effective period. A review keeps its own.
    void showStatus(const QString& text);
    // The port the polls of the trend come from, named in the exported picture's title.
    void setPortName(const QString& port) { m_portName = port; }

    // Where the marker's text comes from; a dialog unless a test answers in its place. None
    // cancels.
    void setMarkerTextSource(std::function<std::optional<QString>()> source);
    // The limits drawn and marked; kept in the settings.
    void setLimits(const TrendLimits& limits);
    const TrendLimits& limits() const { return m_limits; }

    // The time shown: the span chosen up to the newest poll while following, the time of the
    // pause while paused, the zoomed window when zoomed.
    TimeWindow shownWindow() const { return m_shown; }
    bool isZoomed() const { return m_zoom.has_value(); }
    bool isFollowing() const;
    // Zooms to `window` as a dragged rectangle does, holding the chart still.
    void zoomTo(TimeWindow window);
    // Back to the whole trend, following it.
    void showAll();

    // The cursor at `msecs`, as the mouse puts it; none hides it.
    void setCursorTime(std::optional<qint64> msecs);
    QString cursorReadout() const;

    // The statistics over the time shown, as the table shows and "复制统计" copies them.
    QString statisticsAsText() const;

    // What "导出图片…" saves: the title line over the chart, beside it the colour, name and
    // newest value of each line shown (the legend without its check boxes).
    QImage picture() const;
    QString pictureTitle() const;

    // What is drawn of a series: its runs of points, as refresh last laid them out, and the dots
    // of the values that stand alone between gaps.
    QVector<QVector<QPointF>> drawnSegments(int series) const;
    QVector<QPointF> drawnDots(int series) const;
    QValueAxis* valueAxis() const { return m_valueAxis; }
    QCategoryAxis* timeAxis() const { return m_timeAxis; }
    QString legendText(int series) const;

signals:
    // "标记…" with the text typed: the acquisition adds the marker at now and records it.
    void markRequested(const QString& text);
    // "清除": the acquisition starts a new trend.
    void clearRequested();
    // "打开记录…": a recording is to be opened in a review window of its own.
    void openRecordingRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Over the live model, or over the recording it then owns.
    TrendWindow(const TrendModel* live, std::unique_ptr<TrendModel> recording, QSettings& settings,
                Messenger& messenger, FileDialog& fileDialog, QWidget* parent);
    void buildWindow();
    void onFollowToggled(bool paused);
    void exportPicture();
    void exportData();
    void askMarker();
    void editLimits();
    void updateLegend();
    void updateStatistics();
    void updateTimeAxis(TimeWindow window);
    void updateValueAxis(ValueRange range);
    void placeOverlays();
    void placeCursor();
    // The window to show now, from the span, the pause and the zoom.
    TimeWindow wantedWindow() const;
    std::optional<qint64> timeAtViewX(double x) const;
    double chartXOf(qint64 msecs) const;
    double chartYOf(double celsius) const;
    // Points one series' pool of lines at its runs, making lines when there are more runs, and
    // its dots at the runs of one value.
    void layOut(int series, const QVector<QVector<QPointF>>& runs);

    std::unique_ptr<TrendModel> m_ownedModel;
    const TrendModel& m_model;
    QSettings& m_settings;
    Messenger& m_messenger;
    FileDialog& m_fileDialog;
    std::optional<TrendReview> m_review;
    // The newest time shown while the follow button is held down (paused).
    qint64 m_pausedAt = 0;
    std::optional<TimeWindow> m_zoom;
    TimeWindow m_shown{0, 0};
    ValueRange m_valueShown{0, 50};
    // What the lines were last laid out for: the end of their window and the polls then kept.
    bool m_stale = true;
    qint64 m_drawnUntil = 0;
    qsizetype m_drawnPolls = 0;
    // What the axes were last set to, so an unchanged axis is not laid out again.
    QVector<qint64> m_timeTicks;
    QString m_timeFormat;
    double m_valueStep = 0.0;
    QString m_portName;
    TrendLimits m_limits;
    std::function<std::optional<QString>()> m_markerText;
    std::optional<qint64> m_cursor;
    // A drag in progress: where it began (view coordinates) and whether it pans.
    std::optional<QPoint> m_dragFrom;
    bool m_panning = false;
    TimeWindow m_panFrom{0, 0};

    QComboBox* m_span = nullptr;
    QPushButton* m_follow = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_mark = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_limitsButton = nullptr;
    QPushButton* m_exportData = nullptr;
    QPushButton* m_openRecording = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_copyStatistics = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_picture = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QCategoryAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    QTableWidget* m_statistics = nullptr;
    QRubberBand* m_rubberBand = nullptr;
    std::array<QCheckBox*, kTrendSeriesCount> m_legend{};
    // Each series is drawn as one line per run between gaps; the lines are kept for reuse.
    std::array<std::vector<QLineSeries*>, kTrendSeriesCount> m_lines;
    std::array<qsizetype, kTrendSeriesCount> m_linesInUse{};
    // A value between two gaps has no line to be part of: it is drawn as a dot. The dots are a
    // series of their own, whose markers are items of the chart that move with the axes and go
    // with their points (a line's own point markers are painted outside its bounds and were left
    // behind on the screen when the line moved on).
    std::array<QScatterSeries*, kTrendSeriesCount> m_dots{};
    // The cursor and its readout, over a picture of the chart.
    TrendCursorOverlay* m_cursorOverlay = nullptr;
    // Items over the plot: the markers, the limit bands.
    std::vector<std::pair<QGraphicsLineItem*, QGraphicsSimpleTextItem*>> m_markerItems;
    std::vector<QGraphicsRectItem*> m_bandItems;
};
