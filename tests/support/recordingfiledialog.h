#pragma once

#include "ui/filedialog.h"

#include <QStringList>
#include <QVector>

// Records the file dialogs the operator would have been shown, instead of showing them, and
// answers each with the next of `answers`, or with `answer` once those are used up (empty:
// cancelled).
class RecordingFileDialog final : public FileDialog {
public:
    QString saveFileName(QWidget*, const SaveFileRequest& request) override {
        requests.append(request);
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    QString openFileName(QWidget*, const OpenFileRequest& request) override {
        openRequests.append(request);
        return answers.isEmpty() ? answer : answers.takeFirst();
    }

    QVector<SaveFileRequest> requests;
    QVector<OpenFileRequest> openRequests;
    QStringList answers;
    QString answer;
};
