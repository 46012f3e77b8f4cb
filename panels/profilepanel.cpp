/*
 * Reads a module's configuration, saves it as a profile, applies a profile to a module and writes
 * the commissioning record. The click handlers lock the window's requests and start the
 * ProfileApplier, whose signals later bring control back to the on... methods, which unlock the
 * requests and carry on. m_afterRead tells a finished read which job it was for. m_readingSerial
 * counts the points from which another module may be on the line, and typed notes and sheet fields
 * are offered again only while it has not moved.
 */
#include "panels/profilepanel.h"

#include "gui/recorddocument.h"
#include "profiles/profilejson.h"
#include "profiles/toolversion.h"
#include "protocol/replycycle.h"
#include "ui/controls.h"
#include "ui/filedialog.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/profiledialogs.h"

#include <QGroupBox>
#include <QPushButton>

namespace {

// Three rows of two below the caption.
QPushButton* makePanelButton(QWidget* frame, const char* name, const QString& caption, int left,
                             int top) {
    // Two columns at 120 and 1470 leave 120 twips between buttons (1470 - 120 - 1230). The third
    // row starts at 780 and ends at 1050, just inside the frame's height of 1095, so there is no
    // room for a fourth.
    QPushButton* button = makeButton(frame, name, caption, left, top, 1230, 270);
    button->setFont(songFont(9));
    return button;
}

// "qx40-addr7-20261231-101500.pdf": the module's address and the time, so files of a cabinet's
// modules sort by address and read.
QString fileName(const std::optional<int>& address, const QDateTime& time, const QString& suffix) {
    // Address 7 gives the stem "qx40-addr7"; a reading without an address gives
    // "qx40-addrunknown", so a file can still be named.
    return stampedFileName(
        QStringLiteral("qx40-addr%1")
            .arg(address ? QString::number(*address) : QStringLiteral("unknown")),
        time, suffix);
}

// The sheet's fields that stay the same from module to module, under [Record] in the settings.
struct RememberedField {
    const char* key;
    QString RecordSheet::*member;
};
// Loading and storing both walk this table, so a field added here is remembered without further
// code. The keys are what earlier settings are found by; renaming one loses its stored value.
constexpr RememberedField kRememberedFields[] = {
    {"Record/Customer", &RecordSheet::customer},
    {"Record/Project", &RecordSheet::project},
    {"Record/Cabinet", &RecordSheet::cabinet},
    {"Record/Tag", &RecordSheet::tag},
    {"Record/Technician", &RecordSheet::technician},
    {"Record/ReferenceModel", &RecordSheet::referenceModel},
    {"Record/ReferenceSerial", &RecordSheet::referenceSerial},
    {"Record/ReferenceCertificate", &RecordSheet::referenceCertificate},
    {"Record/ReferenceDue", &RecordSheet::referenceDue},
};
const QString kRecordLanguageKey = QStringLiteral("Record/Language");

} // namespace

ProfilePanel::ProfilePanel(const PanelFrame& frame, const PanelContext& context)
    : DevicePanel(PendingCodes::Panel::None, frame, context.window, context.cycle,
                  context.messenger, context.parent),
      m_host(context.host), m_dialogs(context.dialogs), m_settings(context.settings),
      m_applier(new ProfileApplier(context.cycle, this)),
      cmdReadConfig(makePanelButton(m_frame, "cmdReadConfig", tr("读取配置"), 120, 210)),
      cmdSaveConfig(makePanelButton(m_frame, "cmdSaveConfig", tr("保存…"), 1470, 210)),
      cmdApplyConfig(makePanelButton(m_frame, "cmdApplyConfig", tr("写入配置…"), 120, 495)),
      cmdReport(makePanelButton(m_frame, "cmdReport", tr("报告…"), 1470, 495)),
      cmdCalibrate(makePanelButton(m_frame, "cmdCalibrate", tr("校准…"), 120, 780)) {
    // The second argument of tr makes this a translation entry of its own, so the full caption can
    // differ from the short one on the button though the source text is the same.
    showFullCaption(cmdApplyConfig, tr("写入配置…", "full caption"));
    connect(cmdReadConfig, &QPushButton::clicked, this, &ProfilePanel::cmdReadConfig_Click);
    connect(cmdSaveConfig, &QPushButton::clicked, this, &ProfilePanel::cmdSaveConfig_Click);
    connect(cmdApplyConfig, &QPushButton::clicked, this, &ProfilePanel::cmdApplyConfig_Click);
    connect(cmdReport, &QPushButton::clicked, this, &ProfilePanel::cmdReport_Click);
    // Signal to signal: the panel passes the wish on, and the result comes back through
    // setLastCalibration.
    connect(cmdCalibrate, &QPushButton::clicked, this, &ProfilePanel::calibrationRequested);
    // The run's readings show in the other panels' controls at once, as their own reads do.
    connect(
        m_applier, &ProfileApplier::replied, this,
        [this](int CurCmd, const RequestOutcome& outcome) { m_host.showReply(CurCmd, outcome); });
    // The runner ends inside the reply cycle's own calls (a reply's tick, a deadline, the port's
    // close): what follows, often a dialog with its own event loop, runs from the event loop.
    connect(m_applier, &ProfileApplier::readFinished, this, &ProfilePanel::onReadFinished,
            Qt::QueuedConnection);
    connect(m_applier, &ProfileApplier::confirmationNeeded, this,
            &ProfilePanel::onConfirmationNeeded, Qt::QueuedConnection);
    connect(m_applier, &ProfileApplier::applyFinished, this, &ProfilePanel::onApplyFinished,
            Qt::QueuedConnection);
    // m_portOpen is still false here, so the buttons start disabled until a port opens.
    updateButtons();
}

// Repeating the state already known drops nothing; only a change from open to closed or back
// discards the reading and the check and ends the life of the typed note.
void ProfilePanel::portStateChanged(bool open) {
    // Another port, or the same one after a while: the module may not be the one read.
    if (open != m_portOpen) {
        m_reading.reset();
        m_lastCalibration.reset();
        ++m_readingSerial;
    }
    m_portOpen = open;
    updateButtons();
}

void ProfilePanel::updateButtons() {
    // The lock and the busy applier are tested separately, as either alone must keep a second run
    // from starting.
    const bool usable = m_portOpen && !isLocked() && !m_applier->isBusy();
    for (QPushButton* button :
         {cmdReadConfig, cmdSaveConfig, cmdApplyConfig, cmdReport, cmdCalibrate})
        button->setEnabled(usable);
}

void ProfilePanel::showMessage(const QString& text) {
    m_messenger.show(text, Messenger::Icon::Information, tr("模块配置"));
}

void ProfilePanel::cmdReadConfig_Click() {
    // An explicit read may be of another module, so the serial moves. Reads started by saving or
    // reporting leave it alone, which lets a note typed for the profile be offered again for the
    // report.
    ++m_readingSerial;
    startRead(AfterRead::Show);
}

// A reading is saved as it is only while no write has gone out since it was taken.
void ProfilePanel::cmdSaveConfig_Click() {
    // With 4 writes counted at the reading and 4 now, the reading is saved without asking the
    // module; a fifth write makes the counts differ and forces a new read.
    if (m_reading && m_writesAtReading == m_cycle.writesSent())
        saveReading(*m_reading);
    else
        startRead(AfterRead::Save);
}

void ProfilePanel::cmdApplyConfig_Click() {
    const QString path = m_dialogs.profileToOpen();
    if (path.isEmpty())
        return;
    const ProfileLoad load = loadProfile(path);
    if (!load.profile) {
        showMessage(load.error);
        return;
    }
    // Path and warnings are kept because the confirmation dialog that shows them opens later,
    // after the applier has read the module. The serial moves only once a profile has loaded, so a
    // cancelled file dialog or a bad file keeps the note.
    m_profilePath = path;
    m_profileWarnings = load.warnings;
    ++m_readingSerial;
    // Locked before the run begins; released in onConfirmationNeeded if the user declines,
    // otherwise in onApplyFinished.
    m_host.lockRequests();
    m_applier->apply(*load.profile);
}

// The sheet of a check reports the module as the check read it; a record without one reads the
// module afresh.
void ProfilePanel::cmdReport_Click() {
    if (m_lastCalibration)
        writeRecord(std::nullopt);
    else
        startRead(AfterRead::Record);
}

void ProfilePanel::setLastCalibration(const CalibrationResult& result) {
    // A result that arrives after the port has closed is dropped, or the next port's report would
    // describe the wrong module.
    if (m_portOpen)
        m_lastCalibration = result;
}

void ProfilePanel::startRead(AfterRead after) {
    // The answer comes by signal, so the purpose is stored before the read starts. onReadFinished
    // releases the lock taken here.
    m_afterRead = after;
    m_host.lockRequests();
    m_applier->read(after == AfterRead::Record
                        ? ProfileApplier::ReadScope::ConfigurationAndTemperatures
                        : ProfileApplier::ReadScope::Configuration);
}

void ProfilePanel::onReadFinished(const ModuleSnapshot& snapshot) {
    // Unlocked first, before the branches below open a dialog or return.
    m_host.unlockRequests();
    if (!snapshot.failure) {
        // The reading, its time and the write count change together, since saving relies on all
        // three. A failed read leaves the previous set as it was.
        m_reading = snapshot.configuration;
        m_readAt = QDateTime::currentDateTime();
        m_writesAtReading = m_cycle.writesSent();
    }
    switch (m_afterRead) {
    case AfterRead::Show:
        if (snapshot.failure)
            showMessage(tr("读取配置失败: ") + failureText(*snapshot.failure));
        return;
    case AfterRead::Save:
        if (snapshot.failure)
            showMessage(tr("读取配置失败, 未保存: ") + failureText(*snapshot.failure));
        else
            saveReading(snapshot.configuration);
        return;
    case AfterRead::Record:
        if (snapshot.failure)
            showMessage(tr("读取模块失败, 未生成报告: ") + failureText(*snapshot.failure));
        else
            writeRecord(snapshot);
        return;
    case AfterRead::Reverify:
        // onApplyFinished sets m_lastApply before it starts this kind of read, so it holds a
        // report here. The new reading is merged in even when the read failed, and the failure is
        // then noted beside it, so the result dialog, held back until now, opens in both cases.
        m_lastApply->takeLaterReading(snapshot.configuration);
        if (snapshot.failure)
            m_lastApply->readBackFailure = snapshot.failure;
        m_dialogs.showApplyResult(*m_lastApply);
        return;
    }
}

void ProfilePanel::saveReading(const ModuleReading& reading) {
    // A profile needs its fields complete: one missing value stops the save before a dialog opens,
    // and the message lists the missing fields together.
    const QVector<ProfileField> missing = fieldsMissingForProfile(reading);
    if (!missing.isEmpty()) {
        QStringList names;
        for (ProfileField field : missing)
            names.append(fieldLabel(field));
        showMessage(tr("无法保存配置, 以下字段没有读到可保存的值: ") +
                    names.join(QStringLiteral(", ")));
        return;
    }
    const QString path =
        m_dialogs.profileSaveTarget(fileName(fieldValue(reading, {ProfileField::StationAddress}),
                                             m_readAt, QStringLiteral(".qx40.json")));
    if (path.isEmpty())
        return;
    const std::optional<QString> note = m_dialogs.note(tr("配置备注"), noteToOffer());
    if (!note)
        return;
    keepNote(*note);
    // The dereference below relies on the check for missing fields at the top of this method.
    const std::optional<ModuleProfile> profile =
        profileFromReading(reading, *note, m_readAt, toolNameAndVersion());
    if (const std::optional<QString> error = saveProfile(path, *profile))
        showMessage(*error);
    else
        showMessage(tr("配置已保存: ") + path);
}

QString ProfilePanel::noteToOffer() const {
    // The note's serial starts at -1 and the reading's at 0, so nothing is offered before a first
    // note. A note kept at serial 2 is offered until the serial becomes 3.
    return m_noteReadingSerial == m_readingSerial ? m_note : QString();
}

void ProfilePanel::keepNote(const QString& note) {
    m_note = note;
    m_noteReadingSerial = m_readingSerial;
}

void ProfilePanel::onConfirmationNeeded(const ModuleProfile& profile,
                                        const ModuleReading& current) {
    // The requests stay locked while the dialog is open, so the values compared in it are not
    // changed by another panel's write. No options means the user declined: the run is cancelled
    // and the lock released here.
    const std::optional<ApplyOptions> options =
        m_dialogs.confirmApply({m_profilePath, profileDiff(profile, current), m_profileWarnings});
    if (!options) {
        m_applier->cancel();
        m_host.unlockRequests();
        return;
    }
    m_applier->confirm(*options);
}

void ProfilePanel::onApplyFinished(const ApplyReport& report) {
    m_host.unlockRequests();
    // The run ended at its first read, so there are no results to show and m_lastApply keeps the
    // earlier report.
    if (report.readFailure) {
        showMessage(applyHeadline(report));
        return;
    }
    m_lastApply = report;
    // The rate is tested before the dialog is asked for, so the question appears only after a
    // change of rate. If the user declines, or the port cannot be reopened, control falls through
    // and the report is shown without the second read.
    if (const std::optional<int> baud = report.newBaud();
        baud && m_dialogs.reopenAtNewRate(*baud)) {
        if (m_host.reopenPort(*baud)) {
            startRead(AfterRead::Reverify);
            return;
        }
        showMessage(tr("无法以 %1 bit/s 重新打开串口").arg(*baud));
    }
    m_dialogs.showApplyResult(report);
}

RecordChoices ProfilePanel::choicesToOffer() const {
    RecordChoices choices;
    // The whole sheet is taken first, then the remembered fields are laid over it from the
    // settings. With another serial, the fields of one module start at their defaults while
    // customer, project and the like are still filled in.
    if (m_sheetReadingSerial == m_readingSerial)
        choices.sheet = m_moduleSheet;
    for (const RememberedField& field : kRememberedFields)
        choices.sheet.*field.member = m_settings.value(QLatin1String(field.key)).toString();
    // A stored key that names no known language falls back to Chinese.
    choices.language =
        languageOfKey(m_settings.value(kRecordLanguageKey).toString()).value_or(Language::Chinese);
    return choices;
}

void ProfilePanel::keepChoices(const RecordChoices& choices) {
    for (const RememberedField& field : kRememberedFields)
        m_settings.setValue(QLatin1String(field.key), choices.sheet.*field.member);
    m_settings.setValue(kRecordLanguageKey, languageKey(choices.language));
    // The whole sheet is kept, though choicesToOffer later replaces the remembered fields in it
    // with the settings' values.
    m_moduleSheet = choices.sheet;
    m_sheetReadingSerial = m_readingSerial;
}

// Called without a snapshot only when m_lastCalibration is set, which cmdReport_Click checks. The
// user can back out at the sheet, the note or the file name. What was typed in a finished step is
// kept at once, so cancelling the file dialog does not cost the user the sheet or the note.
void ProfilePanel::writeRecord(const std::optional<ModuleSnapshot>& snapshot) {
    const std::optional<RecordChoices> choices = m_dialogs.recordChoices(choicesToOffer());
    if (!choices)
        return;
    keepChoices(*choices);
    const std::optional<QString> note = m_dialogs.note(tr("报告备注"), noteToOffer());
    if (!note)
        return;
    keepNote(*note);
    CommissioningRecord record;
    if (snapshot) {
        record.tool = toolNameAndVersion();
        record.takenAt = QDateTime::currentDateTime();
        record.port = m_host.openPortName();
        record.portBaud = m_host.openPortBaud();
        record.configuration = snapshot->configuration;
        record.channelTenths = snapshot->channelTenths;
        record.moduleTenths = snapshot->moduleTenths;
        if (m_lastApply)
            record.lastApply = m_lastApply->results;
    } else {
        record = recordOfCalibration(*m_lastCalibration, toolNameAndVersion());
    }
    // Set after both branches because the calibration branch replaces the record as a whole and
    // would wipe values set earlier.
    record.sheet = choices->sheet;
    record.note = *note;
    const QString path = m_dialogs.recordSaveTarget(
        fileName(fieldValue(record.configuration, {ProfileField::StationAddress}), record.takenAt,
                 QStringLiteral(".pdf")));
    if (path.isEmpty())
        return;
    if (const std::optional<QString> error = saveRecordFiles(path, record, choices->language))
        showMessage(*error);
    else
        showMessage(tr("报告已保存: ") + path);
}
