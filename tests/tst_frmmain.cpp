/*
 * Drives the main window against scripted serial ports, a recording messenger and a settings store
 * that all belong to a WindowFixture. A case usually sets up ports and settings first, calls
 * show() so that the window loads them, then clicks or moves the fixture's clock and compares
 * control states, monitor lines and saved keys. Setup before show() matters, because the port list
 * and the selections are read at load. Resetting the window and calling show() again plays a
 * restart, as the fixture keeps its settings and ports between the two windows.
 */
#include "support/windowfixture.h"

#include "serial/portreport.h"
#include "ui/layout.h"
#include "ui/monitorbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <sys/stat.h>

// Both enums travel through data columns, which store them in a QVariant, so Qt has to know them
// as metatypes.
Q_DECLARE_METATYPE(SerialLibrary::Loss)
Q_DECLARE_METATYPE(SerialLibrary::LineKind)

namespace {

bool enabled(WindowFixture& f, const char* name) {
    return f.find<QWidget>(name)->isEnabled();
}

// ComboPort, Combt, cmdOpenPort, cmdClosePort, Command1
QString portControls(WindowFixture& f) {
    QString state;
    // The order fixes the meaning of each digit. "11101" is a closed port with only cmdClosePort
    // disabled, "01010" is an open port where the rate list and cmdClosePort remain usable, and
    // "11100" is the state after a failed open.
    for (const char* name : {"ComboPort", "Combt", "cmdOpenPort", "cmdClosePort", "Command1"})
        state += enabled(f, name) ? u'1' : u'0';
    return state;
}

} // namespace

class tst_frmmain : public QObject {
    Q_OBJECT
private slots:
    void frame();
    void monitorHoldsTheFocusAtLoad();
    void noPortMessageComesBeforeWindow();
    void restoresSelections_data();
    void restoresSelections();
    void portEntriesNameTheirDevices();
    void portListFollowsDevices();
    void deniedDevicesAreNamed_data();
    void deniedDevicesAreNamed();
    void openAndClose();
    void failedOpen_data();
    void failedOpen();
    void openFailureReasons_data();
    void openFailureReasons();
    void deviceGoneWhileOpen();
    void networkLineLost_data();
    void networkLineLost();
    void rawNetworkPortSaysTheRateIsTheServers_data();
    void rawNetworkPortSaysTheRateIsTheServers();
    void openWithoutPortSelection();
    void openWithoutRateSelection();
    void portTwelveOpensPortTwelve();
    void monitor();
    void keys();
    void monitorTimeRemembered();
    void unloadClosesPort();
    void settingsFailureSaidOnce_data();
    void settingsFailureSaidOnce();
};

void tst_frmmain::frame() {
    WindowFixture f;
    frmMain& w = f.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("QX40 热电偶型 调试软件 WWW.LANFENG.EXAMPLE"));
    QCOMPARE(w.size(), QSize(682, 628));
    // A fixed size with only a close button and its own icon, centred on the screen.
    QCOMPARE(w.minimumSize(), w.size());
    QCOMPARE(w.maximumSize(), w.size());
    QVERIFY(w.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!w.windowIcon().isNull());
    // The frame is not known before the window is shown: the client area may be off the centre
    // by the frame's width.
    const QPoint offCentre = w.geometry().center() - w.screen()->availableGeometry().center();
    // The distance from the frame's corner to the client area's corner gives the left border and
    // the title bar height, which are the tolerances for x and y below.
    const QPoint frameWidth = w.geometry().topLeft() - w.frameGeometry().topLeft();
    QVERIFY2(qAbs(offCentre.x()) <= frameWidth.x() && qAbs(offCentre.y()) <= frameWidth.y(),
             qPrintable(QStringLiteral("%1, %2 off").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(f.find<QLabel>("Label5")->text(), QStringLiteral("QX40-K 调试软件"));
    QCOMPARE(f.find<QWidget>("Frame3")->geometry(), QRect(15, 135, 193, 300));
    QCOMPARE(f.find<QWidget>("Command1")->toolTip(), QStringLiteral("请先关闭串口"));
    QCOMPARE(f.find<QWidget>("Command1")->font().pixelSize(), songFont(14.25).pixelSize());
    QCOMPARE(f.find<QWidget>("cmdOpenPort")->font().pixelSize(), songFont(9).pixelSize());
    QCOMPARE(f.find<QWidget>("Combt")->toolTip(), QStringLiteral("不支持43000"));
    QCOMPARE(f.find<QComboBox>("Combt")->count(), 12);
    QCOMPARE(f.monitorLines().mid(0, 4),
             (QStringList{"本软件不支持43000波特率", "自动查找功能只能接一个设备",
                          "8种热电偶类型可选择，", "正负温测量，温度精确到一位小数点"}));
    // No port is open after load, so everything but the close button can be used.
    QCOMPARE(portControls(f), QStringLiteral("11101"));
    QCOMPARE(f.platform.serial().deviceName(1), QStringLiteral("/dev/scripted1"));
    // The port object's timer belongs to it from load on and waits for bytes to time their
    // silence; the reply timer waits.
    QCOMPARE(w.timerPCComm()->interval(), cComm::kSilenceTimerMs);
    QVERIFY(!w.timerPCComm()->isEnabled());
    QCOMPARE(w.Timer1()->interval(), 300);
    QVERIFY(!w.Timer1()->isEnabled());
}

// Only an active window gives its focus widget the keyboard focus; the offscreen platform
// activates one when asked.
void tst_frmmain::monitorHoldsTheFocusAtLoad() {
    WindowFixture f;
    frmMain& w = f.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("txtMonitor"));
}

void tst_frmmain::noPortMessageComesBeforeWindow() {
    WindowFixture f({});
    // Position 5 in the rate list is 9600. Saving it shows that the rate is still restored when
    // there is no port to select.
    f.settings().setValue("Config/Baudrate", "5");
    // Starts as true so that the check below also fails if the handler never runs.
    bool visibleAtMessage = true;
    // The handler runs while show() is still at work, which is the only moment at which the
    // window's visibility can be sampled against the message.
    f.messenger.onShow = [&](const RecordingMessenger::Shown&) {
        visibleAtMessage = f.window->isVisible();
    };
    f.show();
    QCOMPARE(f.messenger.shown.size(), 1);
    QCOMPARE(f.messenger.shown[0].text, QStringLiteral("未发现串口!"));
    QCOMPARE(f.messenger.shown[0].title, QStringLiteral("警告"));
    QCOMPARE(f.messenger.shown[0].icon, Messenger::Icon::Information);
    QVERIFY(!visibleAtMessage);
    QCOMPARE(f.find<QComboBox>("ComboPort")->count(), 0);
    QCOMPARE(f.find<QComboBox>("Combt")->currentText(), QStringLiteral("9600"));
    // The open button does nothing with an empty list; the search stays available.
    f.click("cmdOpenPort");
    // The count takes in every recorded call containing "open" since the fixture was made, those
    // at load included, so one more open caused by the click would break it.
    QVERIFY(f.serial.calls.filter("open").size() == 100);
    QVERIFY(enabled(f, "Command1"));
}

// Saved values are zero-based list positions, not port numbers or rates. The ports are COM1, COM3
// and COM12, so position 2 means COM12, and rate position 11 means 115200. An invalid QVariant
// stands for a key that is not in the store.
void tst_frmmain::restoresSelections_data() {
    QTest::addColumn<QVariant>("comPort");
    QTest::addColumn<QVariant>("baudrate");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QVariant>("device");
    const QVariant missing;
    QTest::newRow("first start") << missing << missing << "COM1"
                                 << "300" << missing;
    QTest::newRow("saved") << QVariant("2") << QVariant("11") << "COM12"
                           << "115200" << missing;
    // The two lists treat a bad position differently: with three ports, position 3 selects no port
    // at all, while a rate position outside the list falls back to 300.
    QTest::newRow("position beyond list") << QVariant("3") << QVariant("5") << ""
                                          << "9600" << missing;
    QTest::newRow("negative") << QVariant("-1") << QVariant("-1") << ""
                              << "300" << missing;
    // Text that is not a whole number counts as position 0, so the first port and 300 are
    // selected, unlike a number out of range, which leaves the port empty.
    QTest::newRow("not numbers") << QVariant("abc") << QVariant("x9") << "COM1"
                                 << "300" << missing;
    QTest::newRow("empty") << QVariant("") << QVariant("") << "COM1"
                           << "300" << missing;
    // 4294967301 is 2^32 + 5. Cut down to 32 bits it would become 5 and select 9600, so the
    // expected 300 proves that the value is not wrapped.
    QTest::newRow("huge") << QVariant("99999999999") << QVariant("4294967301") << ""
                          << "300" << missing;
    QTest::newRow("huge negative") << QVariant("-99999999999") << missing << ""
                                   << "300" << missing;
    // The rate list has 12 entries, so 12 is the first position past its end. The port beside it
    // is still restored, as the two are judged separately.
    QTest::newRow("rate beyond list") << QVariant("1") << QVariant("12") << "COM3"
                                      << "300" << missing;
    // Neither 1.5 nor 2.0 is rounded or truncated to a position; both count as not a number and
    // give position 0.
    QTest::newRow("fraction") << QVariant("1.5") << QVariant("2.0") << "COM1"
                              << "300" << missing;
    // With the device the position meant, the device decides: its entry wherever it is now,
    // none when it is not offered.
    QTest::newRow("device at its position") << QVariant("1") << missing << "COM3"
                                            << "300" << QVariant("/dev/scripted3");
    // Position 0 alone would select COM1; the saved device wins and selects COM12.
    QTest::newRow("device moved") << QVariant("0") << missing << "COM12"
                                  << "300" << QVariant("/dev/scripted12");
    // A device that is not offered must not fall back to the position, or COM1, a different
    // device, would be selected silently.
    QTest::newRow("device absent") << QVariant("0") << missing << ""
                                   << "300" << QVariant("/dev/scripted2");
    // A key that is present but empty still counts as a device, one that is never offered. Only an
    // absent key lets the position decide.
    QTest::newRow("device empty") << QVariant("0") << missing << ""
                                  << "300" << QVariant("");
}

void tst_frmmain::restoresSelections() {
    QFETCH(QVariant, comPort);
    QFETCH(QVariant, baudrate);
    QFETCH(QString, port);
    QFETCH(QString, rate);
    QFETCH(QVariant, device);
    WindowFixture f({1, 3, 12});
    // Each key is written only for a valid value, which keeps "absent" apart from "present but
    // empty".
    if (comPort.isValid())
        f.settings().setValue("Config/ComPort", comPort);
    if (device.isValid())
        f.settings().setValue("Config/ComPortDevice", device);
    if (baudrate.isValid())
        f.settings().setValue("Config/Baudrate", baudrate);
    f.show();
    QCOMPARE(f.find<QComboBox>("ComboPort")->count(), 3);
    QCOMPARE(f.find<QComboBox>("ComboPort")->currentText(), port);
    QCOMPARE(f.find<QComboBox>("Combt")->currentText(), rate);
}

void tst_frmmain::portEntriesNameTheirDevices() {
    WindowFixture f({1, 3});
    f.show();
    QComboBox* ports = f.find<QComboBox>("ComboPort");
    QCOMPARE(ports->itemText(1), QStringLiteral("COM3"));
    // The visible entry carries only the port name; the device path is kept in the entry's tooltip
    // role.
    QCOMPARE(ports->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("/dev/scripted3"));
}

void tst_frmmain::portListFollowsDevices() {
    WindowFixture f({1, 3});
    f.show();
    QComboBox* ports = f.find<QComboBox>("ComboPort");
    const auto listed = [ports] {
        QStringList entries;
        for (int i = 0; i < ports->count(); ++i)
            entries << ports->itemText(i);
        return entries;
    };
    // Showing the popup is what makes the window list the ports again. It is hidden at once, since
    // only that refresh is wanted.
    const auto openList = [ports] {
        ports->showPopup();
        ports->hidePopup();
    };
    ports->setCurrentText(QStringLiteral("COM3"));
    // Three changes are made before a single refresh: COM2 appears, COM1 goes and device 5 refuses
    // access. The refused one must show up in the monitor and not in the list.
    f.serial.addPorts({2});
    f.serial.removePort(1);
    f.serial.denyPort(5);
    openList();
    QCOMPARE(listed(), (QStringList{"COM2", "COM3"}));
    // The selection is carried over by port and not reset by the rebuilt list.
    QCOMPARE(ports->currentText(), QStringLiteral("COM3"));
    QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("/dev/scripted2"));
    const QStringList denied{"无权限打开 /dev/scripted5: 请将当前用户加入 dialout 组后重新登录",
                             ""};
    QCOMPARE(f.monitorLines().mid(4), denied);

    // The selected port gone: none is selected; a refused device is named only once.
    f.serial.removePort(3);
    openList();
    QCOMPARE(listed(), (QStringList{"COM2"}));
    // With its port gone the selection becomes -1; moving on to COM2 would make the next open hit
    // a device nobody chose.
    QCOMPARE(ports->currentIndex(), -1);
    QCOMPARE(f.monitorLines().mid(4), denied);

    // A port in use (a search opens ports with the list enabled) is left alone.
    QCOMPARE(f.window->oComm()->OpenComm(2, 9600), 0);
    f.serial.addPorts({4});
    // While COM2 is open the refresh is skipped, so the added port 4 does not appear and COM2
    // stays open.
    openList();
    QCOMPARE(listed(), (QStringList{"COM2"}));
    QVERIFY(f.serial.isOpen(2));
}

void tst_frmmain::deniedDevicesAreNamed_data() {
    QTest::addColumn<QList<int>>("denied");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("messages");
    // The expected lines end with an empty string because monitor text ends in a line break; with
    // nothing refused that empty string is all that follows the four opening lines.
    QTest::newRow("none") << QList<int>{} << QStringList{"COM1", "COM3"} << QStringList{""} << 0;
    QTest::newRow("one of two")
        << QList<int>{3} << QStringList{"COM1"}
        << QStringList{"无权限打开 /dev/scripted3: 请将当前用户加入 dialout 组后重新登录", ""} << 0;
    // All refused devices share one line, separated by commas. As the port list is then empty, the
    // single message box appears as well; it stays away while one port is still listed.
    QTest::newRow("every one") << QList<int>{1, 3} << QStringList{}
                               << QStringList{"无权限打开 /dev/scripted1, /dev/scripted3: "
                                              "请将当前用户加入 dialout 组后重新登录",
                                              ""}
                               << 1;
}

void tst_frmmain::deniedDevicesAreNamed() {
    QFETCH(QList<int>, denied);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, lines);
    QFETCH(int, messages);
    WindowFixture f({1, 3});
    // Access is refused before the window exists, so the listing at load is what finds it out.
    for (int port : denied)
        f.serial.denyPort(port);
    f.show();
    QStringList listed;
    for (int i = 0; i < f.find<QComboBox>("ComboPort")->count(); ++i)
        listed << f.find<QComboBox>("ComboPort")->itemText(i);
    QCOMPARE(listed, ports);
    QCOMPARE(f.monitorLines().mid(4), lines);
    QCOMPARE(f.messenger.shown.size(), messages);
}

void tst_frmmain::openAndClose() {
    WindowFixture f({1, 3});
    f.show();
    f.openPort("COM3", "19200");
    QVERIFY(f.serial.isOpen(3));
    QCOMPARE(f.serial.baud(3), 19200);
    QCOMPARE(portControls(f), QStringLiteral("01010"));
    // COM3 is the second of two ports, so position 1 is saved, with its device beside it in case
    // the list changes; 19200 is position 6 in the rate list.
    QCOMPARE(f.settings().value("Config/ComPort").toString(), QStringLiteral("1"));
    QCOMPARE(f.settings().value("Config/ComPortDevice").toString(),
             QStringLiteral("/dev/scripted3"));
    QCOMPARE(f.settings().value("Config/Baudrate").toString(), QStringLiteral("6"));
    f.click("cmdClosePort");
    QVERIFY(!f.serial.isOpen(3));
    QCOMPARE(portControls(f), QStringLiteral("11101"));
}

void tst_frmmain::failedOpen_data() {
    QTest::addColumn<QString>("rate");
    // What happens to port 1 after the listing: "gone", "denied", or a call that fails.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("failingResult");
    QTest::addColumn<QString>("line");
    // These two rates are offered in the list but cannot be opened, and fail with no change made
    // to the port.
    QTest::newRow("43000") << "43000"
                           << "" << 0 << "打开 COM1 失败: 不支持波特率 43000";
    QTest::newRow("56000") << "56000"
                           << "" << 0 << "打开 COM1 失败: 不支持波特率 56000";
    // The same wording as for an unsupported rate is expected when the device itself turns the
    // rate down, although 115200 is otherwise accepted.
    QTest::newRow("device refuses the rate")
        << "115200"
        << "ioctl" << int(SerialLibrary::RateRefused) << "打开 COM1 失败: 不支持波特率 115200";
    QTest::newRow("port gone") << "9600"
                               << "gone" << 0 << "打开 COM1 失败: 设备 /dev/scripted1 不存在";
    QTest::newRow("no permission")
        << "9600"
        << "denied" << 0 << "无权限打开 /dev/scripted1: 请将当前用户加入 dialout 组后重新登录";
    // Here a later step of opening fails, so the port must be closed again, which the check on
    // isOpen makes sure of.
    QTest::newRow("DTR refused") << "9600"
                                 << "DTR" << int(SerialLibrary::Failed)
                                 << "打开 COM1 失败: /dev/scripted1 无法打开或设置";
}

void tst_frmmain::failedOpen() {
    QFETCH(QString, rate);
    QFETCH(QString, change);
    QFETCH(int, failingResult);
    QFETCH(QString, line);
    WindowFixture f({1});
    f.show();
    // The change comes after show(), so the port is already listed and selected when it stops
    // working. Anything other than "gone" or "denied" is the name of the call that is to fail.
    if (change == QLatin1String("gone"))
        f.serial.removePort(1);
    else if (change == QLatin1String("denied"))
        f.serial.denyPort(1);
    else if (!change.isEmpty())
        f.serial.failCall(1, change, failingResult);
    f.openPort("COM1", rate);
    QVERIFY(!f.serial.isOpen(1));
    QVERIFY(f.messenger.shown.isEmpty());
    // The lists and the open button are usable again for another try, but Command1 stays disabled,
    // unlike after a normal close.
    QCOMPARE(portControls(f), QStringLiteral("11100"));
    // Said once, also when the list is opened next.
    f.find<QComboBox>("ComboPort")->showPopup();
    f.find<QComboBox>("ComboPort")->hidePopup();
    QCOMPARE(f.monitorLines().mid(4), (QStringList{line, ""}));
    // Both selections are saved all the same, so the next start selects that rate again.
    QCOMPARE(f.settings().value("Config/Baudrate").toString(),
             QString::number(f.find<QComboBox>("Combt")->currentIndex()));
    // Destroying the window and showing a new one is the restart; the new window has nothing but
    // the saved settings to go by. The port is not compared, since it may be gone by now.
    f.window.reset();
    f.show();
    QCOMPARE(f.find<QComboBox>("Combt")->currentText(), rate);
}

void tst_frmmain::openFailureReasons_data() {
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("line");
    QTest::newRow("no device") << int(SerialLibrary::NoDevice) << ""
                               << "打开 COM3 失败: 没有这个串口";
    QTest::newRow("busy") << int(SerialLibrary::Busy) << "/dev/ttyUSB0"
                          << "打开 COM3 失败: /dev/ttyUSB0 已被其他程序占用";
    QTest::newRow("no permission")
        << int(SerialLibrary::NoPermission) << "/dev/ttyUSB0"
        << "无权限打开 /dev/ttyUSB0: 请将当前用户加入 dialout 组后重新登录";
    // With no device name to show, the port name takes its place, so the line never has a gap.
    QTest::newRow("busy, no device name") << int(SerialLibrary::Busy) << ""
                                          << "打开 COM3 失败: COM3 已被其他程序占用";
    QTest::newRow("a file, a folder, /dev/null")
        << int(SerialLibrary::NotSerialLine) << "/tmp/capture.txt"
        << "打开 COM3 失败: /tmp/capture.txt 不是串口";
}

void tst_frmmain::openFailureReasons() {
    QFETCH(int, why);
    QFETCH(QString, device);
    QFETCH(QString, line);
    // The text function is called directly, without a window. None of these reasons mentions the
    // rate, so a fixed 9600 serves every row.
    QCOMPARE(openFailedLine(3, SerialLibrary::Result(why), device, 9600), line);
}

void tst_frmmain::deviceGoneWhileOpen() {
    WindowFixture f({1, 3});
    f.show();
    f.openPort("COM3", "9600");
    f.serial.removePort(3);
    // No button is pressed: the window has to notice the loss by itself within this stretch of the
    // fixture's clock.
    f.clock.advance(50);
    QCOMPARE(f.monitorLines().mid(4), (QStringList{"串口已断开: /dev/scripted3", ""}));
    QVERIFY(!f.serial.isOpen(3));
    // Command1 is enabled again here, so a lost line leaves the same state as a normal close and
    // not that of a failed open.
    QCOMPARE(portControls(f), QStringLiteral("11101"));
    QVERIFY(f.messenger.shown.isEmpty());
    // Back again: the open button opens it.
    f.serial.addPorts({3});
    // The selection outlives the loss, so one click is enough to open the same port.
    f.click("cmdOpenPort");
    QVERIFY(f.serial.isOpen(3));
    QCOMPARE(portControls(f), QStringLiteral("01010"));
}

void tst_frmmain::networkLineLost_data() {
    QTest::addColumn<SerialLibrary::Loss>("why");
    QTest::addColumn<QString>("line");
    using Loss = SerialLibrary::Loss;
    // Each kind of loss has its own wording but ends with the device, so the user can tell a wrong
    // host name from a server that is down.
    QTest::newRow("connect timed out") << Loss::ConnectTimedOut << "连接超时: /dev/scripted3";
    QTest::newRow("refused") << Loss::ConnectionRefused << "连接被拒绝: /dev/scripted3";
    QTest::newRow("host not found") << Loss::HostNotFound << "找不到主机: /dev/scripted3";
    QTest::newRow("unreachable") << Loss::HostUnreachable << "无法连接: /dev/scripted3";
    QTest::newRow("dropped") << Loss::ConnectionDropped << "网络连接已断开: /dev/scripted3";
    QTest::newRow("no COM port control")
        << Loss::NoComPortControl << "设备服务器不支持 RFC 2217: /dev/scripted3";
}

// A network port's connection fails or drops: one line says why, the port panel is back to
// closed, and the port opens again.
void tst_frmmain::networkLineLost() {
    QFETCH(SerialLibrary::Loss, why);
    QFETCH(QString, line);
    WindowFixture f({1, 3});
    // The line kind is set before show() and openPort(), so the port is a network port from its
    // first use.
    f.serial.makeNetworkPort(3, SerialLibrary::LineKind::Rfc2217Network);
    f.show();
    f.openPort("COM3", "9600");
    // The port counts as open before the connection is lost, so the change to "11101" below comes
    // from the loss alone.
    QCOMPARE(portControls(f), QStringLiteral("01010"));
    f.serial.loseLine(3, why);
    f.clock.advance(50);
    QCOMPARE(f.monitorLines().mid(4), (QStringList{line, ""}));
    QVERIFY(!f.serial.isOpen(3));
    QCOMPARE(portControls(f), QStringLiteral("11101"));
    QVERIFY(f.messenger.shown.isEmpty());
    f.click("cmdOpenPort");
    QVERIFY(f.serial.isOpen(3));
    QCOMPARE(portControls(f), QStringLiteral("01010"));
}

void tst_frmmain::rawNetworkPortSaysTheRateIsTheServers_data() {
    QTest::addColumn<SerialLibrary::LineKind>("kind");
    QTest::addColumn<QStringList>("lines");
    // The expected text comes from fixedRateLine itself, so this row pins when the line is said
    // and not its wording. The other two kinds must add nothing.
    QTest::newRow("raw TCP") << SerialLibrary::LineKind::RawNetwork
                             << QStringList{fixedRateLine("/dev/scripted3"), ""};
    QTest::newRow("RFC 2217") << SerialLibrary::LineKind::Rfc2217Network << QStringList{""};
    QTest::newRow("serial") << SerialLibrary::LineKind::Serial << QStringList{""};
}

void tst_frmmain::rawNetworkPortSaysTheRateIsTheServers() {
    QFETCH(SerialLibrary::LineKind, kind);
    QFETCH(QStringList, lines);
    WindowFixture f({3});
    f.serial.makeNetworkPort(3, kind);
    f.show();
    f.openPort("COM3", "19200");
    QVERIFY(f.serial.isOpen(3));
    QCOMPARE(f.monitorLines().mid(4), lines);
}

void tst_frmmain::openWithoutPortSelection() {
    WindowFixture f({1, 3});
    // Position 7 does not exist in a list of two, which leaves the port list without a selection.
    f.settings().setValue("Config/ComPort", "7");
    f.show();
    // Loading the window makes serial calls of its own, so the record is emptied to leave only
    // what the click causes.
    f.serial.calls.clear();
    f.click("cmdOpenPort");
    QVERIFY(f.serial.calls.isEmpty());
    // Opening normally saves both selections. An absent key shows that the click ended before it
    // reached the saving step.
    QVERIFY(!f.settings().contains("Config/Baudrate"));
    QVERIFY(enabled(f, "Command1"));
}

void tst_frmmain::openWithoutRateSelection() {
    WindowFixture f({1});
    f.show();
    f.find<QComboBox>("Combt")->setCurrentIndex(-1);
    f.serial.calls.clear();
    f.click("cmdOpenPort");
    QVERIFY(f.serial.calls.isEmpty());
    // The port is selected here, yet it is not saved either: without a rate neither half is
    // stored.
    QVERIFY(!f.settings().contains("Config/ComPort"));
}

void tst_frmmain::portTwelveOpensPortTwelve() {
    WindowFixture f({1, 12});
    f.show();
    // COM12 sits at position 1, so a mix-up of position and number, or reading only the first
    // digit, would open port 1 instead.
    f.openPort("COM12", "9600");
    QVERIFY(f.serial.isOpen(12));
    QVERIFY(!f.serial.isOpen(1));
}

void tst_frmmain::monitor() {
    WindowFixture f;
    frmMain& w = f.show();
    auto* box = f.find<QPlainTextEdit>("txtMonitor");
    w.AddMonitor(QStringLiteral("abc"));
    // AddMonitor ends each text with a line break, hence the empty string after "abc".
    QCOMPARE(f.monitorLines().mid(4), (QStringList{"abc", ""}));
    // The character count includes the document's final paragraph mark, so the last place the
    // cursor can stand is one less. The cursor must be there for the newest line to stay in view.
    QCOMPARE(box->textCursor().position(), box->document()->characterCount() - 1);
    // Clearing leaves a single space and takes the four opening lines too, which is why the next
    // comparison uses all lines and its first one starts with a space.
    f.click("Command23");
    QCOMPARE(box->toPlainText(), QStringLiteral(" "));
    w.AddMonitor(QStringLiteral("发送: \r\n00 03"));
    // An empty text still adds its line break. After "00 03" this gives one empty line, and the
    // end of the text gives the second.
    w.AddMonitor(QString());
    QCOMPARE(f.monitorLines(), (QStringList{" 发送: ", "00 03", "", ""}));
    // Focus can only be seen in an active window, so the check passes when the platform has not
    // activated this one.
    QVERIFY(f.find<QWidget>("txtMonitor")->hasFocus() || !w.isActiveWindow());
}

void tst_frmmain::keys() {
    WindowFixture f({1});
    frmMain& w = f.show();
    // Key shortcuts are delivered only in an active window, so the keys have to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.openPort("COM1", "9600");
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_COMPARE(f.serial.writes(1).size(), 1);
    // The frame reads 8 registers from 0x0028: address 00, function 03, start 0028, count 0008,
    // then the CRC, low byte first.
    QCOMPARE(f.serial.writes(1).first().bytes, QByteArray::fromHex("000300280008C5D5"));
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    QTRY_COMPARE(f.find<QPlainTextEdit>("txtMonitor")->toPlainText(), QStringLiteral(" "));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.fileDialog.requests.size(), 1);
}

void tst_frmmain::monitorTimeRemembered() {
    WindowFixture f;
    f.show();
    auto* box = f.find<MonitorBox>("txtMonitor");
    QVERIFY(!box->showTime());
    box->setShowTime(true);
    // The choice is stored as soon as it changes, not when the window closes, so it is there
    // before the reset.
    QCOMPARE(f.settings().value("Monitor/ShowTime").toString(), QStringLiteral("true"));
    f.window.reset();
    f.show();
    QVERIFY(f.find<MonitorBox>("txtMonitor")->showTime());
}

void tst_frmmain::unloadClosesPort() {
    WindowFixture f({1});
    f.show();
    f.openPort("COM1", "9600");
    QVERIFY(f.serial.isOpen(1));
    // close() leaves the window object alive, so it can still be asked for its port object, which
    // must be gone by then.
    f.window->close();
    QVERIFY(!f.serial.isOpen(1));
    QVERIFY(!f.window->oComm());
}

void tst_frmmain::settingsFailureSaidOnce_data() {
    // inPlace chooses the obstacle put at the path; unreadable chooses which of the two messages
    // is due.
    QTest::addColumn<QString>("inPlace");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("unreadable: a folder in the file's place") << "folder" << true;
    // Nobody writes to the pipe: reading it would keep the window from ever appearing.
    QTest::newRow("unreadable: a pipe in the file's place") << "pipe" << true;
    QTest::newRow("unreadable: larger than any settings file") << "huge" << true;
    QTest::newRow("not saved: a file in its folder's place") << "blocker" << false;
}

// Failures that keep out root as well as an ordinary user: the store could not be read, or the
// selections could not be saved. One line says it, whatever the number of saves; a refused file
// is left as it was.
void tst_frmmain::settingsFailureSaidOnce() {
    QFETCH(QString, inPlace);
    QFETCH(bool, unreadable);
    QTemporaryDir dir;
    // For the last row the settings file would lie inside "folder", and that name is taken by a
    // plain file, so the directory can never be created.
    const QString path = dir.filePath(unreadable ? "qx40.conf" : "folder/qx40.conf");
    QByteArray huge;
    if (inPlace == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("qx40.conf"));
    } else if (inPlace == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (inPlace == "huge") {
        // The text is a valid settings file, as ';' starts a comment, but its 19 bytes of header
        // push it over the limit. Size alone is the reason to refuse it.
        huge = "[Config]\nComPort=0\n" + QByteArray(kMaxSettingsFileBytes, ';');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(huge), huge.size());
    } else {
        QFile blocker(dir.filePath("folder"));
        // Opening for writing creates the file; it is closed when blocker goes out of scope,
        // before the window loads.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    WindowFixture f({1});
    // The path has to be set before show(), because the failure to read is reported at load.
    f.useSettingsFile(path);
    f.show();
    const auto said = [&] {
        // Joining all matching lines means that a line said twice would appear as two parts with a
        // bar between them and fail the comparison.
        return f.monitorLines().filter(QStringLiteral("设置文件")).join(u'|');
    };
    const QString readLine = "无法读取设置文件 " + path + ": 端口固定与上次的选择未能恢复";
    const QString saveLine = "无法保存设置文件 " + path + ": 本次的选择下次启动时不会恢复";
    // At load only a failed read can be reported; the save failure cannot appear until something
    // is saved.
    QCOMPARE(said(), unreadable ? readLine : QString());
    // Each press saves the selections again, so a message that was not held back would be there
    // three times. The port must open in spite of the settings failure.
    for (int press = 0; press < 3; ++press) {
        f.openPort("COM1", "9600");
        QVERIFY(f.serial.isOpen(1));
        f.click("cmdClosePort");
    }
    // An unreadable store gives only the read line, even after three saves; the save line is not
    // added to it.
    QCOMPARE(said(), unreadable ? readLine : saveLine);
    QVERIFY(f.messenger.shown.isEmpty());
    if (inPlace == "pipe")
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    if (inPlace == "huge")
        QCOMPARE(QFileInfo(path).size(), huge.size());
}

QTEST_MAIN(tst_frmmain)
#include "tst_frmmain.moc"
