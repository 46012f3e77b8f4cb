#pragma once

#include "panels/devicepanel.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

// The live temperature panel: one row per channel with its box and read button.
class TemperaturePanel : public DevicePanel {
    Q_OBJECT
public:
    TemperaturePanel(QGroupBox* Frame3, ReplyCycle& cycle, Messenger& messenger,
                     QObject* parent = nullptr);

    bool decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;

private:
    QLineEdit* CH1;
    QPushButton* Command8;
};
