#include "autodetect/cautocomm.h"
#include "autodetect/searchreply.h"
#include "protocol/codec.h"
#include "serial/ccomm.h"
#include "serial/rates.h"
#include "sim/modulemodel.h"
#include "support/windowfixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

Q_DECLARE_METATYPE(SerialLibrary::LineKind)

namespace {

const QByteArray kProbe = QByteArray::fromHex("0003000000058418");
const QList<int> kScanRates(Rates::kSearchRates.begin(), Rates::kSearchRates.end());

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

QString startLine(int port, int rate) {
    return QStringLiteral("开始检测: COM-%1, 波特率 = %2").arg(port).arg(rate);
}

QString endLine(int port, int rate, bool ok) {
    return QStringLiteral("完成检测: COM-%1, 波特率 = %2, %3")
        .arg(port)
        .arg(rate)
        .arg(ok ? QStringLiteral("通讯正常") : QStringLiteral("通讯超时"));
}

// How the peer on a port behaves besides answering at the module's rate. A stream of noise has
// no silence long enough to end a frame before its attempt gives up.
enum class Line { Clean, NoiseAt300, NoiseStreamAt300, Echo };

// A module on one port of the scripted line: it answers a request a few ms after the write, and
// only when the port runs at the module's own rate.
struct ModulePeer {
    ModulePeer(ScriptedSerialLibrary& serial, int port, int rate, Line line = Line::Clean)
        : model(ModuleModel::Options{0, ModuleModel::baudIndexForRate(rate), false}) {
        serial.setPeer(port, [this, &serial, line](int at, int baud, const QByteArray& written) {
            QByteArray reply =
                baud == model.baudRate() ? model.handleRequest(written) : QByteArray();
            if (line == Line::NoiseAt300 && baud == 300)
                reply = hex("FF00FE");
            if (line == Line::NoiseStreamAt300 && baud == 300) {
                // A byte every 40 ms until just before the wait and its grace run out.
                for (int ms = 5; ms <= 1285; ms += 40)
                    serial.deliverAfter(at, ms, hex("FF"));
            }
            if (line == Line::Echo)
                reply.prepend(written);
            if (!reply.isEmpty())
                serial.deliverAfter(at, 5, reply);
        });
    }
    QByteArray answer() { return model.handleRequest(kProbe); }

    ModuleModel model;
};

bool enabled(WindowFixture& f, const char* name) {
    return f.find<QWidget>(name)->isEnabled();
}

// The enabled buttons of every device panel, by name.
QStringList enabledPanelButtons(WindowFixture& f) {
    QStringList names;
    for (const QString& frame : WindowFixture::panelFrameNames()) {
        for (QPushButton* button :
             f.window->findChild<QWidget*>(frame)->findChildren<QPushButton*>()) {
            if (button->isEnabled())
                names.append(button->objectName());
        }
    }
    return names;
}

// Runs virtual time until the search reports its end, at most a minute.
bool runSearch(WindowFixture& f) {
    for (int ms = 0; ms < 60000; ms += 10) {
        if (f.monitorLines().contains(QStringLiteral("检测完成!")))
            return true;
        f.clock.advance(10);
    }
    return false;
}

// The search's lines in the monitor box (after the four welcome lines, without the empty line
// after the last line break).
QStringList searchLines(WindowFixture& f) {
    QStringList lines = f.monitorLines().mid(4);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class tst_autodetect : public QObject {
    Q_OBJECT
private slots:
    void baudList();
    void searchRatesAreHostRates();
    void foundRateIsSelected_data();
    void foundRateIsSelected();
    void replyWait_data();
    void replyWait();
    void judgeReply_data();
    void judgeReply();

    void findsModule_data();
    void findsModule();
    void givenPortsAndRates_data();
    void givenPortsAndRates();
    void noOpenablePort();
    void nothingAnswersOnPortSixteen();
    void lineNoise_data();
    void lineNoise();
    void foundPortNotListed();
    void secondSearch();
    void deviceGoneDuringSearch();
    void networkPorts_data();
    void networkPorts();
    void probeWaitsForTheConnection();
    void windowClosedMidSearch_data();
    void windowClosedMidSearch();
};

void tst_autodetect::baudList() {
    VirtualClock clock;
    ScriptedSerialLibrary serial(clock);
    VirtualPlatform platform(clock, serial);
    cAutoComm scanner(platform);
    QCOMPARE(QList<int>(scanner.BaudList().begin(), scanner.BaudList().end()), kScanRates);
    QCOMPARE(scanner.ComPort(), 0);
    QCOMPARE(scanner.Baudrate(), 0);
}

// A rate the search finds must have its entry in the port panel's list and be one the serial
// library can open; 56000 is listed everywhere but has no library code, so the search tries it
// and moves on without touching the port.
void tst_autodetect::searchRatesAreHostRates() {
    for (int rate : Rates::kSearchRates) {
        QVERIFY2(Rates::hostRateIndex(rate), qPrintable(QString::number(rate)));
        QVERIFY2(Rates::libraryCode(rate) || rate == 56000, qPrintable(QString::number(rate)));
    }
}

void tst_autodetect::foundRateIsSelected_data() {
    QTest::addColumn<int>("rate");
    for (int rate : Rates::kSearchRates) {
        if (Rates::libraryCode(rate))
            QTest::addRow("%d", rate) << rate;
    }
}

// Whatever rate the module answers at, the rate list shows it when the search ends.
void tst_autodetect::foundRateIsSelected() {
    QFETCH(int, rate);
    WindowFixture f;
    ModulePeer module(f.serial, 1, rate);
    f.show();
    auto* Combt = f.find<QComboBox>("Combt");
    // Start from another entry, so a selection that stays put cannot pass for a found one.
    Combt->setCurrentIndex(rate == Rates::kHostRates.back() ? 0
                                                            : int(Rates::kHostRates.size()) - 1);
    f.click("Command1");
    QVERIFY(runSearch(f));
    QCOMPARE(Combt->currentText(), QString::number(rate));
    QCOMPARE(f.find<QComboBox>("ComboPort")->currentText(), QStringLiteral("COM1"));
}

void tst_autodetect::replyWait_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("wait");
    QTest::newRow("300") << 8 << 300 << 1200;
    QTest::newRow("600") << 8 << 600 << 600;
    QTest::newRow("1200") << 8 << 1200 << 300;
    QTest::newRow("2400") << 8 << 2400 << 150;
    QTest::newRow("4800 floor") << 8 << 4800 << 100;
    QTest::newRow("115200 floor") << 8 << 115200 << 100;
    QTest::newRow("rounded down") << 8 << 1900 << 189;
    QTest::newRow("rounded up") << 8 << 1700 << 212;
    QTest::newRow("longer probe") << 20 << 2400 << 375;
}

void tst_autodetect::replyWait() {
    QFETCH(int, bytes);
    QFETCH(int, rate);
    QFETCH(int, wait);
    QCOMPARE(cAutoComm::ReplyWait(bytes, rate), wait);
}

void tst_autodetect::judgeReply_data() {
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("answer");
    const QByteArray valid = Module1::WithCRC(hex("00030200EB"));
    QTest::newRow("module reply") << valid << true;
    QTest::newRow("echo then reply") << kProbe + valid << true;
    QTest::newRow("echo alone") << kProbe << false;
    QTest::newRow("echo then noise") << kProbe + hex("FF00") << false;
    QTest::newRow("noise") << hex("FF00FE") << false;
    QTest::newRow("one byte of no meaning") << hex("00") << false;
    QTest::newRow("reply with bad crc") << valid.left(5) + hex("0000") << false;
    QTest::newRow("two replies together") << valid + valid << false;
    QTest::newRow("part of an echo, then reply") << kProbe.left(4) + valid << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void tst_autodetect::judgeReply() {
    QFETCH(QByteArray, received);
    QFETCH(bool, answer);
    QCOMPARE(SearchReply::isModuleAnswer(received, kProbe), answer);
}

void tst_autodetect::findsModule_data() {
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<int>("modulePort");
    QTest::addColumn<int>("moduleRate");
    QTest::newRow("300 on port 1") << QList<int>{1} << 1 << 300;
    QTest::newRow("9600 on port 1") << QList<int>{1} << 1 << 9600;
    QTest::newRow("57600 on port 1, after the refused 56000") << QList<int>{1} << 1 << 57600;
    QTest::newRow("115200 on port 1") << QList<int>{1} << 1 << 115200;
    QTest::newRow("9600 on port 3") << QList<int>{1, 3} << 3 << 9600;
}

void tst_autodetect::findsModule() {
    QFETCH(QList<int>, ports);
    QFETCH(int, modulePort);
    QFETCH(int, moduleRate);
    WindowFixture f({});
    for (int port : ports)
        f.serial.addPorts({port});
    ModulePeer module(f.serial, modulePort, moduleRate);
    frmMain& w = f.show();
    f.find<QLineEdit>("CH1")->setText(QStringLiteral("23.5"));
    f.find<QLineEdit>("just1")->setText(QStringLiteral("1.5"));
    f.find<QLineEdit>("fhGPRSaddr")->setText(QStringLiteral("7"));
    f.find<QComboBox>("bt")->setCurrentIndex(3);
    const QStringList enabledBefore = enabledPanelButtons(f);
    QVERIFY(enabledBefore.contains(QStringLiteral("Command8")));
    f.click("Command1");

    QCOMPARE(f.find<QLineEdit>("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(f.find<QLineEdit>("just1")->text(), QStringLiteral(" "));
    QCOMPARE(f.find<QLineEdit>("fhGPRSaddr")->text(), QStringLiteral(" "));
    QCOMPARE(f.find<QComboBox>("bt")->currentIndex(), 0);
    QCOMPARE(w.cycle()->CurCmd(), -1);
    // Nothing else may use the port while the search runs; the trend window sends nothing.
    QVERIFY(!enabled(f, "Command1"));
    QVERIFY(!enabled(f, "cmdOpenPort"));
    QCOMPARE(enabledPanelButtons(f), QStringList{"cmdTrend"});
    QVERIFY(enabled(f, "Combt") && enabled(f, "ComboPort") && enabled(f, "Command23"));
    QVector<qint64> starts;
    connect(w.oAC(), &cAutoComm::StartDetect, this, [&] { starts << f.clock.now(); });
    const qint64 clicked = f.clock.now();

    QVERIFY(runSearch(f));

    QStringList expected;
    QVector<qint64> expectedStarts;
    qint64 at = clicked + 300;
    for (int port = 1; port <= modulePort; ++port) {
        const bool openable = ports.contains(port);
        for (int rate : kScanRates) {
            expected << startLine(port, rate);
            expectedStarts << at;
            if (port == modulePort && rate == moduleRate)
                break;
            expected << endLine(port, rate, false);
            // A refused rate and a port that does not open are over at once; an attempt that
            // sent the probe waits its reply wait.
            at += (openable && Rates::libraryCode(rate) ? cAutoComm::ReplyWait(8, rate) : 0) + 10;
            if (!openable)
                break;
        }
    }
    expected << QStringLiteral("收到: ")
             << QStringLiteral("    ") + Module1::GetHEXString(module.answer())
             << endLine(modulePort, moduleRate, true) << QStringLiteral("检测完成!");
    QCOMPARE(searchLines(f), expected);
    QCOMPARE(starts, expectedStarts);

    QCOMPARE(f.find<QComboBox>("ComboPort")->currentText(),
             QStringLiteral("COM%1").arg(modulePort));
    QCOMPARE(f.find<QComboBox>("Combt")->currentText(), QString::number(moduleRate));
    for (int port : ports)
        QVERIFY(!f.serial.isOpen(port));
    QVERIFY(!w.oComm()->PortOpen());
    QCOMPARE(w.Timer1()->interval(), 300);
    QVERIFY(!w.Timer1()->isEnabled());
    QVERIFY(!w.oAC());
    QVERIFY(enabled(f, "Command1") && enabled(f, "cmdOpenPort"));
    // Exactly the buttons that were enabled before come back.
    QCOMPARE(enabledPanelButtons(f), enabledBefore);
    QVERIFY(!enabled(f, "cmdClosePort"));
    // Every attempt that opened sent the same probe at its own rate; the refused rate sent none.
    QList<int> sentAt;
    for (const ScriptedSerialLibrary::Write& write : f.serial.writes(modulePort)) {
        QCOMPARE(write.bytes, kProbe);
        sentAt << write.baud;
    }
    QList<int> tried = kScanRates.mid(0, kScanRates.indexOf(moduleRate) + 1);
    tried.removeIf([](int rate) { return !Rates::libraryCode(rate); });
    QCOMPARE(sentAt, tried);
    QVERIFY(!f.monitorLines().contains(QStringLiteral("接收: ")));
    QVERIFY(f.messenger.shown.isEmpty());
}

void tst_autodetect::givenPortsAndRates_data() {
    QTest::addColumn<QVector<qint32>>("ports");
    QTest::addColumn<QVector<qint32>>("rates");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<bool>("found");
    QTest::newRow("found on the second rate")
        << QVector<qint32>{5, 2} << QVector<qint32>{19200, 9600}
        << QStringList{"COM5 19200", "COM5 9600"} << true;
    QTest::newRow("not on the ports given") << QVector<qint32>{2} << QVector<qint32>{19200, 9600}
                                            << QStringList{"COM2 19200", "COM2 9600"} << false;
    QTest::newRow("no rate") << QVector<qint32>{5} << QVector<qint32>{} << QStringList{} << false;
}

// A search over the ports and rates it is given tries those alone, in the order given.
void tst_autodetect::givenPortsAndRates() {
    QFETCH(QVector<qint32>, ports);
    QFETCH(QVector<qint32>, rates);
    QFETCH(QStringList, tried);
    QFETCH(bool, found);
    VirtualClock clock;
    ScriptedSerialLibrary serial(clock);
    serial.addPorts({2, 5});
    ModulePeer module(serial, 5, 9600);
    VirtualPlatform platform(clock, serial);
    cComm comm(serial, clock);
    const std::unique_ptr<Timer> poll = platform.createTimer();
    const std::unique_ptr<Timer> timer = platform.createTimer();
    comm.InitObject(poll.get());
    cAutoComm scanner(platform);
    scanner.InitComm(&comm, timer.get(), kProbe);
    scanner.SetPortList(ports);
    scanner.SetBaudList(rates);
    QStringList attempts;
    bool answered = false;
    bool ended = false;
    connect(&scanner, &cAutoComm::StartDetect, this, [&](int port, int rate) {
        attempts << QStringLiteral("COM%1 %2").arg(port).arg(rate);
    });
    connect(&scanner, &cAutoComm::RecvData, this, [&](QByteArray& data, bool& isContinue) {
        isContinue = !SearchReply::isModuleAnswer(data, kProbe);
        answered = !isContinue;
    });
    connect(&scanner, &cAutoComm::AllOK, this, [&] { ended = true; });
    scanner.StartAutoDetect();
    for (int ms = 0; ms < 60000 && !ended; ms += 10)
        clock.advance(10);
    QVERIFY(ended);
    QCOMPARE(attempts, tried);
    QCOMPARE(answered, found);
}

void tst_autodetect::noOpenablePort() {
    WindowFixture f({});
    frmMain& w = f.show();
    QCOMPARE(f.messenger.shown.size(), 1);
    f.click("Command1");
    QVector<qint64> starts;
    connect(w.oAC(), &cAutoComm::StartDetect, this, [&] { starts << f.clock.now(); });
    const qint64 clicked = f.clock.now();
    QVERIFY(runSearch(f));

    QStringList expected;
    QVector<qint64> expectedStarts;
    for (int port = 1; port <= 16; ++port) {
        expected << startLine(port, 300) << endLine(port, 300, false);
        expectedStarts << clicked + 300 + 10 * (port - 1);
    }
    expected << QStringLiteral("检测完成!");
    QCOMPARE(searchLines(f), expected);
    QCOMPARE(starts, expectedStarts);
    QCOMPARE(w.Timer1()->interval(), 10);
    QVERIFY(!w.Timer1()->isEnabled());
    QCOMPARE(f.find<QComboBox>("ComboPort")->currentIndex(), -1);
    QCOMPARE(f.messenger.shown.size(), 1);
    QVERIFY(enabled(f, "Command1"));
}

// The last attempt of all ends when its wait runs out: the port is closed all the same. A search
// after it starts as the first did, although the first left its timer at 10 ms.
void tst_autodetect::nothingAnswersOnPortSixteen() {
    WindowFixture f({16});
    frmMain& w = f.show();
    QVector<qint64> starts;
    for (int search = 1; search <= 2; ++search) {
        f.click("Command23");
        f.click("Command1");
        starts.clear();
        connect(w.oAC(), &cAutoComm::StartDetect, w.oAC(), [&] { starts << f.clock.now(); });
        const qint64 clicked = f.clock.now();
        QVERIFY(runSearch(f));
        QCOMPARE(starts.value(0), clicked + 300);
        QCOMPARE(searchLines(f).last(2),
                 (QStringList{endLine(16, 115200, false), QStringLiteral("检测完成!")}));
        QVERIFY(!f.serial.isOpen(16));
        QVERIFY(!w.oComm()->PortOpen());
        QCOMPARE(w.Timer1()->interval(), 10);
        QCOMPARE(f.find<QComboBox>("ComboPort")->currentText(), QStringLiteral("COM16"));
        QVERIFY(enabled(f, "Command1") && enabled(f, "cmdOpenPort"));
    }
}

void tst_autodetect::lineNoise_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<QStringList>("heardBefore");
    QTest::addColumn<int>("moduleRate");
    QTest::newRow("noise at a wrong rate")
        << Line::NoiseAt300 << QStringList{"    FF 00 FE"} << 9600;
    const QString echo = QStringLiteral("    ") + Module1::GetHEXString(kProbe);
    QTest::newRow("echo alone, then echo and reply")
        << Line::Echo << QStringList{echo, echo, echo, echo, echo} << 9600;
    QTest::newRow("noise streaming at a wrong rate, module at the next")
        << Line::NoiseStreamAt300 << QStringList{} << 600;
}

// Bytes that are no module's answer are logged and passed over: the attempt ends as one without
// a reply and the search goes on to the module's own rate. Noise still in the store when its
// attempt ends is no part of the next attempt's answer.
void tst_autodetect::lineNoise() {
    QFETCH(Line, line);
    QFETCH(QStringList, heardBefore);
    QFETCH(int, moduleRate);
    WindowFixture f({1});
    ModulePeer module(f.serial, 1, moduleRate, line);
    f.show();
    f.click("Command1");
    QVERIFY(runSearch(f));

    const QStringList lines = searchLines(f);
    QStringList heard;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] == QStringLiteral("收到: ")) {
            heard << lines.value(i + 1);
            const bool last = heard.size() == heardBefore.size() + 1;
            QCOMPARE(lines.value(i + 2), last ? endLine(1, moduleRate, true)
                                              : endLine(1, kScanRates[heard.size() - 1], false));
        }
    }
    QCOMPARE(heard.mid(0, heardBefore.size()), heardBefore);
    QVERIFY(heard.last().endsWith(Module1::GetHEXString(module.answer())));
    QCOMPARE(lines.last(), QStringLiteral("检测完成!"));
    QCOMPARE(f.find<QComboBox>("Combt")->currentText(), QString::number(moduleRate));
}

void tst_autodetect::foundPortNotListed() {
    WindowFixture f({1, 3});
    f.settings().setValue("Config/ComPort", "1");
    frmMain& w = f.show();
    QCOMPARE(f.find<QComboBox>("ComboPort")->currentText(), QStringLiteral("COM3"));
    // The port comes up after the list was built at load.
    f.serial.addPorts({2});
    ModulePeer module(f.serial, 2, 4800);
    f.click("Command1");
    QVERIFY(runSearch(f));
    QVERIFY(searchLines(f).contains(endLine(2, 4800, true)));
    QCOMPARE(f.find<QComboBox>("ComboPort")->currentText(), QStringLiteral("COM3"));
    QCOMPARE(f.find<QComboBox>("Combt")->currentText(), QStringLiteral("4800"));
    QVERIFY(!w.oAC());
}

void tst_autodetect::secondSearch() {
    WindowFixture f({1});
    ModulePeer module(f.serial, 1, 2400);
    frmMain& w = f.show();
    const QPointer<cAutoComm> idle = w.oAC();
    QVERIFY(idle);
    f.click("Command1");
    const QPointer<cAutoComm> first = w.oAC();
    QVERIFY(runSearch(f));
    QVERIFY(!w.oAC());
    // Released once the tick that ended the search has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!idle);
    QVERIFY(!first);

    const QStringList firstRun = searchLines(f);
    const qsizetype firstWrites = f.serial.writes(1).size();
    f.click("Command23");
    f.click("Command1");
    QVERIFY(w.oAC());
    QCOMPARE(w.oAC()->ProbeFrame(), kProbe);
    QVERIFY(runSearch(f));
    // The box held a single space after the clear: the first line of the new search follows it.
    QStringList lines = f.monitorLines();
    lines.removeLast();
    QCOMPARE(lines.first(), QStringLiteral(" ") + firstRun.first());
    QCOMPARE(lines.mid(1), firstRun.mid(1));
    QCOMPARE(f.serial.writes(1).size(), 2 * firstWrites);
}

void tst_autodetect::deviceGoneDuringSearch() {
    WindowFixture f({1});
    f.show();
    f.click("Command1");
    f.clock.advance(300);
    QVERIFY(f.serial.isOpen(1));
    f.serial.removePort(1);
    f.clock.advance(50);
    QVERIFY(f.monitorLines().contains(QStringLiteral("串口已断开: /dev/scripted1")));
    // The search keeps the port panel locked and goes on with the next port.
    QVERIFY(!enabled(f, "cmdOpenPort"));
    QVERIFY(!enabled(f, "Command1"));
    QVERIFY(runSearch(f));
    QVERIFY(searchLines(f).contains(startLine(2, 300)));
    QVERIFY(enabled(f, "Command1") && enabled(f, "cmdOpenPort"));
}

void tst_autodetect::networkPorts_data() {
    QTest::addColumn<SerialLibrary::LineKind>("kind");
    // The rate chosen in the port panel when the search starts.
    QTest::addColumn<int>("chosenRate");
    QTest::addColumn<int>("moduleRate");
    // When the connection fails, in ms after the port opened; -1 for never.
    QTest::addColumn<int>("loseAtMs");
    // The rates tried on the network port, in order.
    QTest::addColumn<QList<int>>("tried");
    QTest::addColumn<bool>("found");
    using Kind = SerialLibrary::LineKind;
    QTest::newRow("RFC 2217: each search rate, as a local port")
        << Kind::Rfc2217Network << 9600 << 19200 << -1
        << kScanRates.mid(0, kScanRates.indexOf(19200) + 1) << true;
    QTest::newRow("raw: once, at the chosen rate")
        << Kind::RawNetwork << 9600 << 9600 << -1 << QList<int>{9600} << true;
    QTest::newRow("raw: the chosen rate is not the module's")
        << Kind::RawNetwork << 19200 << 9600 << -1 << QList<int>{19200} << false;
    QTest::newRow("RFC 2217: a refused connection leaves the port")
        << Kind::Rfc2217Network << 9600 << 9600 << 100 << QList<int>{300} << false;
}

// A network port pinned above 16 is searched too; one whose rate is its server's is tried
// once, at the rate chosen; one that cannot connect is left after its first attempt.
void tst_autodetect::networkPorts() {
    QFETCH(SerialLibrary::LineKind, kind);
    QFETCH(int, chosenRate);
    QFETCH(int, moduleRate);
    QFETCH(int, loseAtMs);
    QFETCH(QList<int>, tried);
    QFETCH(bool, found);
    WindowFixture f({20});
    f.serial.makeNetworkPort(20, kind, loseAtMs < 0 ? 30 : 1000, 40);
    ModulePeer module(f.serial, 20, moduleRate);
    frmMain& w = f.show();
    f.find<QComboBox>("Combt")->setCurrentText(QString::number(chosenRate));
    f.click("Command1");
    QList<int> rates;
    connect(w.oAC(), &cAutoComm::StartDetect, this, [&](int port, int rate) {
        if (port == 20)
            rates << rate;
        if (loseAtMs >= 0)
            f.clock.schedule(loseAtMs, &f.serial, [&] {
                f.serial.loseLine(20, SerialLibrary::Loss::ConnectionRefused);
            });
    });
    QVERIFY(runSearch(f));
    QCOMPARE(rates, tried);
    QCOMPARE(searchLines(f).contains(endLine(20, tried.last(), true)), found);
    if (found) {
        QCOMPARE(f.find<QComboBox>("ComboPort")->currentText(), QStringLiteral("COM20"));
        QCOMPARE(f.find<QComboBox>("Combt")->currentText(), QString::number(tried.last()));
    }
    QCOMPARE(searchLines(f).contains(QStringLiteral("连接被拒绝: /dev/scripted20")), loseAtMs >= 0);
}

// The probe goes out once the connection is up, and its wait counts from then, with the
// network's delay on top.
void tst_autodetect::probeWaitsForTheConnection() {
    WindowFixture f({20});
    f.serial.makeNetworkPort(20, SerialLibrary::LineKind::Rfc2217Network, 400, 1000);
    // Answers 1.1 s after each probe: later than the wait over a serial line, within the wait
    // over this network.
    ModuleModel model(ModuleModel::Options{0, ModuleModel::baudIndexForRate(300), false});
    const QByteArray answer = model.handleRequest(kProbe);
    QVector<qint64> probes;
    f.serial.setPeer(20, [&](int port, int baud, const QByteArray&) {
        probes << f.clock.now();
        if (baud == 300)
            f.serial.deliverAfter(port, 1100, answer);
    });
    frmMain& w = f.show();
    f.click("Command1");
    qint64 opened = -1;
    connect(w.oAC(), &cAutoComm::StartDetect, this, [&] {
        if (opened < 0)
            opened = f.clock.now();
    });
    QVERIFY(runSearch(f));
    QCOMPARE(probes.size(), 1);
    QVERIFY2(probes.first() >= opened + 400, qPrintable(QString::number(probes.first() - opened)));
    QVERIFY(searchLines(f).contains(endLine(20, 300, true)));
}

void tst_autodetect::windowClosedMidSearch_data() {
    QTest::addColumn<int>("atCall");
    QTest::addColumn<bool>("destroy");
    // Calls 1 and 2 are the two points of the first attempt: after its close, after its send.
    QTest::newRow("closed before the port opens") << 1 << false;
    QTest::newRow("closed after the probe went out") << 2 << false;
    QTest::newRow("closed in a later attempt") << 5 << false;
    QTest::newRow("destroyed before the port opens") << 1 << true;
    QTest::newRow("destroyed after the probe went out") << 4 << true;
}

void tst_autodetect::windowClosedMidSearch() {
    QFETCH(int, atCall);
    QFETCH(bool, destroy);
    WindowFixture f({1, 2});
    frmMain& w = f.show();
    f.click("Command1");
    const QPointer<cAutoComm> scanner = w.oAC();
    QStringList linesAtClose;
    f.platform.onProcessEvents = [&] {
        if (f.platform.processEventsCalls != atCall)
            return;
        if (destroy) {
            f.window.reset();
        } else {
            f.window->close();
            linesAtClose = f.monitorLines();
        }
    };
    f.clock.advance(10000);
    const qsizetype writes = f.serial.writes(1).size() + f.serial.writes(2).size();
    f.clock.advance(10000);

    QCOMPARE(f.serial.writes(1).size() + f.serial.writes(2).size(), writes);
    QVERIFY(!f.serial.isOpen(1));
    QVERIFY(!f.serial.isOpen(2));
    if (!destroy) {
        QCOMPARE(f.monitorLines(), linesAtClose);
        QVERIFY(!f.window->oComm());
        QVERIFY(!f.window->oAC());
    }
    QVERIFY(scanner);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!scanner);
}

QTEST_MAIN(tst_autodetect)
#include "tst_autodetect.moc"
