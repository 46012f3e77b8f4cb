/*
 * Creates buttons and text boxes inside a panel's frame and gives both kinds the same name, font
 * and placement steps.
 */
#include "panels/panelcontrols.h"

#include "ui/layout.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
void setUp(QWidget* control, QWidget* frame, const char* name, int left, int top, int width,
           int height) {
    control->setObjectName(QLatin1String(name));
    // window() is the top-level ancestor at this moment. The frame must already be inside its
    // window, or it would count as its own window and hand over its own font.
    control->setFont(frame->window()->font());
    placeTwips(control, left, top, width, height);
}
} // namespace

QPushButton* makePanelButton(QWidget* frame, const char* name, const QString& caption, int left,
                             int top, int width, int height) {
    auto* button = new QPushButton(caption, frame);
    setUp(button, frame, name, left, top, width, height);
    return button;
}

QLineEdit* makePanelBox(QWidget* frame, const char* name, const QString& text, int left, int top,
                        int width, int height) {
    auto* box = new QLineEdit(text, frame);
    box->setAlignment(Qt::AlignCenter);
    setUp(box, frame, name, left, top, width, height);
    return box;
}
