#pragma once

#include "protocol/pendingcodes.h"
#include "protocol/replycycle.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class Messenger;
class FileDialog;
class Platform;
class ProfileDialogs;
class QGroupBox;
class QPushButton;
class QSettings;
class QWidget;

// Where a panel's frame sits in the main window: its name, caption, place in twips and font size
// in points.
struct PanelFrame {
    const char* name;
    // The caption as written, in the context "DevicePanel" of the translation.
    const char* caption;
    int left;
    int top;
    int width;
    int height;
    double points;
};

// What a panel may ask of the window it sits in, beyond the request queue.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // The open port as the port panel names it ("COM1") and its rate in bits/s; empty and 0
    // while no port is open.
    virtual QString openPortName() const = 0;
    virtual int openPortBaud() const = 0;
    // Closes the port and opens the same port again at `baud`, which the port panel then shows
    // and saves as an open button press does; true when it opened.
    virtual bool reopenPort(int baud) = 0;
    // Locks every panel's buttons and the search, as a search locks them, until as many
    // unlockRequests: for a sequence of requests that nothing may come between.
    virtual void lockRequests() = 0;
    virtual void unlockRequests() = 0;
    // Shows a reply to a request of code `CurCmd` that the panel did not send itself (a poll, a
    // profile run) in the panel that owns the code, as that panel shows its own.
    virtual void showReply(int CurCmd, const RequestOutcome& outcome) = 0;
};

// What the window hands each panel it makes.
struct PanelContext {
    QWidget* window;
    ReplyCycle& cycle;
    Messenger& messenger;
    Platform& platform;
    // The window's settings store.
    QSettings& settings;
    ProfileDialogs& dialogs;
    FileDialog& fileDialog;
    PanelHost& host;
    QObject* parent;
};

// A device panel owns its frame, its buttons, the requests they send and the decodes of the
// replies whose pending code is its own.
class DevicePanel : public QObject {
    Q_OBJECT
public:
    // Creates the panel's frame in `window` as `frame` places it.
    DevicePanel(PendingCodes::Panel owner, const PanelFrame& frame, QWidget* window,
                ReplyCycle& cycle, Messenger& messenger, QObject* parent = nullptr);

    PendingCodes::Panel owner() const { return m_owner; }
    QGroupBox* frame() const { return m_frame; }

    // Decodes an answer under `CurCmd`, one of this panel's codes.
    virtual void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) = 0;
    // Shows an answer to a request of code `CurCmd` when the code is this panel's; any other
    // outcome changes no control.
    void showReply(int CurCmd, const RequestOutcome& outcome);

    // Blanks what a search start blanks of this panel; most panels keep everything.
    virtual void clearForSearch() {}

    // Told when the port opens or closes, and when the window loads.
    virtual void portStateChanged(bool /*open*/) {}
    // The window is closing: nothing of the panel may go on after it.
    virtual void windowClosing() {}

    // A search or a profile run relies on nothing else using the port: while locked, the panel
    // sends nothing.
    void lockRequests();
    void unlockRequests();
    bool isLocked() const { return m_locked; }

protected:
    // What a lock does to the panel: by default its enabled buttons are disabled, and the unlock
    // gives exactly those back.
    virtual void lockChanged(bool locked);

    // The road of every request of the panel's buttons: queued with its pending code, sent when
    // the line is free, its answer shown by showReply. The specified buttons send the hex command
    // text they build from their boxes.
    void send(int curCmd, ReplyCycle::Payload payload);

    QGroupBox* const m_frame;
    ReplyCycle& m_cycle;
    Messenger& m_messenger;

private:
    const PendingCodes::Panel m_owner;
    // The value the decodes store register by register; a register a reply lacks shows the one
    // before it.
    float m_tempValue = 0;
    std::vector<QPointer<QPushButton>> m_lockedButtons;
    bool m_locked = false;
};
