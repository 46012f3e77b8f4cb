/*
 * Lays out a box and a read button for each channel with a read-all button under them, sends the
 * read requests and shows the decoded replies. A click blanks the boxes it asks about before
 * sending, and decode() later fills those the reply covers. The limits in the settings are
 * consulted only then, to renew the tooltips beside the new texts.
 */
#include "panels/temperaturepanel.h"

#include "protocol/temperatures.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/trendlimits.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct Row {
    const char* box;
    int boxLeft;
    int boxTop;
    const char* button;
    int buttonLeft;
    int buttonTop;
};

// In channel order, since channel n takes row n - 1. The button names follow no such order: CH5
// has Command31 and CH8 has Command28.
constexpr Row kRows[kChannelCount] = {
    {"CH1", 120, 315, "Command8", 1215, 315},    {"CH2", 105, 765, "Command9", 1215, 765},
    {"CH3", 105, 1215, "Command10", 1215, 1215}, {"CH4", 105, 1665, "Command11", 1215, 1680},
    {"CH5", 105, 2115, "Command31", 1200, 2115}, {"CH6", 90, 2565, "Command30", 1200, 2565},
    {"CH7", 90, 3015, "Command29", 1200, 3015},  {"CH8", 90, 3465, "Command28", 1200, 3480},
};

// Put in a box before its request goes out, so that a read with no reply does not leave the old
// temperature looking like a new one.
const QString kPending = QStringLiteral(" ");

} // namespace

TemperaturePanel::TemperaturePanel(const PanelFrame& frame, const PanelContext& context)
    : DevicePanel(PendingCodes::Panel::Temperatures, frame, context.window, context.cycle,
                  context.messenger, context.parent),
      m_settings(context.settings) {
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const Row& row = kRows[channel - 1];
        QLineEdit* box =
            makeTextBox(m_frame, row.box, QString(), row.boxLeft, row.boxTop, 975, 375);
        m_boxes[channel - 1] = box;
        QPushButton* read = makeButton(m_frame, row.button, tr("读取CH%1").arg(channel),
                                       row.buttonLeft, row.buttonTop, 1335, 375);
        showFullCaption(read, tr("读取CH%1", "full caption").arg(channel));
        // box and channel are captured by value because both are locals of the loop, gone by the
        // time of a click.
        connect(read, &QPushButton::clicked, this, [this, box, channel] {
            box->setText(kPending);
            send(ChannelTemperatures::readCode(channel), ChannelTemperatures::readRequest(channel));
        });
    }
    Command12 = makeButton(m_frame, "Command12", tr("读取所有"), 405, 3960, 1665, 375);
    Command12->setFont(songFont(10.5));
    Command12->setShortcut(Qt::Key_F5);
    connect(Command12, &QPushButton::clicked, this, [this] {
        for (QLineEdit* box : m_boxes)
            box->setText(kPending);
        send(ChannelTemperatures::kReadAllCode, ChannelTemperatures::readAllRequest());
    });
}

void TemperaturePanel::decode(int CurCmd, const QByteArray& RecvBuf, float& TempValue) {
    // A reply that yields no result leaves the boxes and their tooltips as they were.
    const auto shown = ChannelTemperatures::decode(CurCmd, RecvBuf, TempValue);
    if (!shown)
        return;
    // Loaded for each decoded reply instead of being kept in the panel.
    const TrendLimits limits = loadTrendLimits(m_settings);
    for (const ChannelText& box : *shown) {
        // Channels count from 1 and the arrays from 0: CH8 is element 7.
        m_boxes[box.channel - 1]->setText(box.text);
        m_boxes[box.channel - 1]->setToolTip(boxLimitTip(box.text, limits[box.channel - 1]));
    }
}

// Only the first channel's box is blanked.
void TemperaturePanel::clearForSearch() {
    m_boxes[0]->setText(kPending);
}
