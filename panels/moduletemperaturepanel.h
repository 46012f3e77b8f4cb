#pragma once

#include "panels/devicepanel.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

// The module temperature panel: the module's own temperature and its read button. The read
// leaves the old text in place until the reply is decoded.
class ModuleTemperaturePanel : public DevicePanel {
    Q_OBJECT
public:
    ModuleTemperaturePanel(QGroupBox* Frame6, ReplyCycle& cycle, Messenger& messenger,
                           QObject* parent = nullptr);

    bool decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;

private:
    QLineEdit* NtcTemp;
    QPushButton* Command25;
};
