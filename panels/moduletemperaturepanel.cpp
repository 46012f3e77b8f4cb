/*
 * Shows the module's own temperature in one box and asks for it with one button.
 */
#include "panels/moduletemperaturepanel.h"

#include "protocol/temperatures.h"
#include "ui/controls.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

ModuleTemperaturePanel::ModuleTemperaturePanel(const PanelFrame& frame, QWidget* window,
                                               ReplyCycle& cycle, Messenger& messenger,
                                               QObject* parent)
    : DevicePanel(PendingCodes::Panel::ModuleTemperature, frame, window, cycle, messenger, parent),
      NtcTemp(makeTextBox(m_frame, "NtcTemp", QStringLiteral("1"), 240, 360, 1695, 375)),
      Command25(makeButton(m_frame, "Command25", tr("读取"), 2160, 360, 855, 375)) {
    connect(Command25, &QPushButton::clicked, this,
            [this] { send(ModuleTemperature::kReadCode, ModuleTemperature::readRequest()); });
}

// The command code is ignored because this panel sends a single kind of request. A reply that
// decodes to no text leaves the box as it was, and TempValue is handed on by reference to the
// protocol's decoder.
void ModuleTemperaturePanel::decode(int, const QByteArray& RecvBuf, float& TempValue) {
    if (const auto text = ModuleTemperature::decode(RecvBuf, TempValue))
        NtcTemp->setText(*text);
}
