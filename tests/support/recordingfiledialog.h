#pragma once

#include "ui/filedialog.h"

#include <QStringList>

// Answers the file dialogs the operator would have been shown with `answer`, and records their
// suggested paths.
class RecordingFileDialog final : public FileDialog {
public:
    QString saveFileName(QWidget*, const QString&, const QString& suggested,
                         const QString&) override {
        asked << suggested;
        return answer;
    }

    QString answer;
    QStringList asked;
};
