#include "protocol/codec.h"
#include "sim/modulemodel.h"

#include <QTest>

namespace {

QByteArray frame(const char* hexText) {
    return Module1::BuildFrame(QString::fromLatin1(hexText)).value();
}

QByteArray withBadCrc(const char* hexText) {
    QByteArray bytes = frame(hexText);
    bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x01);
    return bytes;
}

} // namespace

class TestModuleModel : public QObject {
    Q_OBJECT

private slots:
    void answersRequests_data();
    void answersRequests();
    void driftStaysNearRoomTemperature();
    void survivesMalformedFrames();
};

void TestModuleModel::answersRequests_data() {
    QTest::addColumn<int>("faultChannel");
    QTest::addColumn<bool>("exceptionReplies");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // empty: the module stays silent
    QTest::addColumn<int>("checkedRegister");
    QTest::addColumn<int>("checkedValue");
    QTest::addColumn<int>("baudRate");

    QTest::newRow("read one channel")
        << 0 << false << frame("00 03 00 28 00 01") << frame("00 03 02 00 EB") << -1 << 0 << 9600;
    QTest::newRow("read five from 0")
        << 0 << false << frame("00 03 00 00 00 05")
        << frame("00 03 0A 00 00 00 01 00 00 00 05 00 00") << -1 << 0 << 9600;
    QTest::newRow("read all eight channels")
        << 0 << false << frame("00 03 00 28 00 08")
        << frame("00 03 10 00 EB 00 F1 00 EE 00 F6 00 E8 00 FA 00 F4 00 EF") << -1 << 0 << 9600;
    QTest::newRow("faulted channel reads -2048")
        << 3 << false << frame("00 03 00 28 00 08")
        << frame("00 03 10 00 EB 00 F1 F8 00 00 F6 00 E8 00 FA 00 F4 00 EF") << -1 << 0 << 9600;
    QTest::newRow("write one offset") << 0 << false << frame("00 06 01 FA FF F6")
                                      << frame("00 06 01 FA FF F6") << 0x01FA << 0xFFF6 << 9600;
    QTest::newRow("write eight types")
        << 0 << false
        << frame("00 10 02 58 00 08 10 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 06")
        << frame("00 10 02 58 00 08") << 0x025F << 6 << 9600;
    QTest::newRow("write station address") << 0 << false << frame("00 06 00 01 01 2C")
                                           << frame("00 06 00 01 01 2C") << 0x0001 << 300 << 9600;
    QTest::newRow("baud write changes the rate")
        << 0 << false << frame("00 06 00 03 00 0A") << frame("00 06 00 03 00 0A") << 0x0003 << 10
        << 57600;

    QTest::newRow("bad crc is ignored")
        << 0 << false << withBadCrc("00 03 00 28 00 01") << QByteArray() << -1 << 0 << 9600;
    QTest::newRow("other device address is ignored")
        << 0 << false << frame("01 03 00 28 00 01") << QByteArray() << -1 << 0 << 9600;
    QTest::newRow("too short is ignored")
        << 0 << false << frame("00") << QByteArray() << -1 << 0 << 9600;

    QTest::newRow("unknown function")
        << 0 << false << frame("00 04 00 28 00 01") << frame("00 84 01") << -1 << 0 << 9600;
    QTest::newRow("unknown register")
        << 0 << false << frame("00 03 01 00 00 01") << frame("00 83 02") << -1 << 0 << 9600;
    QTest::newRow("read range runs past the registers")
        << 0 << false << frame("00 03 00 2F 00 02") << frame("00 83 02") << -1 << 0 << 9600;
    QTest::newRow("read count zero")
        << 0 << false << frame("00 03 00 28 00 00") << frame("00 83 03") << -1 << 0 << 9600;
    QTest::newRow("type above 7 is refused")
        << 0 << false << frame("00 06 02 58 00 08") << frame("00 86 03") << 0x0258 << 0 << 9600;
    QTest::newRow("temperature is read-only")
        << 0 << false << frame("00 06 00 28 00 10") << frame("00 86 02") << 0x0028 << 235 << 9600;
    QTest::newRow("baud index 8 is refused")
        << 0 << false << frame("00 06 00 03 00 08") << frame("00 86 03") << 0x0003 << 5 << 9600;
    QTest::newRow("baud index above 11 is refused")
        << 0 << false << frame("00 06 00 03 00 0C") << frame("00 86 03") << 0x0003 << 5 << 9600;
    QTest::newRow("multiple write with wrong byte count")
        << 0 << false << frame("00 10 01 F4 00 02 02 00 05 00 06") << frame("00 90 03") << 0x01F4
        << 0 << 9600;
    QTest::newRow("multiple write with one bad value writes nothing")
        << 0 << false << frame("00 10 02 58 00 02 04 00 01 00 09") << frame("00 90 03") << 0x0258
        << 0 << 9600;
    QTest::newRow("exception mode answers 04")
        << 0 << true << frame("00 03 00 28 00 01") << frame("00 83 04") << -1 << 0 << 9600;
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
