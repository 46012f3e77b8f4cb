/*
 * Runs a calibration against a simulated temperature module in virtual time and compares the
 * outcome with what is expected, so minutes of settling cost no real waiting. A bench wires the
 * clock, scripted serial port, reply cycle, poller and runner together; requests reach the module
 * model through the port's peer callback, which can lose or refuse one chosen answer. Tests start
 * the runner, advance the clock until it stops, then read the stored result, the steps and the log
 * of requests heard. Results are flattened to one text line per channel, so a table row can state
 * a whole outcome. Nothing moves unless the clock is advanced, so a check that traffic has stopped
 * must advance it first.
 */
#include "acquisition/poller.h"
#include "profiles/calibrationjson.h"
#include "profiles/calibrationrunner.h"
#include "protocol/codec.h"
#include "serial/ccomm.h"
#include "sim/modulemodel.h"
#include "support/scriptedserial.h"
#include "support/virtualtime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Stands in for the window behind the reply cycle: monitoring is off and messages are dropped, so
// only the serial traffic and the runner's signals can be observed.
class QuietHost final : public ReplyCycleHost {
public:
    bool AllowMonitor() const override { return false; }
    void AddMonitor(const QString&) override {}
    void showInformation(const QString&) override {}
};

using Step = CalibrationRunner::Step;
using Adjustment = ChannelCalibration::Adjustment;
using Ending = CalibrationResult::Ending;

// Beginnings of requests as logged: hex bytes with spaces, checksum removed. The first two address
// the same register, 01 F4, and differ in the function byte, 10 to write and 03 to read.
const QString kWriteOffsets = QStringLiteral("00 10 01 F4");
const QString kReadOffsets = QStringLiteral("00 03 01 F4");
const QString kReadTemps = QStringLiteral("00 03 00 28");

// What becomes of one request the module hears.
struct LineFault {
    // AnswerLost lets the module carry out the request but drops its reply; Refused sends an
    // exception without the module seeing the request. A write therefore changes the module in the
    // first case and not in the second.
    enum Kind { None, AnswerLost, Refused };
    Kind kind = None;
    // The requests that begin with this hex text, and which of them (from 1).
    QString prefix;
    // Counts only requests that match the prefix: with the offsets' read prefix and 2, the first
    // such read is answered and the second is hit.
    int occurrence = 1;
};

// The simulator's module on COM1 at 9600 in virtual time, following its time course, answering
// 5 ms after each request; the poller and the runner on the reply cycle.
struct Bench {
    // The peer is installed before the port opens and the result handlers are connected before a
    // test can start the runner, so no request or signal is missed.
    explicit Bench(const ModuleModel::Options& options, LineFault fault = {})
        : model(options), fault(std::move(fault)), serial(clock), commTimer(clock), Timer1(clock),
          deadline(clock) {
        serial.addPorts({1});
        Timer1.setInterval(ReplyCycle::kReplyDelayMs);
        comm.InitObject(&commTimer);
        cycle.attach(&comm);
        // Plays the module's end of the line. The last two bytes, the checksum, are cut before
        // logging, so expected texts need not carry one.
        serial.setPeer(1, [this](int at, int, const QByteArray& written) {
            const QString text = Module1::GetHEXString(written.left(written.size() - 2));
            heard.append(text);
            // Brings the model to the present before it answers; otherwise a settling channel
            // would report the temperature of an earlier moment.
            model.advanceTo(clock.now());
            // The counter comes last in the chain, so it rises only for requests with the right
            // prefix. Plain `fault` would name the constructor's parameter here, hence `this->`.
            const bool chosen = !this->fault.prefix.isEmpty() &&
                                text.startsWith(this->fault.prefix) &&
                                ++seen == this->fault.occurrence;
            if (chosen && this->fault.kind == LineFault::Refused) {
                // A Modbus exception: address 0, the request's function with its top bit set, then
                // code 04. A refused write, function 10, is answered with 00 90 04 and the
                // checksum.
                serial.deliverAfter(at, 5,
                                    Module1::WithCRC(QByteArray(1, '\0') +
                                                     char(written.at(1) | 0x80) + char(0x04)));
                return;
            }
            // The request is handled even when its answer will be dropped, so a write takes effect
            // in the model while the runner hears nothing.
            const QByteArray reply = model.handleRequest(written);
            if (!chosen || this->fault.kind != LineFault::AnswerLost)
                serial.deliverAfter(at, 5, reply);
        });
        comm.OpenComm(1, 9600);
        QObject::connect(&runner, &CalibrationRunner::finished, &runner,
                         [this](const CalibrationResult& r) { result = r; });
        QObject::connect(&runner, &CalibrationRunner::stepChanged, &runner,
                         [this](Step step) { steps.append(step); });
        runner.setLine(QStringLiteral("COM1"), 9600);
    }

    // Runs virtual time until the run has ended, at most ten minutes.
    bool settle() {
        // Steps of 10 ms let the clock stop within 10 ms of the run's end, which keeps later
        // checks on the time meaningful. A run that hangs makes this return false after 60,000
        // steps instead of looping for ever.
        for (int ms = 0; ms < 600000 && runner.isRunning(); ms += 10)
            clock.advance(10);
        return !runner.isRunning();
    }

    QStringList heardStarting(const QString& prefix) const {
        QStringList found;
        for (const QString& text : heard) {
            if (text.startsWith(prefix))
                found.append(text);
        }
        return found;
    }

    // Members are built in this order and destroyed in reverse. The clock comes first because the
    // port, the timers and the poller take it; the runner follows the cycle and poller it is
    // given.
    VirtualClock clock;
    ModuleModel model;
    LineFault fault;
    // Matching requests heard so far, compared with the fault's occurrence.
    int seen = 0;
    QStringList heard;
    ScriptedSerialLibrary serial;
    VirtualTimer commTimer;
    VirtualTimer Timer1;
    VirtualTimer deadline;
    QuietHost host;
    cComm comm{serial, clock};
    ReplyCycle cycle{Timer1, deadline, host};
    Poller poller{cycle, std::make_unique<VirtualTimer>(clock), clock};
    CalibrationRunner runner{cycle, poller, std::make_unique<VirtualTimer>(clock)};
    // Empty until the runner reports its end, so a test can tell "not finished" from any kind of
    // ending.
    std::optional<CalibrationResult> result;
    // Steps in the order announced; the last one shows where a run stopped.
    QList<Step> steps;
};

// Channels 1 to 3 against 0.0, three readings within 0.2 to be stable, 30 s to settle.
CalibrationSettings settings(CalibrationMode mode, QList<int> channels = {1, 2, 3}) {
    // Channel numbers start at 1 and the array at 0. A channel 0 would wrap to a huge index, so
    // callers must pass 1 or more.
    CalibrationSettings s;
    for (int channel : channels)
        s.channels[std::size_t(channel - 1)] = true;
    // Reading count first, then the permitted spread in tenths of a degree: 2 means 0.2.
    s.stability = {3, 2};
    s.settleTimeoutMs = 30000;
    s.mode = mode;
    return s;
}

// Temperatures and offsets are given in thousandths of a degree, while the runner's results are in
// tenths: {1, 500} is 0.5 degrees on CH1 and shows up as 5.0.
ModuleModel::Options module(QList<ModuleModel::ChannelDegrees> temperatures,
                            QList<ModuleModel::ChannelDegrees> offsets = {}) {
    ModuleModel::Options options;
    options.steady = true;
    options.temperatures = std::move(temperatures);
    options.offsets = std::move(offsets);
    return options;
}

// Prints the mean in tenths with one decimal, because a mean of whole tenths can fall between
// them: 5.0 here is 0.5 degrees, not five.
QString measurementSummary(const ChannelMeasurement& m) {
    switch (m.state) {
    case ChannelMeasurement::NotMeasured:
        return QStringLiteral("-");
    case ChannelMeasurement::Stable:
        return QString::number(m.meanTenths, 'f', 1);
    case ChannelMeasurement::Unstable:
        return QStringLiteral("unstable");
    case ChannelMeasurement::Fault:
        return QStringLiteral("fault");
    }
    // Reached only by a state without a case above; the empty text would then make the row's
    // comparison fail.
    return {};
}

QString adjustmentSummary(Adjustment a) {
    switch (a) {
    case Adjustment::NotTouched:
        return QStringLiteral("untouched");
    case Adjustment::WrittenAndVerified:
        return QStringLiteral("verified");
    case Adjustment::OutOfRange:
        return QStringLiteral("out-of-range");
    case Adjustment::Restored:
        return QStringLiteral("restored");
    case Adjustment::NotVerified:
        return QStringLiteral("unverified");
    }
    return {};
}

// Keeps an offset that was never learned apart from one known to be 0.
QString optionalTenths(std::optional<int> tenths) {
    return tenths ? QString::number(*tenths) : QStringLiteral("?");
}

// "CH1 found 5.0 offset 0->-5 verified left 0.0", one per channel, in tenths.
QStringList summary(const CalibrationResult& result) {
    // The first `arg` fills %1 and the second call fills %2 to %6 in one pass, so its five texts
    // must stay in the order of the markers.
    QStringList lines;
    for (const ChannelCalibration& c : result.channels)
        lines.append(QStringLiteral("CH%1 found %2 offset %3->%4 %5 left %6")
                         .arg(c.channel)
                         .arg(measurementSummary(c.asFound), optionalTenths(c.offsetBeforeTenths),
                              optionalTenths(c.offsetAfterTenths), adjustmentSummary(c.adjustment),
                              measurementSummary(c.asLeft)));
    return lines;
}

} // namespace

// QTest keeps table columns as variants, which these declarations let the types be stored in.
Q_DECLARE_METATYPE(ModuleModel::Options)
Q_DECLARE_METATYPE(CalibrationSettings)
Q_DECLARE_METATYPE(LineFault)
Q_DECLARE_METATYPE(CalibrationResult::Ending)

class tst_calibrationrunner : public QObject {
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void cancelAtEachStep_data();
    void cancelAtEachStep();
    void portClosedWhileWaiting();
    void leavesThePollerAsItFoundIt();
    void reportsProgressPerPoll();
    void refusesUnusableSettings();
    void resultAsJson();
};

// A row holds the simulated module, the settings, one line fault and the complete outcome.
// Comparing the writes as well as the result catches a run that reports correctly but sent
// something wrong, or sent it twice.
void tst_calibrationrunner::run_data() {
    QTest::addColumn<ModuleModel::Options>("options");
    QTest::addColumn<CalibrationSettings>("settings");
    QTest::addColumn<LineFault>("fault");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<bool>("passed");
    // The offsets every write of the run sent, CH1 first, in tenths.
    QTest::addColumn<QStringList>("writes");

    // Tolerance is left at its default, which the JSON test expects to be 1.0 degree; it decides
    // the pass column below.
    const auto check = settings(CalibrationMode::CheckOnly);
    const auto adjust = settings(CalibrationMode::CheckAndAdjust);
    // CH1 reads 0.5, CH2 reads 0.7 (-0.3 true, offset 1.0), CH3 reads true.
    const auto offBy = module({{1, 500}, {2, -300}, {3, 0}}, {{2, 1000}});
    // Function 10 writes eight registers, sixteen (hex 10) data bytes, from 01 F4. The new offset
    // is the old one minus the error: CH1 0 - 5 = -5, sent as FF FB; CH2 10 - 7 = 3, sent as 00
    // 03. The other channels travel in the same request with the offsets they already had.
    const QString writeFixed =
        QStringLiteral("00 10 01 F4 00 08 10 FF FB 00 03 00 00 00 00 00 00 00 00 00 00 00 00");

    // Passes although CH1 and CH2 are off, since 0.5 and 0.7 lie within the tolerance. The offset
    // afterwards is "?" because it is learned from a read-back, and without a write there is none.
    QTest::newRow("check only: nothing written")
        << offBy << check << LineFault{} << Ending::Completed
        << QStringList{"CH1 found 5.0 offset 0->? untouched left -",
                       "CH2 found 7.0 offset 10->? untouched left -",
                       "CH3 found 0.0 offset 0->? untouched left -"}
        << true << QStringList{};
    // CH3 has an offset afterwards though it was not adjusted: the read-back covers the unchanged
    // channels too. It gets no as-left measurement, as its reading was not altered.
    QTest::newRow("adjusted to read true, CH3 needs nothing")
        << offBy << adjust << LineFault{} << Ending::Completed
        << QStringList{"CH1 found 5.0 offset 0->-5 verified left 0.0",
                       "CH2 found 7.0 offset 10->3 verified left 0.0",
                       "CH3 found 0.0 offset 0->0 untouched left -"}
        << true << QStringList{writeFixed};

    // Found at 7 tenths, CH1 gets -7; fully settled it would read 5 - 7 = -2, and the remaining
    // tail lifts that. A mean of -1.3 comes from whole tenths such as -1, -1 and -2, which sum to
    // -4 over three readings.
    ModuleModel::Options settling = module({{1, 500}});
    settling.settles = {{1, 2000}};
    // Stable by the rule once the approach has slowed to 0.2 over three readings, 0.7 above
    // its value: the tail left after the adjustment is well within the tolerance.
    QTest::newRow("settling from the module's temperature")
        << settling << settings(CalibrationMode::CheckAndAdjust, {1}) << LineFault{}
        << Ending::Completed << QStringList{"CH1 found 7.0 offset 0->-7 verified left -1.3"} << true
        << QStringList{"00 10 01 F4 00 08 10 FF F9 00 00 00 00 00 00 00 00 00 00 00 00 00 00"};

    // Noise keeps CH1 outside the permitted spread until the settling time runs out. That is a
    // finding, not a failed request, so the run still ends as completed but does not pass; CH2
    // needs no change, so nothing is written.
    ModuleModel::Options noisy = module({{1, 500}, {2, 0}});
    noisy.noises = {{1, 1000}};
    QTest::newRow("never stable: not adjusted")
        << noisy << settings(CalibrationMode::CheckAndAdjust, {1, 2}) << LineFault{}
        << Ending::Completed
        << QStringList{"CH1 found unstable offset 0->? untouched left -",
                       "CH2 found 0.0 offset 0->? untouched left -"}
        << false << QStringList{};

    // The faulty channel does not hold up its neighbour: CH2 is adjusted by -4, sent as FF FC,
    // while CH1's old offset 0 goes out unchanged in the same write.
    ModuleModel::Options faulty = module({{2, 400}});
    faulty.faultChannel = 1;
    QTest::newRow("fault: reported, never adjusted")
        << faulty << settings(CalibrationMode::CheckAndAdjust, {1, 2}) << LineFault{}
        << Ending::Completed
        << QStringList{"CH1 found fault offset 0->0 untouched left -",
                       "CH2 found 4.0 offset 0->-4 verified left 0.0"}
        << false
        << QStringList{"00 10 01 F4 00 08 10 00 00 FF FC 00 00 00 00 00 00 00 00 00 00 00 00"};

    // CH1 reads 13.0 - 0.2 = 12.8, so reading true would take an offset of -2 - 128 = -130 tenths,
    // which is rejected. Its old -2 must still be sent, as FF FE, because the write spans all
    // eight channels; a 0 there would wipe it.
    QTest::newRow("out of the offset range: not written")
        << module({{1, 13000}, {2, 500}}, {{1, -200}})
        << settings(CalibrationMode::CheckAndAdjust, {1, 2}) << LineFault{} << Ending::Completed
        << QStringList{"CH1 found 128.0 offset -2->-2 out-of-range left -",
                       "CH2 found 5.0 offset 0->-5 verified left 0.0"}
        << false
        << QStringList{"00 10 01 F4 00 08 10 FF FE FF FB 00 00 00 00 00 00 00 00 00 00 00 00"};

    // With no answer the runner cannot know whether the module took the offsets, so the two
    // channels being changed are unverified and their new offsets unknown. The single expected
    // write shows that it is not repeated.
    QTest::newRow("the write's answer lost: written, not verified")
        << offBy << adjust << LineFault{LineFault::AnswerLost, kWriteOffsets}
        << Ending::RequestFailed
        << QStringList{"CH1 found 5.0 offset 0->? unverified left -",
                       "CH2 found 7.0 offset 10->? unverified left -",
                       "CH3 found 0.0 offset 0->? untouched left -"}
        << false << QStringList{writeFixed};
    // An exception, unlike silence, says that the write was not carried out, so the channels count
    // as untouched rather than unverified.
    QTest::newRow("the write refused: nothing changed")
        << offBy << adjust << LineFault{LineFault::Refused, kWriteOffsets} << Ending::RequestFailed
        << QStringList{"CH1 found 5.0 offset 0->? untouched left -",
                       "CH2 found 7.0 offset 10->? untouched left -",
                       "CH3 found 0.0 offset 0->? untouched left -"}
        << false << QStringList{writeFixed};
    // The first read of the offsets is the run's own at the start.
    QTest::newRow("the read-back lost: written, not verified")
        << offBy << adjust << LineFault{LineFault::AnswerLost, kReadOffsets, 2}
        << Ending::RequestFailed
        << QStringList{"CH1 found 5.0 offset 0->? unverified left -",
                       "CH2 found 7.0 offset 10->? unverified left -",
                       "CH3 found 0.0 offset 0->? untouched left -"}
        << false << QStringList{writeFixed};
    // One poll succeeds before the loss, but stability takes three readings, so no channel has a
    // measurement yet. The offsets are known, having been read before polling began.
    QTest::newRow("a poll's reply lost while found: ends, nothing written")
        << offBy << adjust << LineFault{LineFault::AnswerLost, kReadTemps, 2}
        << Ending::RequestFailed
        << QStringList{"CH1 found - offset 0->? untouched left -",
                       "CH2 found - offset 10->? untouched left -",
                       "CH3 found - offset 0->? untouched left -"}
        << false << QStringList{};
    // This read precedes that of the offsets, so even the offsets before the run stay unknown.
    QTest::newRow("an exception to the first read: nothing known")
        << offBy << adjust << LineFault{LineFault::Refused, QStringLiteral("00 03 00 01")}
        << Ending::RequestFailed
        << QStringList{"CH1 found - offset ?->? untouched left -",
                       "CH2 found - offset ?->? untouched left -",
                       "CH3 found - offset ?->? untouched left -"}
        << false << QStringList{};

    // Reading = true - offset: -0.5 on CH1 moves it from 0.5 to 1.0.
    ModuleModel::Options reversed = module({{1, 500}, {2, 0}});
    // Lowering the offset now raises the reading, so the usual correction doubles CH1's error from
    // 5 to 10 tenths.
    reversed.offsetSign = -1;
    const QString writeReversed =
        QStringLiteral("00 10 01 F4 00 08 10 FF FB 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // The restore sends the offsets read at the start, here all zero, not a newly computed
    // correction.
    const QString writeRestore =
        QStringLiteral("00 10 01 F4 00 08 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // The as-left value is the one that led to the restore, taken with -0.5 in force; it is not
    // measured again after the offset has gone back to 0.
    QTest::newRow("reverse-acting module: the offset restored")
        << reversed << settings(CalibrationMode::CheckAndAdjust, {1, 2}) << LineFault{}
        << Ending::Completed
        << QStringList{"CH1 found 5.0 offset 0->0 restored left 10.0",
                       "CH2 found 0.0 offset 0->0 untouched left -"}
        << false << QStringList{writeReversed, writeRestore};
    // The second write is the restore. Its outcome is unknown, so the result keeps -5, the last
    // offset actually read back, although the simulated module has already taken the 0.
    QTest::newRow("reverse-acting module, the restore's answer lost")
        << reversed << settings(CalibrationMode::CheckAndAdjust, {1, 2})
        << LineFault{LineFault::AnswerLost, kWriteOffsets, 2} << Ending::RequestFailed
        << QStringList{"CH1 found 5.0 offset 0->-5 unverified left 10.0",
                       "CH2 found 0.0 offset 0->0 untouched left -"}
        << false << QStringList{writeReversed, writeRestore};
}

// Each row gets a new bench, so registers, fault count and virtual time do not carry over.
void tst_calibrationrunner::run() {
    QFETCH(ModuleModel::Options, options);
    QFETCH(CalibrationSettings, settings);
    QFETCH(LineFault, fault);
    QFETCH(Ending, ending);
    QFETCH(QStringList, channels);
    QFETCH(bool, passed);
    QFETCH(QStringList, writes);

    Bench b(options, fault);
    QVERIFY(b.runner.start(settings));
    QVERIFY(b.runner.isRunning());
    QVERIFY(b.settle());
    QVERIFY(b.result);
    QCOMPARE(b.result->ending, ending);
    QCOMPARE(summary(*b.result), channels);
    QCOMPARE(b.result->passed(), passed);
    QCOMPARE(b.heardStarting(kWriteOffsets), writes);
    // Failure details accompany a failed request and no other ending in this table, so a caller
    // may take their presence as that sign.
    QCOMPARE(b.result->failure.has_value(), ending == Ending::RequestFailed);
    QCOMPARE(b.result->port, QStringLiteral("COM1"));
    // Each step said once, as it begins.
    QVERIFY(std::adjacent_find(b.steps.begin(), b.steps.end()) == b.steps.end());
    QVERIFY(!b.poller.isRunning());
    // Nothing goes out once the run has ended.
    const qsizetype heard = b.heard.size();
    // Timers fire only as the clock moves; without this step a leftover poll or timeout could not
    // show itself as another request.
    b.clock.advance(10000);
    QCOMPARE(b.heard.size(), heard);
}

// The later the cancel, the more of the line is filled in: first the offset before, then the
// as-found mean, then the verified offset. What was in doubt at that moment must be reported as
// unverified.
void tst_calibrationrunner::cancelAtEachStep_data() {
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("channel");

    QTest::newRow("reading the module")
        << false << Step::ReadingModule << "CH1 found - offset ?->? untouched left -";
    QTest::newRow("as found") << false << Step::AsFound
                              << "CH1 found - offset 0->? untouched left -";
    // The write is already on its way when the cancel comes, so the module may or may not hold the
    // new offset; untouched would be a false assurance.
    QTest::newRow("writing") << false << Step::Writing
                             << "CH1 found 5.0 offset 0->? unverified left -";
    QTest::newRow("reading back") << false << Step::ReadingBack
                                  << "CH1 found 5.0 offset 0->? unverified left -";
    // The read-back has already confirmed -5, so cancelling here loses only the as-left
    // measurement.
    QTest::newRow("as left") << false << Step::AsLeft
                             << "CH1 found 5.0 offset 0->-5 verified left -";
    // Needs the reverse-acting module, since a restore happens only after an adjustment has made
    // the reading worse.
    QTest::newRow("restoring") << true << Step::Restoring
                               << "CH1 found 5.0 offset 0->-5 unverified left 10.0";
}

// Cancelled as the operator would, a moment after the step began: the run ends at once and
// says what it left.
void tst_calibrationrunner::cancelAtEachStep() {
    QFETCH(bool, reversed);
    QFETCH(Step, step);
    QFETCH(QString, channel);

    ModuleModel::Options options = module({{1, 500}});
    options.offsetSign = reversed ? -1 : 1;
    Bench b(options);
    // Cancelling 1 ms later, not inside the handler, lets the runner finish starting its step, yet
    // comes before the module's answer at 5 ms, so the step is caught with its request unanswered.
    QObject::connect(&b.runner, &CalibrationRunner::stepChanged, &b.runner, [&b, step](Step now) {
        if (now == step)
            b.clock.schedule(1, &b.runner, [&b] { b.runner.cancel(); });
    });
    QVERIFY(b.runner.start(settings(CalibrationMode::CheckAndAdjust, {1})));
    QVERIFY(b.settle());
    // No further step may be announced after the cancel, not even one to put an offset back.
    QCOMPARE(b.steps.last(), step);
    QCOMPARE(b.result->ending, Ending::Cancelled);
    QCOMPARE(summary(*b.result), QStringList{channel});
    QVERIFY(!b.result->passed());
    QVERIFY(!b.poller.isRunning());
    const qsizetype heard = b.heard.size();
    b.clock.advance(10000);
    QCOMPARE(b.heard.size(), heard);
}

// The port closed by the window while the run waits for the as-left readings.
void tst_calibrationrunner::portClosedWhileWaiting() {
    Bench b(module({{1, 500}}));
    QObject::connect(&b.runner, &CalibrationRunner::stepChanged, &b.runner, [&b](Step now) {
        // At 1.5 s the offset has been verified but the three as-left readings are not yet
        // complete, so the run is still waiting when the port goes.
        if (now == Step::AsLeft)
            b.clock.schedule(1500, &b.runner, [&b] {
                // The port is closed first and the cycle cleared after it; the run must then end
                // by itself as closed, without waiting for its settling limit.
                b.comm.CloseComm();
                b.cycle.clear();
            });
    });
    QVERIFY(b.runner.start(settings(CalibrationMode::CheckAndAdjust, {1})));
    QVERIFY(b.settle());
    QCOMPARE(b.result->ending, Ending::PortClosed);
    QCOMPARE(summary(*b.result), QStringList{"CH1 found 5.0 offset 0->-5 verified left -"});
    QVERIFY(!b.poller.isRunning());
}

// The window's continuous reading goes on after a run (its readings were the run's), at its own
// period.
void tst_calibrationrunner::leavesThePollerAsItFoundIt() {
    Bench b(module({{1, 500}}));
    // A period far longer than the run could use, so that both borrowing a faster one and giving
    // this one back can be seen.
    b.poller.setPeriodMs(60000);
    b.poller.start();
    b.clock.advance(2500);
    QVERIFY(b.runner.start(settings(CalibrationMode::CheckAndAdjust, {1})));
    QVERIFY(b.settle());
    QCOMPARE(b.result->ending, Ending::Completed);
    QVERIFY(b.poller.isRunning());
    QCOMPARE(b.poller.periodMs(), 60000);
    // Ten readings a minute apart would never settle within the limit.
    QVERIFY(b.result->endedAt.isValid());
    // The time includes the 2.5 s before the start. At one reading a minute even two readings
    // would overrun 20 s, so the run must have polled at a shorter period.
    QVERIFY(b.clock.now() < 20000);
    QCOMPARE(summary(*b.result), QStringList{"CH1 found 5.0 offset 0->-5 verified left 0.0"});
    // A poll that began before the write does not count as left: the module read 0.5 then.
    QCOMPARE(b.heardStarting(kWriteOffsets).size(), 1);
}

// What the dialog's live table shows of each poll.
void tst_calibrationrunner::reportsProgressPerPoll() {
    ModuleModel::Options options = module({{1, 500}, {2, 0}});
    options.faultChannel = 2;
    Bench b(options);
    QList<CalibrationRunner::ChannelProgress> shown;
    QObject::connect(&b.runner, &CalibrationRunner::channelProgress, &b.runner,
                     [&shown](const CalibrationRunner::ChannelProgress& p) { shown.append(p); });
    QVERIFY(b.runner.start(settings(CalibrationMode::CheckOnly, {1, 2})));
    QVERIFY(b.settle());
    // Three polls with two channels each: CH1 is at indexes 0, 2 and 4, CH2 at 1, 3 and 5. A fault
    // is reported poll by poll as well.
    QCOMPARE(shown.size(), 6);
    const CalibrationRunner::ChannelProgress& first = shown.at(0);
    QCOMPARE(first.channel, 1);
    QCOMPARE(first.latestTenths, qint16(5));
    QCOMPARE(first.readings, 1);
    QVERIFY(!first.stable);
    // The error is the reading minus the reference, 5 - 0 tenths; a faulty channel has none, which
    // differs from an error of 0.
    QCOMPARE(first.errorTenths, 5.0);
    const CalibrationRunner::ChannelProgress& fault = shown.at(1);
    QCOMPARE(fault.channel, 2);
    QVERIFY(fault.fault);
    QVERIFY(!fault.errorTenths);
    const CalibrationRunner::ChannelProgress& last = shown.at(4);
    QCOMPARE(last.readings, 3);
    QCOMPARE(last.spreadTenths, 0);
    QVERIFY(last.stable);
    QCOMPARE(b.steps, (QList<Step>{Step::ReadingModule, Step::AsFound}));
}

void tst_calibrationrunner::refusesUnusableSettings() {
    Bench b(module({}));
    // Without a channel there is nothing to calibrate; the same settings are refused both by the
    // separate check and by the start itself.
    CalibrationSettings none = settings(CalibrationMode::CheckOnly, {});
    QVERIFY(CalibrationRunner::settingsProblem(none));
    QVERIFY(!b.runner.start(none));
    CalibrationSettings one = settings(CalibrationMode::CheckOnly, {1});
    // A single reading has no spread to judge, so a count of 1 is refused.
    one.stability.count = 1;
    QVERIFY(!b.runner.start(one));
    // A refused start must leave no timer behind that would send a request later, nor report a
    // result.
    b.clock.advance(5000);
    QVERIFY(b.heard.isEmpty());
    QVERIFY(!b.result);

    // The refusals above leave the runner usable. Once it is running, a second start is turned
    // away even with good settings.
    one.stability.count = 3;
    QVERIFY(b.runner.start(one));
    QVERIFY(!b.runner.start(one));
}

// The keys the record's data file and `qx40ctl calibrate --json` share, with the profile file's
// way of writing degrees.
void tst_calibrationrunner::resultAsJson() {
    ModuleModel::Options options = module({{1, 500}, {2, -300}}, {{2, 1000}});
    options.faultChannel = 3;
    Bench b(options);
    // Gives CH2 a sensor type other than its neighbours' default, so the type checked below must
    // come from CH2's own register.
    b.model.setReg(ModuleModel::kSensorType + 1, 1);
    QVERIFY(b.runner.start(settings(CalibrationMode::CheckAndAdjust)));
    QVERIFY(b.settle());
    const QJsonObject json = calibrationResultJson(*b.result);
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    // Checked in the text because a comparison of doubles tolerates tiny differences: 3 * 0.1
    // would be written as 0.30000000000000004.
    QVERIFY2(text.contains("\"offset_after\":0.3"), text.constData());
    // The module's offsets as first read, in degrees and for all eight channels; CH2 shows 1 here
    // although it ends at 0.3.
    QVERIFY2(text.contains("\"offsets\":[0,1,0,0,0,0,0,0]"), text.constData());
    QCOMPARE(json.value("format").toInt(), kCalibrationFormat);
    QVERIFY(json.value("tool").toString().startsWith(QStringLiteral("qx40tool ")));
    QCOMPARE(json.value("mode").toString(), QStringLiteral("adjust"));
    QCOMPARE(json.value("ending").toString(), QStringLiteral("completed"));
    QVERIFY(json.value("failure").isNull());
    // CH3's fault alone fails the whole, though CH1 and CH2 pass.
    QCOMPARE(json.value("passed").toBool(), false);
    QCOMPARE(json.value("port").toString(), QStringLiteral("COM1"));
    QCOMPARE(json.value("module").toObject().value("baud").toInt(), 9600);
    QCOMPARE(json.value("stability").toObject().value("span").toDouble(), 0.2);
    QCOMPARE(QDateTime::fromString(json.value("started_at").toString(), Qt::ISODateWithMs),
             b.result->startedAt);

    const QJsonArray channels = json.value("channels").toArray();
    QCOMPARE(channels.size(), 3);
    const QJsonObject ch2 = channels.at(1).toObject();
    QCOMPARE(ch2.value("channel").toString(), QStringLiteral("CH2"));
    QCOMPARE(ch2.value("type").toString(), QStringLiteral("J"));
    QCOMPARE(ch2.value("reference").toDouble(), 0.0);
    QCOMPARE(ch2.value("tolerance").toDouble(), 1.0);
    QCOMPARE(ch2.value("offset_before").toDouble(), 1.0);
    QCOMPARE(ch2.value("adjustment").toString(), QStringLiteral("written_and_verified"));
    const QJsonObject found = ch2.value("as_found").toObject();
    QCOMPARE(found.value("state").toString(), QStringLiteral("stable"));
    QCOMPARE(found.value("reading").toDouble(), 0.7);
    QCOMPARE(found.value("error").toDouble(), 0.7);
    // Within tolerance as found, yet still adjusted: passing does not spare a channel the
    // correction.
    QCOMPARE(found.value("passed").toBool(), true);
    QCOMPARE(ch2.value("as_left").toObject().value("reading").toDouble(), 0.0);
    QCOMPARE(ch2.value("passed").toBool(), true);

    const QJsonObject ch3 = channels.at(2).toObject();
    QCOMPARE(ch3.value("as_found").toObject().value("state").toString(), QStringLiteral("fault"));
    QVERIFY(ch3.value("as_found").toObject().value("reading").isNull());
    // Null, not false: a faulty channel was never measured, so it has no verdict of its own even
    // though the run as a whole does not pass.
    QVERIFY(ch3.value("passed").isNull());
    QCOMPARE(ch3.value("as_left").toObject().value("state").toString(),
             QStringLiteral("not_measured"));
}

// Runs without a GUI application, so the test needs no display; the timers are virtual.
QTEST_GUILESS_MAIN(tst_calibrationrunner)
#include "tst_calibrationrunner.moc"
