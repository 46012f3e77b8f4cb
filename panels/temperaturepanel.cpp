#include "panels/temperaturepanel.h"

#include "protocol/replyfields.h"
#include "protocol/textrules.h"
#include "ui/layout.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kReadChannel1 = 2;
}

TemperaturePanel::TemperaturePanel(QGroupBox* Frame3, ReplyCycle& cycle, Messenger& messenger,
                                   QObject* parent)
    : DevicePanel(cycle, messenger, parent), CH1(new QLineEdit(Frame3)),
      Command8(new QPushButton(QStringLiteral("读取CH1"), Frame3)) {
    CH1->setObjectName(QStringLiteral("CH1"));
    CH1->setAlignment(Qt::AlignCenter);
    placeTwips(CH1, 120, 315, 975, 375);
    Command8->setObjectName(QStringLiteral("Command8"));
    placeTwips(Command8, 1215, 315, 1335, 375);
    connect(Command8, &QPushButton::clicked, this, [this] {
        CH1->setText(QStringLiteral(" "));
        send(kReadChannel1, QStringLiteral("00 03 00 28 00 01"));
    });
}

bool TemperaturePanel::decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) {
    if (CurCmd != kReadChannel1)
        return false;
    if (const auto reg = registerAt(RecvBuf, 1)) {
        byte_to_Integer(TempValue, reg->high, reg->low);
        CH1->setText(temperatureText(TempValue));
    }
    return true;
}
