/*
 * Lets the operator read and write the module's baud rate, with the position in `bt` as the one
 * copy of the setting. Command6 turns the position into a write, Command7 asks for the rate, and
 * an answered read comes back through decode, which moves the position. Changes of selection and a
 * loss of focus lead to guardSelection.
 */
#include "panels/baudratepanel.h"

#include "protocol/baudsetting.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/messenger.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>

BaudRatePanel::BaudRatePanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle,
                             Messenger& messenger, QObject* parent)
    : DevicePanel(PendingCodes::Panel::BaudRate, frame, window, cycle, messenger, parent),
      Command6(makeButton(m_frame, "Command6", tr("设置"), 120, 360, 735, 375)),
      bt(new QComboBox(m_frame)),
      Command7(makeButton(m_frame, "Command7", tr("读取"), 2280, 360, 735, 375)) {
    showFullCaption(Command7, tr("读取", "full caption"));
    bt->setObjectName(QStringLiteral("bt"));
    bt->setFont(songFont(10.5));
    bt->addItems(BaudSetting::rateTexts());
    // No rate is selected at first. The signals are connected further down, so the guard does not
    // run on this.
    bt->setCurrentIndex(-1);
    bt->setToolTip(tr("不支持43000"));
    placeTwips(bt, 960, 360, 1215, 330);

    connect(bt, &QComboBox::currentIndexChanged, this, &BaudRatePanel::guardSelection);
    connect(bt, &QComboBox::currentTextChanged, this, &BaudRatePanel::guardSelection);
    bt->installEventFilter(this);
    connect(Command6, &QPushButton::clicked, this, &BaudRatePanel::Command6_Click);
    connect(Command7, &QPushButton::clicked, this,
            [this] { send(BaudSetting::kReadCode, BaudSetting::readRequest()); });
}

// The validation of `bt` when it is about to lose the focus: never refused, only guarded.
bool BaudRatePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bt && event->type() == QEvent::FocusOut)
        guardSelection();
    // Passed on in either case, so the box still loses its focus as usual.
    return DevicePanel::eventFilter(watched, event);
}

// setCurrentIndex emits the signals that lead back here. The comparison ends that recursion once
// the position is one that BaudSetting::guarded leaves alone.
void BaudRatePanel::guardSelection() {
    const int index = bt->currentIndex();
    if (BaudSetting::guarded(index) != index)
        bt->setCurrentIndex(BaudSetting::guarded(index));
}

void BaudRatePanel::Command6_Click() {
    const auto request = BaudSetting::writeRequest(bt->currentIndex());
    if (!request) {
        m_messenger.show(tr("请先选择\r\n"), Messenger::Icon::None);
        return;
    }
    send(PendingCodes::kWrite, *request);
}

void BaudRatePanel::decode(int, const QByteArray& RecvBuf, float&) {
    if (const auto index = BaudSetting::decode(RecvBuf))
        bt->setCurrentIndex(*index);
}

void BaudRatePanel::clearForSearch() {
    // Goes to the first rate of the list, not back to the empty selection of the start.
    bt->setCurrentIndex(0);
}
