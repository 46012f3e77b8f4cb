#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// Controls of a device panel, placed in twips inside their frame. A frame's font would pass to
// its children, so controls that name no font of their own are given the window's.

QPushButton* makePanelButton(QWidget* frame, const char* name, const QString& caption, int left,
                             int top, int width, int height);

// A text box showing its text centred.
QLineEdit* makePanelBox(QWidget* frame, const char* name, const QString& text, int left, int top,
                        int width, int height);
