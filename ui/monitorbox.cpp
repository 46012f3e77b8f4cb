#include "ui/monitorbox.h"

#include <QTextBlock>
#include <QTextCursor>

MonitorBox::MonitorBox(QWidget* parent) : QPlainTextEdit(parent) {
    // The line cap is kept by AddMonitor; a log keeps no undo history.
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MonitorBox::AddMonitor(const QString& text) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const QTextCursor caret = textCursor();
    const bool caretAtEnd = !caret.hasSelection() && caret.position() == end.position();
    end.insertText(text + QStringLiteral("\r\n"));
    if (document()->blockCount() > kMaxLines + kTrimStep)
        trimOldestLines();
    // A caret at the very end is carried along by the insertion; placing it again would lay out
    // and scroll the box on every line, which is most of the cost of a line.
    if (caretAtEnd)
        scrollToCaretLater();
    else
        setTextCursor(end);
}

void MonitorBox::scrollToCaretLater() {
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    // Queued at normal priority, it runs before the repaint, which Qt posts at low priority.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scrollPending = false;
            ensureCursorVisible();
        },
        Qt::QueuedConnection);
}

void MonitorBox::trimOldestLines() {
    // Selected by position: moving a cursor block by block (as the document's own block limit
    // does) lays out every line on the way only to delete it.
    const QTextBlock firstKept =
        document()->findBlockByNumber(document()->blockCount() - kMaxLines);
    QTextCursor oldest(document());
    oldest.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}
