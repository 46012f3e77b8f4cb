#pragma once

#include <QString>

// What a dialog for a file to write asks for.
struct SaveFileRequest {
    QString caption;
    // Where the dialog opens: a folder, or a file name in one.
    QString start;
    // The dialog's filter, e.g. "CSV (*.csv)"; `suffix` is added to a name typed without one.
    QString filter;
    QString suffix;
    // Whether choosing an existing file needs the operator's confirmation that it be replaced.
    // A caller that only appends to an existing file asks for none.
    bool confirmReplace = true;
};

// Every message box and file dialog of the program goes through here, so tests can see what the
// operator would be shown and answer in the operator's place.
class Messenger {
public:
    enum class Icon { None, Information };

    virtual ~Messenger() = default;
    // A modal box with an OK button; an empty title means the application's title.
    virtual void show(const QString& text, Icon icon, const QString& title = {}) = 0;
    // A modal dialog for a file to write: the path chosen, or empty when the operator cancelled.
    virtual QString askSaveFileName(const SaveFileRequest& request) = 0;
};

// The application's title, carried by every message box that gives none of its own.
inline QString applicationTitle() {
    return QStringLiteral("温度测试仪数据读");
}

class QWidget;

// Real modal message boxes and file dialogs.
class DialogMessenger final : public Messenger {
public:
    explicit DialogMessenger(QWidget* parent = nullptr) : m_parent(parent) {}
    void show(const QString& text, Icon icon, const QString& title = {}) override;
    QString askSaveFileName(const SaveFileRequest& request) override;

private:
    QWidget* m_parent;
};
