#pragma once

#include "panels/devicepanel.h"

#include <array>

class QLineEdit;
class QPushButton;
class QSettings;

// The live temperature panel: one row per channel with its box and read button, and the
// read-all button below them. A reading beyond a limit of the trend's is named in its box's
// tooltip.
class TemperaturePanel : public DevicePanel {
    Q_OBJECT
public:
    TemperaturePanel(const PanelFrame& frame, const PanelContext& context);

    void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;
    void clearForSearch() override;

private:
    // CH1 to CH8.
    std::array<QLineEdit*, 8> m_boxes{};
    // Where the trend's limits are kept: a box's tooltip names the limit its reading passes.
    QSettings& m_settings;
    QPushButton* Command12;
};
