#pragma once

#include "ui/portcombobox.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class Messenger;
class Platform;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSettings;
class QWidget;
class ReplyCycle;
class cComm;

// The port panel "通迅口" of the main window: the port and rate lists, the close and open
// buttons and the search button, and the selections saved with every open. It opens and closes
// the window's port object; what else follows an open or a close (the device panels' buttons)
// is the window's, told by portStateChanged.
class PortPanel : public QObject {
    Q_OBJECT
public:
    // Appends one line to the window's monitor box.
    using Log = std::function<void(const QString&)>;

    // Places `Frame1` and its controls in `window`; `settings` holds the saved selections.
    PortPanel(QWidget* window, Platform& platform, Messenger& messenger, QSettings& settings,
              ReplyCycle& cycle, Log log, QObject* parent = nullptr);

    // The port object the buttons open and close; the window attaches it when it loads.
    void attach(cComm* oComm) { m_comm = oComm; }
    // Lists the ports that can be opened and restores the saved selections, as the window loads.
    void Form_Load();

    // The port controls' part of the window's SetButtonState: the port list and the open button
    // only while no port is open, the close button only while one is.
    void showPortState(bool open);
    // The open button is off while a search or a profile run holds the request lock.
    void lockOpen();

    void cmdOpenPort_Click();
    void cmdClosePort_Click();

    // The open port as the list names it ("COM1") and its rate; empty and 0 while none is open.
    QString openPortName() const;
    int openPortBaud() const;
    // Closes the port and opens it again at `baud`, selected and saved as an open press does;
    // true when it opened.
    bool reopenPort(int baud);

    // Selects the port and the rate a search found; a port without an entry leaves the port
    // selection as it is.
    void showFound(int port, int baud);
    void setSearchEnabled(bool enabled);
    // The rate selected in the rate list; none while it selects nothing.
    std::optional<int> chosenRate() const;

    // Continues the tab order after `before` through the panel's controls.
    void setTabOrderAfter(QWidget* before);

signals:
    // The port was opened (or an open failed) or closed by the panel's buttons.
    void portStateChanged();
    // The search button was pressed.
    void searchRequested();

private:
    // The ports that can be opened now, with their devices; names the devices newly refused for
    // want of permission.
    QVector<PortComboBox::Port> openablePorts();
    // Says in the monitor box, once, that the settings store failed; `failure` names the step,
    // with "%1" for the file.
    void reportSettingsStatus(const QString& failure);

    Platform& m_platform;
    Messenger& m_messenger;
    QSettings& m_settings;
    ReplyCycle& m_cycle;
    const Log m_log;
    QPointer<cComm> m_comm;
    bool m_settingsFailureSaid = false;
    // How many of the library's refused devices the monitor box has named.
    qsizetype m_deniedNamed = 0;

    QGroupBox* Frame1 = nullptr;
    PortComboBox* ComboPort = nullptr;
    QComboBox* Combt = nullptr;
    QPushButton* cmdClosePort = nullptr;
    QPushButton* cmdOpenPort = nullptr;
    QPushButton* Command1 = nullptr;
};
