#pragma once

#include "panels/devicepanel.h"

class QComboBox;
class QPushButton;

// The baud-rate panel: the module's rate setting as a position in `bt`, which never rests on
// "43000" (see BaudSetting::guarded).
class BaudRatePanel : public DevicePanel {
    Q_OBJECT
public:
    BaudRatePanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle, Messenger& messenger,
                  QObject* parent = nullptr);

    void decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override;
    void clearForSearch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command6_Click();
    void guardSelection();

    QPushButton* Command6;
    QComboBox* bt;
    QPushButton* Command7;
};
