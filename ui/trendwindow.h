#pragma once

#include "acquisition/trendmodel.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <array>
#include <vector>

class FileDialog;
class Messenger;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QSettings;
class QValueAxis;

// The title line of an exported trend picture: the window's name, the port the polls came from
// (left out when there is none), the span chosen and the time shown, its date at the start and
// again at the end when it ends on another day.
QString trendPictureTitle(const QString& port, const QString& span, const QDateTime& from,
                          const QDateTime& to);

// The live trend of the acquisition: CH1 to CH8 and the module temperature against the wall
// clock, drawn from the trend's model. A fault or a missed poll leaves a gap in its line. The
// legend beside the chart shows each line's colour and newest value and shows or hides the line.
// Its place and size are kept in the settings store, as text, when it is hidden, and brought
// back within the screens when it is made.
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    TrendWindow(const TrendModel& model, QSettings& settings, Messenger& messenger,
                FileDialog& fileDialog, QWidget* parent = nullptr);

    // Draws what the model holds now; nothing while the window is hidden (it draws when shown).
    void refresh();
    // The same, with the lines laid out anew even when they would not have moved.
    void redraw();
    // The status line: polls taken and missed, the effective period.
    void showStatus(const QString& text);
    // The port the polls of the trend come from, named in the exported picture's title.
    void setPortName(const QString& port) { m_portName = port; }

    // What "导出图片…" saves: the title line over the chart, beside it the colour, name and
    // newest value of each line shown (the legend without its check boxes).
    QImage picture() const;
    QString pictureTitle() const;

    // What is drawn of a series: its runs of points, as refresh last laid them out, and the dots
    // of the values that stand alone between gaps.
    QVector<QVector<QPointF>> drawnSegments(int series) const;
    QVector<QPointF> drawnDots(int series) const;
    QValueAxis* valueAxis() const { return m_valueAxis; }
    QDateTimeAxis* timeAxis() const { return m_timeAxis; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    void onFollowToggled(bool paused);
    void exportPicture();
    void updateLegend();
    // Points one series' pool of lines at its runs, making lines when there are more runs, and
    // its dots at the runs of one value.
    void layOut(int series, const QVector<QVector<QPointF>>& runs);

    const TrendModel& m_model;
    QSettings& m_settings;
    Messenger& m_messenger;
    FileDialog& m_fileDialog;
    // The newest time shown while the follow button is held down (paused).
    qint64 m_pausedAt = 0;
    // What the lines were last laid out for: the end of their window and the polls then kept.
    bool m_stale = true;
    qint64 m_drawnUntil = 0;
    qsizetype m_drawnPolls = 0;
    QString m_portName;

    QComboBox* m_span = nullptr;
    QPushButton* m_follow = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_picture = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QDateTimeAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    std::array<QCheckBox*, kTrendSeriesCount> m_legend{};
    // Each series is drawn as one line per run between gaps; the lines are kept for reuse.
    std::array<std::vector<QLineSeries*>, kTrendSeriesCount> m_lines;
    std::array<qsizetype, kTrendSeriesCount> m_linesInUse{};
    // A value between two gaps has no line to be part of: it is drawn as a dot. The dots are a
    // series of their own, whose markers are items of the chart that move with the axes and go
    // with their points (a line's own point markers are painted outside its bounds and were left
    // behind on the screen when the line moved on).
    std::array<QScatterSeries*, kTrendSeriesCount> m_dots{};
};
