#include "acquisition/poller.h"
#include "panels/acquisitionpanel.h"
#include "protocol/replycycle.h"
#include "support/faultymodule.h"
#include "support/modulecontrols.h"
#include "support/windowfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(LineFaults)

namespace {

// A module answering in 250 ms, as a read of every channel takes at 1200 bit/s.
LineFaults slowModule() {
    LineFaults faults;
    faults.replyDelayMs = 250;
    return faults;
}

// The three lines the queue must not be fooled on, with a module answering in 250 ms.
LineFaults foreignUnit() {
    LineFaults faults;
    faults.replyDelayMs = 250;
    faults.foreignEveryMs = 700;
    faults.foreignShape = true;
    return faults;
}

LineFaults lateTemperatures() {
    LineFaults faults;
    faults.replyDelayMs = 250;
    // Every read from register 0x0028: one channel's temperature, or all eight.
    faults.delayRules = {{QByteArray::fromHex("00030028"), 3000}};
    return faults;
}

LineFaults stallThenCatchUp() {
    LineFaults faults;
    faults.replyDelayMs = 250;
    faults.stallAt = 12;
    faults.stallForMs = 8000;
    return faults;
}

void addScenarios() {
    QTest::addColumn<LineFaults>("faults");
    QTest::newRow("a module answering in 250 ms") << slowModule();
    QTest::newRow("another unit answering with the same shape") << foreignUnit();
    QTest::newRow("temperatures answered after their deadline") << lateTemperatures();
    QTest::newRow("a module that stalls and catches up") << stallThenCatchUp();
}

// The window in virtual time on the module with the line's faults. Its registers hold still but
// for the operator's writes, and no two panels' registers hold the same values, so a reply shown
// in the wrong place shows a value its control's register does not hold. Every text a control
// takes is checked as it is shown.
struct CreditedWindow : WindowFixture {
    explicit CreditedWindow(const LineFaults& faults) : module(clock, serial, faults) {
        for (int ch = 0; ch < ModuleModel::kChannels; ++ch) {
            module.model.setReg(ModuleModel::kOffset + ch, quint16(ch + 1));
            module.model.setReg(ModuleModel::kSensorType + ch, quint16((ch + 1) % 8));
        }
        show();
        openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
        for (const ModuleControl& control : moduleControls())
            watch(control);
    }

    // Runs until the queue is empty (at most `limitMs`).
    void drain(qint64 limitMs = 600000) {
        for (qint64 waited = 0; waited < limitMs && window->cycle()->pendingCount() > 0;
             waited += 100)
            clock.advance(100);
        clock.advance(10000);
    }

    int logged(const QString& start) const {
        int count = 0;
        for (const QString& line : monitorLines())
            count += line.startsWith(start) ? 1 : 0;
        return count;
    }

    FaultyModule module;
    int textsShown = 0;
    QStringList wrongTexts;

private:
    void watch(const ModuleControl& control) {
        const auto check = [this, control](const QString& shown) {
            ++textsShown;
            if (!control.shows(shown, module.model.shownValue(control.address)))
                wrongTexts << control.name + QStringLiteral(" = ") + shown;
        };
        if (auto* box = find<QLineEdit>(qPrintable(control.name))) {
            QObject::connect(box, &QLineEdit::textChanged, box, check);
        } else {
            auto* list = find<QComboBox>(qPrintable(control.name));
            QObject::connect(list, &QComboBox::currentIndexChanged, list,
                             [check](int index) { check(QString::number(index)); });
        }
    }
};

QStringList csvRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines.mid(1);
}

} // namespace

// Every reply credited to the request it answers, or to none, in virtual time over the
// scripted line: whatever a control shows, a recording holds and a write sends is the module's.
class tst_crediting : public QObject {
    Q_OBJECT
private slots:
    void randomOperator_data();
    void randomOperator();
    void acquisitionWithRecording_data();
    void acquisitionWithRecording();
    void pollsPerMinute_data();
    void pollsPerMinute();
};

void tst_crediting::randomOperator_data() {
    addScenarios();
}

// 200 presses of read buttons and of the offset write of channel 1, every 0.3 to 1.0 s, one
// reply in ten lost on top of the scenario.
void tst_crediting::randomOperator() {
    QFETCH(LineFaults, faults);
    faults.dropEvery.every = 10;
    CreditedWindow f(faults);
    QRandomGenerator random(18);
    const QStringList buttons = readButtons() << kOffsetWriteButton;
    for (int press = 0; press < 200; ++press) {
        f.click(qPrintable(buttons[random.bounded(int(buttons.size()))]));
        f.clock.advance(300 + random.bounded(701));
    }
    f.drain();
    QCOMPARE(f.window->cycle()->pendingCount(), 0);
    qInfo("%d requests, %d writes, %d texts shown, %d replies credited, %d without one, %d "
          "ambiguous, %d foreign frames logged",
          f.module.requests, f.module.writes, f.textsShown, f.logged(QStringLiteral("接收: ")),
          f.logged(QStringLiteral("无应答")), f.logged(QStringLiteral("应答无法对应: ")),
          f.logged(QStringLiteral("其他设备的数据: ")));
    QVERIFY(f.textsShown > 150);
    QVERIFY(f.module.writes > 0);
    QVERIFY2(f.wrongTexts.isEmpty(), qPrintable(f.wrongTexts.join(u'\n')));
    QVERIFY2(f.module.wrongWrites.isEmpty(), qPrintable(f.module.wrongWrites.join(u'\n')));
}

void tst_crediting::acquisitionWithRecording_data() {
    addScenarios();
}

// Polls every 0.5 s for two minutes, recorded: every value in the file is the module's, a row
// lacks a value only with its status saying so, and the missed count is the rows that say so,
// at least every poll the module did not answer in time.
void tst_crediting::acquisitionWithRecording() {
    QFETCH(LineFaults, faults);
    faults.dropEvery.every = 10;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    CreditedWindow f(faults);
    f.fileDialog.answers = {path};
    f.click("cmdRecord");
    auto* periods = f.find<QComboBox>("ComboPeriod");
    periods->setCurrentIndex(periods->findText(QStringLiteral("0.5秒")));
    f.click("cmdAcquire");
    f.clock.advance(120000);
    f.click("cmdAcquire");
    f.drain();
    f.click("cmdRecord");
    const Poller& poller = f.window->findChild<AcquisitionPanel*>()->poller();

    QStringList rows = csvRows(path);
    // The polls' rows, then the stop's.
    QVERIFY(!rows.isEmpty());
    QVERIFY2(rows.takeLast().endsWith(QStringLiteral(",暂停")), qPrintable(path));
    QCOMPARE(rows.size(), poller.pollsTaken());
    QStringList wrong;
    int lacking = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(u',');
        QCOMPARE(cells.size(), 11);
        bool complete = true;
        for (int column = 1; column <= 9; ++column) {
            const int address = column <= 8 ? ModuleModel::kChannelTemperature + column - 1
                                            : ModuleModel::kModuleTemperature;
            const QString& cell = cells[column];
            complete = complete && !cell.isEmpty();
            if (!cell.isEmpty() &&
                qRound(cell.toDouble() * 10) != qint16(f.module.model.shownValue(address)))
                wrong << QStringLiteral("row %1 column %2: %3").arg(i + 1).arg(column).arg(cell);
        }
        if (complete != cells[10].isEmpty())
            wrong << QStringLiteral("row %1: status '%2'").arg(i + 1).arg(cells[10]);
        lacking += complete ? 0 : 1;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    QCOMPARE(poller.pollsMissed(), lacking);
    // A poll is requests 2k - 1 and 2k: one of them without its reply in time lacks a value.
    QSet<int> unanswered;
    for (int request : f.module.unansweredWithin(ReplyCycle::kAnswerMarginMs))
        unanswered.insert((request + 1) / 2);
    for (int poll : unanswered) {
        if (poll <= rows.size())
            QVERIFY2(!rows[poll - 1].endsWith(u','), qPrintable(rows[poll - 1]));
    }
    qInfo("%d polls, %d missed, %d polls the module did not answer in time, %d ambiguous, %d "
          "foreign frames logged",
          poller.pollsTaken(), poller.pollsMissed(), int(unanswered.size()),
          f.logged(QStringLiteral("应答无法对应: ")), f.logged(QStringLiteral("其他设备的数据: ")));
    QVERIFY(poller.pollsTaken() > 10);
    QVERIFY2(f.wrongTexts.isEmpty(), qPrintable(f.wrongTexts.join(u'\n')));
}

void tst_crediting::pollsPerMinute_data() {
    QTest::addColumn<int>("dropEvery");
    QTest::newRow("no reply lost") << 0;
    QTest::newRow("every tenth reply lost") << 10;
}

// What the quiet window costs: polls in a minute at the shortest period, 9600 bit/s, a module
// answering in 5 ms. Reported, not judged: the README's performance table quotes it.
void tst_crediting::pollsPerMinute() {
    QFETCH(int, dropEvery);
    LineFaults faults;
    faults.replyDelayMs = 5;
    faults.dropEvery.every = dropEvery;
    CreditedWindow f(faults);
    auto* periods = f.find<QComboBox>("ComboPeriod");
    periods->setCurrentIndex(periods->findText(QStringLiteral("0.5秒")));
    f.click("cmdAcquire");
    f.clock.advance(60000);
    const Poller& poller = f.window->findChild<AcquisitionPanel*>()->poller();
    qInfo("polls per minute: %d, %d missed", poller.pollsTaken(), poller.pollsMissed());
    QVERIFY(poller.pollsTaken() > 0);
}

QTEST_MAIN(tst_crediting)
#include "tst_crediting.moc"
