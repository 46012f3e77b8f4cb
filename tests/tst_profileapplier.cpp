#include "platform/timer.h"
#include "profiles/profileapplier.h"
#include "protocol/codec.h"
#include "protocol/offsets.h"
#include "protocol/sensortypes.h"
#include "serial/ccomm.h"
#include "sim/modulemodel.h"
#include "support/scriptedserial.h"
#include "support/virtualtime.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(RequestOutcome::Kind)
Q_DECLARE_METATYPE(QVector<WriteState>)

namespace {

// A reply cycle in virtual time on a scripted line, with the module model behind port 1
// answering at its own rate; the replies to the requests numbered in `dropped` (from 1, as the
// module hears them) go missing.
struct ModuleLine : QObject, ReplyCycleHost {
    explicit ModuleLine(ModuleModel::Options options = {}) : model(options) {
        serial.addPorts({1});
        serial.setPeer(1, [this](int port, int baud, const QByteArray& written) {
            if (baud != model.baudRate())
                return;
            const QByteArray reply = model.handleRequest(written);
            if (!reply.isEmpty() && !dropped.contains(model.requestsHeard()))
                serial.deliverAfter(port, 5, reply);
        });
        timer1->setInterval(ReplyCycle::kReplyDelayMs);
        comm.InitObject(poll.get());
        cycle.attach(&comm);
        comm.OpenComm(1, 9600);
    }

    bool AllowMonitor() const override { return false; }
    void AddMonitor(const QString&) override {}
    void showInformation(const QString&) override {}
    void decodeReply(int, const QByteArray&, float&) override {}

    // Starts the applier and runs virtual time until it reports, at most a minute.
    std::optional<ProfileApplier::Report> run(const std::function<void()>& start) {
        std::optional<ProfileApplier::Report> report;
        connect(&applier, &ProfileApplier::finished, this,
                [&report](const ProfileApplier::Report& done) { report = done; });
        start();
        for (int ms = 0; ms < 60000 && !report; ms += 10)
            clock.advance(10);
        return report;
    }
    // The hex command texts written, in order.
    QStringList written() const {
        QStringList texts;
        for (const ScriptedSerialLibrary::Write& write : serial.writes(1))
            texts << Module1::GetHEXString(write.bytes.chopped(2));
        return texts;
    }

    VirtualClock clock;
    ScriptedSerialLibrary serial{clock};
    VirtualPlatform platform{clock, serial};
    std::unique_ptr<Timer> poll = platform.createTimer();
    std::unique_ptr<Timer> timer1 = platform.createTimer();
    std::unique_ptr<Timer> deadline = platform.createTimer();
    cComm comm{serial, clock};
    ReplyCycle cycle{*timer1, *deadline, *this};
    ProfileApplier applier{cycle};
    ModuleModel model;
    QList<int> dropped;
};

// Types K, J, R, … and offsets 0.0, 0.1, … 0.7, at station address 7 and 9600 bit/s.
ModuleProfile cabinetProfile() {
    ModuleProfile profile;
    profile.stationAddress = 7;
    for (int i = 0; i < kChannelCount; ++i) {
        profile.typeCodes[i] = i;
        profile.offsetTenths[i] = qint16(i);
    }
    return profile;
}

QString canonical(const QString& hexCommandText) {
    return Module1::GetHEXString(Module1::GetByteArrForHexString(hexCommandText, " ").value());
}

QStringList configurationReadTexts() {
    QStringList texts;
    for (const ConfigurationRead& read : configurationReads())
        texts << canonical(read.request);
    return texts;
}

QVector<FieldOutcome> outcomesOf(const ProfileApplier::Report& report, ProfileField::Kind kind) {
    QVector<FieldOutcome> outcomes;
    for (const FieldResult& result : report.results) {
        if (result.field.kind == kind)
            outcomes << result.outcome;
    }
    return outcomes;
}

QVector<FieldOutcome> eight(FieldOutcome first, FieldOutcome rest) {
    QVector<FieldOutcome> outcomes(kChannelCount, rest);
    outcomes[0] = first;
    return outcomes;
}

} // namespace

// The apply sequence in virtual time: reads, writes one at a time, read-back, the verdict.
class tst_profileapplier : public QObject {
    Q_OBJECT
private slots:
    void appliesAndVerifies();
    void dryRunWritesNothing();
    void stopsAtTheFirstUnansweredRequest_data();
    void stopsAtTheFirstUnansweredRequest();
    void baudWrittenBeforeTheReadBack();
};

void tst_profileapplier::appliesAndVerifies() {
    ModuleLine line;
    const ModuleProfile profile = cabinetProfile();
    const auto report = line.run([&] { line.applier.apply(profile, {}); });
    QVERIFY(report);
    QVERIFY(!report->failure);
    // Reads, the types in one request and the offsets in another, the same reads again; the
    // address is left out unless asked for.
    const QVector<int> types(profile.typeCodes.begin(), profile.typeCodes.end());
    const QVector<qint16> offsets(profile.offsetTenths.begin(), profile.offsetTenths.end());
    const QStringList writes = {canonical(*SensorTypes::writeAllRequest(types)),
                                canonical(Offsets::writeAllRequest(offsets))};
    QCOMPARE(line.written(), configurationReadTexts() + writes + configurationReadTexts());
    QCOMPARE(report->states, (QVector{WriteState::Acknowledged, WriteState::Acknowledged}));
    QCOMPARE(outcomesOf(*report, ProfileField::Type),
             eight(FieldOutcome::Same, FieldOutcome::WrittenVerified));
    QCOMPARE(outcomesOf(*report, ProfileField::Offset),
             eight(FieldOutcome::Same, FieldOutcome::WrittenVerified));
    QCOMPARE(outcomesOf(*report, ProfileField::StationAddress), QVector{FieldOutcome::NotWritten});
    QCOMPARE(outcomesOf(*report, ProfileField::Baud), QVector{FieldOutcome::Same});
    for (int i = 0; i < kChannelCount; ++i) {
        QCOMPARE(line.model.reg(ModuleModel::kSensorType + i), quint16(i));
        QCOMPARE(line.model.reg(ModuleModel::kOffset + i), quint16(i));
    }
    QCOMPARE(line.model.reg(ModuleModel::kStationAddress), quint16(1));

    // The module now holds the profile: the next apply only reads.
    const int sent = int(line.written().size());
    const auto again = line.run([&] { line.applier.apply(profile, {}); });
    QVERIFY(again && again->plan.isEmpty());
    QCOMPARE(line.written().size(), sent + 2 * configurationReads().size());
}

void tst_profileapplier::dryRunWritesNothing() {
    ModuleLine line;
    const auto report = line.run([&] {
        line.applier.apply(cabinetProfile(), {true, false}, true);
    });
    QVERIFY(report && !report->failure);
    QCOMPARE(report->plan.size(), 3);
    QCOMPARE(line.written(), configurationReadTexts());
    QVERIFY(report->results.isEmpty());
}

void tst_profileapplier::stopsAtTheFirstUnansweredRequest_data() {
    QTest::addColumn<QList<int>>("dropped");
    QTest::addColumn<QList<int>>("exceptionAt");
    QTest::addColumn<RequestOutcome::Kind>("failure");
    QTest::addColumn<int>("failedRequest");
    QTest::addColumn<QVector<WriteState>>("states");
    QTest::addColumn<QVector<FieldOutcome>>("types");
    QTest::addColumn<QVector<FieldOutcome>>("offsets");
    const int reads = int(configurationReads().size());
    const auto notWritten = eight(FieldOutcome::Same, FieldOutcome::NotWritten);
    const auto verified = eight(FieldOutcome::Same, FieldOutcome::WrittenVerified);
    // The module took the types but its acknowledgement was lost: the read-back shows them, so
    // they count as written; the offsets were never sent.
    QTest::newRow("types write's reply lost")
        << QList<int>{reads + 1} << QList<int>{} << RequestOutcome::NoReply << reads
        << QVector{WriteState::Failed} << verified << notWritten;
    // An exception reply changes nothing in the module.
    QTest::newRow("offsets write refused")
        << QList<int>{} << QList<int>{reads + 2} << RequestOutcome::Exception << reads + 1
        << QVector{WriteState::Acknowledged, WriteState::Failed} << verified
        << eight(FieldOutcome::Same, FieldOutcome::Failed);
    // Nothing is written on a configuration that was not read whole.
    QTest::newRow("first read refused")
        << QList<int>{} << QList<int>{1} << RequestOutcome::Exception << 0 << QVector<WriteState>{}
        << QVector<FieldOutcome>{} << QVector<FieldOutcome>{};
}

void tst_profileapplier::stopsAtTheFirstUnansweredRequest() {
    QFETCH(QList<int>, dropped);
    QFETCH(QList<int>, exceptionAt);
    QFETCH(RequestOutcome::Kind, failure);
    QFETCH(int, failedRequest);
    QFETCH(QVector<WriteState>, states);
    QFETCH(QVector<FieldOutcome>, types);
    QFETCH(QVector<FieldOutcome>, offsets);
    ModuleModel::Options options;
    options.exceptionAt = exceptionAt;
    ModuleLine line(options);
    line.dropped = dropped;
    const auto report = line.run([&] { line.applier.apply(cabinetProfile(), {}); });
    QVERIFY(report);
    QCOMPARE(report->failure, std::optional(failure));
    QCOMPARE(canonical(report->failedRequest), line.written().at(failedRequest));
    QCOMPARE(report->states, states);
    QCOMPARE(outcomesOf(*report, ProfileField::Type), types);
    QCOMPARE(outcomesOf(*report, ProfileField::Offset), offsets);
    // No write after the one that failed; the read-back follows it.
    const int expectedWrites = states.isEmpty()
                                   ? int(configurationReads().size())
                                   : int(2 * configurationReads().size() + states.size());
    QCOMPARE(line.written().size(), expectedWrites);
}

void tst_profileapplier::baudWrittenBeforeTheReadBack() {
    ModuleLine line;
    ModuleProfile profile = cabinetProfile();
    profile.baud = 19200;
    QVector<int> announced;
    connect(&line.applier, &ProfileApplier::baudWritten, this, [&](int rate) {
        announced << rate;
        // Nothing of the read-back is on its way yet.
        QCOMPARE(line.cycle.pendingCount(), 0);
        line.comm.CloseComm();
        line.comm.OpenComm(1, rate);
    });
    const auto report = line.run([&] { line.applier.apply(profile, {true, true}); });
    QVERIFY(report && !report->failure);
    QCOMPARE(announced, QVector{19200});
    QCOMPARE(line.model.baudRate(), 19200);
    QCOMPARE(outcomesOf(*report, ProfileField::Baud), QVector{FieldOutcome::WrittenVerified});
    QCOMPARE(outcomesOf(*report, ProfileField::StationAddress),
             QVector{FieldOutcome::WrittenVerified});
}

QTEST_GUILESS_MAIN(tst_profileapplier)
#include "tst_profileapplier.moc"
