#pragma once

#include "acquisition/csvrecorder.h"
#include "acquisition/poller.h"
#include "acquisition/trendmodel.h"
#include "panels/devicepanel.h"
#include "ui/recordingreview.h"
#include "ui/trendwindow.h"

#include <QPointer>

class QComboBox;

// Continuous acquisition: the period list, the start and stop of polling, the CSV recording and
// the trend window. Its polls go through the request queue like the buttons of the other panels,
// whose decodes show them; this panel keeps what they took.
//
// Starting and recording need the port open and no search (or profile run) holding the line;
// closing the port, a search and the window's close stop polling and recording at once. The
// trend window can be opened at any time.
class AcquisitionPanel : public DevicePanel {
    Q_OBJECT
public:
    AcquisitionPanel(const PanelFrame& frame, const PanelContext& context);
    ~AcquisitionPanel() override;

    // The replies of the polls carry the codes of the temperature panels, which show them.
    void decode(int, const QByteArray&, float&) override {}

    void portStateChanged(bool open) override;
    void windowClosing() override;

    // Stops polling, as its button does.
    void stopPolling();

    const Poller& poller() const { return *m_poller; }
    // For a run that polls as the acquisition does (the channel check), so the trend and a
    // recording see its readings.
    Poller& poller() { return *m_poller; }
    const TrendModel& trend() const { return m_trend; }
    const CsvRecorder& recorder() const { return m_recorder; }
    // None until the trend window is first opened.
    TrendWindow* trendWindow() const { return m_trendWindow; }

protected:
    // A search or a profile run needs the line to itself: polling stops, start and record are
    // locked; a recording stays open for the polls after the unlock, and the trend window can
    // still be opened.
    void lockChanged(bool locked) override;

private:
    void cmdAcquire_Click();
    void cmdRecord_Click();
    void cmdTrend_Click();
    void onRunningChanged(bool running);
    void onSample(const PollSample& sample);
    // "标记…" of the trend window: the marker at now, in the trend and in the recording.
    void addMarker(const QString& text);
    // "清除" of the trend window, or a new port: a new trend.
    void clearTrend();
    // "打开记录…" of a trend window: the recording chosen over `window` in a review window.
    void openRecording(QWidget* window);
    void showRecording(const LoadedRecording& recording);
    // A trend window's requests that every window, live or review, makes alike.
    void connectTrendWindow(TrendWindow* window);
    void onRecordingFailed(const QString& message);
    void updateControls();
    QString suggestedRecordingPath() const;

    QSettings& m_settings;
    FileDialog& m_fileDialog;
    PanelHost& m_host;
    Platform& m_platform;
    Poller* m_poller;
    TrendModel m_trend;
    CsvRecorder m_recorder;
    QPointer<TrendWindow> m_trendWindow;
    RecordingReview* m_recordingReview;
    // The port of the trend's polls, for the title of its picture.
    QString m_trendPort;
    bool m_portOpen = false;

    QComboBox* ComboPeriod;
    QPushButton* cmdAcquire;
    QPushButton* cmdRecord;
    QPushButton* cmdTrend;
};
