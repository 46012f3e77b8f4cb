#include "protocol/codec.h"
#include "protocol/modulemap.h"
#include "sim/modulemodel.h"
#include "support/frames.h"

#include <QTest>

namespace {

QByteArray withBadCrc(const char* hexText) {
    QByteArray bytes = crcFrame(hexText);
    bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x01);
    return bytes;
}

// Each value as a register word, high byte first.
QByteArray wordBytes(const QList<int>& values) {
    QByteArray bytes;
    for (int value : values) {
        bytes.append(char((value >> 8) & 0xFF));
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

// A request to device 0: the function, the address and the words after it.
QByteArray request(quint8 function, int address, const QList<int>& values) {
    return Module1::WithCRC(QByteArray(1, '\0') + char(function) + wordBytes({address}) +
                            wordBytes(values));
}

// A write of `values` from `address` on (10): the count, the byte count and the words.
QByteArray writeBlock(int address, const QList<int>& values) {
    return Module1::WithCRC(QByteArray(1, '\0') + char(0x10) +
                            wordBytes({address, int(values.size())}) + char(2 * values.size()) +
                            wordBytes(values));
}

// The register words of a read reply, signed.
QList<int> replyWords(const QByteArray& reply) {
    QList<int> words;
    for (qsizetype at = 3; at + 1 < reply.size() - 2; at += 2)
        words.append(qint16((quint8(reply.at(at)) << 8) | quint8(reply.at(at + 1))));
    return words;
}

using Ramp = ModuleModel::Ramp;
using Step = ModuleModel::Step;
using FaultSpan = ModuleModel::FaultSpan;

ModuleModel::Options course(QList<Ramp> ramps, QList<Step> steps = {}, QList<FaultSpan> spans = {},
                            int faultChannel = 0) {
    ModuleModel::Options options;
    options.ramps = std::move(ramps);
    options.steps = std::move(steps);
    options.faultSpans = std::move(spans);
    options.faultChannel = faultChannel;
    return options;
}

} // namespace

Q_DECLARE_METATYPE(ModuleModel::Options)

class TestModuleModel : public QObject {
    Q_OBJECT

private slots:
    void answersRequests_data();
    void answersRequests();
    void driftStaysNearRoomTemperature();
    void followsTimeCourse_data();
    void followsTimeCourse();
    void readingFollowsTheOffset_data();
    void readingFollowsTheOffset();
    void jitterIsSeededAndBounded();
    void exceptionsByRequestNumber_data();
    void exceptionsByRequestNumber();
    void profileReadsBackAsWritten_data();
    void profileReadsBackAsWritten();
    void survivesMalformedFrames();
    void holdsEveryQuantityOfTheMap();
};

// The simulator keeps its registers apart from the tool's module map, but every quantity of the
// map reads whole from it, and a setting takes a value written the way the map writes it.
void TestModuleModel::holdsEveryQuantityOfTheMap() {
    for (int row = 0; row < ModuleMap::kQuantityCount; ++row) {
        const ModuleMap::Quantity& q = ModuleMap::quantity(row);
        ModuleModel model;
        const QByteArray reply =
            model.handleRequest(Module1::WithCRC(ModuleMap::readRequest(row).payload()));
        QVERIFY2(reply.size() == 5 + 2 * q.count, q.key.data());
        QCOMPARE(quint8(reply.at(1)), quint8(ModbusRequest::ReadHolding));
        if (!ModuleMap::isWritable(row))
            continue;
        const QVector<quint16> written(q.count, quint16(model.reg(q.firstRegister) == 1 ? 2 : 1));
        const QByteArray answer =
            model.handleRequest(Module1::WithCRC(ModuleMap::writeRequest(row, written).payload()));
        QVERIFY2(answer.size() >= 2 && !(quint8(answer.at(1)) & 0x80), q.key.data());
        QCOMPARE(model.reg(q.firstRegister), written.first());
    }
}

void TestModuleModel::answersRequests_data() {
    QTest::addColumn<int>("faultChannel");
    QTest::addColumn<bool>("exceptionReplies");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // empty: the module stays silent
    QTest::addColumn<int>("checkedRegister");
    QTest::addColumn<int>("checkedValue");
    QTest::addColumn<int>("baudRate");

    QTest::newRow("read one channel") << 0 << false << crcFrame("00 03 00 28 00 01")
                                      << crcFrame("00 03 02 00 EB") << -1 << 0 << 9600;
    QTest::newRow("read five from 0")
        << 0 << false << crcFrame("00 03 00 00 00 05")
        << crcFrame("00 03 0A 00 00 00 01 00 00 00 05 00 00") << -1 << 0 << 9600;
    QTest::newRow("read all eight channels")
        << 0 << false << crcFrame("00 03 00 28 00 08")
        << crcFrame("00 03 10 00 EB 00 F1 00 EE 00 F6 00 E8 00 FA 00 F4 00 EF") << -1 << 0 << 9600;
    QTest::newRow("faulted channel reads -2048")
        << 3 << false << crcFrame("00 03 00 28 00 08")
        << crcFrame("00 03 10 00 EB 00 F1 F8 00 00 F6 00 E8 00 FA 00 F4 00 EF") << -1 << 0 << 9600;
    QTest::newRow("write one offset") << 0 << false << crcFrame("00 06 01 FA FF F6")
                                      << crcFrame("00 06 01 FA FF F6") << 0x01FA << 0xFFF6 << 9600;
    QTest::newRow("write eight types")
        << 0 << false
        << crcFrame("00 10 02 58 00 08 10 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 06")
        << crcFrame("00 10 02 58 00 08") << 0x025F << 6 << 9600;
    QTest::newRow("write station address")
        << 0 << false << crcFrame("00 06 00 01 01 2C") << crcFrame("00 06 00 01 01 2C") << 0x0001
        << 300 << 9600;
    QTest::newRow("baud write changes the rate")
        << 0 << false << crcFrame("00 06 00 03 00 0A") << crcFrame("00 06 00 03 00 0A") << 0x0003
        << 10 << 57600;

    QTest::newRow("bad crc is ignored")
        << 0 << false << withBadCrc("00 03 00 28 00 01") << QByteArray() << -1 << 0 << 9600;
    QTest::newRow("other device address is ignored")
        << 0 << false << crcFrame("01 03 00 28 00 01") << QByteArray() << -1 << 0 << 9600;
    QTest::newRow("too short is ignored")
        << 0 << false << crcFrame("00") << QByteArray() << -1 << 0 << 9600;

    QTest::newRow("unknown function")
        << 0 << false << crcFrame("00 04 00 28 00 01") << crcFrame("00 84 01") << -1 << 0 << 9600;
    QTest::newRow("unknown register")
        << 0 << false << crcFrame("00 03 01 00 00 01") << crcFrame("00 83 02") << -1 << 0 << 9600;
    QTest::newRow("read range runs past the registers")
        << 0 << false << crcFrame("00 03 00 2F 00 02") << crcFrame("00 83 02") << -1 << 0 << 9600;
    QTest::newRow("read count zero")
        << 0 << false << crcFrame("00 03 00 28 00 00") << crcFrame("00 83 03") << -1 << 0 << 9600;
    QTest::newRow("type above 7 is refused") << 0 << false << crcFrame("00 06 02 58 00 08")
                                             << crcFrame("00 86 03") << 0x0258 << 0 << 9600;
    QTest::newRow("temperature is read-only") << 0 << false << crcFrame("00 06 00 28 00 10")
                                              << crcFrame("00 86 02") << 0x0028 << 235 << 9600;
    QTest::newRow("baud index 8 is refused") << 0 << false << crcFrame("00 06 00 03 00 08")
                                             << crcFrame("00 86 03") << 0x0003 << 5 << 9600;
    QTest::newRow("baud index above 11 is refused") << 0 << false << crcFrame("00 06 00 03 00 0C")
                                                    << crcFrame("00 86 03") << 0x0003 << 5 << 9600;
    QTest::newRow("multiple write with wrong byte count")
        << 0 << false << crcFrame("00 10 01 F4 00 02 02 00 05 00 06") << crcFrame("00 90 03")
        << 0x01F4 << 0 << 9600;
    QTest::newRow("multiple write with one bad value writes nothing")
        << 0 << false << crcFrame("00 10 02 58 00 02 04 00 01 00 09") << crcFrame("00 90 03")
        << 0x0258 << 0 << 9600;
    QTest::newRow("exception mode answers 04")
        << 0 << true << crcFrame("00 03 00 28 00 01") << crcFrame("00 83 04") << -1 << 0 << 9600;
}

void TestModuleModel::answersRequests() {
    QFETCH(int, faultChannel);
    QFETCH(bool, exceptionReplies);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(int, checkedRegister);
    QFETCH(int, checkedValue);
    QFETCH(int, baudRate);

    ModuleModel::Options options;
    options.faultChannel = faultChannel;
    options.exceptionReplies = exceptionReplies;
    ModuleModel model(options);

    QCOMPARE(Module1::GetHEXString(model.handleRequest(request)), Module1::GetHEXString(reply));
    if (checkedRegister >= 0)
        QCOMPARE(int(model.reg(checkedRegister)), checkedValue);
    QCOMPARE(model.baudRate(), baudRate);
}

void TestModuleModel::driftStaysNearRoomTemperature() {
    ModuleModel::Options options;
    options.faultChannel = 8;
    ModuleModel model(options);
    QList<int> previous;
    for (int ch = 0; ch < 7; ++ch)
        previous.append(model.reg(ModuleModel::kChannelTemperature + ch));
    bool moved = false;
    for (quint32 step = 0; step < 5000; ++step) {
        model.drift(step);
        for (int ch = 0; ch < 7; ++ch) {
            const int now = model.reg(ModuleModel::kChannelTemperature + ch);
            QVERIFY2(qAbs(now - previous[ch]) <= 1, qPrintable(QString::number(step)));
            QVERIFY(now >= 220 && now <= 270);
            moved = moved || now != previous[ch];
            previous[ch] = now;
        }
        QCOMPARE(model.reg(ModuleModel::kChannelTemperature + 7), ModuleModel::kFaultReading);
    }
    QVERIFY(moved);

    options.steady = true;
    ModuleModel steady(options);
    for (quint32 step = 0; step < 100; ++step)
        steady.drift(step);
    for (int ch = 0; ch < 7; ++ch)
        QCOMPARE(int(steady.reg(ModuleModel::kChannelTemperature + ch)),
                 ModuleModel::kStartTemperatures[ch]);
}

void TestModuleModel::followsTimeCourse_data() {
    QTest::addColumn<ModuleModel::Options>("options");
    QTest::addColumn<int>("channel");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("reading"); // signed tenths

    // Rates and jumps in milli-degrees (per second), times in ms; channel 2 starts at 24.1,
    // 3 at 23.8, 4 at 24.6, 5 at 23.2.
    QTest::newRow("a ramp starts at the start value") << course({{2, 500}}) << 2 << 0ll << 241;
    QTest::newRow("0.5 per second after 3 s") << course({{2, 500}}) << 2 << 3000ll << 256;
    QTest::newRow("a slow ramp stays exact over ten hours")
        << course({{2, 1}}) << 2 << 36000000ll << 601;
    QTest::newRow("just below a half tenth rounds down") << course({{2, 3}}) << 2 << 49999ll << 242;
    QTest::newRow("a half tenth rounds up") << course({{2, 3}}) << 2 << 50000ll << 243;
    QTest::newRow("below zero a half tenth rounds away from zero")
        << course({{5, -1000}}) << 5 << 25250ll << -21;
    QTest::newRow("a ramp stops at the top of the register")
        << course({{2, 1000000}}) << 2 << 100000ll << 32767;
    QTest::newRow("a falling ramp stops above the fault word")
        << course({{2, -1000000}}) << 2 << 100000ll << -2047;
    QTest::newRow("a step waits for its time")
        << course({}, {{3, 2000, 5000}}) << 3 << 1999ll << 238;
    QTest::newRow("a step holds from its time")
        << course({}, {{3, 2000, 5000}}) << 3 << 2000ll << 288;
    QTest::newRow("steps add up and round once")
        << course({}, {{3, 2000, 5000}, {3, 4000, -1250}}) << 3 << 5000ll << 276;
    QTest::newRow("a ramp and a step together")
        << course({{3, 200}}, {{3, 1000, -3000}}) << 3 << 2500ll << 213;
    QTest::newRow("before a fault span") << course({}, {}, {{4, 1000, 2000}}) << 4 << 999ll << 246;
    QTest::newRow("a fault span begins at its start")
        << course({}, {}, {{4, 1000, 2000}}) << 4 << 1000ll << -2048;
    QTest::newRow("a fault span is over at its end")
        << course({}, {}, {{4, 1000, 2000}}) << 4 << 2000ll << 246;
    QTest::newRow("a ramp goes on under a fault span")
        << course({{4, 1000}}, {}, {{4, 1000, 2000}}) << 4 << 2500ll << 271;
    QTest::newRow("the fault channel stays faulted under a ramp")
        << course({{2, 500}}, {}, {}, 2) << 2 << 3000ll << -2048;

    ModuleModel::Options held = course({{2, 500}});
    held.temperatures = {{2, -1250}};
    QTest::newRow("a true temperature is where the course starts") << held << 2 << 2000ll << -3;
    // From 26.5 towards 0.0 with a time constant of 2 s: 26.5 e^-1 = 9.75 after 2 s.
    ModuleModel::Options settling;
    settling.temperatures = {{1, 0}};
    settling.settles = {{1, 2000}};
    QTest::newRow("settling begins at the module's temperature") << settling << 1 << 0ll << 265;
    QTest::newRow("settling has closed all but e^-1 after one time constant")
        << settling << 1 << 2000ll << 97;
    QTest::newRow("settled after ten time constants") << settling << 1 << 20000ll << 0;
}

void TestModuleModel::readingFollowsTheOffset_data() {
    QTest::addColumn<int>("sign");
    QTest::addColumn<int>("offset"); // tenths in the register
    QTest::addColumn<int>("trueTenths");
    QTest::addColumn<int>("reading");

    QTest::newRow("plus the offset") << 1 << -5 << 5 << 0;
    QTest::newRow("a negative reading") << 1 << -12 << 5 << -7;
    QTest::newRow("the opposite sign") << -1 << -5 << 5 << 10;
    QTest::newRow("held above the fault word") << 1 << -100 << -2000 << -2047;
    QTest::newRow("a fault stays a fault") << 1 << 30 << -2048 << -2048;
}

// What the register holds is the true temperature; a read shows it through the offset, and the
// read of one channel agrees with the read of all.
void TestModuleModel::readingFollowsTheOffset() {
    QFETCH(int, sign);
    QFETCH(int, offset);
    QFETCH(int, trueTenths);
    QFETCH(int, reading);

    ModuleModel::Options options;
    options.offsetSign = sign;
    options.steady = true;
    ModuleModel model(options);
    model.setReg(ModuleModel::kChannelTemperature + 3, quint16(qint16(trueTenths)));
    QCOMPARE(model.handleRequest(writeBlock(ModuleModel::kOffset + 3, {offset})).isEmpty(), false);
    QCOMPARE(replyWords(model.handleRequest(crcFrame("00 03 00 2B 00 01"))), QList<int>{reading});
    QCOMPARE(replyWords(model.handleRequest(crcFrame("00 03 00 28 00 08"))).at(3), reading);
    QCOMPARE(int(qint16(model.reg(ModuleModel::kChannelTemperature + 3))), trueTenths);
    QCOMPARE(int(qint16(model.shownValue(ModuleModel::kChannelTemperature + 3))), reading);
}

// The jitter stays within its width, moves the reading, and repeats with its seed.
void TestModuleModel::jitterIsSeededAndBounded() {
    ModuleModel::Options options;
    options.temperatures = {{1, 0}};
    options.noises = {{1, 300}};
    options.offsets = {{1, 1000}};
    const auto readings = [&options](quint32 seed) {
        options.seed = seed;
        ModuleModel model(options);
        QList<int> shown;
        for (int i = 0; i < 200; ++i)
            shown.append(replyWords(model.handleRequest(crcFrame("00 03 00 28 00 01"))).first());
        return shown;
    };
    const QList<int> first = readings(7);
    QCOMPARE(readings(7), first);
    QVERIFY(readings(8) != first);
    // 1.0 from the offset, then at most 0.3 either way, each value of the range seen.
    QCOMPARE(*std::min_element(first.begin(), first.end()), 7);
    QCOMPARE(*std::max_element(first.begin(), first.end()), 13);
}

void TestModuleModel::followsTimeCourse() {
    QFETCH(ModuleModel::Options, options);
    QFETCH(int, channel);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, reading);

    ModuleModel model(options);
    model.advanceTo(elapsedMs);
    QList<int> expected(std::begin(ModuleModel::kStartTemperatures),
                        std::end(ModuleModel::kStartTemperatures));
    expected[channel - 1] = reading;
    QCOMPARE(replyWords(model.handleRequest(crcFrame("00 03 00 28 00 08"))), expected);

    // A channel on a course is never moved by the drift.
    for (quint32 step = 0; step < 200; ++step)
        model.drift(step);
    QCOMPARE(int(qint16(model.reg(ModuleModel::kChannelTemperature + channel - 1))), reading);
}

void TestModuleModel::exceptionsByRequestNumber_data() {
    QTest::addColumn<bool>("exceptionReplies");
    QTest::addColumn<QList<int>>("exceptionAt");
    QTest::addColumn<QByteArray>("pattern"); // the requests the numbers count
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<int>("offset");

    // The requests: write offset 5, a request to another device, write offset 7, read the
    // offset. Only those to address 0 are numbered.
    const QByteArray wrote5 = crcFrame("00 06 01 F4 00 05");
    const QByteArray wrote7 = crcFrame("00 06 01 F4 00 07");
    QTest::newRow("none") << false << QList<int>{} << QByteArray() << 4
                          << QByteArrayList{wrote5, {}, wrote7, crcFrame("00 03 02 00 07")} << 7;
    QTest::newRow("the second heard request is refused and changes nothing")
        << false << QList<int>{2} << QByteArray() << 4
        << QByteArrayList{wrote5, {}, crcFrame("00 86 04"), crcFrame("00 03 02 00 05")} << 5;
    QTest::newRow("listed numbers with their own code")
        << false << QList<int>{1, 3} << QByteArray() << 0x0B
        << QByteArrayList{crcFrame("00 86 0B"), {}, wrote7, crcFrame("00 83 0B")} << 7;
    QTest::newRow("the first read, counted among the reads only")
        << false << QList<int>{1} << QByteArray::fromHex("0003") << 4
        << QByteArrayList{wrote5, {}, wrote7, crcFrame("00 83 04")} << 7;
    QTest::newRow("every request with the chosen code")
        << true << QList<int>{} << QByteArray() << 0x06
        << QByteArrayList{crcFrame("00 86 06"), {}, crcFrame("00 86 06"), crcFrame("00 83 06")}
        << 0;
}

void TestModuleModel::exceptionsByRequestNumber() {
    QFETCH(bool, exceptionReplies);
    QFETCH(QList<int>, exceptionAt);
    QFETCH(QByteArray, pattern);
    QFETCH(int, code);
    QFETCH(QByteArrayList, replies);
    QFETCH(int, offset);

    ModuleModel::Options options;
    options.exceptionReplies = exceptionReplies;
    options.exceptionAt = {pattern, 0, exceptionAt};
    options.exceptionCode = quint8(code);
    ModuleModel model(options);
    const QByteArrayList requests{crcFrame("00 06 01 F4 00 05"), crcFrame("01 06 01 F4 00 06"),
                                  crcFrame("00 06 01 F4 00 07"), crcFrame("00 03 01 F4 00 01")};
    for (qsizetype i = 0; i < requests.size(); ++i)
        QCOMPARE(Module1::GetHEXString(model.handleRequest(requests[i])),
                 Module1::GetHEXString(replies[i]));
    QCOMPARE(model.requestsHeard(), 3);
    QCOMPARE(int(model.reg(ModuleModel::kOffset)), offset);
}

void TestModuleModel::profileReadsBackAsWritten_data() {
    QTest::addColumn<bool>("blockWrites");
    QTest::newRow("one register at a time (06)") << false;
    QTest::newRow("offsets and types in blocks (10)") << true;
}

void TestModuleModel::profileReadsBackAsWritten() {
    QFETCH(bool, blockWrites);
    const int stationAddress = 300;
    const int baudIndex = 10;
    const QList<int> offsets{-128, 127, 0, -1, 5, -50, 99, 12};
    const QList<int> types{1, 2, 3, 4, 5, 6, 7, 0};

    ModuleModel model;
    QByteArrayList writes{request(0x06, ModuleModel::kStationAddress, {stationAddress}),
                          request(0x06, ModuleModel::kBaudIndex, {baudIndex})};
    if (blockWrites) {
        writes << writeBlock(ModuleModel::kOffset, offsets)
               << writeBlock(ModuleModel::kSensorType, types);
    } else {
        for (int ch = 0; ch < ModuleModel::kChannels; ++ch)
            writes << request(0x06, ModuleModel::kOffset + ch, {offsets[ch]})
                   << request(0x06, ModuleModel::kSensorType + ch, {types[ch]});
    }
    for (const QByteArray& write : writes) {
        const QByteArray reply = model.handleRequest(write);
        QVERIFY2(reply.size() == 8 && reply.at(1) == write.at(1),
                 qPrintable(Module1::GetHEXString(reply)));
    }

    QCOMPARE(replyWords(model.handleRequest(request(0x03, ModuleModel::kStationAddress, {3}))),
             (QList<int>{stationAddress, 0, baudIndex}));
    QCOMPARE(replyWords(model.handleRequest(request(0x03, ModuleModel::kOffset, {8}))), offsets);
    QCOMPARE(replyWords(model.handleRequest(request(0x03, ModuleModel::kSensorType, {8}))), types);
    QCOMPARE(model.baudRate(), 57600);
}

void TestModuleModel::survivesMalformedFrames() {
    // Every prefix of each request kind, with a valid CRC of its own, must give either silence
    // or a well-formed reply, never a crash or an out-of-range read.
    const char* requests[] = {"00 03 00 28 00 08", "00 06 01 F4 00 05",
                              "00 10 01 F4 00 02 04 00 01 00 02", "00 2B 0E 01 00"};
    ModuleModel model;
    for (const char* text : requests) {
        const QByteArray payload =
            Module1::GetByteArrForHexString(QString::fromLatin1(text), QStringLiteral(" ")).value();
        for (qsizetype n = 0; n <= payload.size(); ++n) {
            const QByteArray request = Module1::WithCRC(payload.left(n));
            const QByteArray reply = model.handleRequest(request);
            if (!reply.isEmpty())
                QVERIFY(Module1::CheckCRC(reply, int(reply.size())));
        }
    }
}

QTEST_APPLESS_MAIN(TestModuleModel)
#include "tst_modulemodel.moc"
