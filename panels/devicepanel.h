#pragma once

#include "protocol/pendingcodes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <vector>

class Messenger;
class Platform;
class QGroupBox;
class QPushButton;
class QSettings;
class QWidget;
class ReplyCycle;

// Where a panel's frame sits in the main window: its name, caption, place in twips and font size
// in points.
struct PanelFrame {
    const char* name;
    const char* caption;
    int left;
    int top;
    int width;
    int height;
    double points;
};

// What the window gives every panel it builds.
struct PanelContext {
    QWidget* window;
    ReplyCycle& cycle;
    Messenger& messenger;
    Platform& platform;
    // The window's settings store.
    QSettings& settings;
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

    // Decodes a reply under `CurCmd`, one of this panel's codes.
    virtual void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) = 0;

    // Blanks what a search start blanks of this panel; most panels keep everything.
    virtual void clearForSearch() {}

    // A search relies on nothing else using the port: the panel's enabled buttons are disabled
    // until the unlock gives exactly those back.
    virtual void lockForSearch();
    virtual void unlockAfterSearch();

    // The window's port was opened or closed (or an open failed); most panels do not care.
    virtual void portStateChanged(bool /*open*/) {}
    // The window is closing: nothing of the panel may go on after it.
    virtual void windowClosing() {}

protected:
    // The road of every request: queued with its pending code, sent when the line is free.
    void send(int curCmd, const QString& hexCommandText);

    QGroupBox* const m_frame;
    ReplyCycle& m_cycle;
    Messenger& m_messenger;

private:
    const PendingCodes::Panel m_owner;
    std::vector<QPointer<QPushButton>> m_lockedBySearch;
};
