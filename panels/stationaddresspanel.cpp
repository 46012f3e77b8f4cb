#include "panels/stationaddresspanel.h"

#include "protocol/stationaddress.h"
#include "protocol/textrules.h"
#include "ui/controls.h"
#include "ui/messenger.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

StationAddressPanel::StationAddressPanel(const PanelFrame& frame, QWidget* window,
                                         ReplyCycle& cycle, Messenger& messenger, QObject* parent)
    : DevicePanel(PendingCodes::Panel::StationAddress, frame, window, cycle, messenger, parent),
      Command21(makeButton(m_frame, "Command21", tr("设置"), 75, 360, 855, 375)),
      fhGPRSaddr(makeTextBox(m_frame, "fhGPRSaddr", QStringLiteral("1"), 1035, 360, 855, 375)),
      Command20(makeButton(m_frame, "Command20", tr("读取"), 1935, 360, 855, 375)) {
    connect(Command21, &QPushButton::clicked, this, &StationAddressPanel::Command21_Click);
    connect(Command20, &QPushButton::clicked, this, [this] {
        fhGPRSaddr->setText(QStringLiteral(" "));
        send(StationAddress::kReadCode, StationAddress::readRequest());
    });
}

// An address the operator did not type (a blank left by a read, a fraction that is no whole
// address, a number beyond 16 bits) would move the module to an address nobody knows.
void StationAddressPanel::Command21_Click() {
    const auto address = StationAddress::encode(fhGPRSaddr->text(), userDecimalSeparator());
    if (!address) {
        m_messenger.show(tr("站地址无效!"), Messenger::Icon::Information);
        return;
    }
    send(PendingCodes::kWrite, StationAddress::writeRequest(*address));
}

void StationAddressPanel::decode(int, const QByteArray& RecvBuf, float&) {
    if (const auto text = StationAddress::decode(RecvBuf))
        fhGPRSaddr->setText(*text);
}

void StationAddressPanel::clearForSearch() {
    fhGPRSaddr->setText(QStringLiteral(" "));
}
