#pragma once

#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

// Controls placed in twips inside their frame or window. A frame's font would pass to its
// children, so controls that name no font of their own are given the window's.

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height);

// A text box showing its text centred.
QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text, int left, int top,
                       int width, int height);

// A frame with its caption, in its own font (which its children would inherit).
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height, double points);
