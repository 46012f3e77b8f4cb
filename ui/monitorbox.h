#pragma once

#include <QPlainTextEdit>

class FileDialog;
class Messenger;
class QAction;
class QMenu;

// The traffic log at the bottom of the main window. Appends go to the very end of the text and
// leave the caret there, so the box shows the newest line. It keeps the newest `kMaxLines` lines:
// once `kTrimStep` more have come, the oldest give way all at once, so a day-long session keeps
// its memory bounded and an append costs the same after a hundred thousand lines as after ten.
//
// Its context menu is Qt's own with "显示时间" (each new line starts with the local time) and
// "保存…" (the whole text to a file, also Ctrl+S anywhere in the window).
class MonitorBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 20000;
    static constexpr int kTrimStep = 1000;

    // The messenger tells of a failed save; the file dialog asks where to save.
    MonitorBox(Messenger& messenger, FileDialog& fileDialog, QWidget* parent = nullptr);

    // Appends the text and a line break (CR LF) and moves the caret to the end, with the local
    // time in front ("14:03:07.125 ") while the time is shown. The box scrolls to the caret once
    // the appends of the current event have run, before it is painted.
    void AddMonitor(const QString& text);

    bool showTime() const;
    void setShowTime(bool on);

    // The whole text as shown, each line break as CR LF, in UTF-8.
    QByteArray fileContents() const;
    // Asks where to save the text and writes it there; a failure is shown, and an existing
    // file is replaced only by a complete one.
    void save();

    // Qt's standard menu of the box with the time and save entries after it; the caller owns it.
    QMenu* createContextMenu(const QPoint& position);

signals:
    void showTimeChanged(bool on);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void scrollToCaretLater();
    void trimOldestLines();

    Messenger& m_messenger;
    FileDialog& m_fileDialog;
    QAction* m_showTime = nullptr;
    QAction* m_save = nullptr;
    bool m_scrollPending = false;
};
