/*
 * Lets the user read and write the temperature offset of the channels, one at a time or together.
 * The constructor builds a row of controls per channel from a table and keeps the boxes in
 * m_boxes, which the handlers share. Writes turn box text into a request and are refused with a
 * message when none can be made; reads blank the boxes, and decode fills them from the reply.
 */
#include "panels/offsetpanel.h"

#include "protocol/offsets.h"
#include "protocol/textrules.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/messenger.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct Row {
    const char* write;
    int writeLeft;
    const char* box;
    int boxLeft;
    const char* read;
    int readLeft;
    int top;
};

// Row 0 belongs to channel 1. The control numbers follow no order (channel 5 is written by
// Command38 and read by Command39), so a row is found by its index. The size must agree with the
// eight places of m_boxes, as the constructor indexes both with channel - 1.
constexpr Row kRows[kChannelCount] = {
    {"Command3", 120, "just1", 1080, "Command2", 2160, 360},
    {"Command13", 135, "just2", 1095, "Command14", 2175, 810},
    {"Command15", 135, "just3", 1095, "Command16", 2175, 1260},
    {"Command17", 135, "just4", 1095, "Command18", 2175, 1710},
    {"Command38", 120, "just5", 1080, "Command39", 2160, 2160},
    {"Command37", 135, "just6", 1095, "Command36", 2175, 2610},
    {"Command35", 135, "just7", 1095, "Command34", 2175, 3060},
    {"Command33", 135, "just8", 1095, "Command32", 2175, 3510},
};

// Stands in a box from the read request until a reply is decoded; without a reply it stays there.
const QString kPending = QStringLiteral(" ");
const QString kZero = QStringLiteral("0");

} // namespace

OffsetPanel::OffsetPanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle,
                         Messenger& messenger, QObject* parent)
    : DevicePanel(PendingCodes::Panel::Offsets, frame, window, cycle, messenger, parent) {
    m_frame->setToolTip(QStringLiteral("(-12.8-12.7)"));
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const Row& row = kRows[channel - 1];
        QPushButton* write =
            makeButton(m_frame, row.write, tr("设置"), row.writeLeft, row.top, 855, 375);
        QLineEdit* box = makeTextBox(m_frame, row.box, kZero, row.boxLeft, row.top, 855, 375);
        box->setToolTip(tr("设置范围为(-12.8~12.7)"));
        m_boxes[channel - 1] = box;
        QPushButton* read =
            makeButton(m_frame, row.read, tr("读取"), row.readLeft, row.top, 855, 375);
        // The channel is captured by value, since the loop variable is gone by the time of a
        // click.
        connect(write, &QPushButton::clicked, this, [this, channel] { writeChannel(channel); });
        connect(read, &QPushButton::clicked, this, [this, box, channel] {
            box->setText(kPending);
            send(Offsets::readCode(channel), Offsets::readRequest(channel));
        });
    }

    // Top 0 puts the button level with the frame's upper edge, above the first row at 360.
    Command24 = makeButton(m_frame, "Command24", QStringLiteral("Reset"), 2340, 0, 780, 330);
    Command24->setFont(songFont(9));
    connect(Command24, &QPushButton::clicked, this, [this] {
        for (QLineEdit* box : m_boxes)
            box->setText(kZero);
    });
    Command19 = makeButton(m_frame, "Command19", tr("设置所有"), 135, 3960, 1350, 375);
    Command19->setFont(songFont(10.5));
    connect(Command19, &QPushButton::clicked, this, &OffsetPanel::Command19_Click);
    Command22 = makeButton(m_frame, "Command22", tr("读取所有"), 1620, 3960, 1395, 375);
    Command22->setFont(songFont(10.5));
    connect(Command22, &QPushButton::clicked, this, [this] {
        for (QLineEdit* box : m_boxes)
            box->setText(kPending);
        send(Offsets::kReadAllCode, Offsets::readAllRequest());
    });
}

void OffsetPanel::refuse() {
    m_messenger.show(tr("偏移值无效!"), Messenger::Icon::Information);
}

// The text is read with the user's decimal separator. When no request comes back, nothing is sent
// and the box keeps what was typed, so it can be corrected.
void OffsetPanel::writeChannel(int channel) {
    const auto request =
        Offsets::writeRequest(channel, m_boxes[channel - 1]->text(), userDecimalSeparator());
    if (!request) {
        refuse();
        return;
    }
    send(PendingCodes::kWrite, *request);
}

void OffsetPanel::Command19_Click() {
    QStringList texts;
    for (const QLineEdit* box : m_boxes)
        texts.append(box->text());
    // The texts go in channel order into a single request, so one refusal stops the write for the
    // whole panel and no channel is written alone.
    const auto request = Offsets::writeAllRequest(texts, userDecimalSeparator());
    if (!request) {
        refuse();
        return;
    }
    send(PendingCodes::kWrite, *request);
}

void OffsetPanel::decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) {
    const auto shown = Offsets::decode(CurCmd, RecvBuf, TempValue);
    // A reply that decodes to nothing becomes an empty list and changes no box. Channels count
    // from 1, so channel 3 lands in m_boxes[2].
    for (const ChannelText& box : shown.value_or(QVector<ChannelText>()))
        m_boxes[box.channel - 1]->setText(box.text);
}

// Only the first channel's box is blanked.
void OffsetPanel::clearForSearch() {
    m_boxes[0]->setText(kPending);
}
