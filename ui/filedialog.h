#pragma once

#include <QString>

class QDateTime;
class QWidget;

// What a dialog for a file to write asks for.
struct SaveFileRequest {
    QString caption;
    // Where the dialog opens: a folder, or a file name in one.
    QString start;
    // The dialog's filters, e.g. "CSV 文件 (*.csv)"; `suffix` is added to a name typed without one.
    QString filter;
    QString suffix;
    // Whether choosing an existing file needs the operator's confirmation that it be replaced.
    // A caller that only appends to an existing file asks for none.
    bool confirmReplace = true;
};

// What a dialog for a file to read asks for.
struct OpenFileRequest {
    QString caption;
    // The folder the dialog opens in.
    QString start;
    // The dialog's filters, e.g. "CSV 文件 (*.csv)".
    QString filter;
};

// The name a dialog offers for a new file: `stem`, the local time to the second, and `suffix`
// ("温度记录", ".csv": "温度记录-20261231-101500.csv"), so files sort by when they were made.
QString stampedFileName(const QString& stem, const QDateTime& time, const QString& suffix);

// Every file dialog goes through here, so tests can answer in the operator's place.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    // A modal dialog over `parent`: the path chosen, or empty when the operator cancels.
    virtual QString saveFileName(QWidget* parent, const SaveFileRequest& request) = 0;
    // A modal dialog over `parent` for an existing file: the path chosen, or empty.
    virtual QString openFileName(QWidget* parent, const OpenFileRequest& request) = 0;
};

// The desktop's own save dialog.
class SystemFileDialog final : public FileDialog {
public:
    QString saveFileName(QWidget* parent, const SaveFileRequest& request) override;
    QString openFileName(QWidget* parent, const OpenFileRequest& request) override;
};
