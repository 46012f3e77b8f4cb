#include "ui/monitorbox.h"

#include <QTextCursor>

MonitorBox::MonitorBox(QWidget* parent) : QPlainTextEdit(parent) {
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MonitorBox::AddMonitor(const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + QStringLiteral("\r\n"));
    setTextCursor(cursor);
}
