#include "ui/monitorbox.h"

#include "ui/filedialog.h"
#include "ui/messenger.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

MonitorBox::MonitorBox(Messenger& messenger, FileDialog& fileDialog, QWidget* parent)
    : QPlainTextEdit(parent), m_messenger(messenger), m_fileDialog(fileDialog) {
    // The line cap is kept by AddMonitor; a log keeps no undo history.
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_showTime = new QAction(tr("显示时间"), this);
    m_showTime->setObjectName(QStringLiteral("actionShowTime"));
    m_showTime->setCheckable(true);
    connect(m_showTime, &QAction::toggled, this, &MonitorBox::showTimeChanged);
    m_save = new QAction(tr("保存…"), this);
    m_save->setObjectName(QStringLiteral("actionSave"));
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_save->setShortcutContext(Qt::WindowShortcut);
    connect(m_save, &QAction::triggered, this, &MonitorBox::save);
    // An action's shortcut works only while it belongs to a widget.
    addAction(m_save);
}

bool MonitorBox::showTime() const {
    return m_showTime->isChecked();
}

void MonitorBox::setShowTime(bool on) {
    m_showTime->setChecked(on);
}

QMenu* MonitorBox::createContextMenu(const QPoint& position) {
    QMenu* menu = createStandardContextMenu(position);
    menu->addSeparator();
    menu->addAction(m_showTime);
    menu->addAction(m_save);
    return menu;
}

void MonitorBox::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createContextMenu(event->pos()));
    menu->exec(event->globalPos());
}

QByteArray MonitorBox::fileContents() const {
    return toPlainText().replace(u'\n', QStringLiteral("\r\n")).toUtf8();
}

void MonitorBox::save() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString suggested = QDir(folder).filePath(stampedFileName(
        QStringLiteral("qx40-monitor"), QDateTime::currentDateTime(), QStringLiteral(".txt")));
    const QString path = m_fileDialog.saveFileName(
        window(),
        {tr("保存"), suggested, tr("文本文件 (*.txt);;所有文件 (*)"), QStringLiteral("txt")});
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(fileContents()) < 0 || !file.commit()) {
        m_messenger.show(
            tr("无法保存 %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()),
            Messenger::Icon::Information);
    }
}

void MonitorBox::AddMonitor(const QString& text) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const QTextCursor caret = textCursor();
    const bool caretAtEnd = !caret.hasSelection() && caret.position() == end.position();
    const QString stamp =
        showTime() ? QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) : QString();
    end.insertText(stamp + text + QStringLiteral("\r\n"));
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
