#include "ui/controls.h"

#include "ui/layout.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
void setUp(QWidget* control, QWidget* parent, const char* name, int left, int top, int width,
           int height) {
    control->setObjectName(QLatin1String(name));
    control->setFont(parent->window()->font());
    placeTwips(control, left, top, width, height);
}
} // namespace

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height) {
    auto* button = new QPushButton(caption, parent);
    setUp(button, parent, name, left, top, width, height);
    return button;
}

void showFullCaption(QAbstractButton* button, const QString& fullCaption) {
    if (fullCaption != button->text())
        button->setToolTip(fullCaption);
}

QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text, int left, int top,
                       int width, int height) {
    auto* box = new QLineEdit(text, parent);
    box->setAlignment(Qt::AlignCenter);
    box->setMaxLength(kTextBoxMaxLength);
    setUp(box, parent, name, left, top, width, height);
    return box;
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height, double points) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFont(songFont(points));
    placeTwips(frame, left, top, width, height);
    return frame;
}
