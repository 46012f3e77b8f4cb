#include "app/frmmain.h"
#include "protocol/replycycle.h"
#include "sim/modulemodel.h"
#include "support/livewindow.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Long enough for a queue of requests on a slow line to drain.
constexpr int kDrainMs = 60000;
constexpr int kReplyWaitMs = 5000;

// A control filled by a read, with the module register it shows.
struct Control {
    QString name;
    int address;
    enum Rule { Tenths, Whole, ListIndex } rule;
};

QVector<Control> controls() {
    QVector<Control> list;
    for (int ch = 1; ch <= ModuleModel::kChannels; ++ch) {
        list.append({QStringLiteral("CH%1").arg(ch), ModuleModel::kChannelTemperature + ch - 1,
                     Control::Tenths});
        list.append(
            {QStringLiteral("just%1").arg(ch), ModuleModel::kOffset + ch - 1, Control::Tenths});
        list.append({QStringLiteral("Array_type_CH%1").arg(ch), ModuleModel::kSensorType + ch - 1,
                     Control::ListIndex});
    }
    list.append({QStringLiteral("NtcTemp"), ModuleModel::kModuleTemperature, Control::Tenths});
    list.append({QStringLiteral("fhGPRSaddr"), ModuleModel::kStationAddress, Control::Whole});
    list.append({QStringLiteral("bt"), ModuleModel::kBaudIndex, Control::ListIndex});
    return list;
}

// One read of each panel that fills all its controls.
const QStringList kPanelReads{"Command12", "Command22", "Command54",
                              "Command20", "Command7",  "Command25"};

// Every read button of the panels.
QStringList readButtons() {
    QStringList buttons = kPanelReads;
    for (const char* name : {"Command8", "Command9", "Command10", "Command11", "Command31",
                             "Command30", "Command29", "Command28"})
        buttons << name; // CH1 to CH8
    for (const char* name : {"Command2", "Command14", "Command16", "Command18", "Command39",
                             "Command36", "Command34", "Command32"})
        buttons << name; // offsets of CH1 to CH8
    for (const char* name : {"Command27", "Command40", "Command42", "Command44", "Command46",
                             "Command48", "Command50", "Command52"})
        buttons << name; // types of CH1 to CH8
    return buttons;
}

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
        for (const Control& control : controls())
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

    // What a control shows for the register's value, or none for a control that may show
    // anything (a list without a selection, a blank box).
    static bool showsModuleValue(const Control& control, const QString& shown) {
        const int value = qint16(module.reg(control.address));
        switch (control.rule) {
        case Control::Tenths:
            return shown == QStringLiteral(" ") || qRound(shown.toDouble() * 10) == value;
        case Control::Whole:
            return shown == QStringLiteral(" ") || shown.toInt() == value;
        case Control::ListIndex:
            return shown.toInt() < 0 || shown.toInt() == value;
        }
        return false;
    }
    // A control left as the window built it shows its initial text until a read fills it.
    bool untouched(const Control& control) const { return !shownAny.contains(control.name); }
    bool showsModuleValue(const Control& control) const {
        return untouched(control) || showsModuleValue(control, text(control.name));
    }
    bool everyControlShowsModuleValue() const {
        for (const Control& control : controls()) {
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

    QTemporaryDir logDir;
    SimulatorProcess sim;
    std::optional<LiveWindow> live;
    inline static const ModuleModel module;
    QStringList wrongValues;
    QSet<QString> shownAny;

private:
    void watch(const Control& control) {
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
// faults: whatever a control shows is the module's value for it.
class tst_e2e_crediting : public QObject {
    Q_OBJECT
private slots:
    void secondReplyLost();
    void slowModule();
    void temperatureThenOffsetRead();
    void echoingAdapterFoundThenEveryPanelReads();
    void everyPanelReads_data();
    void everyPanelReads();
    void randomOperator();
};

// A module answering in 250 ms, as a read-all takes at 1200 bit/s: the second press comes
// while the first is still awaited.
void tst_e2e_crediting::secondReplyLost() {
    CreditedLine line({"--reply-delay", "250", "--drop-at", "2"});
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
    for (const Control& control : controls())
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
    for (const Control& control : controls())
        QVERIFY2(!line.untouched(control) && line.showsModuleValue(control),
                 qPrintable(control.name + u'=' + line.text(control.name)));
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
}

// An operator pressing read buttons and the offset write of channel 1 every 0.3 to 1.0 s, a
// module answering in 250 ms and one reply in ten lost on the line. QX40_OPERATOR_PRESSES sets
// the number of presses (40), QX40_OPERATOR_SEED the seed.
void tst_e2e_crediting::randomOperator() {
    const int presses = qEnvironmentVariableIntValue("QX40_OPERATOR_PRESSES") > 0
                            ? qEnvironmentVariableIntValue("QX40_OPERATOR_PRESSES")
                            : 40;
    const quint32 seed = quint32(qEnvironmentVariableIntValue("QX40_OPERATOR_SEED"));
    CreditedLine line({"--reply-delay", "250", "--drop-every", "10"});
    QVERIFY(line.start());
    QVERIFY(line.open());
    QRandomGenerator random(seed);
    const QStringList buttons = readButtons() + QStringList{"Command3"};
    for (int i = 0; i < presses; ++i) {
        line.click(buttons[random.bounded(int(buttons.size()))]);
        QTest::qWait(300 + random.bounded(701));
    }
    // Presses come faster than a line that loses replies serves them: a backlog is left, each
    // request in it at most its deadline away.
    const int backlog = line.cycle().pendingCount();
    QTRY_COMPARE_WITH_TIMEOUT(line.cycle().pendingCount(), 0, kReplyWaitMs * (backlog + 1));
    int offsetWrites = 0;
    for (const QString& request : line.requestsReceived()) {
        if (request.startsWith(QStringLiteral("00 06 01 F4 "))) {
            ++offsetWrites;
            QCOMPARE(request, QStringLiteral("00 06 01 F4 00 00 C8 15"));
        }
    }
    qInfo("random operator: %d presses, backlog %d, %d requests received, %d replies logged, %d "
          "with no reply, %d offset writes, %lld wrong values",
          presses, backlog, int(line.requestsReceived().size()),
          line.monitorCount(QStringLiteral("接收: ")), line.monitorCount(QStringLiteral("无应答")),
          offsetWrites, qint64(line.wrongValues.size()));
    QVERIFY2(line.wrongValues.isEmpty(), qPrintable(line.wrongValues.join(", ")));
    QVERIFY(line.everyControlShowsModuleValue());
}

QTEST_MAIN(tst_e2e_crediting)
#include "tst_e2e_crediting.moc"
