/*
 * Drives the device panels of the main window over a scripted serial line and checks what a press
 * sends, what a reply shows and which entries are refused. A table function names a button, the
 * contents to set first and the expected frame or reply; its test builds a new fixture per row,
 * applies the contents, presses and compares. Panel contents are compared as one sorted list of
 * "name=value" strings, so a change in a control the row does not name fails as well. Tests that
 * watch the pending code call `settle` after setting contents and before pressing, because it also
 * marks where the counted writes begin.
 */
#include "panels/devicepanels.h"
#include "protocol/codec.h"
#include "support/frames.h"
#include "support/region.h"
#include "support/windowfixture.h"
#include "ui/controls.h"
#include "ui/layout.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A code no button sets, to see whether a click changed the pending code.
constexpr int kUnrelatedCode = PendingCodes::kNoSuchCode;

// Object names of the eight channels' controls: "just" gives just1 to just8. Channels count from
// 1, while list and array indexes count from 0, hence the `ch - 1` in the loops below.
QStringList channelNames(const char* prefix) {
    QStringList names;
    for (int ch = 1; ch <= 8; ++ch)
        names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(ch);
    return names;
}

// The window with COM1 open at 9600 on a scripted line.
struct OpenWindow : WindowFixture {
    // Runs wherever a test declares an OpenWindow, so each data row starts from a newly opened
    // window and port and nothing carries over from the row before.
    OpenWindow() {
        show();
        openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    }

    // The code stays readable after its request has been answered; `settle` and the tests after it
    // depend on that.
    int curCmd() const { return window->cycle()->CurCmd(); }

    // The device panel whose frame holds a control.
    const DevicePanel* panelOf(const QWidget* control) const {
        // Compares the control's direct parent with the frame, so a control nested deeper, such as
        // the edit inside a list, matches no panel. The result is then null and the caller has to
        // check it.
        for (const DevicePanel* panel : window->findChildren<DevicePanel*>()) {
            if (panel->frame() == control->parentWidget())
                return panel;
        }
        return nullptr;
    }

    // The writes since the last `settle`.
    QVector<ScriptedSerialLibrary::Write> writes() const {
        // Until `settle` has run the mark is 0, and the result is everything written to port 1
        // since the fixture was built.
        return serial.writes(1).mid(m_writesSettled);
    }

    // Leaves `code` pending from a request that has been answered, so a test sees whether a click
    // sets another; the line is free again.
    void settle(int code) {
        // The request reads one register from address 0, so the answer below carries one as well:
        // function 03, byte count 02, data 0000.
        window->cycle()->submit(code, QStringLiteral("00 03 00 00 00 01"), nullptr, {});
        answer(crcFrame("0003020000"));
        // A failed QCOMPARE in a helper returns from the helper alone. The test is marked as
        // failed but its body runs on, here with the write mark not yet moved.
        QCOMPARE(curCmd(), code);
        QCOMPARE(window->cycle()->pendingCount(), 0);
        // Moved last, so that the request sent just above is not counted as a write of the button
        // under test.
        m_writesSettled = serial.writes(1).size();
    }

    // "name=text" sets a box's text or a list's edit text, "name=#index" a list's selection.
    void apply(const QStringList& settings) {
        // Entries take effect in list order, so a later one for the same control replaces an
        // earlier one.
        for (const QString& setting : settings) {
            const QString name = setting.section(u'=', 0, 0);
            // Takes everything after the first "=", so a value may itself contain "=" and may be
            // empty: "just1=" clears the box.
            const QString value = setting.section(u'=', 1);
            QWidget* control = window->findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            // A box takes "#3" as plain text; the "#" form is for lists. `list` is declared in the
            // second condition and is still in scope in the last branch, which handles a list
            // whose value has no "#".
            if (auto* box = qobject_cast<QLineEdit*>(control))
                box->setText(value);
            else if (auto* list = qobject_cast<QComboBox*>(control); list && value.startsWith(u'#'))
                list->setCurrentIndex(value.mid(1).toInt());
            else if (list)
                list->setEditText(value);
        }
    }

    // "name=text" for every panel box, "name=#index" for every panel list.
    QStringList panelState() const {
        // Built from the frames in `panelFrameNames`, so controls outside those frames do not take
        // part in the comparisons.
        QStringList state;
        for (const QString& frame : panelFrameNames()) {
            const QWidget* parent = window->findChild<QWidget*>(frame);
            for (const QLineEdit* box : parent->findChildren<QLineEdit*>()) {
                // An editable list owns a QLineEdit that `findChildren` also returns. It is
                // skipped here because the list is recorded by its index below; text typed into a
                // list therefore shows up as "#-1" and not as the text itself.
                if (!qobject_cast<QComboBox*>(box->parent()))
                    state << box->objectName() + u'=' + box->text();
            }
            for (const QComboBox* list : parent->findChildren<QComboBox*>())
                state << list->objectName() + QStringLiteral("=#%1").arg(list->currentIndex());
        }
        // Sorting makes two states comparable whatever order the children are found in.
        state.sort();
        return state;
    }

    // Lets a reply that is on the line now be read, end its burst and be decoded.
    void answer(const QByteArray& bytes) {
        serial.deliver(1, bytes);
        clock.advance(1000);
    }

private:
    // How many writes port 1 had seen when `settle` last finished; `writes` skips that many.
    qsizetype m_writesSettled = 0;
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". There is no shared init or cleanup: what a test needs it builds as a local
// fixture.
class tst_panels : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void startState();
    void buttons_data();
    void buttons();
    void refusedWrites_data();
    void refusedWrites();
    void typedTypeTextLeavesNoSelection();
    void longPasteIsCut_data();
    void longPasteIsCut();
    void typedTypeThenWrite_data();
    void typedTypeThenWrite();
    void baudGuardByOperator();
    void baudGuardByDecode_data();
    void baudGuardByDecode();
    void decodes_data();
    void decodes();
    void replyOfAnotherCountShowsNothing_data();
    void replyOfAnotherCountShowsNothing();
    void moduleTemperatureKeepsTextUntilDecoded();
    void offsetReset();
    void typeReset();
};

void tst_panels::layout_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("tooltip");
    // Point size of the controls that set no smaller font of their own; the rows pass it by name
    // to set them apart from those with 9 or 10.5.
    const double window = 14.25;
    // Adds a row named after the control. The place is given as left, top, width, height, and an
    // omitted tooltip is a null QString, which compares equal to the empty one a control without a
    // tooltip returns.
    auto row = [](const char* frame, const QString& name, const QString& text, int l, int t, int w,
                  int h, double points, const QString& tooltip = QString(), bool bold = false) {
        QTest::newRow(qPrintable(name)) << QString::fromLatin1(frame) << name << text
                                        << twips(l, t, w, h) << points << bold << tooltip;
    };
    // Every control of the window and its panels: caption, place in twips, font and tooltip.
    // First the window's own controls and the frames of the panels.
    row("frmMain", "Label5", "QX40-K 调试软件", 225, 120, 9600, 615, 27.75, "", true);
    row("frmMain", "Frame1", "通迅口", 240, 840, 3930, 1095, 9);
    row("frmMain", "Frame3", "实时温度(℃)", 225, 2025, 2895, 4500, 10.5);
    row("frmMain", "Frame2", "偏移值设置", 3240, 2025, 3135, 4500, 10.5, "(-12.8-12.7)");
    row("frmMain", "Frame4", "传感器类型设置", 6480, 1980, 3630, 4545, 10.5);
    row("frmMain", "Frame5", "站地址设置", 225, 6615, 2910, 855, 10.5);
    row("frmMain", "Frame7", "波特率", 3240, 6615, 3135, 855, 10.5);
    row("frmMain", "Frame6", "模块温度", 6435, 6615, 3135, 855, 10.5);
    row("frmMain", "txtMonitor",
        "本软件不支持43000波特率\n自动查找功能只能接一个设备\n8种热电偶类型可选择，\n"
        "正负温测量，温度精确到一位小数点\n",
        225, 7560, 9690, 1605, 9);
    row("frmMain", "Command23", "CLR", 8730, 7650, 825, 330, window);
    // The port panel as a first start on port 1 shows it.
    row("Frame1", "ComboPort", "COM1", 120, 240, 975, 300, 9);
    row("Frame1", "Combt", "300", 1200, 240, 1215, 330, 10.5, "不支持43000");
    row("Frame1", "cmdClosePort", "关闭", 480, 600, 555, 345, 9);
    row("Frame1", "cmdOpenPort", "打开", 1440, 585, 585, 345, 9);
    row("Frame1", "Command1", "自动查找", 2475, 225, 1335, 735, window, "请先关闭串口");
    struct Temperature {
        int boxLeft, boxTop;
        const char* button;
        int buttonLeft, buttonTop;
    };
    // In channel order, which the button names do not follow: channels 1 to 4 use Command8 to
    // Command11, channels 5 to 8 run down from Command31 to Command28. The positions differ by 15
    // twips here and there, so they are listed and not computed.
    const Temperature temperatures[] = {
        {120, 315, "Command8", 1215, 315},    {105, 765, "Command9", 1215, 765},
        {105, 1215, "Command10", 1215, 1215}, {105, 1665, "Command11", 1215, 1680},
        {105, 2115, "Command31", 1200, 2115}, {90, 2565, "Command30", 1200, 2565},
        {90, 3015, "Command29", 1200, 3015},  {90, 3465, "Command28", 1200, 3480}};
    struct Offset {
        const char* write;
        int writeLeft, boxLeft;
        const char* read;
        int readLeft, top;
    };
    // One line per channel: the write button, the box and the read button share `top`. For
    // channels 6 to 8 the write button has the higher number, Command37 beside Command36, the
    // reverse of channels 2 to 5.
    const Offset offsets[] = {{"Command3", 120, 1080, "Command2", 2160, 360},
                              {"Command13", 135, 1095, "Command14", 2175, 810},
                              {"Command15", 135, 1095, "Command16", 2175, 1260},
                              {"Command17", 135, 1095, "Command18", 2175, 1710},
                              {"Command38", 120, 1080, "Command39", 2160, 2160},
                              {"Command37", 135, 1095, "Command36", 2175, 2610},
                              {"Command35", 135, 1095, "Command34", 2175, 3060},
                              {"Command33", 135, 1095, "Command32", 2175, 3510}};
    struct Type {
        const char* write;
        int listLeft;
        const char* read;
        int top;
    };
    // Also in channel order. The write button's left edge is the same 135 for all eight, so it
    // stands in the loop below and only the list's edge varies.
    const Type types[] = {
        {"Command26", 990, "Command27", 360},  {"Command41", 975, "Command40", 855},
        {"Command43", 990, "Command42", 1305}, {"Command45", 990, "Command44", 1755},
        {"Command47", 990, "Command46", 2205}, {"Command49", 990, "Command48", 2655},
        {"Command51", 990, "Command50", 3105}, {"Command53", 990, "Command52", 3555}};
    // One pass adds the eight controls of a channel over three frames, taking entry `ch - 1` of
    // each table.
    for (int ch = 1; ch <= 8; ++ch) {
        const Temperature& t = temperatures[ch - 1];
        row("Frame3", QStringLiteral("CH%1").arg(ch), "", t.boxLeft, t.boxTop, 975, 375, window);
        row("Frame3", t.button, QStringLiteral("读取CH%1").arg(ch), t.buttonLeft, t.buttonTop, 1335,
            375, window);
        const Offset& o = offsets[ch - 1];
        row("Frame2", o.write, "设置", o.writeLeft, o.top, 855, 375, window);
        row("Frame2", QStringLiteral("just%1").arg(ch), "0", o.boxLeft, o.top, 855, 375, window,
            "设置范围为(-12.8~12.7)");
        row("Frame2", o.read, "读取", o.readLeft, o.top, 855, 375, window);
        const Type& y = types[ch - 1];
        row("Frame4", y.write, "设置", 135, y.top, 735, 375, window);
        row("Frame4", QStringLiteral("Array_type_CH%1").arg(ch), "请选择", y.listLeft, y.top, 1215,
            330, 10.5);
        row("Frame4", y.read, QStringLiteral("读取CH%1").arg(ch), 2295, y.top, 1230, 375, window);
    }
    row("Frame3", "Command12", "读取所有", 405, 3960, 1665, 375, 10.5);
    row("Frame5", "Command21", "设置", 75, 360, 855, 375, window);
    row("Frame5", "fhGPRSaddr", "1", 1035, 360, 855, 375, window);
    row("Frame5", "Command20", "读取", 1935, 360, 855, 375, window);
    row("Frame7", "Command6", "设置", 120, 360, 735, 375, window);
    row("Frame7", "bt", "", 960, 360, 1215, 330, 10.5, "不支持43000");
    row("Frame7", "Command7", "读取", 2280, 360, 735, 375, window);
    row("Frame6", "NtcTemp", "1", 240, 360, 1695, 375, window);
    row("Frame6", "Command25", "读取", 2160, 360, 855, 375, window);
    row("Frame2", "Command24", "Reset", 2340, 0, 780, 330, 9);
    row("Frame2", "Command19", "设置所有", 135, 3960, 1350, 375, 10.5);
    row("Frame2", "Command22", "读取所有", 1620, 3960, 1395, 375, 10.5);
    row("Frame4", "Command56", "Reset", 2835, 0, 780, 330, 9);
    row("Frame4", "Command55", "设置所有", 360, 4050, 1350, 375, 10.5);
    row("Frame4", "Command54", "读取所有", 1845, 4050, 1395, 375, 10.5);
    row("Frame9", "cmdReadConfig", "读取配置", 120, 210, 1230, 270, 9);
    row("Frame9", "cmdSaveConfig", "保存…", 1470, 210, 1230, 270, 9);
    row("Frame9", "cmdApplyConfig", "写入配置…", 120, 495, 1230, 270, 9);
    row("Frame9", "cmdReport", "报告…", 1470, 495, 1230, 270, 9);
    row("Frame9", "cmdCalibrate", "校准…", 120, 780, 1230, 270, 9);
}

// Uses the plain WindowFixture with no port opened, since the table describes the window as a
// first start shows it.
void tst_panels::layout() {
    QFETCH(QString, frame);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, tooltip);
    WindowFixture f;
    f.show();
    auto* control = f.window->findChild<QWidget*>(name);
    QVERIFY(control);
    // Geometry is relative to the parent, so the frame is checked first: the same rectangle in
    // another frame would be another place on the window.
    QCOMPARE(control->parentWidget()->objectName(), frame);
    QCOMPARE(control->geometry(), place);
    // Sizes are compared in pixels, as `songFont` sets them from the row's points.
    QCOMPARE(control->font().pixelSize(), songFont(points).pixelSize());
    QCOMPARE(control->font().family(), songFont(points).family());
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->toolTip(), tooltip);
    // What counts as "text" depends on the kind of control: caption, title, box contents or a
    // list's current text. A row for some other kind ends in the QFAIL instead of passing with its
    // text unchecked.
    if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
    else if (auto* frameBox = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frameBox->title(), text);
    else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(box->text(), text);
        QCOMPARE(box->alignment(), Qt::AlignCenter);
    } else if (auto* list = qobject_cast<QComboBox*>(control))
        QCOMPARE(list->currentText(), text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else if (auto* monitor = qobject_cast<QPlainTextEdit*>(control))
        QCOMPARE(monitor->toPlainText(), text);
    else
        QFAIL("a control of a kind the table does not know");
}

// Contents at start that the layout table does not cover: the items of the lists and the absence
// of a selection.
void tst_panels::startState() {
    WindowFixture f;
    f.show();
    auto* bt = f.find<QComboBox>("bt");
    QVERIFY(!bt->isEditable());
    QCOMPARE(bt->currentIndex(), -1);
    QStringList rates;
    for (int i = 0; i < bt->count(); ++i)
        rates << bt->itemText(i);
    // The order is part of the protocol: the index is what is written to the device and read back,
    // so 9600 is code 5, 43000 is code 8 and 115200 is code 11.
    QCOMPARE(rates, (QStringList{"300", "600", "1200", "2400", "4800", "9600", "19200", "38400",
                                 "43000", "56000", "57600", "115200"}));
    QCOMPARE(bt->toolTip(), QStringLiteral("不支持43000"));
    QCOMPARE(f.find<QWidget>("Frame2")->toolTip(), QStringLiteral("(-12.8-12.7)"));
    for (const QString& name : channelNames("just"))
        QCOMPARE(f.window->findChild<QLineEdit*>(name)->toolTip(),
                 QStringLiteral("设置范围为(-12.8~12.7)"));
    // The prompt is the list's edit text and not an item: the index is -1 and the count stays 8,
    // which is how a write can tell that nothing has been chosen.
    for (const QString& name : channelNames("Array_type_CH")) {
        auto* list = f.window->findChild<QComboBox*>(name);
        QVERIFY(list->isEditable());
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->currentText(), QStringLiteral("请选择"));
        QCOMPARE(list->count(), 8);
        QCOMPARE(list->itemText(0), QStringLiteral("K"));
        QCOMPARE(list->itemText(7), QStringLiteral("N"));
    }
}

void tst_panels::buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("cleared");
    // A read needs no contents set; `cleared` names the boxes the press blanks before the reply
    // arrives.
    auto read = [](const char* button, const char* request, QStringList cleared) {
        QTest::newRow(button) << QString::fromLatin1(button) << QStringList() << request << cleared;
    };
    // A write leaves the panels as they are, so its list of cleared boxes is empty.
    auto write = [](const char* button, QStringList setup, const char* request) {
        QTest::newRow(button) << QString::fromLatin1(button) << setup << request << QStringList();
    };
    // Function 03, start register, count. Temperatures lie in registers 0x28 to 0x2F, channel 1
    // first, so channel 5 is 0x28 + 4 = 0x2C.
    read("Command8", "00 03 00 28 00 01", {"CH1"});
    read("Command9", "00 03 00 29 00 01", {"CH2"});
    read("Command10", "00 03 00 2A 00 01", {"CH3"});
    read("Command11", "00 03 00 2B 00 01", {"CH4"});
    read("Command31", "00 03 00 2C 00 01", {"CH5"});
    read("Command30", "00 03 00 2D 00 01", {"CH6"});
    read("Command29", "00 03 00 2E 00 01", {"CH7"});
    read("Command28", "00 03 00 2F 00 01", {"CH8"});
    read("Command12", "00 03 00 28 00 08", channelNames("CH"));
    // Empty although this is a read: the module temperature keeps its text until a reply is
    // decoded.
    read("Command25", "00 03 00 05 00 01", {});
    read("Command20", "00 03 00 01 00 01", {"fhGPRSaddr"});
    read("Command7", "00 03 00 03 00 01", {});
    // The address goes out as a plain 16-bit number, 300 = 0x012C, and the baud rate below as the
    // list index, 11 = 0x0B.
    write("Command21", {"fhGPRSaddr=300"}, "00 06 00 01 01 2C");
    write("Command6", {"bt=#11"}, "00 06 00 03 00 0B");

    // Offsets begin at register 0x01F4, which is 500, so channel 8 is 507 = 0x01FB.
    read("Command2", "00 03 01 F4 00 01", {"just1"});
    read("Command14", "00 03 01 F5 00 01", {"just2"});
    read("Command16", "00 03 01 F6 00 01", {"just3"});
    read("Command18", "00 03 01 F7 00 01", {"just4"});
    read("Command39", "00 03 01 F8 00 01", {"just5"});
    read("Command36", "00 03 01 F9 00 01", {"just6"});
    read("Command34", "00 03 01 Fa 00 01", {"just7"});
    read("Command32", "00 03 01 Fb 00 01", {"just8"});
    read("Command22", "00 03 01 F4 00 08", channelNames("just"));
    // An offset is sent in tenths as a signed 16-bit number: -12.8 is -128, or 0xFF80, and 1.5 is
    // 15, or 0x000F. The 0.25 two rows down is 2.5 tenths and goes out as 2.
    write("Command3", {"just1=-12.8"}, "00 06 01 F4 FF 80");
    write("Command13", {"just2=1.5"}, "00 06 01 F5 00 0F");
    write("Command15", {"just3=0.25"}, "00 06 01 F6 00 02");
    write("Command17", {"just4=100"}, "00 06 01 F7 03 E8");
    write("Command38", {"just5=-0.1"}, "00 06 01 F8 FF FF");
    write("Command37", {"just6=12.7"}, "00 06 01 F9 00 7F");
    write("Command35", {"just7=1.5"}, "00 06 01 Fa 00 0F");
    write("Command33", {"just8=-1.5"}, "00 06 01 Fb FF F1");
    // Function 0x10 with start 0x01F4, count 8 and byte count 0x10, that is 16 bytes for eight
    // registers. The six boxes not set here still hold their starting "0" and give 0000.
    write("Command19", {"just1=1.5", "just8=-1.5"},
          "00 10 01 F4 00 08 10 00 0F 00 00 00 00 00 00 00 00 00 00 00 00 FF F1");

    // Types begin at register 0x0258, which is 600. Reading a type clears nothing: the list keeps
    // its selection until a reply replaces it.
    read("Command27", "00 03 02 58 00 01", {});
    read("Command40", "00 03 02 59 00 01", {});
    read("Command42", "00 03 02 5a 00 01", {});
    read("Command44", "00 03 02 5b 00 01", {});
    read("Command46", "00 03 02 5c 00 01", {});
    read("Command48", "00 03 02 5d 00 01", {});
    read("Command50", "00 03 02 5e 00 01", {});
    read("Command52", "00 03 02 5f 00 01", {});
    read("Command54", "00 03 02 58 00 08", {});
    // The value written is the index of the selected item, so item 7 gives 0007.
    write("Command26", {"Array_type_CH1=#7"}, "00 06 02 58 00 07");
    write("Command41", {"Array_type_CH2=#1"}, "00 06 02 59 00 01");
    write("Command43", {"Array_type_CH3=#2"}, "00 06 02 5a 00 02");
    write("Command45", {"Array_type_CH4=#3"}, "00 06 02 5b 00 03");
    write("Command47", {"Array_type_CH5=#4"}, "00 06 02 5c 00 04");
    write("Command49", {"Array_type_CH6=#5"}, "00 06 02 5d 00 05");
    write("Command51", {"Array_type_CH7=#6"}, "00 06 02 5e 00 06");
    write("Command53", {"Array_type_CH8=#0"}, "00 06 02 5f 00 00");
    // A write of all types is refused while a list has no selection, so all eight are set. The
    // first and last differ from the zeros between them and from each other, which would expose a
    // reversed or shifted order in the frame.
    QStringList nFirstJLast;
    for (const QString& name : channelNames("Array_type_CH"))
        nFirstJLast << name + QStringLiteral("=#0");
    nFirstJLast.first() = QStringLiteral("Array_type_CH1=#7");
    nFirstJLast.last() = QStringLiteral("Array_type_CH8=#1");
    write("Command55", nFirstJLast,
          "00 10 02 58 00 08 10 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 01");
}

// Checks a press from four sides: the bytes sent, the pending code, the panel contents and the
// absence of a message. No reply is delivered, so a change in the contents comes from the press
// itself.
void tst_panels::buttons() {
    QFETCH(QString, button);
    QFETCH(QStringList, setup);
    QFETCH(QString, request);
    QFETCH(QStringList, cleared);
    OpenWindow f;
    QStringList marked;
    // Fills the boxes that start out empty or with a default, so that blanking them, or leaving
    // them alone, becomes visible.
    for (const QString& name : channelNames("CH") + QStringList{"fhGPRSaddr", "NtcTemp"})
        marked << name + QStringLiteral("=x");
    f.apply(marked);
    // Has to follow the marks: the row for Command21 puts 300 over the "x" in the address box.
    f.apply(setup);
    f.settle(kUnrelatedCode);
    QStringList expected = f.panelState();
    // A cleared box holds one space and not an empty string. Replacing entries in place keeps the
    // list sorted, because the names differ before the values are reached.
    for (QString& entry : expected) {
        if (cleared.contains(entry.section(u'=', 0, 0)))
            entry = entry.section(u'=', 0, 0) + QStringLiteral("= ");
    }

    f.click(qPrintable(button));
    QCOMPARE(f.writes().size(), 1);
    // The table leaves out the checksum; `BuildFrame` makes the complete frame from the spaced hex
    // text, in which "Fa" and "5a" serve as well as capitals.
    QCOMPARE(f.writes().first().bytes, Module1::BuildFrame(request).value());
    // The pending code is the table's entry for what was sent: a write, or a read of the
    // registers the request asks for by the panel the button belongs to.
    const PendingCodes::Entry* pending = PendingCodes::find(f.curCmd());
    QVERIFY(pending);
    const QByteArray sent = f.writes().first().bytes;
    // Byte 1 is the function code. A read's pending code must describe the very registers asked
    // for, or the reply would be shown in the wrong place; for a write just the kind is compared.
    if (sent.at(1) == 0x03) {
        const auto* panel = f.panelOf(f.find<QWidget>(qPrintable(button)));
        QVERIFY(panel);
        QCOMPARE(pending->panel, panel->owner());
        // The casts are needed because `char` may be signed, which would make 0xF4 negative. For
        // 01 F4 the sum is 1 * 256 + 244 = 500.
        QCOMPARE(pending->firstRegister, quint8(sent.at(2)) * 256 + quint8(sent.at(3)));
        QCOMPARE(pending->count, quint8(sent.at(4)) * 256 + quint8(sent.at(5)));
    } else {
        QCOMPARE(pending->kind, PendingCodes::Kind::Write);
    }
    QCOMPARE(f.panelState(), expected);
    QVERIFY(f.messenger.shown.isEmpty());
}

// Two kinds of refusal: a list without a selection gives the prompt without an icon, an unusable
// address or offset gives a message with the information icon.
void tst_panels::refusedWrites_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Messenger::Icon>("icon");
    const QString choose = QStringLiteral("请先选择\r\n");
    const QString address = QStringLiteral("站地址无效!");
    const QString offset = QStringLiteral("偏移值无效!");
    const auto none = Messenger::Icon::None;
    const auto info = Messenger::Icon::Information;
    QTest::newRow("baud rate, no selection") << "Command6" << QStringList() << choose << none;
    QTest::newRow("type CH1, no selection") << "Command26" << QStringList() << choose << none;
    QTest::newRow("type CH8, no selection") << "Command53" << QStringList() << choose << none;
    QTest::newRow("all types at start") << "Command55" << QStringList() << choose << none;
    // Seven of eight selections are not enough: one missing choice stops the whole write, and
    // nothing is sent for the other channels.
    QTest::newRow("all types, CH5 without selection")
        << "Command55" << QStringList{"Array_type_CH1=#0", "Array_type_CH2=#0", "Array_type_CH3=#0",
                                      "Array_type_CH4=#0", "Array_type_CH6=#0", "Array_type_CH7=#0",
                                      "Array_type_CH8=#0"}
        << choose << none;
    // The address must fit an unsigned 16-bit register: 65536 is one more than the largest, 65535.
    for (const char* text : {"", " ", "abc", "-1", "65536", "2.5.1"})
        QTest::addRow("address '%s'", text)
            << "Command21" << QStringList{QStringLiteral("fhGPRSaddr=") + text} << address << info;
    for (const char* text : {"", " ", "abc", "1.5x", "3276.8", "nan", "inf"})
        QTest::addRow("offset '%s'", text)
            << "Command3" << QStringList{QStringLiteral("just1=") + text} << offset << info;
    QTest::newRow("offset CH8 blank") << "Command33" << QStringList{"just8= "} << offset << info;
    QTest::newRow("all offsets, CH5 bad")
        << "Command19" << QStringList{"just1=1.5", "just5=abc"} << offset << info;
}

// A refusal must leave no trace except its message: no write, the earlier pending code, the same
// contents and no new line in the monitor box.
void tst_panels::refusedWrites() {
    QFETCH(QString, button);
    QFETCH(QStringList, setup);
    QFETCH(QString, message);
    QFETCH(Messenger::Icon, icon);
    OpenWindow f;
    f.apply(setup);
    f.settle(kUnrelatedCode);
    const QStringList before = f.panelState();
    // Taken after `settle`, whose own request and reply may have been logged; the comparison at
    // the end concerns the press alone.
    const QStringList log = f.monitorLines();
    f.click(qPrintable(button));
    QCOMPARE(f.messenger.shown.size(), 1);
    QCOMPARE(f.messenger.shown[0].text, message);
    QCOMPARE(f.messenger.shown[0].icon, icon);
    QCOMPARE(f.messenger.shown[0].title, applicationTitle());
    QVERIFY(f.writes().isEmpty());
    QCOMPARE(f.curCmd(), kUnrelatedCode);
    QCOMPARE(f.panelState(), before);
    QCOMPARE(f.monitorLines(), log);
}

// Typing into a list that has a selection drops the selection at once, even where the text still
// begins with a type's name, so the old type is not written by mistake. The window need not be
// active, as the keys go straight to the edit.
void tst_panels::typedTypeTextLeavesNoSelection() {
    OpenWindow f;
    auto* list = f.find<QComboBox>("Array_type_CH4");
    list->setCurrentIndex(3);
    QCOMPARE(list->currentText(), QStringLiteral("S"));
    QTest::keyClicks(list->lineEdit(), QStringLiteral("x"));
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(list->currentText(), QStringLiteral("Sx"));
    // The typed text has not been added to the list as a ninth item, whose index would be no type
    // code.
    QCOMPARE(list->count(), 8);
    f.click("Command45");
    QCOMPARE(f.messenger.shown.size(), 1);
    QVERIFY(f.writes().isEmpty());
    // Typing keeps no selection; choosing an item gives it back.
    QTest::keyClicks(list->lineEdit(), QStringLiteral("y"));
    QCOMPARE(list->currentIndex(), -1);
    list->setCurrentIndex(4);
    f.click("Command45");
    QCOMPARE(f.writes().size(), 1);
    QCOMPARE(f.writes().first().bytes, Module1::BuildFrame("00 06 02 5b 00 04").value());
}

// A row without a button is a box that is not written to the device; for it the test ends once the
// length has been checked.
void tst_panels::longPasteIsCut_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("address") << "fhGPRSaddr"
                             << "Command21" << QStringLiteral("站地址无效!");
    QTest::newRow("offset CH1") << "just1"
                                << "Command3" << QStringLiteral("偏移值无效!");
    QTest::newRow("offset CH8") << "just8"
                                << "Command33" << QStringLiteral("偏移值无效!");
    QTest::newRow("type CH1") << "Array_type_CH1"
                              << "Command26" << QStringLiteral("请先选择\r\n");
    QTest::newRow("temperature CH1") << "CH1" << QString() << QString();
    QTest::newRow("module temperature") << "NtcTemp" << QString() << QString();
}

// A megabyte of digits pasted over a box's text leaves its first 32 characters, which is no
// valid entry either.
void tst_panels::longPasteIsCut() {
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, message);
    OpenWindow f;
    QString digits;
    // Stops at the first multiple of ten past 1048576, which is 1048580 characters.
    while (digits.size() < (1 << 20))
        digits += QStringLiteral("1234567890");
    QGuiApplication::clipboard()->setText(digits);
    QWidget* control = f.window->findChild<QWidget*>(box);
    auto* list = qobject_cast<QComboBox*>(control);
    QLineEdit* edit = list ? list->lineEdit() : qobject_cast<QLineEdit*>(control);
    QVERIFY(edit);
    // Select and paste are repeated so that replacing text already at the limit is covered too,
    // not just the first paste.
    for (int paste = 0; paste < 3; ++paste) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    // The 32 digits left are far beyond the 16-bit range of an address or offset and name no type,
    // so the write below has to be refused.
    QCOMPARE(edit->text(), digits.left(kTextBoxMaxLength));
    if (button.isEmpty())
        return;
    f.click(qPrintable(button));
    QCOMPARE(f.messenger.shown.size(), 1);
    QCOMPARE(f.messenger.shown[0].text, message);
    QVERIFY(f.writes().isEmpty());
}

// `before` is the index selected first, -1 for the prompt. The list is that of channel 4, register
// 0x025B, and the last two digits of a request are the index of the typed type: S is 3, N is 7, K
// is 0.
void tst_panels::typedTypeThenWrite_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("typed");
    // Empty: refused with "请先选择".
    QTest::addColumn<QString>("request");
    QTest::newRow("S over the prompt") << -1 << "S"
                                       << "00 06 02 5b 00 03";
    QTest::newRow("s over the prompt") << -1 << "s"
                                       << "00 06 02 5b 00 03";
    QTest::newRow("N over K") << 0 << "N"
                              << "00 06 02 5b 00 07";
    QTest::newRow("K over K") << 0 << "K"
                              << "00 06 02 5b 00 00";
    QTest::newRow("x over the prompt") << -1 << "x"
                                       << "";
    // The earlier selection must not come back: S was chosen, but after "x" the write is refused
    // instead of sending 3.
    QTest::newRow("x over S") << 3 << "x"
                              << "";
    QTest::newRow("SJ over the prompt") << -1 << "SJ"
                                        << "";
}

// The operator types into a type list of the active window and presses its write: as the list
// loses the focus it takes a typed type's name, in either case, as that type, so its code is
// written; any other text stands for no type and the write is refused.
void tst_panels::typedTypeThenWrite() {
    QFETCH(int, before);
    QFETCH(QString, typed);
    QFETCH(QString, request);
    OpenWindow f;
    // Qt delivers focus changes to widgets of the active window, and the typed name is resolved
    // when the list loses the focus, so the test waits for activation before it types.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    auto* list = f.find<QComboBox>("Array_type_CH4");
    if (before >= 0)
        list->setCurrentIndex(before);
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    QVERIFY(list->lineEdit()->hasFocus());
    // With the text selected the typed characters replace it; otherwise they would be appended to
    // the prompt or to the earlier type.
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), typed);
    f.click("Command45");
    if (request.isEmpty()) {
        QCOMPARE(f.messenger.shown.size(), 1);
        QCOMPARE(f.messenger.shown[0].text, QStringLiteral("请先选择\r\n"));
        QVERIFY(f.writes().isEmpty());
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->currentText(), typed);
    } else {
        QVERIFY(f.messenger.shown.isEmpty());
        QCOMPARE(f.writes().size(), 1);
        QCOMPARE(f.writes().first().bytes, Module1::BuildFrame(request).value());
        // Shows that the text was replaced by the item's own name: after a typed "s" the list
        // reads "S".
        QCOMPARE(list->currentText(), list->itemText(list->currentIndex()));
    }
    QCOMPARE(list->count(), 8);
}

// The list contains 43000 at index 8 but does not let it stay selected: it falls back to 9600 at
// index 5. The test tries the keyboard, a selection set by code and one made with signals blocked.
void tst_panels::baudGuardByOperator() {
    OpenWindow f;
    auto* bt = f.find<QComboBox>("bt");
    // Index 7 is 38400, so one press of Down lands on index 8, the rate that is turned away.
    bt->setCurrentIndex(7);
    QTest::keyClick(bt, Qt::Key_Down);
    QCOMPARE(bt->currentText(), QStringLiteral("9600"));
    bt->setCurrentIndex(8);
    QCOMPARE(bt->currentIndex(), 5);
    f.click("Command6");
    QCOMPARE(f.writes().size(), 1);
    QCOMPARE(f.writes().first().bytes, Module1::BuildFrame("00 06 00 03 00 05").value());

    // Validation on losing the focus guards a selection that got past the change events.
    {
        // Keeps the list's change signals from being emitted, so index 8 stays selected. The
        // blocker's scope ends before the focus event, which then has to correct the index by
        // itself.
        const QSignalBlocker blocked(bt);
        bt->setCurrentIndex(8);
    }
    // Sent directly to the list, so this check does not depend on the window being active.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(bt, &focusOut);
    QCOMPARE(bt->currentIndex(), 5);
}

// `before` is chosen to differ from the expected rate where a reply should select one, so that a
// reply that did nothing would fail.
void tst_panels::baudGuardByDecode_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("8 shows 9600") << 11 << crcFrame("0003020008") << "9600";
    QTest::newRow("11 selects 115200") << 0 << crcFrame("000302000B") << "115200";
    QTest::newRow("0 selects 300") << 11 << crcFrame("0003020000") << "300";
    // The low byte alone is the index: FF0A gives 0x0A = 10, which is 57600.
    QTest::newRow("high byte disregarded") << 0 << crcFrame("000302FF0A") << "57600";
    // Valid indexes are 0 to 11, so 12 is one past the end and leaves 115200 selected.
    QTest::newRow("12 keeps the selection") << 11 << crcFrame("000302000C") << "115200";
    // An exception reply carries the function code with its high bit set, 0x03 becoming 0x83,
    // followed by an error code and no register data. There is nothing to select, so the rate
    // stays.
    QTest::newRow("exception keeps the selection") << 2 << crcFrame("008302") << "1200";
    QTest::newRow("exception keeps no selection") << -1 << crcFrame("008302") << "";
}

void tst_panels::baudGuardByDecode() {
    QFETCH(int, before);
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    OpenWindow f;
    auto* bt = f.find<QComboBox>("bt");
    bt->setCurrentIndex(before);
    f.click("Command7");
    f.answer(answer);
    QCOMPARE(bt->currentText(), shown);
    // The reply is logged as a heading and then its bytes in hex, even where it changes no
    // selection. The index 6 counts from the top of the box and holds for one press after opening
    // the port.
    QCOMPARE(f.monitorLines().mid(6, 2), (QStringList{"接收: ", Module1::GetHEXString(answer)}));
}

void tst_panels::decodes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("answer");
    // The controls whose contents change, "." for the user's separator.
    QTest::addColumn<QStringList>("changed");
    const QByteArray exception = crcFrame("008302");
    // Eight registers in tenths, read as signed numbers: 00EB is 235, shown as 23.5; 00FA is 250,
    // shown as 25 without a decimal; FFF1 is -15, shown as -1.5. F800 shows the error text in a
    // temperature box.
    const QByteArray eight = crcFrame("000310"
                                      "00EB00F1F80000F600E800FAFFF10000");
    QTest::newRow("all temperatures")
        << "Command12" << eight << QStringList{"CH1=23.5", "CH2=24.1", "CH3=错误", "CH4=24.6",
                                               "CH5=23.2", "CH6=25",   "CH7=-1.5", "CH8=0"};
    // After an exception the boxes hold the single space the press put there, so the expected
    // change is the blanking.
    QStringList blanks;
    for (const QString& name : channelNames("CH"))
        blanks << name + QStringLiteral("= ");
    QTest::newRow("all temperatures, exception") << "Command12" << exception << blanks;
    QTest::newRow("CH6") << "Command30" << crcFrame("000302FFFB") << QStringList{"CH6=-0.5"};
    QTest::newRow("CH2, exception") << "Command9" << exception << QStringList{"CH2= "};
    QTest::newRow("module temperature")
        << "Command25" << crcFrame("000302F800") << QStringList{"NtcTemp=错误"};
    // No change is expected, because the press does not blank this box and an exception brings no
    // value.
    QTest::newRow("module temperature, exception") << "Command25" << exception << QStringList();
    QTest::newRow("address") << "Command20" << crcFrame("000302012C")
                             << QStringList{"fhGPRSaddr=300"};
    QTest::newRow("address, exception") << "Command20" << exception << QStringList{"fhGPRSaddr= "};
    // The same bytes as for the temperatures, but an offset has no error value: F800 is -2048
    // tenths and is shown as -204.8.
    QTest::newRow("all offsets") << "Command22" << eight
                                 << QStringList{"just1=23.5", "just2=24.1", "just3=-204.8",
                                                "just4=24.6", "just5=23.2", "just6=25",
                                                "just7=-1.5", "just8=0"};
    QTest::newRow("offset CH7") << "Command34" << crcFrame("000302000F")
                                << QStringList{"just7=1.5"};
    QTest::newRow("offset CH1, exception") << "Command2" << exception << QStringList{"just1= "};
    // Channel 5 is absent from the changes because its 0009 is no type and leaves the list as it
    // was. Channel 1's 0102 selects type 2, its low byte.
    QTest::newRow("all types") << "Command54"
                               << crcFrame("000310"
                                           "01020001000200030009000500060007")
                               << QStringList{"Array_type_CH1=#2", "Array_type_CH2=#1",
                                              "Array_type_CH3=#2", "Array_type_CH4=#3",
                                              "Array_type_CH6=#5", "Array_type_CH7=#6",
                                              "Array_type_CH8=#7"};
    QTest::newRow("all types, exception") << "Command54" << exception << QStringList();
    QTest::newRow("type CH3 R") << "Command42" << crcFrame("0003020002")
                                << QStringList{"Array_type_CH3=#2"};
    QTest::newRow("type CH3 no type") << "Command42" << crcFrame("0003020008") << QStringList();
    // Read singly, 0102 selects nothing, unlike the same value for channel 1 in the read of all
    // types.
    QTest::newRow("type CH3 high byte set")
        << "Command42" << crcFrame("0003020102") << QStringList();
}

void tst_panels::decodes() {
    QFETCH(QString, button);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, changed);
    OpenWindow f;
    // Taken before the press, so the changes in the table cover the blanking by the press and the
    // decoded values together.
    QStringList expected = f.panelState();
    for (const QString& change : changed) {
        const QString name = change.section(u'=', 0, 0);
        // Controls not named in the row keep their earlier entry and are thereby checked to be
        // untouched.
        for (QString& entry : expected) {
            if (entry.section(u'=', 0, 0) == name)
                entry = inRegion(change);
        }
    }
    f.click(qPrintable(button));
    f.answer(answer);
    QCOMPARE(f.panelState(), expected);
    QCOMPARE(f.monitorLines().mid(6, 2), (QStringList{"接收: ", Module1::GetHEXString(answer)}));
}

// The replies are well-formed and pass the checksum; the number of registers is the one thing that
// does not fit the request. Both directions occur, too few and too many.
void tst_panels::replyOfAnotherCountShowsNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray one = crcFrame("00030200EB");
    const QByteArray eight = crcFrame("000310"
                                      "00EB00F1F80000F600E800FAFFF10000");
    QTest::newRow("all temperatures from one register") << "Command12" << one;
    QTest::newRow("CH1 from eight registers") << "Command8" << eight;
    QTest::newRow("all offsets from one register") << "Command22" << one;
    QTest::newRow("all types from two registers") << "Command54" << crcFrame("00030400070001");
    QTest::newRow("address from two registers") << "Command20" << crcFrame("00030400070001");
}

// A reply for another count answers another request: the boxes the press cleared stay blank
// and the monitor box names the bytes.
void tst_panels::replyOfAnotherCountShowsNothing() {
    QFETCH(QString, button);
    QFETCH(QByteArray, answer);
    OpenWindow f;
    f.click(qPrintable(button));
    // The state after the press is the reference, since the press has already blanked the boxes of
    // the read buttons concerned, except for the types.
    const QStringList pressed = f.panelState();
    f.answer(answer);
    QCOMPARE(f.panelState(), pressed);
    QCOMPARE(f.monitorLines().mid(6, 1),
             QStringList{"接收数据无效: " + Module1::GetHEXString(answer)});
}

// Follows the box through both steps: the starting "1" is still there after the press and is
// replaced when the reply is decoded, 0x0109 = 265 tenths = 26.5.
void tst_panels::moduleTemperatureKeepsTextUntilDecoded() {
    OpenWindow f;
    auto* NtcTemp = f.find<QLineEdit>("NtcTemp");
    f.click("Command25");
    QCOMPARE(NtcTemp->text(), QStringLiteral("1"));
    f.answer(crcFrame("0003020109"));
    QCOMPARE(NtcTemp->text(), inRegion("26.5"));
}

// Reset changes the boxes alone. It sends nothing and does not cancel a read that is already
// waiting for its reply.
void tst_panels::offsetReset() {
    OpenWindow f;
    // Left unanswered on purpose, so that a read of all offsets is pending while the reset is
    // pressed.
    f.click("Command22");
    f.apply({"just3=7"});
    f.click("Command24");
    for (const QString& name : channelNames("just"))
        QCOMPARE(f.window->findChild<QLineEdit*>(name)->text(), QStringLiteral("0"));
    // The one write is the read request itself. The pending code, 39, is still that of the read,
    // so the reset has not replaced it.
    QCOMPARE(f.writes().size(), 1);
    QCOMPARE(f.curCmd(), 39);
    // The pending read-all still overwrites the boxes when its reply comes.
    f.answer(crcFrame("000310"
                      "000F0000000000000000000000000001"));
    // The first register, 000F, is 15 tenths and the last, 0001, is one tenth; checking both ends
    // shows that the whole reply was placed in channel order.
    QCOMPARE(f.find<QLineEdit>("just1")->text(), inRegion("1.5"));
    QCOMPARE(f.find<QLineEdit>("just8")->text(), inRegion("0.1"));
}

// Reset selects the first type, K, in all eight lists without sending it; the device gets the
// values when the write of all types is pressed.
void tst_panels::typeReset() {
    OpenWindow f;
    f.settle(kUnrelatedCode);
    f.find<QComboBox>("Array_type_CH2")->setCurrentIndex(5);
    f.click("Command56");
    for (const QString& name : channelNames("Array_type_CH")) {
        QCOMPARE(f.window->findChild<QComboBox*>(name)->currentIndex(), 0);
        QCOMPARE(f.window->findChild<QComboBox*>(name)->currentText(), QStringLiteral("K"));
    }
    QVERIFY(f.writes().isEmpty());
    QCOMPARE(f.curCmd(), kUnrelatedCode);
    // This write is refused while a list has no selection, so its success shows that the reset
    // made real selections and did not just set the text.
    f.click("Command55");
    QCOMPARE(f.writes().size(), 1);
    // Eight registers of two bytes each give sixteen "00" after the byte count 0x10.
    QCOMPARE(
        f.writes().first().bytes,
        Module1::BuildFrame("00 10 02 58 00 08 10 " + QStringList(16, "00").join(u' ')).value());
}

// Supplies the main function with a QApplication, which the widgets need. The moc include after it
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_panels)
#include "tst_panels.moc"
