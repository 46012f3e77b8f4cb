/*
 * Checks the protocol helpers without a window: the request texts they build, the register values
 * they encode and the replies they decode. The read tests also tie each request to its pending
 * code, which later decides which decoder claims the reply. Write tests go from box text or list
 * index to a request, where one bad entry refuses the whole request. Decode tests feed frames with
 * a valid CRC and tell three results apart: a code that belongs to another decoder, a claimed
 * reply with nothing to show, and values per channel.
 */
#include "protocol/baudsetting.h"
#include "protocol/codec.h"
#include "protocol/offsets.h"
#include "protocol/sensortypes.h"
#include "protocol/stationaddress.h"
#include "protocol/temperatures.h"
#include "protocol/textrules.h"
#include "support/frames.h"
#include "support/region.h"

#include <QTest>

namespace {

// A reply frame: the payload given in hex with its CRC appended.

const QByteArray kException = crcFrame("008302");

// "channel=text" pairs joined by ";".
QString shownText(const std::optional<QVector<ChannelText>>& shown) {
    // No value means the decoder did not claim the code. An empty list means it did but had
    // nothing to show, and gives an empty text, so the two results stay distinct in the tables.
    if (!shown)
        return QStringLiteral("not mine");
    QStringList parts;
    // The channel is filled in before the text, so a percent sign in the text could not be taken
    // for a place marker.
    for (const ChannelText& box : *shown)
        parts << QStringLiteral("%1=%2").arg(box.channel).arg(box.text);
    return parts.join(u';');
}

// The counterpart of shownText for list selections, with the same split between an unclaimed code
// and a claimed reply without a selection.
QString selectedText(const std::optional<QVector<ChannelIndex>>& selected) {
    if (!selected)
        return QStringLiteral("not mine");
    QStringList parts;
    for (const ChannelIndex& list : *selected)
        parts << QStringLiteral("%1=%2").arg(list.channel).arg(list.index);
    return parts.join(u';');
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data; baudWrites,
// shownOffsetsWriteBackUnchanged and singleValueDecodes have no such partner and run once. In the
// write tables, channel 0 selects the request for all eight channels.
class tst_panelrequests : public QObject {
    Q_OBJECT
private slots:
    void readRequests_data();
    void readRequests();
    void offsetEncoding_data();
    void offsetEncoding();
    void shownOffsetsWriteBackUnchanged();
    void offsetWrites_data();
    void offsetWrites();
    void addressWrites_data();
    void addressWrites();
    void baudWrites();
    void typeWrites_data();
    void typeWrites();
    void registerDecodes_data();
    void registerDecodes();
    void typeDecodes_data();
    void typeDecodes();
    void singleValueDecodes();
};

void tst_panelrequests::readRequests_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expectedRequest");
    QTest::addColumn<int>("channel");
    using namespace ChannelTemperatures;
    // Low bytes of the register addresses, written out by hand rather than computed, so a slip in
    // the helpers' address arithmetic cannot repeat itself here.
    const char* const temperatures[] = {"28", "29", "2A", "2B", "2C", "2D", "2E", "2F"};
    // The mixed letter case matters: request texts are compared as strings, so FA instead of Fa
    // would fail even though both name the same byte.
    const char* const offsets[] = {"F4", "F5", "F6", "F7", "F8", "F9", "Fa", "Fb"};
    const char* const types[] = {"58", "59", "5a", "5b", "5c", "5d", "5e", "5f"};
    for (int ch = 1; ch <= 8; ++ch) {
        // The unqualified readRequest and readCode are those of ChannelTemperatures, through the
        // using directive above; the other two groups have to be qualified.
        QTest::addRow("temperature CH%d", ch)
            << readRequest(ch) << readCode(ch)
            << QStringLiteral("00 03 00 %1 00 01").arg(temperatures[ch - 1]) << ch;
        QTest::addRow("offset CH%d", ch)
            << Offsets::readRequest(ch) << Offsets::readCode(ch)
            << QStringLiteral("00 03 01 %1 00 01").arg(offsets[ch - 1]) << ch;
        QTest::addRow("type CH%d", ch)
            << SensorTypes::readRequest(ch) << SensorTypes::readCode(ch)
            << QStringLiteral("00 03 02 %1 00 01").arg(types[ch - 1]) << ch;
    }
    // The last word is the register count, 8 here, and the channel column is 1 because the block
    // starts at the first channel's register.
    QTest::newRow("all temperatures")
        << readAllRequest() << kReadAllCode << "00 03 00 28 00 08" << 1;
    QTest::newRow("all offsets") << Offsets::readAllRequest() << Offsets::kReadAllCode
                                 << "00 03 01 F4 00 08" << 1;
    QTest::newRow("all types") << SensorTypes::readAllRequest() << SensorTypes::kReadAllCode
                               << "00 03 02 58 00 08" << 1;
    // The module-wide values belong to no channel, yet their table entries are expected to report
    // 1 as first channel.
    QTest::newRow("module temperature") << ModuleTemperature::readRequest()
                                        << ModuleTemperature::kReadCode << "00 03 00 05 00 01" << 1;
    QTest::newRow("station address")
        << StationAddress::readRequest() << StationAddress::kReadCode << "00 03 00 01 00 01" << 1;
    QTest::newRow("baud rate") << BaudSetting::readRequest() << BaudSetting::kReadCode
                               << "00 03 00 03 00 01" << 1;
}

// A read's pending code is the table's entry for the registers the request asks for, and the
// decode of that code fills the request's channel onwards.
void tst_panelrequests::readRequests() {
    QFETCH(QString, request);
    QFETCH(int, code);
    QFETCH(QString, expectedRequest);
    QFETCH(int, channel);
    QCOMPARE(request, expectedRequest);
    const std::optional<QByteArray> frame = Module1::BuildFrame(request);
    QVERIFY(frame);
    // A code without an entry gives a null pointer, so this is checked before the fields are read.
    const PendingCodes::Entry* pending = PendingCodes::find(code);
    QVERIFY(pending);
    // Bytes 2 and 3 hold the first register, high byte first: 01 F4 gives 1 * 256 + 244 = 500.
    // Without the quint8 cast, F4 would count as -12 wherever char is signed.
    QCOMPARE(pending->firstRegister, quint8(frame->at(2)) * 256 + quint8(frame->at(3)));
    QCOMPARE(pending->count, quint8(frame->at(4)) * 256 + quint8(frame->at(5)));
    QCOMPARE(PendingCodes::firstChannel(*pending), channel);
}

void tst_panelrequests::offsetEncoding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    // Empty: refused.
    QTest::addColumn<QString>("bytes");
    const QString dot = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    // The expected bytes are the value in tenths as a signed 16-bit word, high byte first. For
    // example, -12.8 becomes -128, which is FF 80.
    QTest::newRow("0") << "0" << dot << "00 00";
    QTest::newRow("1.5") << "1.5" << dot << "00 0F";
    QTest::newRow("-1.5") << "-1.5" << dot << "FF F1";
    QTest::newRow("-12.8") << "-12.8" << dot << "FF 80";
    QTest::newRow("12.7") << "12.7" << dot << "00 7F";
    // Ties between two tenths go to the even one: 2.5 tenths gives 2, 3.5 gives 4 and -2.5 gives
    // -2.
    QTest::newRow("0.25 half to even down") << "0.25" << dot << "00 02";
    QTest::newRow("0.35 half to even up") << "0.35" << dot << "00 04";
    QTest::newRow("-0.25") << "-0.25" << dot << "FF FE";
    QTest::newRow("100 beyond advice is sent") << "100" << dot << "03 E8";
    QTest::newRow("-0.1") << "-0.1" << dot << "FF FF";
    // F8 00 is the word that a temperature decode shows as a fault; as an offset it is an ordinary
    // number and may be written.
    QTest::newRow("-204.8") << "-204.8" << dot << "F8 00";
    QTest::newRow("largest") << "3276.7" << dot << "7F FF";
    QTest::newRow("smallest") << "-3276.8" << dot << "80 00";
    // 32767.4 tenths lies above the largest word but rounds to it and is accepted, so the limit
    // applies to the rounded value. The row with 3276.75 is the other side: 32767.5 rounds to
    // 32768 and is refused.
    QTest::newRow("rounds to largest") << "3276.74" << dot << "7F FF";
    QTest::newRow("spaces around") << " 1.5 " << dot << "00 0F";
    QTest::newRow("no whole digits") << ".5" << dot << "00 05";
    QTest::newRow("plus sign") << "+2" << dot << "00 14";
    QTest::newRow("user comma") << "1,5" << comma << "00 0F";
    // A full stop is accepted whatever the user's separator is, but not the reverse: a comma is
    // refused when the separator is a full stop.
    QTest::newRow("full stop with user comma") << "-1.5" << comma << "FF F1";

    QTest::newRow("empty") << "" << dot << "";
    QTest::newRow("space left by a read") << " " << dot << "";
    QTest::newRow("letters") << "abc" << dot << "";
    QTest::newRow("trailing text") << "1.5x" << dot << "";
    QTest::newRow("tenths above range") << "3276.8" << dot << "";
    QTest::newRow("half rounds above range") << "3276.75" << dot << "";
    QTest::newRow("tenths below range") << "-3276.9" << dot << "";
    QTest::newRow("nan") << "nan" << dot << "";
    QTest::newRow("inf") << "inf" << dot << "";
    QTest::newRow("-inf") << "-inf" << dot << "";
    QTest::newRow("huge") << "1" + QString(400, u'0') << dot << "";
    QTest::newRow("other separator") << "1,5" << dot << "";
    QTest::newRow("two separators") << "1.2.3" << dot << "";
    // With a comma as separator both signs in this text can be decimal signs, and a number may
    // hold only one.
    QTest::newRow("group separator") << "1,000.5" << comma << "";
    QTest::newRow("exponent") << "1e1" << dot << "";
    QTest::newRow("sign alone") << "-" << dot << "";
    QTest::newRow("separator alone") << "." << dot << "";
    QTest::newRow("inner space") << "1 5" << dot << "";
}

void tst_panelrequests::offsetEncoding() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, bytes);
    const std::optional<qint16> value = Offsets::encode(text, separator);
    // A refusal turns into a null QString, which compares equal to the empty text that marks a
    // refused row.
    QCOMPARE(value ? Offsets::bytesText(*value) : QString(), bytes);
}

// Guards the round trip from a read to a write: an offset that is shown in its box and written
// back untouched must reach the module as the same word. It goes through all 65536 words with both
// separators, for example -15 to -1.5 and back to -15.
void tst_panelrequests::shownOffsetsWriteBackUnchanged() {
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        // The counter is an int because a qint16 could never exceed 32767 and the loop would not
        // end. The conversion to float is exact for whole numbers of this size.
        for (int raw = -32768; raw <= 32767; ++raw) {
            const QString shown = tenthsText(float(raw), separator);
            const std::optional<qint16> value = Offsets::encode(shown, separator);
            // Tests the optional before reading it, and stops at the first word that does not
            // survive.
            if (!value || *value != raw)
                QFAIL(qPrintable(QStringLiteral("%1 shown as %2").arg(raw).arg(shown)));
        }
    }
}

void tst_panelrequests::offsetWrites_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("boxes");
    // Empty: refused.
    QTest::addColumn<QString>("request");
    const QStringList zeros(8, QStringLiteral("0"));
    QTest::newRow("channel 7") << 7 << QStringList{"1.5"} << "00 06 01 Fa 00 0F";
    QTest::newRow("channel 1") << 1 << QStringList{"-12.8"} << "00 06 01 F4 FF 80";
    QTest::newRow("channel 8") << 8 << QStringList{"0.35"} << "00 06 01 Fb 00 04";
    QTest::newRow("channel 3 refused") << 3 << QStringList{" "} << "";
    // Different values at the two ends show that the first box lands in the first register and the
    // last box in the last one.
    QStringList ends = zeros;
    ends.first() = QStringLiteral("1.5");
    ends.last() = QStringLiteral("-1.5");
    // Function 10 carries the first register, the count 00 08 and the byte count 10, which is hex
    // for 16, followed by two bytes per channel.
    QTest::newRow("all, ends set")
        << 0 << ends << "00 10 01 F4 00 08 10 00 0F 00 00 00 00 00 00 00 00 00 00 00 00 FF F1";
    QTest::newRow("all -0.1") << 0 << QStringList(8, QStringLiteral("-0.1"))
                              << "00 10 01 F4 00 08 10 " + QStringList(16, "FF").join(u' ');
    QTest::newRow("all zero") << 0 << zeros
                              << "00 10 01 F4 00 08 10 " + QStringList(16, "00").join(u' ');
    // One unreadable box refuses the request for all channels; nothing is built from the seven
    // good ones.
    QStringList oneBad = zeros;
    oneBad[5] = QStringLiteral("abc");
    QTest::newRow("all, one box bad") << 0 << oneBad << "";
    QStringList lastOutOfRange = zeros;
    // 5000 becomes 50000 tenths, above 32767, and its place in the last box shows that the check
    // reaches the end of the list.
    lastOutOfRange[7] = QStringLiteral("5000");
    QTest::newRow("all, last out of range") << 0 << lastOutOfRange << "";
}

void tst_panelrequests::offsetWrites() {
    QFETCH(int, channel);
    QFETCH(QStringList, boxes);
    QFETCH(QString, request);
    const QString dot = QStringLiteral(".");
    // Single-channel rows carry just one box text, so only first() is read; the request for all
    // takes the whole list in channel order.
    const std::optional<QString> built = channel == 0
                                             ? Offsets::writeAllRequest(boxes, dot)
                                             : Offsets::writeRequest(channel, boxes.first(), dot);
    QCOMPARE(built.value_or(QString()), request);
    // Equal text alone does not show that the codec can turn the request into a frame, so each
    // built request goes through it too.
    if (built)
        QVERIFY(Module1::BuildFrame(*built));
}

void tst_panelrequests::addressWrites_data() {
    QTest::addColumn<QString>("text");
    // Empty: refused.
    QTest::addColumn<QString>("request");
    // Addresses are sent as whole unsigned numbers without scaling to tenths, so 300 is 01 2C and
    // the full range from 0 to 65535 is accepted.
    QTest::newRow("1") << "1"
                       << "00 06 00 01 00 01";
    QTest::newRow("300") << "300"
                         << "00 06 00 01 01 2C";
    QTest::newRow("65535") << "65535"
                           << "00 06 00 01 FF FF";
    QTest::newRow("0") << "0"
                       << "00 06 00 01 00 00";
    // Fractions are rounded with ties to even, so 2.5 goes down to 2 while 3.5 goes up to 4.
    QTest::newRow("2.5 half to even") << "2.5"
                                      << "00 06 00 01 00 02";
    QTest::newRow("3.5 half to even") << "3.5"
                                      << "00 06 00 01 00 04";
    // The range applies after rounding: 65535.4 becomes 65535 and passes, while 65535.5 becomes
    // 65536 and is refused.
    QTest::newRow("rounds down to 65535") << "65535.4"
                                          << "00 06 00 01 FF FF";
    QTest::newRow("spaces around") << " 247 "
                                   << "00 06 00 01 00 F7";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("space left by a read") << " "
                                          << "";
    QTest::newRow("letters") << "abc"
                             << "";
    QTest::newRow("trailing text") << "12a"
                                   << "";
    QTest::newRow("-1") << "-1"
                        << "";
    QTest::newRow("65536") << "65536"
                           << "";
    QTest::newRow("half rounds to 65536") << "65535.5"
                                          << "";
    // Too large for a 32-bit integer as well, so it must be refused rather than wrapped into some
    // valid address.
    QTest::newRow("beyond 32 bits") << "99999999999"
                                    << "";
    QTest::newRow("nan") << "nan"
                         << "";
}

void tst_panelrequests::addressWrites() {
    QFETCH(QString, text);
    QFETCH(QString, request);
    // Refusal happens in encode alone; writeRequest takes a number already known to fit and
    // returns plain text.
    const std::optional<quint16> address = StationAddress::encode(text, QStringLiteral("."));
    QCOMPARE(address ? StationAddress::writeRequest(*address) : QString(), request);
}

void tst_panelrequests::baudWrites() {
    // The value written is the position in the list of rates, not the rate itself: 11 goes out as
    // 00 0B.
    QCOMPARE(BaudSetting::writeRequest(11).value_or(QString()),
             QStringLiteral("00 06 00 03 00 0B"));
    QCOMPARE(BaudSetting::writeRequest(0).value_or(QString()), QStringLiteral("00 06 00 03 00 00"));
    QCOMPARE(BaudSetting::writeRequest(5).value_or(QString()), QStringLiteral("00 06 00 03 00 05"));
    QCOMPARE(BaudSetting::writeRequest(9).value_or(QString()), QStringLiteral("00 06 00 03 00 09"));
    // -1 lies before the list and 12 just past its end. 8 is a real entry of the list but is still
    // refused for writing.
    for (int refused : {-1, 8, 12})
        QVERIFY2(!BaudSetting::writeRequest(refused), qPrintable(QString::number(refused)));
    // guarded replaces the unwritable 8 by 5 and leaves the other tested positions alone,
    // including -1.
    QCOMPARE(BaudSetting::guarded(8), 5);
    for (int kept : {-1, 0, 5, 7, 9, 11})
        QCOMPARE(BaudSetting::guarded(kept), kept);
    QCOMPARE(BaudSetting::rateTexts().at(8), QStringLiteral("43000"));
    QCOMPARE(BaudSetting::rateTexts().size(), 12);
}

void tst_panelrequests::typeWrites_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QVector<int>>("indexes");
    // Empty: refused.
    QTest::addColumn<QString>("request");
    // The register value is the list index of the type, and the rows give K as 0, J as 1, S as 3
    // and N as 7.
    QTest::newRow("S on channel 4") << 4 << QVector<int>{3} << "00 06 02 5b 00 03";
    QTest::newRow("K on channel 1") << 1 << QVector<int>{0} << "00 06 02 58 00 00";
    QTest::newRow("N on channel 8") << 8 << QVector<int>{7} << "00 06 02 5f 00 07";
    // An index of -1, meaning no selection, and the index 8, one past N, are both refused.
    QTest::newRow("no selection") << 1 << QVector<int>{-1} << "";
    QTest::newRow("no type") << 2 << QVector<int>{8} << "";
    QTest::newRow("all K") << 0 << QVector<int>(8, 0)
                           << "00 10 02 58 00 08 10 " + QStringList(16, "00").join(u' ');
    QTest::newRow("N first, J last")
        << 0 << QVector<int>{7, 0, 0, 0, 0, 0, 0, 1}
        << "00 10 02 58 00 08 10 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 01";
    // A single list without a selection, here the fifth, refuses the request for all channels.
    QTest::newRow("all, one without selection") << 0 << QVector<int>{0, 1, 2, 3, -1, 5, 6, 7} << "";
}

void tst_panelrequests::typeWrites() {
    QFETCH(int, channel);
    QFETCH(QVector<int>, indexes);
    QFETCH(QString, request);
    // As with the offsets, channel 0 passes every index and other channels just the first.
    const std::optional<QString> built = channel == 0
                                             ? SensorTypes::writeAllRequest(indexes)
                                             : SensorTypes::writeRequest(channel, indexes.first());
    QCOMPARE(built.value_or(QString()), request);
    if (built)
        QVERIFY(Module1::BuildFrame(*built));
}

void tst_panelrequests::registerDecodes_data() {
    QTest::addColumn<int>("CurCmd");
    QTest::addColumn<QByteArray>("RecvBuf");
    QTest::addColumn<QString>("temperatures");
    QTest::addColumn<QString>("offsets");
    // TempValue before is 77.
    QTest::addColumn<float>("TempValueAfter");
    // Eight registers in tenths: 00EB is 235 or 23.5, F800 on channel 3 is the fault word, and
    // 00FA is 250, shown as 25 without a decimal. The last one, 00EF, leaves 239 in TempValue.
    const QByteArray all = crcFrame("000310"
                                    "00EB00F1F80000F600E800FA00F400EF");
    const QString allShown =
        QStringLiteral("1=23.5;2=24.1;3=错误;4=24.6;5=23.2;6=25;7=24.4;8=23.9");
    QTest::newRow("CH1 23.5") << ChannelTemperatures::readCode(1) << crcFrame("00030200EB")
                              << "1=23.5"
                              << "not mine" << 235.0f;
    QTest::newRow("CH4 -1.5") << ChannelTemperatures::readCode(4) << crcFrame("000302FFF1")
                              << "4=-1.5"
                              << "not mine" << -15.0f;
    // F800 is -2048 as a signed word. The box gets the fault text instead of -204.8, but TempValue
    // still takes the number.
    QTest::newRow("CH5 fault") << ChannelTemperatures::readCode(5) << crcFrame("000302F800")
                               << "5=错误"
                               << "not mine" << -2048.0f;
    QTest::newRow("CH8 zero") << ChannelTemperatures::readCode(8) << crcFrame("0003020000") << "8=0"
                              << "not mine" << 0.0f;
    // An exception reply is claimed, so the result is an empty list, and TempValue keeps its
    // former 77.
    QTest::newRow("CH1 exception") << ChannelTemperatures::readCode(1) << kException << ""
                                   << "not mine" << 77.0f;
    // The byte count promises two bytes but none follow, so the decode must go by the data present
    // and not read the CRC as a value.
    QTest::newRow("CH3 header only") << ChannelTemperatures::readCode(3) << crcFrame("000302") << ""
                                     << "not mine" << 77.0f;
    QTest::newRow("all, fault on CH3")
        << ChannelTemperatures::kReadAllCode << all << allShown << "not mine" << 239.0f;
    // A short reply to a read of all channels fills only the channels it has registers for,
    // starting at channel 1.
    QTest::newRow("all from one register")
        << ChannelTemperatures::kReadAllCode << crcFrame("00030200EB") << "1=23.5"
        << "not mine" << 235.0f;
    QTest::newRow("all from three registers")
        << ChannelTemperatures::kReadAllCode << crcFrame("00030600EB00F1FFFB")
        << "1=23.5;2=24.1;3=-0.5"
        << "not mine" << -5.0f;
    QTest::newRow("all exception") << ChannelTemperatures::kReadAllCode << kException << ""
                                   << "not mine" << 77.0f;
    QTest::newRow("offset 1 1.5") << Offsets::readCode(1) << crcFrame("000302000F") << "not mine"
                                  << "1=1.5" << 15.0f;
    QTest::newRow("offset 7 -1.5") << Offsets::readCode(7) << crcFrame("000302FFF1") << "not mine"
                                   << "7=-1.5" << -15.0f;
    // The fault word has no special meaning for offsets, so the same F800 is shown as the number
    // -204.8.
    QTest::newRow("offset 8 no fault word")
        << Offsets::readCode(8) << crcFrame("000302F800") << "not mine"
        << "8=-204.8" << -2048.0f;
    QTest::newRow("offset 2 exception") << Offsets::readCode(2) << kException << "not mine"
                                        << "" << 77.0f;
    // The copy is needed because replace changes the string in place and allShown is const; apart
    // from the fault text, both decoders show the same numbers.
    QTest::newRow("all offsets") << Offsets::kReadAllCode << all << "not mine"
                                 << QString(allShown).replace("错误", "-204.8") << 239.0f;
    QTest::newRow("all offsets from two registers")
        << Offsets::kReadAllCode << crcFrame("000304000FFFF1") << "not mine"
        << "1=1.5;2=-1.5" << -15.0f;
    QTest::newRow("all offsets exception") << Offsets::kReadAllCode << kException << "not mine"
                                           << "" << 77.0f;
    // Neither decoder may claim these last two codes, even though the frame itself would decode as
    // 23.5.
    QTest::newRow("write code") << PendingCodes::kWrite << crcFrame("00030200EB") << "not mine"
                                << "not mine" << 77.0f;
    QTest::newRow("module temperature code")
        << ModuleTemperature::kReadCode << crcFrame("00030200EB") << "not mine"
        << "not mine" << 77.0f;
}

void tst_panelrequests::registerDecodes() {
    QFETCH(int, CurCmd);
    QFETCH(QByteArray, RecvBuf);
    QFETCH(QString, temperatures);
    QFETCH(QString, offsets);
    QFETCH(float, TempValueAfter);
    // Checks the row's own frame first, so a failure further down is about the decoding and not
    // about a bad CRC.
    QVERIFY(Module1::CheckCRC(RecvBuf, int(RecvBuf.size())));
    float TempValue = 77;
    QCOMPARE(shownText(ChannelTemperatures::decode(CurCmd, RecvBuf, TempValue)),
             inRegion(temperatures));
    // Offsets runs second on the same TempValue, so if it touched the value for a temperature
    // code, the comparison below would fail.
    QCOMPARE(shownText(Offsets::decode(CurCmd, RecvBuf, TempValue)), inRegion(offsets));
    QCOMPARE(TempValue, TempValueAfter);
}

void tst_panelrequests::typeDecodes_data() {
    QTest::addColumn<int>("CurCmd");
    QTest::addColumn<QByteArray>("RecvBuf");
    QTest::addColumn<QString>("selected");
    QTest::newRow("CH1 R") << SensorTypes::readCode(1) << crcFrame("0003020002") << "1=2";
    QTest::newRow("CH8 N") << SensorTypes::readCode(8) << crcFrame("0003020007") << "8=7";
    QTest::newRow("CH3 no type") << SensorTypes::readCode(3) << crcFrame("0003020008") << "";
    // A single read judges the whole word: 0102 is 258 and not a type, although its low byte 02
    // would be one.
    QTest::newRow("CH1 high byte set") << SensorTypes::readCode(1) << crcFrame("0003020102") << "";
    QTest::newRow("CH2 exception") << SensorTypes::readCode(2) << kException << "";
    // A read of all channels uses only the low bytes, so 0102 selects 2 and FF07 selects 7.
    // Channel 5 holds 9, which is no type; it is left out and the channels after it keep their
    // numbers.
    QTest::newRow("all, low bytes only") << SensorTypes::kReadAllCode
                                         << crcFrame("000310"
                                                     "0102000100020003000900050006FF07")
                                         << "1=2;2=1;3=2;4=3;6=5;7=6;8=7";
    QTest::newRow("all from three registers")
        << SensorTypes::kReadAllCode << crcFrame("000306000700010002") << "1=7;2=1;3=2";
    QTest::newRow("all exception") << SensorTypes::kReadAllCode << kException << "";
    QTest::newRow("offset code") << Offsets::readCode(1) << crcFrame("0003020002") << "not mine";
}

void tst_panelrequests::typeDecodes() {
    QFETCH(int, CurCmd);
    QFETCH(QByteArray, RecvBuf);
    QFETCH(QString, selected);
    QCOMPARE(selectedText(SensorTypes::decode(CurCmd, RecvBuf)), selected);
}

void tst_panelrequests::singleValueDecodes() {
    float TempValue = 77;
    // 0109 is 265 tenths, or 26.5. If the decode gave nothing, the comparison would fail with the
    // text none instead of reading an empty optional.
    QCOMPARE(ModuleTemperature::decode(crcFrame("0003020109"), TempValue).value_or("none"),
             inRegion("26.5"));
    QCOMPARE(TempValue, 265.0f);
    QCOMPARE(ModuleTemperature::decode(crcFrame("000302F800"), TempValue).value_or("none"),
             QStringLiteral("错误"));
    // The order matters: TempValue still holds -2048 from the fault reply above, and the next line
    // shows that the exception did not change it.
    QVERIFY(!ModuleTemperature::decode(kException, TempValue));
    QCOMPARE(TempValue, -2048.0f);

    QCOMPARE(StationAddress::decode(crcFrame("000302012C")).value_or("none"),
             QStringLiteral("300"));
    // The address is read as unsigned, so FFFF is 65535 and not -1.
    QCOMPARE(StationAddress::decode(crcFrame("000302FFFF")).value_or("none"),
             QStringLiteral("65535"));
    QCOMPARE(StationAddress::decode(crcFrame("0003020000")).value_or("none"), QStringLiteral("0"));
    QVERIFY(!StationAddress::decode(kException));

    // Reading is wider than writing: position 8 is accepted here although writeRequest refuses it.
    QCOMPARE(BaudSetting::decode(crcFrame("0003020008")).value_or(-1), 8);
    QCOMPARE(BaudSetting::decode(crcFrame("000302000B")).value_or(-1), 11);
    // Only the low byte counts, so 0105 gives 5; 0C, which is 12, lies just past the last list
    // position and gives nothing.
    QCOMPARE(BaudSetting::decode(crcFrame("0003020105")).value_or(-1), 5);
    QVERIFY(!BaudSetting::decode(crcFrame("000302000C")));
    QVERIFY(!BaudSetting::decode(crcFrame("00030200FF")));
    QVERIFY(!BaudSetting::decode(kException));
}

// Runs on a QCoreApplication without a display, which is enough because no test here creates a
// widget.
QTEST_GUILESS_MAIN(tst_panelrequests)
#include "tst_panelrequests.moc"
