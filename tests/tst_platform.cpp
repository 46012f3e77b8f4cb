/*
 * Checks which device path each port number stands for, how a pinned path survives a settings
 * file, when the timers fire and which language is chosen at start. Most port tests give PortMap a
 * lambda that lists devices, and one also a lambda for the time, so a test changes the machine by
 * changing a local variable. A slot ending in _data fills a table, and the slot with the same name
 * without that ending then runs once per row. The slots share nothing but a temporary folder
 * holding one link, made when the test object is constructed.
 */
#include "platform/language.h"
#include "platform/timer.h"
#include "serial/portmap.h"
#include "serial/settingsfile.h"
#include "support/virtualtime.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_platform : public QObject {
    Q_OBJECT
public:
    // The folder member is already constructed when this body runs, so its path can be used. The
    // link has to exist before the row in onlySerialLinesGetNumbers_data that names it is tested.
    tst_platform() { QFile::link("/dev/ptmx", m_links.filePath("usb-Example-if00-port0")); }

private slots:
    void deviceOrder();
    void numbersGoToDevicesInOrder();
    void pinnedNumbersKeepTheirDevice();
    void laterDeviceGetsNextFreeNumber();
    void pinnedFromSettings();
    void pinIsTheExactTextOfItsLine_data();
    void pinIsTheExactTextOfItsLine();
    void onlySerialLinesGetNumbers_data();
    void onlySerialLinesGetNumbers();
    void windowTimerWithoutIntervalNeverRuns();
    void virtualTimerRestartsAndOrdersSubscribers();
    void languageAtStart_data();
    void languageAtStart();
    void englishTextComesFromTheProgram();

private:
    // Removed with its contents when the test object goes; the link disappears, its target does
    // not.
    QTemporaryDir m_links;
};

// Digits compare as numbers: as plain text ttyS10 would come before ttyS2. The groups are not
// alphabetical either, since ttyS follows ttyUSB.
void tst_platform::deviceOrder() {
    const QStringList ordered = PortMap::orderDevices(
        {"/dev/ttyS10", "/dev/ttyS2", "/dev/ttyACM0", "/dev/ttyUSB10", "/dev/ttyUSB2"});
    QCOMPARE(ordered, (QStringList{"/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS2",
                                   "/dev/ttyS10"}));
}

void tst_platform::numbersGoToDevicesInOrder() {
    // The lambda lists ttyS0 first, yet ttyUSB0 gets number 1: the map orders what it is given and
    // does not rely on the lister.
    PortMap map({}, [] { return QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}; });
    QCOMPARE(map.devicePath(1), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(map.devicePath(2), QStringLiteral("/dev/ttyS0"));
    // A number without a device gives an empty path, whether it is the next one, zero or far too
    // high.
    QCOMPARE(map.devicePath(3), QString());
    QCOMPARE(map.devicePath(0), QString());
    QCOMPARE(map.devicePath(101), QString());
}

void tst_platform::pinnedNumbersKeepTheirDevice() {
    // The path pinned to 1 is not among the listed devices and still comes back: a pin stands even
    // when the lister does not find it.
    PortMap map({{1, "/tmp/sim"}, {2, "/dev/ttyUSB0"}}, [] {
        return QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    });
    QCOMPARE(map.devicePath(1), QStringLiteral("/tmp/sim"));
    QCOMPARE(map.devicePath(2), QStringLiteral("/dev/ttyUSB0"));
    // A pinned device is not given a second number.
    QCOMPARE(map.devicePath(3), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(map.devicePath(4), QString());
}

void tst_platform::laterDeviceGetsNextFreeNumber() {
    QStringList devices{"/dev/ttyUSB1"};
    qint64 now = 0;
    // Both lambdas capture by reference, so the assignments below change what the map sees on its
    // next look.
    PortMap map(
        {}, [&] { return devices; }, [&] { return now; });
    QCOMPARE(map.devicePath(1), QStringLiteral("/dev/ttyUSB1"));
    // A device plugged in later sorts before the first one, yet the first keeps its number.
    devices = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    // The time has not moved since the first query, so the map still answers from the list it had;
    // once 1000 has been added it looks again.
    QCOMPARE(map.devicePath(2), QString());
    now += 1000;
    QCOMPARE(map.devicePath(2), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(map.devicePath(1), QStringLiteral("/dev/ttyUSB1"));
}

void tst_platform::pinnedFromSettings() {
    QTemporaryDir dir;
    // The number is taken from the key, so COM7 pins 7. COM0 must not give number 0 a device, and
    // COMx, which has no number, must not disturb the others.
    const auto settings = openSettingsFile(dir.filePath("s.conf"));
    settings->setValue("Ports/COM7", "/tmp/seven");
    settings->setValue("Ports/COM0", "/tmp/zero");
    settings->setValue("Ports/COMx", "/tmp/x");
    PortMap map = PortMap::fromSettings(*settings);
    QCOMPARE(map.devicePath(7), QStringLiteral("/tmp/seven"));
    QVERIFY(map.devicePath(0).isEmpty());
}

// These characters have a meaning in an INI file read by QSettings: a comma splits a list, a
// semicolon can start a comment, and quotes and backslashes are syntax.
void tst_platform::pinIsTheExactTextOfItsLine_data() {
    QTest::addColumn<QString>("pin");
    QTest::newRow("comma") << "/dev/serial/by-id/usb-Maker_RS485,Rev2-if00-port0";
    QTest::newRow("semicolon") << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1;2-port0";
    QTest::newRow("comma, semicolon and blanks") << "/tmp/bench a, b ; c/tty";
    QTest::newRow("quotes and backslash") << R"(/tmp/"quoted"\dir/tty)";
    QTest::newRow("non-ASCII") << "/dev/serial/by-id/usb-Größe_Ü-if00-port0";
}

// A pin written by hand reads back as the exact text after "=", also after the tool has saved
// its selections and so written the file anew.
void tst_platform::pinIsTheExactTextOfItsLine() {
    QFETCH(QString, pin);
    QTemporaryDir dir;
    const QString path = dir.filePath("qx40tool.conf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The comment line, the CRLF endings, the blanks around "=" and the two at the end imitate an
    // edited file. None of them belongs to the pin, while blanks inside it do.
    file.write(("; pins of the bench\r\n[Ports]\r\nCOM3 = " + pin + "  \r\n").toUtf8());
    file.close();
    {
        const auto settings = openSettingsFile(path);
        QCOMPARE(PortMap::fromSettings(*settings).devicePath(3), pin);
        // Setting an unrelated key makes the file be written anew, which is when the pin could be
        // quoted or escaped.
        settings->setValue("Config/ComPort", "0");
        settings->sync();
        QCOMPARE(settings->status(), QSettings::NoError);
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The list's contains compares whole elements, so an added quote, trailing blank or carriage
    // return on the line would fail here.
    QVERIFY(QString::fromUtf8(file.readAll()).split(u'\n').contains("COM3=" + pin));
    const auto reread = openSettingsFile(path);
    QCOMPARE(PortMap::fromSettings(*reread).devicePath(3), pin);
    QCOMPARE(reread->value("Config/ComPort").toString(), QStringLiteral("0"));
}

// Digits directly after tty, as in tty12, mean refusal, while ttyS1a is kept because a letter
// comes first. Names alone do not settle it, as the last row shows.
void tst_platform::onlySerialLinesGetNumbers_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("serialLine");
    QTest::newRow("USB adapter") << "/dev/ttyUSB0" << true;
    QTest::newRow("on-board port") << "/dev/ttyS0" << true;
    QTest::newRow("pseudo-terminal") << "/dev/pts/7" << true;
    QTest::newRow("named like a virtual console") << "/dev/ttyS1a" << true;
    QTest::newRow("pseudo-terminal multiplexer") << "/dev/ptmx" << false;
    QTest::newRow("multiplexer, other name") << "/dev/pts/ptmx" << false;
    QTest::newRow("controlling terminal") << "/dev/tty" << false;
    QTest::newRow("console") << "/dev/console" << false;
    QTest::newRow("virtual console 0") << "/dev/tty0" << false;
    QTest::newRow("virtual console 12") << "/dev/tty12" << false;
    QTest::newRow("kernel log terminal") << "/dev/ttyprintk" << false;
    // This name looks like a USB adapter's; what tells it apart is the target of the link.
    QTest::newRow("link to the multiplexer") << m_links.filePath("usb-Example-if00-port0") << false;
}

// Whether found among the machine's devices or pinned, a terminal that is no serial line takes
// no number, so the port list never offers it.
void tst_platform::onlySerialLinesGetNumbers() {
    QFETCH(QString, device);
    QFETCH(bool, serialLine);
    const QString listed = serialLine ? device : QString();
    PortMap found({}, [&] { return QStringList{device}; });
    QCOMPARE(found.devicePath(1), listed);
    QCOMPARE(found.devicePath(2), QString());
    // The lister is empty here, so number 5 can get its path from the pin alone.
    PortMap pinned({{5, device}}, [] { return QStringList{}; });
    QCOMPARE(pinned.devicePath(5), listed);
}

void tst_platform::languageAtStart_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("option");
    QTest::addColumn<Language>("expected");
    // The column holds an int, so a negative value stands for "no option given"; languageAtStart
    // turns it into an empty optional.
    constexpr int none = -1;
    const int zh = int(Language::Chinese);
    const int en = int(Language::English);
    QTest::newRow("Chinese locale") << "zh-CN"
                                    << "" << none << Language::Chinese;
    QTest::newRow("traditional Chinese") << "zh-Hant-TW"
                                         << "" << none << Language::Chinese;
    QTest::newRow("language alone") << "zh"
                                    << "" << none << Language::Chinese;
    QTest::newRow("POSIX form") << "zh_CN.UTF-8"
                                << "" << none << Language::Chinese;
    QTest::newRow("English locale") << "en-US"
                                    << "" << none << Language::English;
    QTest::newRow("German locale") << "de-DE"
                                   << "" << none << Language::English;
    QTest::newRow("C locale") << "C"
                              << "" << none << Language::English;
    QTest::newRow("no locale") << ""
                               << "" << none << Language::English;
    // The region does not count: CN follows za here, and the part before the separator decides.
    QTest::newRow("Zhuang is no Chinese") << "za-CN"
                                          << "" << none << Language::English;
    QTest::newRow("a longer code is no Chinese") << "zha"
                                                 << "" << none << Language::English;
    QTest::newRow("setting over locale") << "zh-CN"
                                         << "en" << none << Language::English;
    QTest::newRow("setting to Chinese") << "en-US"
                                        << "zh" << none << Language::Chinese;
    // The locale is English on purpose: were "ZH" accepted, the result would be Chinese.
    QTest::newRow("setting in capitals names nothing") << "en-US"
                                                       << "ZH" << none << Language::English;
    // An unknown setting is passed over and the locale decides, so the result is Chinese and not a
    // fixed default.
    QTest::newRow("setting naming nothing") << "zh-CN"
                                            << "fr" << none << Language::Chinese;
    QTest::newRow("option over both") << "zh-CN"
                                      << "zh" << en << Language::English;
    QTest::newRow("option to Chinese") << "en-US"
                                       << "en" << zh << Language::Chinese;
}

// The command line, then the settings file, then the system's locale.
void tst_platform::languageAtStart() {
    QFETCH(QString, locale);
    QFETCH(QString, setting);
    QFETCH(int, option);
    QFETCH(Language, expected);
    const std::optional<Language> chosen =
        option < 0 ? std::nullopt : std::optional<Language>(Language(option));
    QCOMPARE(chooseLanguage(locale, setting, chosen), expected);
}

// The translation reaches the lowest library, so every program and test has it.
void tst_platform::englishTextComesFromTheProgram() {
    // The Chinese text is itself the lookup key, so for Chinese it comes back as it is.
    QCOMPARE(textIn(Language::English, "ReplyCycle", "无应答"), QStringLiteral("No reply"));
    QCOMPARE(textIn(Language::Chinese, "ReplyCycle", "无应答"), QStringLiteral("无应答"));
}

// Being enabled and running are two states. Enabling without an interval is remembered, and the
// inner QTimer starts once 50 is set; interval 0 stops it but leaves the timer enabled.
void tst_platform::windowTimerWithoutIntervalNeverRuns() {
    WindowTimer timer;
    timer.setEnabled(true);
    QTimer* qt = timer.findChild<QTimer*>();
    QVERIFY(qt);
    QVERIFY(!qt->isActive());
    timer.setInterval(50);
    QVERIFY(qt->isActive());
    QCOMPARE(qt->interval(), 50);
    timer.setInterval(0);
    QVERIFY(!qt->isActive());
    QVERIFY(timer.isEnabled());
}

void tst_platform::virtualTimerRestartsAndOrdersSubscribers() {
    VirtualClock clock;
    VirtualTimer timer(clock);
    QStringList order;
    // Both subscribers must hear the same tick, in the order they connected, although the first
    // one disables the timer before the second has run.
    connect(&timer, &Timer::tick, this, [&] {
        order << "first";
        timer.setEnabled(false);
    });
    connect(&timer, &Timer::tick, this, [&] {
        order << "second";
        timer.setInterval(10);
        timer.setEnabled(true);
    });
    timer.setInterval(300);
    timer.setEnabled(true);
    clock.advance(200);
    timer.setEnabled(true); // restarts the countdown from the full interval
    // Re-enabling at 200 moves the tick from 300 to 500. This step ends at 499, past the first due
    // time, and nothing may have fired.
    clock.advance(299);
    QVERIFY(order.isEmpty());
    clock.advance(1);
    QCOMPARE(order, (QStringList{"first", "second"}));
    // The last subscriber re-armed the timer, and that stands.
    clock.advance(10);
    // Re-armed with 10 at time 500, the timer ticks again at 510 and both subscribers append once
    // more: 2 + 2 = 4.
    QCOMPARE(order.size(), 4);
}

// Makes a main with a QCoreApplication, so the tests run without a display. The .moc include is
// needed because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(tst_platform)
#include "tst_platform.moc"
