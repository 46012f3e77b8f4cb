#pragma once

#include <QString>

class QAbstractButton;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

// Controls placed in twips inside their frame or window. A frame's font would pass to its
// children, so controls that name no font of their own are given the window's.

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height);

// A caption shortened to fit its control's fixed size in a translation: `fullCaption`, the
// whole wording (the same source with the disambiguation "full caption"), becomes the tooltip
// where it differs from the caption shown. In Chinese, the source language, the two are the same
// text and the control gets no tooltip.
void showFullCaption(QAbstractButton* button, const QString& fullCaption);

// The most characters a text box or an editable list takes: far beyond any valid entry (an
// address, an offset or a type is a few characters). Without it a box takes 32 767, and Qt keeps
// an undo record of every character a paste brings in, so each paste over a long text would grow
// the memory by about a megabyte.
inline constexpr int kTextBoxMaxLength = 32;

// A text box showing its text centred, taking at most kTextBoxMaxLength characters.
QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text, int left, int top,
                       int width, int height);

// A frame with its caption, in its own font (which its children would inherit).
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height, double points);
