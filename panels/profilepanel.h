#pragma once

#include "panels/devicepanel.h"
#include "profiles/calibrationresult.h"
#include "profiles/commissioningrecord.h"
#include "profiles/profileapplier.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

class QPushButton;
struct RecordChoices;

// The module configuration panel: reads the module's whole configuration into the window's
// controls, saves it as a profile, applies a profile with a read-back check, asks for the
// channel check ("校准…", which the window runs) and writes the commissioning record, of the
// last check on the open port when there is one. Its buttons work only while a port is open and
// nothing holds the requests locked; while it reads or applies, it holds them locked itself.
class ProfilePanel : public DevicePanel {
    Q_OBJECT
public:
    ProfilePanel(const PanelFrame& frame, const PanelContext& context);

    // Its requests go under the other panels' codes, which decode them.
    void decode(int, const QByteArray&, float&) override {}
    void portStateChanged(bool open) override;

    // A check that ended on the open port: "报告…" makes its sheet until the port closes or
    // another check ends.
    void setLastCalibration(const CalibrationResult& result);

signals:
    // "校准…" was pressed.
    void calibrationRequested();

private:
    // What a finished read goes on to.
    enum class AfterRead { Show, Save, Record, Reverify };

    void cmdReadConfig_Click();
    void cmdSaveConfig_Click();
    void cmdApplyConfig_Click();
    void cmdReport_Click();

    void startRead(AfterRead after);
    void onReadFinished(const ModuleSnapshot& snapshot);
    void onConfirmationNeeded(const ModuleProfile& profile, const ModuleReading& current);
    void onApplyFinished(const ApplyReport& report);
    void saveReading(const ModuleReading& reading);
    // The record of `snapshot`, or of the last check when there is none.
    void writeRecord(const std::optional<ModuleSnapshot>& snapshot);
    RecordChoices choicesToOffer() const;
    void keepChoices(const RecordChoices& choices);
    // The note to start the note dialog with, and the note typed for the current reading.
    QString noteToOffer() const;
    void keepNote(const QString& note);
    void updateButtons();
    void showMessage(const QString& text);

    PanelHost& m_host;
    ProfileDialogs& m_dialogs;
    QSettings& m_settings;
    ProfileApplier* const m_applier;

    QPushButton* cmdReadConfig;
    QPushButton* cmdSaveConfig;
    QPushButton* cmdApplyConfig;
    QPushButton* cmdReport;
    QPushButton* cmdCalibrate;

    bool m_portOpen = false;
    AfterRead m_afterRead = AfterRead::Show;
    // The last reading that was answered whole, while no write has gone out since.
    std::optional<ModuleReading> m_reading;
    QDateTime m_readAt;
    int m_writesAtReading = 0;
    // The profile being applied: its file and the advice it loaded with.
    QString m_profilePath;
    QStringList m_profileWarnings;
    // The last apply that got past its first read, for the record and a check at a new rate.
    std::optional<ApplyReport> m_lastApply;
    // A note belongs to the module it was typed for: it is offered again for the next profile
    // or record only while the configuration reading it was typed at is still current, that is
    // on the same open port with no new "读取配置" or apply since, each of which may be of
    // another module on the line.
    int m_readingSerial = 0;
    QString m_note;
    int m_noteReadingSerial = -1;
    // The sheet's fields of one module (its channels' tags, the ambient temperature where it
    // stands), offered again under the note's rule; the others are the settings'.
    RecordSheet m_moduleSheet;
    int m_sheetReadingSerial = -1;
    std::optional<CalibrationResult> m_lastCalibration;
};
