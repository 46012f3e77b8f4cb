#pragma once

#include "ui/messenger.h"

#include <QStringList>
#include <QVector>

#include <functional>

// Records the message boxes and file dialogs the operator would have been shown, instead of
// showing them; the file dialogs are answered from `fileAnswers` (empty: cancelled).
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

    QString askSaveFileName(const SaveFileRequest& request) override {
        fileRequests.append(request);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

    QVector<Shown> shown;
    // Runs while the box would be open, e.g. to see what the window looks like at that moment.
    std::function<void(const Shown&)> onShow;

    QVector<SaveFileRequest> fileRequests;
    QStringList fileAnswers;
};
