#pragma once

#include <QByteArray>
#include <QObject>

class Messenger;
class ReplyCycle;

// A device panel owns its buttons, the requests they send and the reply codes it decodes.
class DevicePanel : public QObject {
    Q_OBJECT
public:
    DevicePanel(ReplyCycle& cycle, Messenger& messenger, QObject* parent = nullptr)
        : QObject(parent), m_cycle(cycle), m_messenger(messenger) {}

    // Decodes a reply under `CurCmd` when the code is this panel's; false when it is not.
    virtual bool decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) = 0;

protected:
    // The road of every request: queued with its pending code, sent when the line is free.
    void send(int curCmd, const QString& hexCommandText);

    ReplyCycle& m_cycle;
    Messenger& m_messenger;
};
