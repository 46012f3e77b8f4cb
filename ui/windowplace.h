#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// A window's place and size as the settings file keeps them: the text "x,y,width,height" of its
// normal geometry (the window's inside, without the frame, in the desktop's pixels).
QString windowPlaceText(const QRect& geometry);

// The geometry `text` names, moved and if need be shrunk to lie within the screen it overlaps
// most, or within the first screen when it overlaps none (a screen unplugged since); `screens`
// are the screens' available geometries. None for anything but four whole numbers with a
// positive width and height, none beyond 2^20 (an earlier version's binary value, a hand-edited
// mistake), or without a screen.
std::optional<QRect> placedWindow(const QString& text, const QList<QRect>& screens);
