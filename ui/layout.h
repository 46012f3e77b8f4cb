#pragma once

#include "gui/songfont.h"

#include <QFont>
#include <QRect>

class QWidget;

// Layout of the windows is given in twips from the top-left corner of the parent: 15 twips make
// one pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

QRect twips(int left, int top, int width, int height);
void placeTwips(QWidget* widget, int left, int top, int width, int height);

// The window font family "宋体" at a size in points. Sizes are turned into pixels at 96 dots per
// inch so the fixed layout keeps its proportions on any screen; where the named family is
// missing it falls back to an installed Song-style CJK font (see installFontSubstitutes).
QFont songFont(double points, bool bold = false);
