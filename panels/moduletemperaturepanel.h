#pragma once

#include "panels/devicepanel.h"

class QLineEdit;
class QPushButton;

// The module temperature panel: the module's own temperature and its read button. The read
// leaves the old text in place until the reply is decoded.
class ModuleTemperaturePanel : public DevicePanel {
    Q_OBJECT
public:
    ModuleTemperaturePanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle,
                           Messenger& messenger, QObject* parent = nullptr);

    void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;

private:
    QLineEdit* NtcTemp;
    QPushButton* Command25;
};
