#pragma once

#include "panels/devicepanel.h"

class QLineEdit;
class QPushButton;

// The station address panel: the box is both what a read shows and what a write sends.
class StationAddressPanel : public DevicePanel {
    Q_OBJECT
public:
    StationAddressPanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle,
                        Messenger& messenger, QObject* parent = nullptr);

    void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;
    void clearForSearch() override;

private:
    void Command21_Click();

    QPushButton* Command21;
    QLineEdit* fhGPRSaddr;
    QPushButton* Command20;
};
