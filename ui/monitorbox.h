#pragma once

#include <QPlainTextEdit>

// The traffic log at the bottom of the main window. Appends go to the very end of the text and
// leave the caret there, so the box shows the newest line. The oldest lines give way beyond
// `kMaxLines`, so a day-long session keeps its memory and its speed.
class MonitorBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 20000;

    explicit MonitorBox(QWidget* parent = nullptr);

    // Appends the text and a line break (CR LF) and moves the caret to the end. The box scrolls
    // to the caret once the appends of the current event have run, before it is painted.
    void AddMonitor(const QString& text);

private:
    void scrollToCaretLater();

    bool m_scrollPending = false;
};
