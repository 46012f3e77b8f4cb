#pragma once

#include "panels/devicepanel.h"

#include <array>

class QLineEdit;
class QPushButton;

// The live temperature panel: one row per channel with its box and read button, and the
// read-all button below them.
class TemperaturePanel : public DevicePanel {
    Q_OBJECT
public:
    TemperaturePanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle,
                     Messenger& messenger, QObject* parent = nullptr);

    void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;
    void clearForSearch() override;

private:
    // CH1 to CH8.
    std::array<QLineEdit*, 8> m_boxes{};
    QPushButton* Command12;
};
