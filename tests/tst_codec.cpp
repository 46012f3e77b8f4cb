/*
 * Checks the pure functions that turn text into frames with a CRC, test the CRC of received bytes,
 * and turn bytes and register values into text. Most tests are tables of input and expected
 * output, and a few feed one function's result into another, such as BuildFrame into CheckCRC and
 * byte_to_Integer into the two temperature texts. Nothing is shared between the tests, so they can
 * run in any order.
 */
#include "protocol/codec.h"
#include "protocol/textrules.h"
#include "support/region.h"

#include <QTest>

using namespace Module1;

class tst_codec : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void malformedTexts_data();
    void malformedTexts();
    void checkCrc_data();
    void checkCrc();
    void crcOfNothing();
    void hexText_data();
    void hexText();
    void tenths_data();
    void tenths();
    void hexByteRule_data();
    void hexByteRule();
};

// The CRC is appended low byte first: the register for the search probe is 0x1884 and goes out as
// 84 18. Letter case, outer spaces and the number of leading zeros must not change the bytes.
void tst_codec::frames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frame");
    QTest::newRow("search probe") << "00 03 00 00 00 05"
                                  << "00 03 00 00 00 05 84 18";
    QTest::newRow("read CH1") << "00 03 00 28 00 01"
                              << "00 03 00 28 00 01 05 D3";
    QTest::newRow("mixed case") << "00 03 01 Fb 00 01"
                                << "00 03 01 FB 00 01 F5 D6";
    QTest::newRow("upper case") << "00 03 01 FB 00 01"
                                << "00 03 01 FB 00 01 F5 D6";
    QTest::newRow("outer spaces") << "  00 03 00 28 00 01 "
                                  << "00 03 00 28 00 01 05 D3";
    QTest::newRow("single digits") << "0 3 0 28 0 1"
                                   << "00 03 00 28 00 01 05 D3";
    QTest::newRow("leading zeros") << "000 03 00 28 00 001"
                                   << "00 03 00 28 00 01 05 D3";
}

void tst_codec::frames() {
    QFETCH(QString, text);
    QFETCH(QString, frame);
    const std::optional<QByteArray> built = BuildFrame(text);
    QVERIFY(built);
    QCOMPARE(GetHEXString(*built), frame);
    // The count passed includes the two CRC bytes.
    QVERIFY(CheckCRC(*built, int(built->size())));
}

// The parts are separated by exactly one space, so two spaces leave an empty part, and a tab does
// not separate but stays inside a part that is then no hex number. A part may be at most FF; 100
// would be 256.
void tst_codec::malformedTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("two spaces") << "00  03";
    QTest::newRow("not hex") << "00 0G";
    QTest::newRow("over FF") << "00 100";
    QTest::newRow("tab stays") << "00\t03";
    QTest::newRow("sign") << "-1 03";
}

void tst_codec::malformedTexts() {
    QFETCH(QString, text);
    // BuildFrame must refuse whatever the parser refuses, and not send a frame of the parts that
    // were readable.
    QVERIFY(!GetByteArrForHexString(text, QStringLiteral(" ")));
    QVERIFY(!BuildFrame(text));
}

// nums counts the CRC: with 7, the first five bytes are summed and the last two compared.
void tst_codec::checkCrc_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("nums");
    QTest::addColumn<bool>("passes");
    const QByteArray reply = QByteArray::fromHex("000302 00EB C5CB");
    QTest::newRow("reply") << reply << 7 << true;
    QTest::newRow("last byte changed") << QByteArray::fromHex("00030200EBC5CC") << 7 << false;
    QTest::newRow("crc high first") << QByteArray::fromHex("0003002800 01D305") << 8 << false;
    QTest::newRow("crc low first") << QByteArray::fromHex("00030028000105D3") << 8 << true;
    QTest::newRow("nums 0") << reply << 0 << false;
    // The CRC of no bytes is FFFF, so these two bytes would match by themselves. The row holds the
    // rule that a frame needs at least one byte before its CRC.
    QTest::newRow("nums 2") << QByteArray::fromHex("FFFF") << 2 << false;
    // One byte 00: register FFFF ^ 00 shifted eight times gives 40BF.
    QTest::newRow("nums 3 covers one byte") << QByteArray::fromHex("00BF40") << 3 << true;
    // Summing a frame with its own CRC brings the register to 0, not back to the start value FFFF,
    // so the second frame's CRC no longer fits.
    QTest::newRow("two frames together")
        << QByteArray::fromHex("00030200EBC5CB00030200EBC5CB") << 14 << false;
    QTest::newRow("bytes past nums ignored")
        << QByteArray::fromHex("00030200EBC5CB99") << 7 << true;
}

void tst_codec::checkCrc() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, nums);
    QFETCH(bool, passes);
    QCOMPARE(CheckCRC(bytes, nums), passes);
}

// With a length of 0 the start value comes back and the bytes are ignored. Both outputs begin at 0
// to show that they are written.
void tst_codec::crcOfNothing() {
    quint8 low = 0;
    quint8 high = 0;
    GetCRC(QByteArray::fromHex("000300000005"), 0, low, high);
    QCOMPARE(low, quint8(0xFF));
    QCOMPARE(high, quint8(0xFF));
    GetCRC(QByteArray::fromHex("000300000005"), 6, low, high);
    QCOMPARE(low, quint8(0x84));
    QCOMPARE(high, quint8(0x18));
}

void tst_codec::hexText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QByteArray::fromHex("0AFF00") << "0A FF 00";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("one") << QByteArray::fromHex("fb") << "FB";
}

void tst_codec::hexText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(GetHEXString(bytes), text);
}

// The two bytes form a signed 16-bit number of tenths: FF FB is -5, shown as -0.5, and a whole
// number such as 250 loses its decimal. F8 00, or -2048, is the one value here where
// temperatureText gives an error word while tenthsText still gives the number.
void tst_codec::tenths_data() {
    QTest::addColumn<quint8>("high");
    QTest::addColumn<quint8>("low");
    QTest::addColumn<QString>("tenths");
    QTest::addColumn<QString>("temperature");
    QTest::newRow("00 FD") << quint8(0x00) << quint8(0xFD) << "25.3"
                           << "25.3";
    QTest::newRow("00 FA") << quint8(0x00) << quint8(0xFA) << "25"
                           << "25";
    QTest::newRow("00 05") << quint8(0x00) << quint8(0x05) << "0.5"
                           << "0.5";
    QTest::newRow("00 00") << quint8(0x00) << quint8(0x00) << "0"
                           << "0";
    QTest::newRow("FF FB") << quint8(0xFF) << quint8(0xFB) << "-0.5"
                           << "-0.5";
    QTest::newRow("FF F6") << quint8(0xFF) << quint8(0xF6) << "-1"
                           << "-1";
    QTest::newRow("F8 00") << quint8(0xF8) << quint8(0x00) << "-204.8"
                           << "错误";
    QTest::newRow("7F FF") << quint8(0x7F) << quint8(0xFF) << "3276.7"
                           << "3276.7";
    QTest::newRow("80 00") << quint8(0x80) << quint8(0x00) << "-3276.8"
                           << "-3276.8";
    QTest::newRow("00 EB") << quint8(0x00) << quint8(0xEB) << "23.5"
                           << "23.5";
}

void tst_codec::tenths() {
    QFETCH(quint8, high);
    QFETCH(quint8, low);
    QFETCH(QString, tenths);
    QFETCH(QString, temperature);
    float value = 0;
    // value holds undivided tenths, 253 for 00 FD; the text functions do the division by ten.
    byte_to_Integer(value, high, low);
    QCOMPARE(tenthsText(value, QStringLiteral(".")), tenths);
    QCOMPARE(temperatureText(value), inRegion(temperature));
    // Both descriptions of the text agree: the single-precision quotient, seven digits at most.
    QCOMPARE(tenthsText(value, QStringLiteral(".")),
             QString::number(double(value / 10.0f), 'g', 7));
}

// Just the lowest byte is written, in two digits: 300 is 0x12C and gives 2C, and -1 gives FF.
void tst_codec::hexByteRule_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "00";
    QTest::newRow("10") << qint64(10) << "0A";
    QTest::newRow("300") << qint64(300) << "2C";
    QTest::newRow("-1") << qint64(-1) << "FF";
}

void tst_codec::hexByteRule() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(hexByteText(value), text);
}

// The functions need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(tst_codec)
#include "tst_codec.moc"
