/*
 * Gives the device panels their common request path: send queues a payload with its pending code,
 * and the outcome returns to showReply, which passes it to the panel's decode if the code is its
 * own. A lock disables the buttons and remembers which ones, for the unlock to restore.
 */
#include "panels/devicepanel.h"

#include "protocol/replycycle.h"
#include "ui/controls.h"

#include <QGroupBox>
#include <QPushButton>

DevicePanel::DevicePanel(PendingCodes::Panel owner, const PanelFrame& frame, QWidget* window,
                         ReplyCycle& cycle, Messenger& messenger, QObject* parent)
    : QObject(parent), m_frame(makeFrame(window, frame.name, tr(frame.caption), frame.left,
                                         frame.top, frame.width, frame.height, frame.points)),
      m_cycle(cycle), m_messenger(messenger), m_owner(owner) {}

void DevicePanel::lockRequests() {
    m_locked = true;
    lockChanged(true);
}

void DevicePanel::unlockRequests() {
    m_locked = false;
    lockChanged(false);
}

void DevicePanel::lockChanged(bool locked) {
    if (locked) {
        for (QPushButton* button : m_frame->findChildren<QPushButton*>()) {
            // Only enabled buttons are noted, so one that was already disabled stays so after the
            // unlock, and a repeated lock adds nothing.
            if (button->isEnabled()) {
                button->setEnabled(false);
                m_lockedButtons.emplace_back(button);
            }
        }
        return;
    }
    for (const QPointer<QPushButton>& button : m_lockedButtons) {
        // Null if the button was deleted during the lock.
        if (button)
            button->setEnabled(true);
    }
    m_lockedButtons.clear();
}

void DevicePanel::send(int curCmd, ReplyCycle::Payload payload) {
    m_cycle.submit(curCmd, std::move(payload), this,
                   [this, curCmd](const RequestOutcome& outcome) { showReply(curCmd, outcome); });
}

void DevicePanel::showReply(int CurCmd, const RequestOutcome& outcome) {
    if (outcome.kind != RequestOutcome::Answered && outcome.kind != RequestOutcome::LateAnswer)
        return;
    // A write's answer is only logged: no panel owns its code.
    const PendingCodes::Entry* pending = PendingCodes::find(CurCmd);
    // Without the test for None, a panel that owns no codes would match entries marked None.
    if (pending && pending->panel == m_owner && m_owner != PendingCodes::Panel::None)
        decode(CurCmd, outcome.reply, m_tempValue);
}
