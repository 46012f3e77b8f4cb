#include "ui/layout.h"

#include <QWidget>

#include <cmath>

QRect twips(int left, int top, int width, int height) {
    auto px = [](int t) { return int(std::lround(double(t) / kTwipsPerPixel)); };
    return QRect(px(left), px(top), px(width), px(height));
}

void placeTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(twips(left, top, width, height));
}

QFont songFont(double points, bool bold) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}
