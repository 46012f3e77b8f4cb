#pragma once

#include <QPlainTextEdit>

// The traffic log at the bottom of the main window. Appends go to the very end of the text and
// leave the caret there, so the box shows the newest line. It keeps the newest `kMaxLines` lines:
// once `kTrimStep` more have come, the oldest give way all at once, so a day-long session keeps
// its memory bounded and an append costs the same after a hundred thousand lines as after ten.
class MonitorBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 20000;
    static constexpr int kTrimStep = 1000;

    explicit MonitorBox(QWidget* parent = nullptr);

    // Appends the text and a line break (CR LF) and moves the caret to the end. The box scrolls
    // to the caret once the appends of the current event have run, before it is painted.
    void AddMonitor(const QString& text);

private:
    void scrollToCaretLater();
    void trimOldestLines();

    bool m_scrollPending = false;
};
