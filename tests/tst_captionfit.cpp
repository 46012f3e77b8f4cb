#include "app/frmsplash.h"
#include "app/modopenfile.h"
#include "app/module1.h"
#include "panels/calibrationdialog.h"
#include "support/englishtexts.h"
#include "support/windowfixture.h"
#include "ui/profiledialogs.h"
#include "ui/recordsheetdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

struct NoShell final : ModOpenFile {
    void ShellOpen(const QString&, const QString&, int) override {}
};

// The widest line of a caption in a font, without the mnemonic's "&".
int textWidth(const QFont& font, QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
    return widest;
}

struct Caption {
    QString text;
    // The width the control leaves its text, in the widget's pixels.
    int room;
};

// What each kind of control shows as a caption and the room its style leaves it: a button's
// and a check box's contents, a label's contents rectangle, a frame's width less the title's
// margins on both sides, a list's edit field for every entry.
QVector<Caption> captionsOf(QWidget* widget) {
    QStyle* style = widget->style();
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return {{check->text(),
                 style->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width()}};
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return {{button->text(),
                 style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width()}};
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A label that wraps its text or shows rich text lays it out in its own way.
        if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()) ||
            label->textFormat() == Qt::RichText)
            return {};
        return {{label->text(), label->contentsRect().width() - 2 * label->margin() -
                                    2 * label->indent() * (label->indent() > 0)}};
    }
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect label =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        return {{frame->title(), frame->width() - 2 * std::max(label.left(), 0)}};
    }
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        const int room =
            style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                .width();
        QVector<Caption> entries;
        for (int i = 0; i < list->count(); ++i)
            entries.append({list->itemText(i), room});
        if (list->isEditable())
            entries.append({list->currentText(), room});
        return entries;
    }
    return {};
}

// Every caption of `window` and its children, wider than its control leaves it: "Frame8 «…»
// needs 120 px, has 98"; and every table shown whose columns, headers included, need a
// horizontal scroll bar.
QStringList overflowing(QWidget* window) {
    QStringList found;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (auto* table = qobject_cast<QTableView*>(widget);
            table && table->isVisible() && table->horizontalScrollBar()->maximum() > 0)
            found.append(
                QStringLiteral("%1 %2 scrolls by %3 px")
                    .arg(QString::fromLatin1(table->metaObject()->className()), table->objectName())
                    .arg(table->horizontalScrollBar()->maximum()));
        const QFont font = widget->font();
        for (const Caption& caption : captionsOf(widget)) {
            const int needed = textWidth(font, caption.text);
            if (needed > caption.room)
                found.append(QStringLiteral("%1 %2 \u00AB%3\u00BB needs %4 px, has %5")
                                 .arg(QString::fromLatin1(widget->metaObject()->className()),
                                      widget->objectName(), caption.text)
                                 .arg(needed)
                                 .arg(caption.room));
        }
    }
    return found;
}

// The captions too wide in the modal dialog that `open` brings up, walked once it is shown and
// then closed as by Escape.
QStringList overflowingInDialog(const std::function<void()>& open, bool& walked) {
    QStringList found;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        walked = true;
        found = overflowing(dialog);
        dialog->close();
    });
    open();
    return found;
}

} // namespace

// Every caption of the windows fits its control in both languages: the main window with every
// panel (and the windows it opens as its children), and the splash. The walk takes the widget
// tree as it is, so a control added later is measured without being named here.
class tst_captionfit : public QObject {
    Q_OBJECT
private slots:
    void captionsFit_data();
    void captionsFit();
    void dialogCaptionsFit_data();
    void dialogCaptionsFit();
    void shortenedCaptionsShowTheirWholeWording_data();
    void shortenedCaptionsShowTheirWholeWording();
};

void tst_captionfit::captionsFit_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

void tst_captionfit::captionsFit() {
    QFETCH(bool, english);
    std::optional<EnglishTexts> texts;
    if (english) {
        texts.emplace();
        QVERIFY(texts->installed());
    }
    WindowFixture fixture;
    frmMain& window = fixture.show();
    // The run on a scaled screen measures there, not at 96 dpi again.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(window.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // The trend window and the calibration dialog open as the main window's children, so the
    // walk reaches them too; the calibration needs the port open.
    fixture.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    fixture.click("cmdTrend");
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("frmTrend")));
    fixture.click("cmdCalibrate");
    QVERIFY(window.findChild<CalibrationDialog*>());
    QStringList found = overflowing(&window);

    VirtualClock clock;
    ScriptedSerialLibrary serial(clock);
    VirtualPlatform platform{clock, serial};
    NoShell shell;
    Module1::SplashActive = false;
    frmSplash splash(platform, shell, [] {});
    found += overflowing(&splash);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void tst_captionfit::dialogCaptionsFit_data() {
    captionsFit_data();
}

// The profile dialogs, with a row for every field and every outcome, and the record's sheet.
void tst_captionfit::dialogCaptionsFit() {
    QFETCH(bool, english);
    std::optional<EnglishTexts> texts;
    if (english)
        texts.emplace();
    ModuleProfile profile;
    ModuleReading module;
    for (const ProfileField& field : profileFields())
        setFieldValue(profile, field, 1);
    ApplyReport report;
    int outcome = 0;
    for (const ProfileField& field : profileFields())
        report.results.append({field, FieldOutcome(outcome++ % 6), 1, std::nullopt, 0});
    const ApplyConfirmation confirmation{QStringLiteral("/tmp/cabinet.qx40.json"),
                                         profileDiff(profile, module),
                                         {QStringLiteral("CH1 offset 20.0")}};
    QtProfileDialogs dialogs;
    const QVector<std::pair<const char*, std::function<void()>>> opened = {
        {"confirmApply", [&] { dialogs.confirmApply(confirmation); }},
        {"showApplyResult", [&] { dialogs.showApplyResult(report); }},
        {"reopenAtNewRate", [&] { dialogs.reopenAtNewRate(19200); }},
        {"note", [&] { dialogs.note(QStringLiteral("Note"), QString()); }},
    };
    RecordSheetDialog sheet{RecordChoices{}};
    sheet.show();
    QStringList found = overflowing(&sheet);
    for (const auto& [name, open] : opened) {
        bool walked = false;
        found += overflowingInDialog(open, walked);
        QVERIFY2(walked, name);
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void tst_captionfit::shortenedCaptionsShowTheirWholeWording_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("temperature read, Chinese") << false << "Command8"
                                               << "读取CH1"
                                               << "";
    QTest::newRow("temperature read, English") << true << "Command8"
                                               << "Read 1"
                                               << "Read CH1";
    QTest::newRow("type read, Chinese") << false << "Command52"
                                        << "读取CH8"
                                        << "";
    QTest::newRow("type read, English") << true << "Command52"
                                        << "Read 8"
                                        << "Read CH8";
    QTest::newRow("baud read, Chinese") << false << "Command7"
                                        << "读取"
                                        << "";
    QTest::newRow("baud read, English") << true << "Command7"
                                        << "Get"
                                        << "Read the baud setting";
    // Not shortened: its tooltip stays what it was.
    QTest::newRow("search, English") << true << "Command1"
                                     << "Auto\nsearch"
                                     << "Close the port first";
}

// A caption shortened to fit shows its whole wording as its tooltip; the Chinese window, whose
// captions are whole, gets no tooltip from it.
void tst_captionfit::shortenedCaptionsShowTheirWholeWording() {
    QFETCH(bool, english);
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    std::optional<EnglishTexts> texts;
    if (english)
        texts.emplace();
    WindowFixture fixture;
    fixture.show();
    const auto* shown = fixture.find<QPushButton>(qPrintable(button));
    QVERIFY(shown);
    QCOMPARE(shown->text(), caption);
    QCOMPARE(shown->toolTip(), toolTip);
}

QTEST_MAIN(tst_captionfit)
#include "tst_captionfit.moc"
