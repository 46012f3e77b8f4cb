#pragma once

#include <QCoreApplication>
#include <QString>

// Every message box of the program goes through here, so tests can see what the operator would
// be shown.
class Messenger {
public:
    enum class Icon { None, Information };

    virtual ~Messenger() = default;
    // A modal box with an OK button; an empty title means the application's title.
    virtual void show(const QString& text, Icon icon, const QString& title = {}) = 0;
};

// The application's title, carried by every message box that gives none of its own.
inline QString applicationTitle() {
    return QCoreApplication::translate("Messenger", "温度测试仪数据读");
}

class QWidget;

// Real modal message boxes.
class DialogMessenger final : public Messenger {
public:
    explicit DialogMessenger(QWidget* parent = nullptr) : m_parent(parent) {}
    void show(const QString& text, Icon icon, const QString& title = {}) override;

private:
    QWidget* m_parent;
};
