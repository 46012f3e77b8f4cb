/*
 * Checks the module's register map in three ways: the bytes of its requests, the agreement between
 * panel requests and map rows, and the conversion between register words and values. Requests are
 * compared both as hex text and as complete frames, so the text route and the binary route must
 * end in the same bytes. The codec rows run one value through decoding, encoding and display text,
 * and the refusals cover values just outside each range.
 */
#include "protocol/baudsetting.h"
#include "protocol/codec.h"
#include "protocol/modulemap.h"
#include "protocol/offsets.h"
#include "protocol/pendingcodes.h"
#include "protocol/sensortypes.h"
#include "protocol/stationaddress.h"
#include "protocol/temperatures.h"

#include <QTest>

// Needed so that requests and codecs can be stored in data columns, which hold QVariants.
Q_DECLARE_METATYPE(ModbusRequest)
Q_DECLARE_METATYPE(ModuleMap::Codec)

class tst_modulemap : public QObject {
    Q_OBJECT
private slots:
    void requestFrames_data();
    void requestFrames();
    void panelReadsAreTheMapsReads_data();
    void panelReadsAreTheMapsReads();
    void codecs_data();
    void codecs();
    void refusals();
};

// The payload of each kind of request, as the module expects it on the line.
void tst_modulemap::requestFrames_data() {
    QTest::addColumn<ModbusRequest>("request");
    QTest::addColumn<QString>("text");
    // A read is address 00, function 03, the start register and the register count, each of the
    // last two as two bytes with the high byte first.
    QTest::newRow("read one") << ModbusRequest::read(0x0001, 1) << "00 03 00 01 00 01";
    QTest::newRow("read block") << ModbusRequest::read(0x01F4, 8) << "00 03 01 F4 00 08";
    QTest::newRow("write single") << ModbusRequest::writeSingle(0x0001, 0x1234)
                                  << "00 06 00 01 12 34";
    // A block write carries both a register count and a byte count: three values give 00 03 and
    // then 06, two bytes for each. The values follow in order.
    QTest::newRow("write block") << ModbusRequest::writeBlock(0x0258, {0, 1, 0xFFF1})
                                 << "00 10 02 58 00 03 06 00 00 00 01 FF F1";
    // The map chooses the function by the row: a single setting goes out as 06, a block as 10,
    // even though both are given a list of values.
    QTest::newRow("map's write of a single setting")
        << ModuleMap::writeRequest(ModuleMap::indexOf("baud"), {5}) << "00 06 00 03 00 05";
    QTest::newRow("map's write of a block")
        << ModuleMap::writeRequest(ModuleMap::indexOf("offsets"), {1, 2, 3, 4, 5, 6, 7, 0xFFFF})
        << "00 10 01 F4 00 08 10 00 01 00 02 00 03 00 04 00 05 00 06 00 07 FF FF";
}

void tst_modulemap::requestFrames() {
    QFETCH(ModbusRequest, request);
    QFETCH(QString, text);
    QCOMPARE(request.text(), text);
    // One side adds the CRC to the binary payload, the other parses the text and adds it there.
    QCOMPARE(Module1::WithCRC(request.payload()), Module1::BuildFrame(text).value());
}

// The specified buttons build their requests from text; each whole read they send is the map's
// read of its row, under the pending code the map's row is read with.
void tst_modulemap::panelReadsAreTheMapsReads_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("panelText");
    QTest::addColumn<int>("panelCode");
    QTest::newRow("address") << "station_address" << StationAddress::readRequest()
                             << StationAddress::kReadCode;
    QTest::newRow("baud") << "baud" << BaudSetting::readRequest() << BaudSetting::kReadCode;
    QTest::newRow("types") << "types" << SensorTypes::readAllRequest() << SensorTypes::kReadAllCode;
    QTest::newRow("offsets") << "offsets" << Offsets::readAllRequest() << Offsets::kReadAllCode;
    QTest::newRow("temps") << "temps" << ChannelTemperatures::readAllRequest()
                           << ChannelTemperatures::kReadAllCode;
    QTest::newRow("module") << "module" << ModuleTemperature::readRequest()
                            << ModuleTemperature::kReadCode;
}

void tst_modulemap::panelReadsAreTheMapsReads() {
    QFETCH(QString, key);
    QFETCH(QString, panelText);
    QFETCH(int, panelCode);
    const int row = ModuleMap::indexOf(key.toStdString());
    // This has to come before row is used, since kNotFound is no row to build a request from.
    QVERIFY(row != ModuleMap::kNotFound);
    QCOMPARE(Module1::BuildFrame(panelText).value(),
             Module1::WithCRC(ModuleMap::readRequest(row).payload()));
    // A reply is understood by its pending code, so equal frames alone are not enough: the panel
    // and the map must also agree on the code.
    QCOMPARE(PendingCodes::wholeReadCode(row), panelCode);
}

// A value and its register both ways; none where the module cannot be given the value or the
// register shows no value.
void tst_modulemap::codecs_data() {
    QTest::addColumn<ModuleMap::Codec>("codec");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("reg");
    QTest::addColumn<bool>("roundTrip");
    QTest::addColumn<QString>("text");
    using ModuleMap::Codec;
    QTest::newRow("whole number") << Codec::WholeNumber << 65535 << 0xFFFF << true << "65535";
    // Tenths are signed 16-bit numbers: 0xFFFD is -3, shown as -0.3.
    QTest::newRow("negative tenths") << Codec::Tenths << -3 << 0xFFFD << true << "-0.3";
    QTest::newRow("fault word") << Codec::Temperature << -2048 << 0xF800 << true << "-204.8";
    QTest::newRow("type N") << Codec::TypeLetter << 7 << 7 << true << "N";
    // Only the low byte names the type, so 0x0101 reads as 1, J. Encoding 1 does not bring the
    // high byte back, so the round trip is false.
    QTest::newRow("type high byte ignored") << Codec::TypeLetter << 1 << 0x0101 << false << "J";
    QTest::newRow("9600 bit/s") << Codec::BaudIndex << 9600 << 5 << true << "9600";
    // Register 8 can be shown as 43000, but encoding 43000 must not yield 8, so the module is
    // never set to it.
    QTest::newRow("43000 listed, never given")
        << Codec::BaudIndex << 43000 << 8 << false << "43000";
}

void tst_modulemap::codecs() {
    QFETCH(ModuleMap::Codec, codec);
    QFETCH(int, value);
    QFETCH(int, reg);
    QFETCH(bool, roundTrip);
    QFETCH(QString, text);
    QCOMPARE(ModuleMap::valueOf(codec, quint16(reg)), value);
    // False covers two outcomes, no register at all and a register other than the one read.
    // Testing has_value() first keeps an empty result from being dereferenced.
    QCOMPARE(ModuleMap::registerOf(codec, value).has_value() &&
                 *ModuleMap::registerOf(codec, value) == quint16(reg),
             roundTrip);
    QCOMPARE(ModuleMap::valueText(codec, value), text);
}

// What the module never holds or is never given.
void tst_modulemap::refusals() {
    using ModuleMap::Codec;
    // Type letters end at 7 and rate positions at 11, so 8 and 12 are the first words without a
    // value.
    QCOMPARE(ModuleMap::valueOf(Codec::TypeLetter, 8), std::nullopt);
    QCOMPARE(ModuleMap::valueOf(Codec::BaudIndex, 12), std::nullopt);
    QCOMPARE(ModuleMap::registerOf(Codec::TypeLetter, -1), std::nullopt);
    QCOMPARE(ModuleMap::registerOf(Codec::BaudIndex, 9601), std::nullopt);
    // Each limit is passed by one: 65535 is the largest unsigned word and 32767 the largest signed
    // one. Without the refusal, 32768 tenths would turn into -32768.
    QCOMPARE(ModuleMap::registerOf(Codec::WholeNumber, 65536), std::nullopt);
    QCOMPARE(ModuleMap::registerOf(Codec::Tenths, 32768), std::nullopt);
}

// No widget is used here, so the program runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_modulemap)
#include "tst_modulemap.moc"
