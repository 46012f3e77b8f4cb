#pragma once

#include <QString>

class QWidget;

// Every file dialog of the program goes through here, so tests can answer it.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Asks where to save, offering `suggested`; `filter` as for QFileDialog. Empty when the
    // operator cancels.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
};

// The desktop's own save dialog.
class SystemFileDialog final : public FileDialog {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
};
