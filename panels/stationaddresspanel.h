#pragma once

#include "panels/devicepanel.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

// The station address panel: the box is both what a read shows and what a write sends.
class StationAddressPanel : public DevicePanel {
    Q_OBJECT
public:
    StationAddressPanel(QGroupBox* Frame5, ReplyCycle& cycle, Messenger& messenger,
                        QObject* parent = nullptr);

    bool decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;

private:
    void Command21_Click();

    QPushButton* Command21;
    QLineEdit* fhGPRSaddr;
    QPushButton* Command20;
};
