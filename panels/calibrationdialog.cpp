/*
 * Runs the channel check from its dialog: the typed texts become CalibrationSettings, the runner
 * works with them, and its signals fill the live table and then the result table. Temperatures
 * travel in tenths of a degree and become degrees only in the texts. Channels count from 1 while
 * table rows and arrays count from 0, hence the conversions by one. The request lock is taken
 * before the run starts, and m_locked remembers that it is owed back. It is released from the
 * event loop after the run's end, by the destructor if the dialog goes first, or at once when the
 * start is refused.
 */
#include "panels/calibrationdialog.h"

#include "panels/devicepanel.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "protocol/decimalinput.h"
#include "protocol/textrules.h"
#include "ui/layout.h"
#include "ui/messenger.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The longest wait for stability the dialog takes: an hour is far beyond any dry block.
constexpr int kMostSettleSeconds = 3600;

// A decimal typed by the operator in tenths, none when it is no number or beyond `limitTenths`.
std::optional<int> tenthsOf(const QString& text, const QString& separator, int limitTenths) {
    const std::optional<double> degrees = readDecimal(text, separator);
    if (!degrees)
        return std::nullopt;
    // Rounded to the nearest tenth: 25.04 gives 250 and 25.06 gives 251. The limit is compared
    // while the value is still a double, so a huge entry is turned away before the cast to int,
    // which could not hold it.
    const double tenths = std::round(*degrees * 10.0);
    if (std::abs(tenths) > limitTenths)
        return std::nullopt;
    return int(tenths);
}

// Both bounds are included. Empty text, "1.5" and a number too large for an int all fail in toInt
// and give none.
std::optional<int> wholeOf(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

QString hundredths(double tenths) {
    const double degrees = tenths / 10.0;
    const QString text = QLocale().toString(std::abs(degrees) < 0.005 ? 0.0 : degrees, 'f', 2);
    return degrees >= 0.005 ? u'+' + text : text;
}

// The dash keeps an offset that is not known apart from an offset of zero.
QString offsetText(const std::optional<int>& tenths) {
    return tenths ? tenthsText(float(*tenths)) : QStringLiteral("—");
}

QTableWidget* makeTable(const char* name, const QStringList& headers) {
    auto* table = new QTableWidget(kChannelCount, int(headers.size()));
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // The channel names are written once, here. Later writes go to column 1 and beyond, and row n
    // holds channel n + 1.
    for (int row = 0; row < kChannelCount; ++row)
        table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("CH%1").arg(row + 1)));
    return table;
}

// Every channel's row in sight, without scrolling, in the dialog's font.
void showEveryRow(QTableWidget* table) {
    const int rowHeight = table->fontMetrics().height() + 6;
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header, the rows and both frame edges make up the height. With the scroll bar off, a row
    // beyond it would be out of the operator's sight.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                          kChannelCount * rowHeight + 2 * table->frameWidth());
}

// The table owns its items and deletes the one it replaces, so a cell can be written again and
// again without leaking.
void setCell(QTableWidget* table, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    table->setItem(row, column, item);
}

// A measurement's mean and error, or its state where it has none.
std::pair<QString, QString> measurementTexts(const ChannelMeasurement& measurement) {
    if (measurement.state != ChannelMeasurement::Stable)
        return {CalibrationTexts::measurementText(measurement.state), QStringLiteral("—")};
    // Both values come in tenths: a mean of 253.4 against a reference of 250 shows as 25.34 with
    // an error of +0.34, in the locale's notation.
    return {QLocale().toString(measurement.meanTenths / 10.0, 'f', 2),
            hundredths(measurement.errorTenths)};
}

} // namespace

// The fields are checked in a fixed order and the first bad one ends the check with its message.
// Settings are returned only once everything has passed, so a caller needs to test only whether
// they are there.
CalibrationInputCheck calibrationSettingsOf(const CalibrationInputs& inputs,
                                            const QString& decimalSeparator) {
    CalibrationSettings settings;
    settings.channels = inputs.channels;
    // A reference beyond what a temperature register holds is no reading of this module.
    const std::optional<int> reference = tenthsOf(inputs.reference, decimalSeparator, 32767);
    // The lower bound is strict: the fault value itself is refused as a reference.
    if (!reference || *reference <= kFaultTemperature)
        return {std::nullopt, QCoreApplication::translate("CalibrationDialog",
                                                          "参考温度应为 -204.7 到 3276.7 ℃ 的数")};
    // Zero is allowed. An entry such as 0.04 rounds to 0 tenths and counts as zero.
    const std::optional<int> tolerance = tenthsOf(inputs.tolerance, decimalSeparator, 32767);
    if (!tolerance || *tolerance < 0)
        return {std::nullopt,
                QCoreApplication::translate("CalibrationDialog", "允差应为不小于 0 的数")};
    // At least two readings, because a single one has no spread to judge.
    const std::optional<int> count =
        wholeOf(inputs.stableCount, 2, CalibrationRunner::kMostStableReadings);
    if (!count)
        return {std::nullopt, QCoreApplication::translate("CalibrationDialog",
                                                          "稳定判据的读数个数应为 2 到 %1 的整数")
                                  .arg(CalibrationRunner::kMostStableReadings)};
    const std::optional<int> span = tenthsOf(inputs.stableSpan, decimalSeparator, 32767);
    if (!span || *span < 0)
        return {std::nullopt, QCoreApplication::translate("CalibrationDialog",
                                                          "稳定判据的波动范围应为不小于 0 的数")};
    const std::optional<int> timeout = wholeOf(inputs.settleTimeout, 1, kMostSettleSeconds);
    if (!timeout)
        return {std::nullopt, QCoreApplication::translate("CalibrationDialog",
                                                          "等待稳定的时限应为 1 到 %1 秒的整数")
                                  .arg(kMostSettleSeconds)};
    // The one reference and the one tolerance go into every channel's slot, chosen or not;
    // settings.channels carries the choice.
    settings.referenceTenths.fill(*reference);
    settings.toleranceTenths.fill(*tolerance);
    settings.stability = {*count, *span};
    // Seconds become milliseconds: 120 gives 120000, and the most allowed, 3600, gives 3600000,
    // well within an int.
    settings.settleTimeoutMs = *timeout * 1000;
    settings.mode = inputs.adjust ? CalibrationMode::CheckAndAdjust : CalibrationMode::CheckOnly;
    // The runner's own rules come last because they need the complete settings. Its message is
    // handed to the operator unchanged.
    if (const std::optional<QString> problem = CalibrationRunner::settingsProblem(settings))
        return {std::nullopt, *problem};
    return {settings, QString()};
}

// The runner is a child of the dialog, and its clock callback holds `platform` by reference, so
// the platform has to outlive the dialog.
CalibrationDialog::CalibrationDialog(ReplyCycle& cycle, Poller& poller, Platform& platform,
                                     PanelHost& host, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_host(host), m_messenger(messenger),
      m_runner(new CalibrationRunner(
          cycle, poller, platform.createTimer(), [&platform] { return platform.wallClock(); },
          this)) {
    setObjectName(QStringLiteral("calibrationDialog"));
    setWindowTitle(tr("通道校准"));
    setWindowModality(Qt::WindowModal);
    setFont(songFont(10.5));
    auto* layout = new QVBoxLayout(this);

    auto* channels = new QGroupBox(tr("通道"));
    auto* channelRow = new QHBoxLayout(channels);
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        auto* box = new QCheckBox(QStringLiteral("CH%1").arg(channel));
        box->setObjectName(QStringLiteral("calibrateCH%1").arg(channel));
        box->setChecked(true);
        m_channelBoxes[std::size_t(channel - 1)] = box;
        channelRow->addWidget(box);
    }
    layout->addWidget(channels);

    const auto makeBox = [](const char* name, const QString& text) {
        auto* box = new QLineEdit(text);
        box->setObjectName(QLatin1String(name));
        box->setMaxLength(16);
        return box;
    };
    const QLocale locale;
    auto* settingsForm = new QGridLayout;
    // The decimal defaults are written in the user's locale because the start reads them back with
    // that locale's decimal point. A fixed "0.2" need not read back where the separator is a
    // comma.
    m_reference = makeBox("reference", locale.toString(0.0, 'f', 1));
    m_tolerance = makeBox("tolerance", locale.toString(1.0, 'f', 1));
    m_stableCountBox = makeBox("stableCount", QStringLiteral("10"));
    m_stableSpan = makeBox("stableSpan", locale.toString(0.2, 'f', 1));
    m_settleTimeout = makeBox("settleTimeout", QStringLiteral("120"));
    settingsForm->addWidget(new QLabel(tr("参考温度(℃):")), 0, 0);
    settingsForm->addWidget(m_reference, 0, 1);
    settingsForm->addWidget(new QLabel(tr("允差(±℃):")), 0, 2);
    settingsForm->addWidget(m_tolerance, 0, 3);
    settingsForm->addWidget(new QLabel(tr("稳定: 最近读数个数:")), 1, 0);
    settingsForm->addWidget(m_stableCountBox, 1, 1);
    settingsForm->addWidget(new QLabel(tr("极差不超过(℃):")), 1, 2);
    settingsForm->addWidget(m_stableSpan, 1, 3);
    settingsForm->addWidget(new QLabel(tr("等待稳定时限(秒):")), 2, 0);
    settingsForm->addWidget(m_settleTimeout, 2, 1);
    m_checkOnly = new QRadioButton(tr("仅检查"));
    m_checkOnly->setObjectName(QStringLiteral("checkOnly"));
    m_checkAndAdjust = new QRadioButton(tr("检查并调整偏移值"));
    m_checkAndAdjust->setObjectName(QStringLiteral("checkAndAdjust"));
    m_checkOnly->setChecked(true);
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_checkOnly);
    modes->addButton(m_checkAndAdjust);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_checkOnly);
    modeRow->addWidget(m_checkAndAdjust);
    settingsForm->addLayout(modeRow, 2, 2, 1, 2);
    layout->addLayout(settingsForm);

    auto* controls = new QHBoxLayout;
    cmdStartCalibration = new QPushButton(tr("开始"));
    cmdStartCalibration->setObjectName(QStringLiteral("cmdStartCalibration"));
    m_stepLabel = new QLabel;
    m_stepLabel->setObjectName(QStringLiteral("stepLabel"));
    controls->addWidget(cmdStartCalibration);
    controls->addWidget(m_stepLabel, 1);
    layout->addLayout(controls);

    m_liveTable = makeTable("liveTable",
                            {tr("通道"), tr("读数(℃)"), tr("极差(℃)"), tr("稳定"), tr("误差(℃)")});
    layout->addWidget(m_liveTable);
    m_resultTable = makeTable("resultTable", {tr("通道"), tr("校前读数(℃)"), tr("校前误差(℃)"),
                                              tr("偏移值 校前 → 校后(℃)"), tr("校后读数(℃)"),
                                              tr("校后误差(℃)"), tr("结论"), tr("调整")});
    layout->addWidget(m_resultTable);
    // Measured only now, because joining the layout made the tables children of the dialog and
    // gave them its font. Measured earlier, the rows would be sized for another font.
    for (QTableWidget* table : {m_liveTable, m_resultTable})
        showEveryRow(table);
    m_overallLabel = new QLabel;
    m_overallLabel->setObjectName(QStringLiteral("overallLabel"));
    m_overallLabel->setWordWrap(true);
    layout->addWidget(m_overallLabel);

    connect(cmdStartCalibration, &QPushButton::clicked, this,
            &CalibrationDialog::cmdStartCalibration_Click);
    connect(m_runner, &CalibrationRunner::channelProgress, this, &CalibrationDialog::onProgress);
    connect(m_runner, &CalibrationRunner::stepChanged, this, &CalibrationDialog::onStep);
    connect(
        m_runner, &CalibrationRunner::replied, this,
        [this](int CurCmd, const RequestOutcome& outcome) { m_host.showReply(CurCmd, outcome); });
    connect(m_runner, &CalibrationRunner::finished, this, &CalibrationDialog::onFinished);
    // The width is fixed in twips, while the height follows from the contents and so has to be
    // taken after the last widget is in.
    resize(twips(0, 0, 11250, 0).width(), sizeHint().height());
    // No port is known to be open yet, so the start button is disabled until setPortOpen reports
    // one.
    updateControls();
}

CalibrationDialog::~CalibrationDialog() {
    // The window is going: the run ends with it, and so does its lock.
    disconnect(m_runner, nullptr, this, nullptr);
    // The signals are disconnected before this, so an end reported by the cancel cannot reach
    // onFinished and write to a dialog that is being destroyed.
    m_runner->cancel();
    // Still set if a run was going, or if it ended but the release queued by onFinished has not
    // run. That timer call is dropped with the dialog, so the lock must be given back here or the
    // panels would stay locked.
    if (m_locked)
        m_host.unlockRequests();
}

// Changes only what the button allows. A run in progress is not ended here, and its cancel stays
// available with the port closed.
void CalibrationDialog::setPortOpen(bool open) {
    m_portOpen = open;
    updateControls();
}

CalibrationInputs CalibrationDialog::inputs() const {
    CalibrationInputs inputs;
    for (std::size_t index = 0; index < m_channelBoxes.size(); ++index)
        inputs.channels[index] = m_channelBoxes[index]->isChecked();
    inputs.reference = m_reference->text();
    inputs.tolerance = m_tolerance->text();
    inputs.stableCount = m_stableCountBox->text();
    inputs.stableSpan = m_stableSpan->text();
    inputs.settleTimeout = m_settleTimeout->text();
    inputs.adjust = m_checkAndAdjust->isChecked();
    return inputs;
}

// Escape and the window's close button both arrive here through QDialog. The lock is not released
// in this method: onFinished queues that, and the destructor does it if the dialog goes first.
void CalibrationDialog::reject() {
    // Closing the dialog ends the run: nothing goes on that the operator cannot see.
    m_runner->cancel();
    QDialog::reject();
}

// One button both starts and cancels. During a run a click only cancels; the tables, the lock and
// the button are then brought up to date by onFinished.
void CalibrationDialog::cmdStartCalibration_Click() {
    if (m_runner->isRunning()) {
        m_runner->cancel();
        return;
    }
    const CalibrationInputCheck check = calibrationSettingsOf(inputs(), QLocale().decimalPoint());
    if (!check.settings) {
        m_messenger.show(check.error, Messenger::Icon::Information, windowTitle());
        return;
    }
    clearTables();
    // Kept for the live table, which shows the readings so far against this number, as in
    // "(7/10)".
    m_stableCount = check.settings->stability.count;
    // The lock first: it stops the acquisition's polls, which the run then starts as its own.
    m_host.lockRequests();
    m_locked = true;
    m_runner->setLine(m_host.openPortName(), m_host.openPortBaud());
    if (!m_runner->start(*check.settings)) {
        // A refused start gives the lock back directly. The flag is cleared before the call, so
        // code that runs during the release already finds this dialog without a lock.
        m_locked = false;
        m_host.unlockRequests();
        return;
    }
    updateControls();
}

// Overwrites the channel's row in the live table with each report. A channel outside the table is
// ignored, so no cell is written out of range.
void CalibrationDialog::onProgress(const CalibrationRunner::ChannelProgress& progress) {
    const int row = progress.channel - 1;
    if (row < 0 || row >= kChannelCount)
        return;
    // The order matters: a missing value must be ruled out before it is read, and a fault is shown
    // as a word because its number is no temperature.
    const QString latest = !progress.latestTenths ? QStringLiteral("—")
                           : progress.fault       ? tr("错误")
                                                  : tenthsText(float(*progress.latestTenths));
    setCell(m_liveTable, row, 1, latest);
    setCell(m_liveTable, row, 2,
            QStringLiteral("%1 (%2/%3)")
                .arg(tenthsText(float(progress.spreadTenths)))
                .arg(progress.readings)
                .arg(m_stableCount));
    setCell(m_liveTable, row, 3, progress.stable ? QStringLiteral("✓") : QString());
    setCell(m_liveTable, row, 4,
            progress.errorTenths ? hundredths(*progress.errorTenths) : QStringLiteral("—"));
}

void CalibrationDialog::onStep(CalibrationRunner::Step step) {
    m_stepLabel->setText(CalibrationTexts::stepText(step));
}

void CalibrationDialog::onFinished(const CalibrationResult& result) {
    showResult(result);
    // The lock is still held at this point, so a new run cannot be started until the queued call
    // below has released it.
    updateControls();
    // The run ends inside the reply cycle's calls; the lock's release (every panel's buttons)
    // and whoever takes the result run from the event loop.
    QTimer::singleShot(0, this, [this, result] {
        // The flag guards against a second release, since the host expects as many unlocks as
        // locks.
        if (m_locked) {
            m_locked = false;
            m_host.unlockRequests();
        }
        // Called again because the start button also depends on m_locked, which has only now been
        // cleared.
        updateControls();
        // Comes last, so a receiver finds the lock released and the controls current. The result
        // was captured by value, as the runner's reference need not be valid any more by this
        // time.
        emit calibrationFinished(result);
    });
}

// Writes only the channels the result contains; the other rows stay blank from clearTables.
void CalibrationDialog::showResult(const CalibrationResult& result) {
    m_stepLabel->setText(CalibrationTexts::endingText(result));
    for (const ChannelCalibration& channel : result.channels) {
        const int row = channel.channel - 1;
        if (row < 0 || row >= kChannelCount)
            continue;
        const auto [foundReading, foundError] = measurementTexts(channel.asFound);
        const auto [leftReading, leftError] = measurementTexts(channel.asLeft);
        setCell(m_resultTable, row, 1, foundReading);
        setCell(m_resultTable, row, 2, foundError);
        // Either side can be a dash by itself, for instance when the offset before is known and
        // the one after is not.
        setCell(m_resultTable, row, 3,
                offsetText(channel.offsetBeforeTenths) + QStringLiteral(" → ") +
                    offsetText(channel.offsetAfterTenths));
        setCell(m_resultTable, row, 4, leftReading);
        setCell(m_resultTable, row, 5, leftError);
        // The as-left reading decides the verdict only if a new offset was written and verified.
        // In every other case, a restored offset included, the as-found verdict stands.
        const bool adjusted =
            channel.adjustment == ChannelCalibration::Adjustment::WrittenAndVerified;
        setCell(m_resultTable, row, 6,
                CalibrationTexts::passText(adjusted ? channel.passedAsLeft()
                                                    : channel.passedAsFound()));
        // A restored offset gets a text made from the whole channel; for the other outcomes the
        // kind of adjustment is enough.
        setCell(m_resultTable, row, 7,
                channel.adjustment == ChannelCalibration::Adjustment::Restored
                    ? CalibrationTexts::restoredText(channel)
                    : CalibrationTexts::adjustmentText(channel.adjustment));
    }
    m_overallLabel->setText(tr("总结论: %1")
                                .arg(result.passed() ? CalibrationTexts::passText(true)
                                                     : CalibrationTexts::passText(false)));
}

// Run before each start, so a channel left out this time does not show values of an earlier run.
// Column 0 keeps the channel names.
void CalibrationDialog::clearTables() {
    for (QTableWidget* table : {m_liveTable, m_resultTable}) {
        for (int row = 0; row < kChannelCount; ++row) {
            for (int column = 1; column < table->columnCount(); ++column)
                setCell(table, row, column, QString());
        }
    }
    m_overallLabel->clear();
}

// Derives the controls afresh from the runner, the port and the lock, so it may be called at any
// time. The fields are disabled during a run because the settings were taken at its start: a later
// edit would not reach the run and would only misstate what it uses.
void CalibrationDialog::updateControls() {
    const bool running = m_runner->isRunning();
    cmdStartCalibration->setText(running ? tr("取消") : tr("开始"));
    // A new run waits for the last one's lock to go, and for an open port.
    cmdStartCalibration->setEnabled(running || (m_portOpen && !m_locked));
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_reference, m_tolerance, m_stableCountBox, m_stableSpan,
                                         m_settleTimeout, m_checkOnly, m_checkAndAdjust})
        field->setEnabled(!running);
    for (QCheckBox* box : m_channelBoxes)
        box->setEnabled(!running);
}
