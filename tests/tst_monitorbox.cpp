#include "support/recordingfiledialog.h"
#include "support/recordingmessenger.h"
#include "ui/monitorbox.h"
#include "ui/qttranslation.h"

#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// A monitor box with its message boxes recorded and its file dialog answered.
struct Logged {
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    MonitorBox box{messenger, fileDialog};

    // Picks the entry of the box's context menu with that text.
    void choose(const QString& entry) {
        const std::unique_ptr<QMenu> menu(box.createContextMenu({}));
        for (QAction* action : menu->actions()) {
            if (action->text() == entry)
                return action->trigger();
        }
        QFAIL(qPrintable(entry));
    }
};

} // namespace

class tst_monitorbox : public QObject {
    Q_OBJECT
private slots:
    void keepsNewestLines();
    void caretAwayFromEndIsBroughtBack();
    void scrollsToLastLine();
    void contextMenu();
    void qtEntriesInChinese();
    void timeBeforeEachNewLine();
    void save_data();
    void save();
    void saveCancelledOrRefused();
};

void tst_monitorbox::keepsNewestLines() {
    Logged f;
    MonitorBox& box = f.box;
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
    Logged f;
    MonitorBox& box = f.box;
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
    Logged f;
    MonitorBox& box = f.box;
    box.resize(300, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (int i = 0; i < 200; ++i)
        box.AddMonitor(QStringLiteral("line %1").arg(i));
    QScrollBar* bar = box.verticalScrollBar();
    QTRY_VERIFY(bar->value() > 0 && box.viewport()->rect().contains(box.cursorRect()));
}

void tst_monitorbox::contextMenu() {
    Logged f;
    const std::unique_ptr<QMenu> menu(f.box.createContextMenu({}));
    QStringList names;
    QAction* save = nullptr;
    for (QAction* action : menu->actions()) {
        names << action->objectName();
        if (action->text() == QStringLiteral("保存…"))
            save = action;
    }
    // Qt's own entries first, ours after them.
    QVERIFY(names.contains(QStringLiteral("edit-copy")));
    QVERIFY(names.contains(QStringLiteral("select-all")));
    QCOMPARE(names.mid(names.size() - 2),
             (QStringList{QStringLiteral("actionShowTime"), QStringLiteral("actionSave")}));
    QVERIFY(save);
    QCOMPARE(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QVERIFY(!f.box.showTime());
}

// Qt's own entries of the menu (and Qt's texts elsewhere, a line box's menu, the file dialogs)
// come in Chinese once Qt's translation is installed, as the tool does at start.
void tst_monitorbox::qtEntriesInChinese() {
    QVERIFY(installQtChineseTranslation(*QCoreApplication::instance()));
    Logged f;
    const std::unique_ptr<QMenu> menu(f.box.createContextMenu({}));
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-copy") ||
            action->objectName() == QLatin1String("select-all"))
            texts << action->text().section(u'\t', 0, 0); // its shortcut after a tab
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("复制(&C)"), QStringLiteral("全选")}));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("撤消(&U)"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}

void tst_monitorbox::timeBeforeEachNewLine() {
    Logged f;
    f.box.setPlainText(QStringLiteral(" "));
    f.box.AddMonitor(QStringLiteral("before"));
    QSignalSpy changed(&f.box, &MonitorBox::showTimeChanged);
    f.choose(QStringLiteral("显示时间"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().value(0).toBool(), true);
    QVERIFY(f.box.showTime());

    const QTime before = QTime::currentTime();
    f.box.AddMonitor(QStringLiteral("发送: \r\n00 03"));
    const QTime after = QTime::currentTime();
    f.choose(QStringLiteral("显示时间"));
    f.box.AddMonitor(QStringLiteral("after"));

    const QStringList lines = f.box.toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral(" before"));
    // One time per appended text, to the millisecond, in front of its first line only.
    const QRegularExpressionMatch stamped =
        QRegularExpression(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d) 发送: $"))
            .match(lines[1]);
    QVERIFY2(stamped.hasMatch(), qPrintable(lines[1]));
    const QTime at = QTime::fromString(stamped.captured(1), QStringLiteral("HH:mm:ss.zzz"));
    if (before <= after)
        QVERIFY2(before <= at && at <= after, qPrintable(stamped.captured(1)));
    QCOMPARE(lines.mid(2), (QStringList{"00 03", "after", ""}));
}

void tst_monitorbox::save_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("lines end in CR LF") << QStringLiteral("a\r\n") << QStringList{"b", "", "c"}
                                        << QByteArray("a\r\nb\r\n\r\nc\r\n");
    QTest::newRow("a frame of two lines")
        << QString() << QStringList{"send: \r\n    00 03"} << QByteArray("send: \r\n    00 03\r\n");
    // 接收 in UTF-8, without a byte-order mark.
    QTest::newRow("Chinese in UTF-8")
        << QString() << QStringList{"接收: "} << QByteArray::fromHex("e68ea5e694b63a200d0a");
    QTest::newRow("after a clear, nothing appended")
        << QStringLiteral(" ") << QStringList{} << QByteArray(" ");
}

void tst_monitorbox::save() {
    QFETCH(QString, shown);
    QFETCH(QStringList, appended);
    QFETCH(QByteArray, file);
    Logged f;
    f.box.setPlainText(shown);
    for (const QString& text : appended)
        f.box.AddMonitor(text);
    QTemporaryDir dir;
    f.fileDialog.answer = dir.filePath(QStringLiteral("monitor.txt"));
    f.choose(QStringLiteral("保存…"));
    QCOMPARE(f.fileDialog.requests.size(), 1);
    QVERIFY(f.fileDialog.requests.first().start.endsWith(QStringLiteral(".txt")));
    QFile saved(f.fileDialog.answer);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), file);
    QVERIFY(f.messenger.shown.isEmpty());
}

void tst_monitorbox::saveCancelledOrRefused() {
    Logged f;
    f.box.AddMonitor(QStringLiteral("abc"));
    f.box.save();
    QCOMPARE(f.fileDialog.requests.size(), 1);
    QVERIFY(f.messenger.shown.isEmpty());

    QTemporaryDir dir;
    f.fileDialog.answer = dir.filePath(QStringLiteral("missing/monitor.txt"));
    f.box.save();
    QCOMPARE(f.messenger.shown.size(), 1);
    QVERIFY2(
        f.messenger.shown.first().text.startsWith(
            QStringLiteral("无法保存 %1: ").arg(QDir::toNativeSeparators(f.fileDialog.answer))),
        qPrintable(f.messenger.shown.first().text));
    QVERIFY(!QFile::exists(f.fileDialog.answer));
}

QTEST_MAIN(tst_monitorbox)
#include "tst_monitorbox.moc"
