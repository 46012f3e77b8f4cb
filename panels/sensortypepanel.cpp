/*
 * Lets the user read and choose the sensor type of the channels, singly or together. The
 * constructor builds a row per channel and keeps the lists in m_lists. A list's index is the type
 * passed to the write requests, and decode selects the index found in a reply. Index -1 stands for
 * no type, shown as the prompt or as typed text, and the edit handler in makeTypeList keeps that
 * true while the user types.
 */
#include "panels/sensortypepanel.h"

#include "protocol/sensortypes.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/messenger.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct Row {
    const char* write;
    const char* list;
    int listLeft;
    const char* read;
    int top;
};

// Row 0 belongs to channel 1. The positions are set by hand: channel 2's list starts at 975 and
// the others at 990, and the first two rows lie 495 twips apart where later ones are 450 apart.
constexpr Row kRows[kChannelCount] = {
    {"Command26", "Array_type_CH1", 990, "Command27", 360},
    {"Command41", "Array_type_CH2", 975, "Command40", 855},
    {"Command43", "Array_type_CH3", 990, "Command42", 1305},
    {"Command45", "Array_type_CH4", 990, "Command44", 1755},
    {"Command47", "Array_type_CH5", 990, "Command46", 2205},
    {"Command49", "Array_type_CH6", 990, "Command48", 2655},
    {"Command51", "Array_type_CH7", 990, "Command50", 3105},
    {"Command53", "Array_type_CH8", 990, "Command52", 3555},
};

// An editable list that starts with no selection and shows the prompt as its text.
QComboBox* makeTypeList(QWidget* frame, const char* name, int left, int top) {
    auto* list = new QComboBox(frame);
    list->setObjectName(QLatin1String(name));
    list->setFont(songFont(10.5));
    list->setEditable(true);
    list->lineEdit()->setMaxLength(kTextBoxMaxLength);
    // Typed text is never added as a ninth type.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(SensorTypes::typeTexts());
    // The order matters: adding items to an empty list selects the first one, so the selection is
    // cleared afterwards, and clearing it empties the edit line, so the prompt is set last.
    list->setCurrentIndex(-1);
    list->setEditText(SensorTypePanel::tr("请选择"));
    placeTwips(list, left, top, 1215, 330);
    // The list keeps its index while its text is edited; typed text stands for no type, so the
    // selection goes and the typed text stays.
    QObject::connect(list->lineEdit(), &QLineEdit::textEdited, list, [list](const QString& text) {
        // With no selection the text already stands for no type, and the edit can be left alone.
        if (list->currentIndex() < 0)
            return;
        // Clearing the selection empties the line, and setting the text moves the cursor to its
        // end. If a character typed in the middle leaves the cursor at 3, it is put back at 3 so
        // typing can go on there. textEdited is not emitted for text set by code, so the handler
        // does not call itself.
        const int cursor = list->lineEdit()->cursorPosition();
        list->setCurrentIndex(-1);
        list->setEditText(text);
        list->lineEdit()->setCursorPosition(cursor);
    });
    return list;
}

} // namespace

SensorTypePanel::SensorTypePanel(const PanelFrame& frame, QWidget* window, ReplyCycle& cycle,
                                 Messenger& messenger, QObject* parent)
    : DevicePanel(PendingCodes::Panel::SensorTypes, frame, window, cycle, messenger, parent) {
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const Row& row = kRows[channel - 1];
        QPushButton* write = makeButton(m_frame, row.write, tr("设置"), 135, row.top, 735, 375);
        m_lists[channel - 1] = makeTypeList(m_frame, row.list, row.listLeft, row.top);
        QPushButton* read =
            makeButton(m_frame, row.read, tr("读取CH%1").arg(channel), 2295, row.top, 1230, 375);
        showFullCaption(read, tr("读取CH%1", "full caption").arg(channel));
        connect(write, &QPushButton::clicked, this, [this, channel] { writeChannel(channel); });
        connect(read, &QPushButton::clicked, this, [this, channel] {
            // Unlike the offset boxes, the list is not blanked: it shows the old choice until a
            // reply is decoded.
            send(SensorTypes::readCode(channel), SensorTypes::readRequest(channel));
        });
    }

    Command56 = makeButton(m_frame, "Command56", QStringLiteral("Reset"), 2835, 0, 780, 330);
    Command56->setFont(songFont(9));
    // Selects the first type in the lists, over a prompt or typed text, and sends nothing. A
    // write-all afterwards therefore finds a selection for every channel.
    connect(Command56, &QPushButton::clicked, this, [this] {
        for (QComboBox* list : m_lists)
            list->setCurrentIndex(0);
    });
    Command55 = makeButton(m_frame, "Command55", tr("设置所有"), 360, 4050, 1350, 375);
    Command55->setFont(songFont(10.5));
    connect(Command55, &QPushButton::clicked, this, &SensorTypePanel::Command55_Click);
    Command54 = makeButton(m_frame, "Command54", tr("读取所有"), 1845, 4050, 1395, 375);
    Command54->setFont(songFont(10.5));
    connect(Command54, &QPushButton::clicked, this,
            [this] { send(SensorTypes::kReadAllCode, SensorTypes::readAllRequest()); });
}

// A list without a selection would write the byte FF, a type the module does not have.
void SensorTypePanel::refuse() {
    m_messenger.show(tr("请先选择\r\n"), Messenger::Icon::None);
}

void SensorTypePanel::writeChannel(int channel) {
    // The index is the type's place in typeTexts, so the order of those texts is part of what is
    // written. A list showing the prompt passes -1.
    const auto request = SensorTypes::writeRequest(channel, m_lists[channel - 1]->currentIndex());
    if (!request) {
        refuse();
        return;
    }
    send(PendingCodes::kWrite, *request);
}

void SensorTypePanel::Command55_Click() {
    QVector<int> indexes;
    for (const QComboBox* list : m_lists)
        indexes.append(list->currentIndex());
    // One request carries the indexes in channel order, so a refusal leaves the whole module
    // unwritten instead of a part of it.
    const auto request = SensorTypes::writeAllRequest(indexes);
    if (!request) {
        refuse();
        return;
    }
    send(PendingCodes::kWrite, *request);
}

void SensorTypePanel::decode(int CurCmd, const QByteArray& RecvBuf, float&) {
    const auto selected = SensorTypes::decode(CurCmd, RecvBuf);
    // A reply that decodes to nothing gives an empty loop and the selections stay. Setting the
    // index also replaces typed text with the type's own.
    for (const ChannelIndex& list : selected.value_or(QVector<ChannelIndex>()))
        m_lists[list.channel - 1]->setCurrentIndex(list.index);
}
