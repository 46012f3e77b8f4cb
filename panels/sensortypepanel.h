#pragma once

#include "panels/devicepanel.h"

#include <array>

class QComboBox;
class QPushButton;

// The sensor type panel: per channel an editable list of the eight thermocouple types, its write
// and its read; the write-all, the read-all and "Reset", which only selects "K" everywhere. A
// list's selected index is its channel's type code; typed text leaves it with no selection.
class SensorTypePanel : public DevicePanel {
    Q_OBJECT
public:
    SensorTypePanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle,
                    Messenger& messenger, QObject* parent = nullptr);

    void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;

private:
    void writeChannel(int channel);
    void Command55_Click();
    void refuse();

    // Array_type_CH1 to Array_type_CH8.
    std::array<QComboBox*, 8> m_lists{};
    QPushButton* Command56;
    QPushButton* Command55;
    QPushButton* Command54;
};
