#include "app/frmmain.h"
#include "protocol/replycycle.h"
#include "sim/modulemodel.h"
#include "support/livewindow.h"
#include "support/modulecontrols.h"
#include "support/shardedmain.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Long enough for a queue of requests on a slow line to drain.
constexpr int kDrainMs = 60000;
constexpr int kReplyWaitMs = 5000;

// The real window against the simulator, whose registers hold still (--steady), so every value
// the module sends for a register is the one its model starts with. Every text a control takes
// is checked as it is shown: the module's value for its register, or blank.
struct CreditedLine {
    explicit CreditedLine(const QStringList& options)
        : sim(QStringList{"--steady", "--log", logDir.filePath("sim.log")} + options) {}

    bool start() {
        if (!sim.start())
            return false;
        live.emplace(sim.devicePath());
        for (const ModuleControl& control : moduleControls())
            watch(control);
        return true;
    }
    bool open() {
        click("cmdOpenPort");
        return live->window->oComm()->PortOpen();
    }
    void click(const QString& name) { live->click(name); }
    QString text(const QString& name) const {
        if (auto* box = live->find<QLineEdit>(name))
            return box->text();
        return QString::number(live->find<QComboBox>(name)->currentIndex());
    }
    ReplyCycle& cycle() const { return *live->window->cycle(); }
    QString monitor() const { return live->monitorText(); }
    int monitorCount(const QString& line) const { return int(monitor().count(line)); }

    static bool showsModuleValue(const ModuleControl& control, const QString& shown) {
        return control.shows(shown, module.reg(control.address));
    }
    // A control left as the window built it shows its initial text until a read fills it.
    bool untouched(const ModuleControl& control) const { return !shownAny.contains(control.name); }
    bool showsModuleValue(const ModuleControl& control) const {
        return untouched(control) || showsModuleValue(control, text(control.name));
    }
    bool everyControlShowsModuleValue() const {
        for (const ModuleControl& control : moduleControls()) {
            if (!showsModuleValue(control))
                return false;
        }
        return true;
    }

    // The requests the module received, from its log.
    QStringList requestsReceived() const {
        QFile log(logDir.filePath("sim.log"));
        QStringList requests;
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return requests;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.startsWith("RX "))
                requests << QString::fromLatin1(line.mid(3));
        }
        return requests;
    }

    // The writes the module received that carry a value other than the one it held (its
    // registers hold still, so every write of a value the tool read from it changes nothing).
    QStringList writesOfOtherValues() const {
        QStringList wrong;
        for (const QString& request : requestsReceived()) {
            const QByteArray frame = QByteArray::fromHex(request.toLatin1());
            if (frame.size() < 8 || (frame.at(1) != 0x06 && frame.at(1) != 0x10))
                continue;
            const auto word = [&frame](int at) {
                return quint16((quint8(frame.at(at)) << 8) | quint8(frame.at(at + 1)));
            };
            const bool single = frame.at(1) == 0x06;
            const int count = single ? 1 : word(4);
            for (int i = 0; i < count; ++i) {
                const int at = single ? 4 : 7 + 2 * i;
                if (at + 1 < frame.size() - 2 && word(at) != module.reg(word(2) + i))
                    wrong << request;
            }
        }
        return wrong;
    }
    // Presses every write button that sends what the boxes show, once the queue is empty.
    void writeEveryBox() {
        for (const QString& button :
             {QStringLiteral("Command19"), QStringLiteral("Command55"), kOffsetWriteButton})
            click(button);
    }

    QTemporaryDir logDir;
    SimulatorProcess sim;
    std::optional<LiveWindow> live;
    inline static const ModuleModel module;
    QStringList wrongValues;
    QSet<QString> shownAny;

private:
    void watch(const ModuleControl& control) {
        const auto check = [this, control](const QString& shown) {
            shownAny.insert(control.name);
            if (!showsModuleValue(control, shown))
                wrongValues << control.name + QStringLiteral(" = ") + shown;
        };
        if (auto* box = live->find<QLineEdit>(control.name)) {
            QObject::connect(box, &QLineEdit::textChanged, box, check);
        } else {
            auto* list = live->find<QComboBox>(control.name);
            QObject::connect(list, &QComboBox::currentIndexChanged, list,
                             [check](int index) { check(QString::number(index)); });
        }
    }
};

} // namespace

// Every reply credited to the request it answers, end to end against the simulator's line
// faults: whatever a control shows is the module's value for it. One run for each kind of fault;
// the random operator and the long acquisitions on these lines run in virtual time
// (tst_crediting).
class tst_e2e_crediting : public QObject {
    Q_OBJECT
private slots:
    void secondReplyLost();
    void slowModule();
    void temperatureThenOffsetRead();
    void echoingAdapterFoundThenEveryPanelReads();
    void everyPanelReads_data();
    void everyPanelReads();
    void foreignUnitOfTheSameShape();
    void temperaturesLateThenOffsets();
    void stallDuringAcquisition();
};

// A module answering in 250 ms, as a read-all takes at 1200 bit/s: the second press comes
// while the first is still awaited.
void tst_e2e_crediting::secondReplyLost() {
    // The reply to the read of CH5 (register 0x002C) goes missing.
    CreditedLine line({"--reply-delay", "250", "--drop-at", "1:0003002C"});
    QVERIFY(line.start());
    QVERIFY(line.open());
    line.click("Command10");
    QTest::qWait(200);
    line.click("Command31");
    QTRY_COMPARE_WITH_TIMEOUT(line.monitorCount(QStringLiteral("无应答")), 1, kReplyWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kReplyWaitMs);
    QCOMPARE(line.text("CH3"), QStringLiteral("23.8"));
    QCOMPARE(line.text("CH5"), QStringLiteral(" "));
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
}

// The module takes 1.5 s: the second press waits for the first answer.
void tst_e2e_crediting::slowModule() {
    CreditedLine line({"--reply-delay", "1500"});
    QVERIFY(line.start());
    QVERIFY(line.open());
    line.click("Command10");
    QTest::qWait(1800);
    line.click("Command31");
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, 2 * kReplyWaitMs);
    QCOMPARE(line.text("CH3"), QStringLiteral("23.8"));
    QCOMPARE(line.text("CH5"), QStringLiteral("23.2"));
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
}

// The worst case of a crediting fault: a temperature shown as an offset, then written back.
void tst_e2e_crediting::temperatureThenOffsetRead() {
    CreditedLine line({"--reply-delay", "250"});
    QVERIFY(line.start());
    QVERIFY(line.open());
    line.click("Command8");
    QTest::qWait(200);
    line.click("Command2");
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kReplyWaitMs);
    QCOMPARE(line.text("CH1"), QStringLiteral("23.5"));
    QCOMPARE(line.text("just1"), QStringLiteral("0"));
    line.click("Command3");
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kReplyWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(line.requestsReceived().size(), 3, kReplyWaitMs);
    QCOMPARE(line.requestsReceived().last(), QStringLiteral("00 06 01 F4 00 00 C8 15"));
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
}

void tst_e2e_crediting::echoingAdapterFoundThenEveryPanelReads() {
    CreditedLine line({"--echo"});
    QVERIFY(line.start());
    line.click("Command1");
    QTRY_VERIFY_WITH_TIMEOUT(line.monitor().contains(QStringLiteral("检测完成!")), 30000);
    QVERIFY(line.monitor().contains(QStringLiteral("波特率 = 9600, 通讯正常")));
    // The search's start blanks the boxes and sets the baud list to its first entry.
    line.wrongValues.clear();
    QVERIFY(line.open());
    const int before = line.monitorCount(QStringLiteral("接收: "));
    for (const QString& button : kPanelReads)
        line.click(button);
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kDrainMs);
    QCOMPARE(line.monitorCount(QStringLiteral("接收: ")) - before, kPanelReads.size());
    QCOMPARE(line.monitorCount(QStringLiteral("无应答")), 0);
    for (const ModuleControl& control : moduleControls())
        QVERIFY2(!line.untouched(control) && line.showsModuleValue(control),
                 qPrintable(control.name + u'=' + line.text(control.name)));
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
}

void tst_e2e_crediting::everyPanelReads_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("a 00 byte before each reply") << QStringList{"--prefix", "00"};
    QTest::newRow("another device's frame every 700 ms") << QStringList{"--foreign-every", "700"};
    QTest::newRow("echo, 00 byte, module at 250 ms")
        << QStringList{"--echo", "--prefix", "00", "--reply-delay", "250"};
}

// A read of every panel pressed at once: the requests go out one by one and every control ends
// with the module's value.
void tst_e2e_crediting::everyPanelReads() {
    QFETCH(QStringList, options);
    CreditedLine line(options);
    QVERIFY(line.start());
    QVERIFY(line.open());
    for (const QString& button : kPanelReads)
        line.click(button);
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kDrainMs);
    QCOMPARE(line.monitorCount(QStringLiteral("无应答")), 0);
    for (const ModuleControl& control : moduleControls())
        QVERIFY2(!line.untouched(control) && line.showsModuleValue(control),
                 qPrintable(control.name + u'=' + line.text(control.name)));
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
}

// Another unit answering every 700 ms with the shape of the pending answer: every panel read,
// then every write that sends what the boxes show. An operator's presses on this line are
// tst_crediting's, in virtual time.
void tst_e2e_crediting::foreignUnitOfTheSameShape() {
    CreditedLine line({"--reply-delay", "250", "--foreign-every", "700", "--foreign-shape"});
    QVERIFY(line.start());
    QVERIFY(line.open());
    for (const QString& button : kPanelReads)
        line.click(button);
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kDrainMs);
    line.writeEveryBox();
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kDrainMs);
    QVERIFY(line.monitorCount(QStringLiteral("其他设备的数据: ")) > 0);
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
    QVERIFY2(line.writesOfOtherValues().isEmpty(),
             qPrintable(line.writesOfOtherValues().join(", ")));
}

// The temperatures' read-all answered in 3.0 s, after its deadline, and the offsets' read-all
// pressed 2.8 s later: the late answer reaches the temperatures only, and the offsets written
// back are the module's.
void tst_e2e_crediting::temperaturesLateThenOffsets() {
    CreditedLine line({"--reply-delay", "3000:00030028"});
    QVERIFY(line.start());
    QVERIFY(line.open());
    line.click("Command12");
    QTest::qWait(2800);
    line.click("Command22");
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kDrainMs);
    QCOMPARE(line.text("CH1"), QStringLiteral("23.5"));
    QCOMPARE(line.text("just8"), QStringLiteral("0"));
    QCOMPARE(line.monitorCount(QStringLiteral("无应答")), 1);
    line.click("Command19");
    QTRY_COMPARE_WITH_TIMEOUT(line.requestsReceived().size(), 3, kReplyWaitMs);
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
    QVERIFY2(line.writesOfOtherValues().isEmpty(),
             qPrintable(line.writesOfOtherValues().join(", ")));
}

// The module stops for 8 s during an acquisition at 0.5 s with recording and presses, then
// answers every request it missed: no box, no row and no write holds another register's value,
// and the stall's polls count as missed.
void tst_e2e_crediting::stallDuringAcquisition() {
    CreditedLine line({"--reply-delay", "250", "--stall-at", "6", "--stall-for", "8000"});
    QVERIFY(line.start());
    QVERIFY(line.open());
    const QString path = line.logDir.filePath("run.csv");
    line.live->fileDialog.answers = {path};
    line.click("cmdRecord");
    auto* periods = line.live->find<QComboBox>("ComboPeriod");
    periods->setCurrentIndex(periods->findText(QStringLiteral("0.5秒")));
    line.click("cmdAcquire");
    QRandomGenerator random(3);
    const QStringList buttons = readButtons();
    for (int i = 0; i < 12; ++i) {
        line.click(buttons[random.bounded(int(buttons.size()))]);
        QTest::qWait(1000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(line.monitor().contains(QStringLiteral("应答无法对应: ")) ||
                                 line.monitorCount(QStringLiteral("无应答")) >= 3,
                             kDrainMs);
    QTest::qWait(3000);
    line.click("cmdAcquire");
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kDrainMs);
    line.click("cmdRecord");
    line.writeEveryBox();
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kDrainMs);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    rows.removeAll(QString());
    QStringList wrong;
    int lacking = 0;
    for (const QString& row : rows.mid(1)) {
        const QStringList cells = row.split(u',');
        bool complete = true;
        for (int column = 1; column <= 9 && column < cells.size(); ++column) {
            const int address = column <= 8 ? ModuleModel::kChannelTemperature + column - 1
                                            : ModuleModel::kModuleTemperature;
            complete = complete && !cells[column].isEmpty();
            if (!cells[column].isEmpty() &&
                qRound(cells[column].toDouble() * 10) != qint16(CreditedLine::module.reg(address)))
                wrong << row;
        }
        lacking += complete ? 0 : 1;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    QVERIFY(lacking > 0);
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
    QVERIFY2(line.writesOfOtherValues().isEmpty(),
             qPrintable(line.writesOfOtherValues().join(", ")));
}

QX40_SHARDED_TEST_MAIN(tst_e2e_crediting, QApplication)
#include "tst_e2e_crediting.moc"
