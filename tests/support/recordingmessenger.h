#pragma once

#include "ui/messenger.h"

#include <QStringList>
#include <QVector>

#include <functional>

// Records the message boxes the operator would have been shown, instead of showing them.
class RecordingMessenger final : public Messenger {
public:
    struct Shown {
        QString text;
        Icon icon;
        QString title;
    };

    void show(const QString& text, Icon icon, const QString& title = {}) override {
        shown.append({text, icon, title.isEmpty() ? applicationTitle() : title});
        if (onShow)
            onShow(shown.last());
    }

    QVector<Shown> shown;
    // Runs while the box would be open, e.g. to see what the window looks like at that moment.
    std::function<void(const Shown&)> onShow;
};
