#include "panels/moduletemperaturepanel.h"

#include "protocol/temperatures.h"
#include "ui/controls.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

ModuleTemperaturePanel::ModuleTemperaturePanel(QGroupBox* Frame6, ReplyCycle& cycle,
                                               Messenger& messenger, QObject* parent)
    : DevicePanel(cycle, messenger, parent),
      NtcTemp(makeTextBox(Frame6, "NtcTemp", QStringLiteral("1"), 240, 360, 1695, 375)),
      Command25(makeButton(Frame6, "Command25", QStringLiteral("读取"), 2160, 360, 855, 375)) {
    connect(Command25, &QPushButton::clicked, this,
            [this] { send(ModuleTemperature::kReadCode, ModuleTemperature::readRequest()); });
}

bool ModuleTemperaturePanel::decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) {
    if (CurCmd != ModuleTemperature::kReadCode)
        return false;
    if (const auto text = ModuleTemperature::decode(RecvBuf, TempValue))
        NtcTemp->setText(*text);
    return true;
}
