/*
 * Writes a window rectangle as text and reads it back, fitted to the screens at hand. Reading
 * checks the numbers, picks a screen by shared area, then shrinks the window before moving it.
 */
#include "ui/windowplace.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

// Beyond any desktop; it keeps the sums of the rectangle's edges within an int.
constexpr int kFarthest = 1 << 20;

// Width times height of the part of `a` within `b`.
qint64 overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    // The cast comes before the product, since two sides of 2^20 would overflow an int.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QString windowPlaceText(const QRect& geometry) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(geometry.x())
        .arg(geometry.y())
        .arg(geometry.width())
        .arg(geometry.height());
}

std::optional<QRect> placedWindow(const QString& text, const QList<QRect>& screens) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 4 || screens.isEmpty())
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || std::abs(numbers[i]) > kFarthest)
            return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    QRect window(numbers[0], numbers[1], numbers[2], numbers[3]);
    // The first of equal elements wins, so when every overlap is 0 this gives the first screen.
    const QRect screen =
        *std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
            return overlap(window, a) < overlap(window, b);
        });
    // Must precede the clamps: a window larger than the screen would put their upper bound below
    // the lower one.
    window.setSize(window.size().boundedTo(screen.size()));
    // QRect's right() is left + width - 1, hence the + 1: on a screen spanning 0 to 1919, a window
    // 800 wide gets at most 1120.
    window.moveLeft(std::clamp(window.left(), screen.left(), screen.right() - window.width() + 1));
    window.moveTop(std::clamp(window.top(), screen.top(), screen.bottom() - window.height() + 1));
    return window;
}
