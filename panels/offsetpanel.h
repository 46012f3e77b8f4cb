#pragma once

#include "panels/devicepanel.h"

#include <array>

class QLineEdit;
class QPushButton;

// The offset calibration panel: per channel a box in degrees, its write and its read; the
// write-all, the read-all and "Reset", which only puts "0" in every box.
class OffsetPanel : public DevicePanel {
    Q_OBJECT
public:
    OffsetPanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle, Messenger& messenger,
                QObject* parent = nullptr);

    void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;
    void clearForSearch() override;

private:
    void writeChannel(int channel);
    void Command19_Click();
    void refuse();

    // just1 to just8.
    std::array<QLineEdit*, 8> m_boxes{};
    QPushButton* Command24;
    QPushButton* Command19;
    QPushButton* Command22;
};
