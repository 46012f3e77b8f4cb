#include "profiles/profileapplier.h"
#include "serial/ccomm.h"
#include "support/profiles.h"
#include "support/scriptedmodule.h"
#include "support/virtualtime.h"

#include <QTest>

namespace {

// The cycle's host without a window, and the pending codes of the answers the runner handed on
// to be shown, as the window's panels decode them.
class CodesHost final : public ReplyCycleHost {
public:
    bool AllowMonitor() const override { return false; }
    void AddMonitor(const QString&) override {}
    void showInformation(const QString& text) override { shown.append(text); }
    void replied(int CurCmd, const RequestOutcome& outcome) {
        if (outcome.kind == RequestOutcome::Answered || outcome.kind == RequestOutcome::LateAnswer)
            decoded.append(CurCmd);
    }
    QList<int> decoded;
    QStringList shown;
};

using Fault = ScriptedModule::Fault;

// The reply cycle on a scripted line with COM1 open at 9600 and the runner on top.
struct Bench {
    Bench() : serial(clock), poll(clock), Timer1(clock), deadline(clock) {
        serial.addPorts({1});
        Timer1.setInterval(ReplyCycle::kReplyDelayMs);
        comm.InitObject(&poll);
        cycle.attach(&comm);
        QObject::connect(
            &applier, &ProfileApplier::replied, &applier,
            [this](int CurCmd, const RequestOutcome& outcome) { host.replied(CurCmd, outcome); });
        comm.OpenComm(1, 9600);
        QObject::connect(&applier, &ProfileApplier::readFinished, &applier,
                         [this](const ModuleSnapshot& s) { snapshot = s; });
        QObject::connect(&applier, &ProfileApplier::confirmationNeeded, &applier,
                         [this](const ModuleProfile&, const ModuleReading& current) {
                             asked = current;
                             if (answer)
                                 applier.confirm(*answer);
                             else
                                 applier.cancel();
                         });
        QObject::connect(&applier, &ProfileApplier::applyFinished, &applier,
                         [this](const ApplyReport& r) { report = r; });
    }

    // Runs virtual time until the runner is idle, at most a minute.
    bool settle() {
        for (int ms = 0; ms < 60000 && applier.isBusy(); ms += 10)
            clock.advance(10);
        return !applier.isBusy();
    }

    VirtualClock clock;
    ScriptedSerialLibrary serial;
    VirtualTimer poll;
    VirtualTimer Timer1;
    VirtualTimer deadline;
    CodesHost host;
    cComm comm{serial, clock};
    ReplyCycle cycle{Timer1, deadline, host};
    ScriptedModule module{serial};
    ProfileApplier applier{cycle};

    // How confirmationNeeded is answered; none cancels.
    std::optional<ApplyOptions> answer = ApplyOptions{};
    std::optional<ModuleReading> asked;
    std::optional<ModuleSnapshot> snapshot;
    std::optional<ApplyReport> report;
};

const QString kReadAddress = QStringLiteral("00 03 00 01 00 01");
const QString kReadBaud = QStringLiteral("00 03 00 03 00 01");
const QString kReadTypes = QStringLiteral("00 03 02 58 00 08");
const QString kReadOffsets = QStringLiteral("00 03 01 F4 00 08");
const QStringList kReadAll = {kReadAddress, kReadBaud, kReadTypes, kReadOffsets};
const QString kWriteTypes =
    QStringLiteral("00 10 02 58 00 08 10 00 00 00 00 00 01 00 00 00 07 00 00 00 00 00 00");
const QString kWriteOffsets =
    QStringLiteral("00 10 01 F4 00 08 10 00 0F 00 00 FF FD 00 00 00 00 00 00 00 00 00 7F");
const QString kWriteAddress = QStringLiteral("00 06 00 01 00 07");
const QString kWriteBaud = QStringLiteral("00 06 00 03 00 06");

// "key=outcome" of every field, in the profile's order, for the fields whose outcome is not
// "相同".
QString outcomes(const ApplyReport& report) {
    QStringList parts;
    for (const FieldResult& result : report.results) {
        if (result.outcome != FieldOutcome::Same)
            parts.append(fieldKey(result.field) + u'=' + outcomeText(result.outcome));
    }
    return parts.join(u' ');
}

QString allOf(const char* kind, const QString& outcome) {
    QStringList parts;
    for (int channel = 1; channel <= kChannelCount; ++channel)
        parts.append(
            QStringLiteral("%1.CH%2=%3").arg(QLatin1String(kind)).arg(channel).arg(outcome));
    return parts.join(u' ');
}

// The channels whose value differs from the module's start: CH3 and CH5 types, CH1, CH3 and
// CH8 offsets.
QString changed(const QString& types, const QString& offsets) {
    return QStringLiteral("types.CH3=%1 types.CH5=%1 offsets.CH1=%2 offsets.CH3=%2 offsets.CH8=%2")
        .arg(types, offsets);
}

} // namespace

Q_DECLARE_METATYPE(ApplyOptions)

class tst_profileapplier : public QObject {
    Q_OBJECT
private slots:
    void readsTheModuleWhole();
    void apply_data();
    void apply();
    void stopsAtTheFirstUnansweredRequest_data();
    void stopsAtTheFirstUnansweredRequest();
    void lateAnswerShownAfterTheFailure();
    void baudVerifiedAtTheNewRate();
    void cancelledAtTheConfirmationWritesNothing();
    void queueEmptiedMidApply();
    void texts();
};

// The configuration and then the temperatures, each under its panel's own read code so the
// window's controls show them.
void tst_profileapplier::readsTheModuleWhole() {
    Bench b;
    b.module.model.setReg(ModuleModel::kStationAddress, 300);
    b.module.model.setReg(ModuleModel::kOffset + 2, quint16(-3));
    b.module.model.setReg(ModuleModel::kSensorType + 7, 7);
    b.module.model.setReg(ModuleModel::kChannelTemperature + 1, ModuleModel::kFaultReading);
    QVERIFY(b.applier.read(ProfileApplier::ReadScope::ConfigurationAndTemperatures));
    QVERIFY(!b.applier.read(ProfileApplier::ReadScope::Configuration));
    QVERIFY(b.settle());
    QVERIFY(b.snapshot);
    QVERIFY(!b.snapshot->failure);
    QCOMPARE(b.module.heard, (kReadAll + QStringList{"00 03 00 28 00 08", "00 03 00 05 00 01"}));
    QCOMPARE(b.host.decoded, (QList<int>{9, 10, 28, 39, 6, 8}));
    const ModuleReading& read = b.snapshot->configuration;
    QCOMPARE(fieldValue(read, {ProfileField::StationAddress}), quint16(300));
    QCOMPARE(fieldValue(read, {ProfileField::Baud}), 9600);
    QCOMPARE(fieldValue(read, {ProfileField::Type, 8}), 7);
    QCOMPARE(fieldValue(read, {ProfileField::Offset, 3}), qint16(-3));
    QVERIFY(fieldsMissingForProfile(read).isEmpty());
    QCOMPARE(b.snapshot->channelTenths[0], qint16(ModuleModel::kStartTemperatures[0]));
    QCOMPARE(b.snapshot->channelTenths[1], qint16(-2048));
    QCOMPARE(b.snapshot->moduleTenths, qint16(265));

    // A read not answered stops the reads there; what came before it is kept.
    b.module.faults[b.module.requests + 3] = Fault::Refused;
    QVERIFY(b.applier.read(ProfileApplier::ReadScope::ConfigurationAndTemperatures));
    QVERIFY(b.settle());
    QVERIFY(b.snapshot->failure);
    QCOMPARE(failureText(*b.snapshot->failure),
             QStringLiteral("CH1~CH8 传感器类型: 异常应答 04 从站设备故障"));
    QCOMPARE(fieldValue(b.snapshot->configuration, {ProfileField::Baud}), 9600);
    QVERIFY(!fieldValue(b.snapshot->configuration, {ProfileField::Type, 1}) &&
            !b.snapshot->channelTenths[0]);
    QCOMPARE(b.module.requests, 6 + 3);
}

void tst_profileapplier::apply_data() {
    QTest::addColumn<bool>("holdsProfile");
    QTest::addColumn<ApplyOptions>("options");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("outcomes");
    QTest::addColumn<QString>("headline");
    const QString verified = QStringLiteral("已写入并校验");
    const QString leftOut = QStringLiteral("station_address=未写入 baud=未写入 ");

    QTest::newRow("address and baud left out by default")
        << false << ApplyOptions{} << QStringList{kWriteTypes, kWriteOffsets}
        << leftOut + changed(verified, verified) << "未写入: 站地址, 波特率";
    QTest::newRow("with the address")
        << false << ApplyOptions{true, false}
        << QStringList{kWriteTypes, kWriteOffsets, kWriteAddress}
        << "station_address=已写入并校验 baud=未写入 " + changed(verified, verified)
        << "未写入: 波特率";
    QTest::newRow("module holds the profile") << true << ApplyOptions{true, true} << QStringList()
                                              << QString() << "模块已与配置相同, 未写入";
}

// Reads, the writes of the plan in its order, each after the answer to the one before, then the
// read-back; the address and the baud rate only when asked for.
void tst_profileapplier::apply() {
    QFETCH(bool, holdsProfile);
    QFETCH(ApplyOptions, options);
    QFETCH(QStringList, writes);
    QFETCH(QString, outcomes);
    QFETCH(QString, headline);
    Bench b;
    const ModuleProfile profile = cabinetProfile();
    if (holdsProfile) {
        b.module.model.setReg(ModuleModel::kStationAddress,
                              fieldValue(profile, {ProfileField::StationAddress}));
        b.module.model.setReg(ModuleModel::kBaudIndex, 6);
        b.comm.CloseComm();
        b.comm.OpenComm(1, fieldValue(profile, {ProfileField::Baud}));
        for (int ch = 0; ch < kChannelCount; ++ch) {
            b.module.model.setReg(ModuleModel::kSensorType + ch,
                                  quint16(fieldValue(profile, {ProfileField::Type, ch + 1})));
            b.module.model.setReg(ModuleModel::kOffset + ch,
                                  quint16(fieldValue(profile, {ProfileField::Offset, ch + 1})));
        }
    }
    b.answer = options;
    QVERIFY(b.applier.apply(profile));
    QVERIFY(b.settle());
    QVERIFY(b.asked && b.report);
    QCOMPARE(b.module.heard, kReadAll + writes + kReadAll);
    QCOMPARE(b.report->before, *b.asked);
    QCOMPARE(::outcomes(*b.report), outcomes);
    QCOMPARE(applyHeadline(*b.report), headline);
    QVERIFY(!b.report->stoppedAt && !b.report->readBackFailure && !b.report->newBaud());
    // Each write went out only after the answer to the one before it.
    QCOMPARE(b.host.decoded.size(), b.module.heard.size());
}

void tst_profileapplier::stopsAtTheFirstUnansweredRequest_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("stoppedAt");
    QTest::addColumn<QString>("outcomes");
    const QString leftOut = QStringLiteral("station_address=未写入 baud=未写入 ");
    const QStringList both = {kWriteTypes, kWriteOffsets};

    // Requests 1 to 4 read, 5 writes the types, 6 the offsets, 7 the address, 8 to 11 read back.
    QTest::newRow("types write unheard")
        << 5 << int(Fault::Unheard) << kReadAll + QStringList{kWriteTypes} + kReadAll
        << "CH1~CH8 传感器类型: 无应答" << leftOut + changed("失败", "未写入");
    // Only the read-back counts: the module did write the types, so they are verified.
    QTest::newRow("types written, answer lost")
        << 5 << int(Fault::AnswerLost) << kReadAll + QStringList{kWriteTypes} + kReadAll
        << "CH1~CH8 传感器类型: 无应答" << leftOut + changed("已写入并校验", "未写入");
    QTest::newRow("offsets refused")
        << 6 << int(Fault::Refused) << kReadAll + both + kReadAll
        << "CH1~CH8 偏移值: 异常应答 04 从站设备故障" << leftOut + changed("已写入并校验", "失败");
    QTest::newRow("address refused: no baud write")
        << 7 << int(Fault::Refused) << kReadAll + both + QStringList{kWriteAddress} + kReadAll
        << "站地址: 异常应答 04 从站设备故障"
        << "station_address=失败 baud=未写入 " + changed("已写入并校验", "已写入并校验");
    QTest::newRow("read-back unanswered")
        << 9 << int(Fault::Unheard)
        << kReadAll + both + QStringList{kWriteAddress, kReadAddress, kReadBaud} << QString()
        << "station_address=已写入并校验 baud=未写入 " + allOf("types", "已写入, 未回读") + u' ' +
               allOf("offsets", "已写入, 未回读");
}

// A write or read not answered stops the sequence there: no write after it goes out, and each
// field is reported as the read-back shows it.
void tst_profileapplier::stopsAtTheFirstUnansweredRequest() {
    QFETCH(int, request);
    QFETCH(int, fault);
    QFETCH(QStringList, sent);
    QFETCH(QString, stoppedAt);
    QFETCH(QString, outcomes);
    Bench b;
    b.module.faults[request] = Fault(fault);
    b.answer = ApplyOptions{true, true};
    QVERIFY(b.applier.apply(cabinetProfile()));
    QVERIFY(b.settle());
    QVERIFY(b.report);
    QCOMPARE(b.module.heard, sent);
    QCOMPARE(b.report->stoppedAt ? failureText(*b.report->stoppedAt) : QString(), stoppedAt);
    QCOMPARE(b.report->readBackFailure.has_value(), request > 7);
    // The failure names its frame, for a caller that reports the request itself.
    const std::optional<RequestFailure> failure =
        b.report->stoppedAt ? b.report->stoppedAt : b.report->readBackFailure;
    QVERIFY(failure);
    QCOMPARE(failure->request.text(), sent.at(request - 1));
    QCOMPARE(::outcomes(*b.report), outcomes);
    QVERIFY(!b.report->allVerified());
    QVERIFY(!b.report->newBaud());
    QCOMPARE(b.module.model.baudRate(), 9600);
}

// An answer after its deadline: the read has failed at the deadline and stays failed; the late
// answer is still handed on to be shown.
void tst_profileapplier::lateAnswerShownAfterTheFailure() {
    Bench b;
    b.module.faults[2] = Fault::Late;
    QVERIFY(b.applier.read(ProfileApplier::ReadScope::Configuration));
    QVERIFY(b.settle());
    QVERIFY(b.snapshot && b.snapshot->failure);
    QCOMPARE(b.snapshot->failure->kind, RequestOutcome::NoReply);
    QCOMPARE(b.snapshot->failure->request.text(), kReadBaud);
    b.clock.advance(10000);
    QCOMPARE(b.module.heard, (QStringList{kReadAddress, kReadBaud}));
    QCOMPARE(b.host.decoded, (QList<int>{9, 10}));
    QVERIFY(!b.applier.isBusy());
}

// The baud write goes after the read-back; the rate is verified by a read at the new rate.
void tst_profileapplier::baudVerifiedAtTheNewRate() {
    Bench b;
    b.answer = ApplyOptions{true, true};
    QVERIFY(b.applier.apply(cabinetProfile()));
    QVERIFY(b.settle());
    QVERIFY(b.report);
    QCOMPARE(b.module.heard, (kReadAll + QStringList{kWriteTypes, kWriteOffsets, kWriteAddress} +
                              kReadAll + QStringList{kWriteBaud}));
    QCOMPARE(b.module.model.baudRate(), 19200);
    QCOMPARE(b.report->newBaud(), 19200);
    QVERIFY(!fieldValue(b.report->readBack, {ProfileField::Baud}));
    QCOMPARE(::outcomes(*b.report), "station_address=已写入并校验 baud=已写入, 未回读 " +
                                        changed("已写入并校验", "已写入并校验"));
    QCOMPARE(applyHeadline(*b.report), QStringLiteral("已写入, 未回读: 波特率"));

    b.comm.CloseComm();
    b.comm.OpenComm(1, 19200);
    QVERIFY(b.applier.read(ProfileApplier::ReadScope::Configuration));
    QVERIFY(b.settle());
    b.report->takeLaterReading(b.snapshot->configuration);
    QCOMPARE(fieldValue(b.report->readBack, {ProfileField::Baud}), 19200);
    QVERIFY(b.report->allVerified());
    QCOMPARE(applyHeadline(*b.report), QStringLiteral("配置已写入并校验"));

    // A later reading that lacks a field keeps what the read-back showed of it.
    ModuleReading partial;
    setFieldValue(partial, {ProfileField::Offset, 1}, 0);
    b.report->takeLaterReading(partial);
    QCOMPARE(fieldValue(b.report->readBack, {ProfileField::StationAddress}), quint16(7));
    QCOMPARE(::outcomes(*b.report), QStringLiteral("station_address=已写入并校验 "
                                                   "baud=已写入并校验 types.CH3=已写入并校验 "
                                                   "types.CH5=已写入并校验 offsets.CH1=失败 "
                                                   "offsets.CH3=已写入并校验 "
                                                   "offsets.CH8=已写入并校验"));
}

// A dry run: the confirmation shows what the plan is made from, and a cancel there sends nothing.
void tst_profileapplier::cancelledAtTheConfirmationWritesNothing() {
    Bench b;
    b.answer.reset();
    QVERIFY(b.applier.apply(cabinetProfile()));
    QVERIFY(b.settle());
    QVERIFY(b.asked);
    QVERIFY(!b.report);
    QCOMPARE(b.module.heard, kReadAll);
    QCOMPARE(b.cycle.writesSent(), 0);
    QStringList planned;
    for (const PlannedWrite& write : applyPlan(cabinetProfile(), *b.asked, {true, true}))
        planned.append(write.request.text());
    QCOMPARE(planned, (QStringList{kWriteTypes, kWriteOffsets, kWriteAddress, kWriteBaud}));

    // A first read not answered ends the apply before anything is written.
    b.module.faults[b.module.requests + 2] = Fault::Unheard;
    b.answer = ApplyOptions{true, true};
    QVERIFY(b.applier.apply(cabinetProfile()));
    QVERIFY(b.settle());
    QVERIFY(b.report);
    QCOMPARE(applyHeadline(*b.report), QStringLiteral("读取模块配置失败, 未写入: 波特率: 无应答"));
    QCOMPARE(b.cycle.writesSent(), 0);
    for (const FieldResult& result : b.report->results)
        QVERIFY(result.outcome == FieldOutcome::NotWritten);
}

// Closing the port empties the queue: the apply ends at once, with no read-back on a closed
// port; what was acknowledged stays unverified, and the write cut off before its answer is
// unconfirmed, never failed: the module may hold its values.
void tst_profileapplier::queueEmptiedMidApply() {
    Bench b;
    b.module.faults[6] = Fault::Unheard;
    QVERIFY(b.applier.apply(cabinetProfile()));
    for (int ms = 0; ms < 60000 && b.module.requests < 6; ms += 10)
        b.clock.advance(10);
    b.comm.CloseComm();
    b.cycle.clear();
    QVERIFY(!b.applier.isBusy());
    QVERIFY(b.report);
    QCOMPARE(failureText(*b.report->stoppedAt), QStringLiteral("CH1~CH8 偏移值: 已取消"));
    QVERIFY(!b.report->readBackFailure);
    QCOMPARE(b.module.heard, (kReadAll + QStringList{kWriteTypes, kWriteOffsets}));
    QCOMPARE(::outcomes(*b.report),
             QStringLiteral("station_address=未写入 baud=未写入 ") +
                 allOf("types", "已写入, 未回读") +
                 " offsets.CH1=未确认 offsets.CH3=未确认 offsets.CH8=未确认");
    QVERIFY(applyHeadline(*b.report).contains(
        QStringLiteral("; 未确认: CH1 偏移值, CH3 偏移值, CH8 偏移值")));
    QVERIFY(!b.report->allVerified());
    QVERIFY(b.host.shown.isEmpty());
}

void tst_profileapplier::texts() {
    FieldResult type{{ProfileField::Type, 3}, FieldOutcome::WrittenVerified, 1, 0, 1};
    QCOMPARE(resultLine(type), QStringLiteral("CH3 传感器类型: K → J, 回读 J, 已写入并校验"));
    FieldResult offset{
        {ProfileField::Offset, 8}, FieldOutcome::Unverified, -3, std::nullopt, std::nullopt};
    QCOMPARE(resultLine(offset), QStringLiteral("CH8 偏移值: ? → -0.3, 回读 ?, 已写入, 未回读"));
    QCOMPARE(failureText({QStringLiteral("模块温度"), RequestOutcome::NoReply}),
             QStringLiteral("模块温度: 无应答"));
}

QTEST_GUILESS_MAIN(tst_profileapplier)
#include "tst_profileapplier.moc"
