#include "ui/monitorbox.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

class tst_monitorbox : public QObject {
    Q_OBJECT
private slots:
    void keepsNewestLines();
    void caretAwayFromEndIsBroughtBack();
    void scrollsToLastLine();
};

void tst_monitorbox::keepsNewestLines() {
    MonitorBox box;
    box.setPlainText(QStringLiteral("first\r\n"));
    const int appends = MonitorBox::kMaxLines + MonitorBox::kTrimStep + 10;
    for (int i = 0; i < appends; ++i)
        box.AddMonitor(QString::number(i));
    QTextDocument* doc = box.document();
    QVERIFY(doc->blockCount() >= MonitorBox::kMaxLines);
    QVERIFY(doc->blockCount() <= MonitorBox::kMaxLines + MonitorBox::kTrimStep);
    // The lines run on without a gap up to the last one, which is followed by the empty line
    // the caret stands on.
    const int firstKept = doc->firstBlock().text().toInt();
    QCOMPARE(firstKept + doc->blockCount() - 1, appends);
    QCOMPARE(doc->lastBlock().previous().text(), QString::number(appends - 1));
    QCOMPARE(doc->lastBlock().text(), QString());
    QCOMPARE(box.textCursor().position(), doc->characterCount() - 1);
    QVERIFY(!doc->isUndoAvailable());
}

void tst_monitorbox::caretAwayFromEndIsBroughtBack() {
    MonitorBox box;
    box.setPlainText(QStringLiteral(" "));
    QTextCursor start = box.textCursor();
    start.setPosition(0);
    box.setTextCursor(start);
    box.AddMonitor(QStringLiteral("abc"));
    QCOMPARE(box.toPlainText(), QStringLiteral(" abc\n"));
    QCOMPARE(box.textCursor().position(), box.document()->characterCount() - 1);
    QTextCursor selection = box.textCursor();
    selection.setPosition(1);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    box.setTextCursor(selection);
    box.AddMonitor(QStringLiteral("d"));
    QCOMPARE(box.toPlainText(), QStringLiteral(" abc\nd\n"));
    QVERIFY(!box.textCursor().hasSelection());
    QCOMPARE(box.textCursor().position(), box.document()->characterCount() - 1);
}

void tst_monitorbox::scrollsToLastLine() {
    MonitorBox box;
    box.resize(300, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (int i = 0; i < 200; ++i)
        box.AddMonitor(QStringLiteral("line %1").arg(i));
    QScrollBar* bar = box.verticalScrollBar();
    QTRY_VERIFY(bar->value() > 0 && box.viewport()->rect().contains(box.cursorRect()));
}

QTEST_MAIN(tst_monitorbox)
#include "tst_monitorbox.moc"
