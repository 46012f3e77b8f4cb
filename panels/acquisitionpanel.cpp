/*
 * Polls temperatures at a chosen period and passes each sample to a trend, a CSV recorder and,
 * once opened, a trend window. The poller's signals drive the flow: replies go to the host's
 * display, samples to onSample, and starts and stops to onRunningChanged. Lock, port and closing
 * notices stop the poller but never restart it; that takes a click. Button texts, tooltips and the
 * window's status are rebuilt from current state by updateControls. Recordings opened from disk
 * get windows and models of their own, apart from the live trend.
 */
#include "panels/acquisitionpanel.h"

#include "platform/platform.h"
#include "platform/timer.h"
#include "ui/controls.h"
#include "ui/filedialog.h"
#include "ui/layout.h"
#include "ui/messenger.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>

namespace {

const QString kPeriodKey = QStringLiteral("Acquisition/Period");
const QString kFolderKey = QStringLiteral("Acquisition/Folder");

constexpr double kPoints = 9;

} // namespace

// The clock lambda captures the platform itself, not the context, so it does not depend on the
// context outliving construction; the platform must outlive the poller.
AcquisitionPanel::AcquisitionPanel(const PanelFrame& frame, const PanelContext& context)
    : DevicePanel(PendingCodes::Panel::None, frame, context.window, context.cycle,
                  context.messenger, context.parent),
      m_settings(context.settings), m_fileDialog(context.fileDialog), m_host(context.host),
      m_platform(context.platform),
      m_poller(new Poller(
          context.cycle, context.platform.createTimer(), context.platform.ticks(),
          [&platform = context.platform] { return platform.wallClock(); }, this)),
      m_recorder(this),
      m_recordingReview(new RecordingReview(
          context.messenger, context.fileDialog,
          [this](const LoadedRecording& recording) { showRecording(recording); }, this)) {
    ComboPeriod = new QComboBox(m_frame);
    ComboPeriod->setObjectName(QStringLiteral("ComboPeriod"));
    ComboPeriod->setFont(songFont(kPoints));
    placeTwips(ComboPeriod, 120, 240, 1215, 330);
    for (int ms : kPollPeriodsMs)
        ComboPeriod->addItem(pollPeriodText(ms), ms);
    // A saved text that gives no known period, or no saved text, falls back to the default.
    const int period =
        pollPeriodOf(m_settings.value(kPeriodKey).toString()).value_or(kDefaultPollPeriodMs);
    // Selected before the signal is connected, so restoring the period does not write the setting
    // again; the poller is therefore given it separately below.
    ComboPeriod->setCurrentIndex(ComboPeriod->findData(period));
    m_poller->setPeriodMs(period);
    connect(ComboPeriod, &QComboBox::currentIndexChanged, this, [this] {
        const int ms = ComboPeriod->currentData().toInt();
        m_poller->setPeriodMs(ms);
        m_settings.setValue(kPeriodKey, QString::number(ms));
    });

    cmdAcquire = makeButton(m_frame, "cmdAcquire", tr("开始"), 1455, 225, 1305, 375);
    cmdRecord = makeButton(m_frame, "cmdRecord", tr("记录…"), 120, 630, 1215, 345);
    cmdTrend = makeButton(m_frame, "cmdTrend", tr("曲线"), 1455, 630, 1305, 345);
    for (QPushButton* button : {cmdAcquire, cmdRecord, cmdTrend})
        button->setFont(songFont(kPoints));
    cmdTrend->setToolTip(tr("打开温度曲线窗口"));
    connect(cmdAcquire, &QPushButton::clicked, this, &AcquisitionPanel::cmdAcquire_Click);
    connect(cmdRecord, &QPushButton::clicked, this, &AcquisitionPanel::cmdRecord_Click);
    connect(cmdTrend, &QPushButton::clicked, this, &AcquisitionPanel::cmdTrend_Click);

    // The polls' readings show in the temperature boxes, as the read buttons' do.
    connect(m_poller, &Poller::replied, this, [this](int CurCmd, const RequestOutcome& outcome) {
        m_host.showReply(CurCmd, outcome);
    });
    connect(m_poller, &Poller::sampleTaken, this, &AcquisitionPanel::onSample);
    connect(m_poller, &Poller::countsChanged, this, &AcquisitionPanel::updateControls);
    connect(m_poller, &Poller::runningChanged, this, &AcquisitionPanel::onRunningChanged);
    // The message box waits for the operator: it must not open inside the reply cycle's
    // handling of the reply whose row failed.
    connect(&m_recorder, &CsvRecorder::failed, this, &AcquisitionPanel::onRecordingFailed,
            Qt::QueuedConnection);
    updateControls();
}

AcquisitionPanel::~AcquisitionPanel() = default;

// A lock stops the polls but leaves a recording open, unlike a closed port. Unlocking only enables
// the buttons again.
void AcquisitionPanel::lockChanged(bool locked) {
    if (locked)
        m_poller->stop();
    updateControls();
}

void AcquisitionPanel::portStateChanged(bool open) {
    m_portOpen = open;
    if (!open) {
        // The poller stops before the recorder, so a pause signalled from within stop() still
        // reaches the open recording.
        m_poller->stop();
        m_recorder.stop();
    }
    updateControls();
}

void AcquisitionPanel::windowClosing() {
    m_poller->stop();
    m_recorder.stop();
    if (m_trendWindow)
        m_trendWindow->close();
}

void AcquisitionPanel::stopPolling() {
    m_poller->stop();
}

// Starts or stops by the poller's own state. For example, with a trend from COM3, a start on COM5
// clears it and makes COM5 the trend's port; a stop and a new start on COM5 then find equal names
// and keep the trend.
void AcquisitionPanel::cmdAcquire_Click() {
    if (m_poller->isRunning()) {
        m_poller->stop();
        return;
    }
    // The same port goes on with the same trend, its lines broken for the pause; another port's
    // polls are another module's, a new trend.
    if (m_host.openPortName() != m_trendPort)
        clearTrend();
    m_poller->start();
}

// Recording and polling are independent: this starts no polls, and rows come only from onSample
// while the poller runs.
void AcquisitionPanel::cmdRecord_Click() {
    if (m_recorder.isRecording()) {
        m_recorder.stop();
        updateControls();
        return;
    }
    // The recorder only ever appends, and only to an earlier recording: an existing file needs
    // no confirmation, since nothing of it is replaced.
    const QString path = m_fileDialog.saveFileName(
        m_frame->window(), {tr("记录到 CSV 文件"), suggestedRecordingPath(), tr("CSV 文件 (*.csv)"),
                            QStringLiteral("csv"), false});
    if (path.isEmpty())
        return;
    // A start that fails is reported at once and leaves the remembered folder as it was.
    if (!m_recorder.start(path)) {
        m_messenger.show(m_recorder.errorString(), Messenger::Icon::Information);
        return;
    }
    // This folder is the starting point both for the next suggested name and for opening a
    // recording; until it is set, both use the home directory.
    m_settings.setValue(kFolderKey, QFileInfo(path).absolutePath());
    updateControls();
}

QString AcquisitionPanel::suggestedRecordingPath() const {
    const QString folder = m_settings.value(kFolderKey, QDir::homePath()).toString();
    return QDir(folder).filePath(
        stampedFileName(tr("温度记录"), QDateTime::currentDateTime(), QStringLiteral(".csv")));
}

void AcquisitionPanel::cmdTrend_Click() {
    // The live window is built on first use; later clicks bring the existing one forward.
    if (!m_trendWindow) {
        m_trendWindow =
            new TrendWindow(m_trend, m_settings, m_messenger, m_fileDialog, m_frame->window());
        connect(m_trendWindow, &TrendWindow::markRequested, this, &AcquisitionPanel::addMarker);
        connect(m_trendWindow, &TrendWindow::clearRequested, this, &AcquisitionPanel::clearTrend);
        connectTrendWindow(m_trendWindow);
    }
    m_trendWindow->setPortName(m_trendPort);
    // Gives a window just built its status text before it is shown.
    updateControls();
    m_trendWindow->show();
    m_trendWindow->raise();
    m_trendWindow->activateWindow();
}

// Shared by the live window and the review windows, so a recording can be opened from either. The
// asking window is captured and passed on to the review.
void AcquisitionPanel::connectTrendWindow(TrendWindow* window) {
    connect(window, &TrendWindow::openRecordingRequested, this,
            [this, window] { openRecording(window); });
}

void AcquisitionPanel::openRecording(QWidget* window) {
    // Recordings are looked for where the last one was made.
    m_recordingReview->open(window, m_settings.value(kFolderKey, QDir::homePath()).toString());
}

void AcquisitionPanel::showRecording(const LoadedRecording& recording) {
    const TrendReview review{QFileInfo(recording.path).fileName(), recordingStatusText(recording)};
    auto* window =
        new TrendWindow(std::make_unique<TrendModel>(std::move(*recording.trend)), review,
                        m_settings, m_messenger, m_fileDialog, m_frame->window());
    // The panel keeps no pointer to a review window, so closing it must also delete it. Several
    // can be open at once.
    window->setAttribute(Qt::WA_DeleteOnClose);
    connectTrendWindow(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void AcquisitionPanel::onRunningChanged(bool running) {
    // However the polls stop (the operator, the request lock, a channel check writing offsets),
    // the trend and the recording break their lines there: a line across the pause would show
    // values never read.
    if (!running) {
        // Only a stop marks a pause; a start just refreshes the controls.
        m_trend.pauseBeforeNextPoll();
        m_recorder.appendPause(m_platform.wallClock());
    }
    updateControls();
}

// The recorder is called whether or not a recording is running, as it is for pauses and markers.
// The trend takes the sample before the window refreshes, so the new point is there to draw.
void AcquisitionPanel::onSample(const PollSample& sample) {
    m_trend.append(sample);
    m_recorder.append(sample);
    if (m_trendWindow)
        m_trendWindow->refresh();
}

void AcquisitionPanel::addMarker(const QString& text) {
    // One clock reading serves both, so the marker has the same time in the trend and in the
    // recording.
    const QDateTime now = m_platform.wallClock();
    m_trend.addMarker({now.toMSecsSinceEpoch(), text});
    m_recorder.appendMarker(now, text);
    if (m_trendWindow)
        m_trendWindow->redraw();
}

void AcquisitionPanel::clearTrend() {
    m_trend.clear();
    // Remembers whose readings the trend will hold; cmdAcquire_Click compares this name at the
    // next start.
    m_trendPort = m_host.openPortName();
    if (m_trendWindow) {
        m_trendWindow->setPortName(m_trendPort);
        m_trendWindow->redraw();
    }
}

void AcquisitionPanel::onRecordingFailed(const QString& message) {
    // Done before the message box, so the record button does not wait for the operator's answer to
    // show the recorder's state.
    updateControls();
    m_messenger.show(message, Messenger::Icon::Information);
}

// Works from current state alone, so it can be called after any change. The trend button is left
// out: the curves stay viewable with the port closed or the panel locked.
void AcquisitionPanel::updateControls() {
    const bool usable = m_portOpen && !isLocked();
    const bool running = m_poller->isRunning();
    cmdAcquire->setEnabled(usable);
    cmdAcquire->setText(running ? tr("停止") : tr("开始"));
    const QString status = pollStatusText(running, m_poller->pollsTaken(), m_poller->pollsMissed(),
                                          m_poller->effectivePeriodMs());
    // The counts stay readable after a stop: 12 polls taken and then stopped still shows the
    // status, while stopped with none taken shows the hint, even if some were missed.
    cmdAcquire->setToolTip(running || m_poller->pollsTaken() > 0
                               ? status
                               : tr("按所选周期连续读取全部通道温度和模块温度"));
    cmdRecord->setEnabled(usable);
    cmdRecord->setText(m_recorder.isRecording() ? tr("停止记录") : tr("记录…"));
    cmdRecord->setToolTip(m_recorder.isRecording() ? tr("正在记录到 %1").arg(m_recorder.fileName())
                                                   : tr("选择 CSV 文件, 此后每次读取追加一行"));
    if (m_trendWindow)
        m_trendWindow->showStatus(status);
}
