#pragma once

#include "panels/devicepanel.h"
#include "profiles/profileapplier.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

class QPushButton;

// The module configuration panel: reads the module's whole configuration into the window's
// controls, saves it as a profile, applies a profile with a read-back check and writes the
// commissioning record. Its buttons work only while a port is open and nothing holds the
// requests locked; while it reads or applies, it holds them locked itself.
class ProfilePanel : public DevicePanel {
    Q_OBJECT
public:
    ProfilePanel(const PanelFrame& frame, const PanelContext& context);

    // Its requests go under the other panels' codes, which decode them.
    void decode(int, const QByteArray&, float&) override {}
    void portStateChanged(bool open) override;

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
    void writeRecord(const ModuleSnapshot& snapshot);
    // The note to start the note dialog with, and the note typed for the current reading.
    QString noteToOffer() const;
    void keepNote(const QString& note);
    void updateButtons();
    void showMessage(const QString& text);

    PanelHost& m_host;
    ProfileDialogs& m_dialogs;
    ProfileApplier* const m_applier;

    QPushButton* cmdReadConfig;
    QPushButton* cmdSaveConfig;
    QPushButton* cmdApplyConfig;
    QPushButton* cmdReport;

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
};
