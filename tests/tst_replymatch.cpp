/*
 * Checks how the bytes received after a Modbus RTU request are judged: as the answer, an
 * exception, another device's frame, more than one answer or nothing usable. The frames defined
 * first are shared by data tables, and a table drives the test named like it without the _data
 * ending, once per row. match() and holdsCompleteReply() are given much the same bursts, because a
 * burst can hold a valid answer and still not be one to act on before the line falls silent.
 * Smaller tables cover answer lengths, the station address carried by an answer and the exception
 * texts.
 */
#include "protocol/codec.h"
#include "protocol/replymatch.h"
#include "support/frames.h"

#include <QTest>

#include <optional>

using ReplyMatch::Match;

// addColumn and QFETCH store their values through Qt's meta-type system, so the enum is registered
// before the first table uses it. The macro specialises a Qt template and therefore stands at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Match::Kind)

namespace {

// Address 00, function 03, first register 0x0028, count 1. The count fixes the answer's length: 3
// bytes of header, 2 * 1 of data and 2 of CRC make 7.
const QByteArray kReadCh1 = crcFrame("000300280001");
// Differs from the request above only in its count of 8, so the answers to the two are told apart
// by their byte count, 16 against 2.
const QByteArray kReadAll = crcFrame("000300280008");
// Function 06 writes 0x000F to register 0x01F4. The right answer repeats the request byte for
// byte, so rows using it have to treat an echo differently from those that read.
const QByteArray kWriteOffset1 = crcFrame("000601F4000F");
// Function 10 hex for eight registers from 0x0258: byte count 0x10, then 16 bytes of data. The
// answer repeats only the first register and the count, so an echo of this request cannot pass for
// its answer.
const QByteArray kWriteTypes = crcFrame("00100258000810"
                                        "00070000000000000000000000000001");
// One value, 0x00EB, behind a byte count of 2. Of the 7 bytes the last two are the CRC, which is
// where the rows below cut it: left(6) loses half the CRC, left(5) all of it.
const QByteArray kReplyCh1 = crcFrame("00030200EB");
const QByteArray kReplyAll = crcFrame("000310"
                                      "00EB00F100EE00F600E800FA00F400EF");
const QByteArray kWriteTypesReply = crcFrame("001002580008");
// Another master on the line asking another device for two registers.
const QByteArray kForeign = crcFrame("050301F40002");
// Another device answering a read of one register: the shape of the module's answer.
const QByteArray kForeignSameShape = crcFrame("05030201F4");

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// before the test it is named after. The two names have to agree, or the test runs without its
// table.
class tst_replymatch : public QObject {
    Q_OBJECT
private slots:
    void match_data();
    void match();
    void addresses_data();
    void addresses();
    void completeReply_data();
    void completeReply();
    void stationAddressIn_data();
    void stationAddressIn();
    void completeOnlyWithTheLastByte_data();
    void completeOnlyWithTheLastByte();
    void answerLength_data();
    void answerLength();
    void exceptionText_data();
    void exceptionText();
};

// Values are streamed into a row in the order of the addColumn calls, and match() fetches them by
// column name, so a new column has to be added here, in the helpers and in the rows written out in
// full.
void tst_replymatch::match_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<Match::Kind>("kind");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exceptionCode");
    // The three helpers fill in the columns their kind leaves unused: an empty answer and
    // exception code 0. Exceptions carry both a frame and a code, so their rows are written out.
    const auto invalid = [](const char* name, const QByteArray& request, const QByteArray& bytes) {
        QTest::newRow(name) << request << bytes << Match::Invalid << QByteArray() << 0;
    };
    const auto answer = [](const char* name, const QByteArray& request, const QByteArray& bytes,
                           const QByteArray& reply) {
        QTest::newRow(name) << request << bytes << Match::Answer << reply << 0;
    };
    const auto judged = [](const char* name, const QByteArray& request, const QByteArray& bytes,
                           Match::Kind kind) {
        QTest::newRow(name) << request << bytes << kind << QByteArray() << 0;
    };
    // An exception answers with the request's function plus 0x80, here 0x03 + 0x80 = 0x83,
    // followed by a single code, 02.
    const QByteArray exception = crcFrame("008302");

    answer("right reply", kReadCh1, kReplyCh1, kReplyCh1);
    answer("read-all reply", kReadAll, kReplyAll, kReplyAll);
    invalid("other function", kReadCh1, crcFrame("00040200EB"));
    invalid("read-all answered with one register", kReadAll, kReplyCh1);
    invalid("one register answered with eight", kReadCh1, kReplyAll);
    // Byte count 4 where one register calls for 2, with only two bytes of data behind it. The CRC
    // fits, so the byte count has to give the frame away.
    invalid("byte count not twice the count", kReadCh1, crcFrame("00030400EB"));
    answer("write echoed", kWriteOffset1, kWriteOffset1, kWriteOffset1);
    // Register 0x01F5 instead of 0x01F4: a write's answer has to agree in register and in value,
    // and the next row changes the value alone.
    invalid("write echo of another register", kWriteOffset1, crcFrame("000601F5000F"));
    invalid("write echo of another value", kWriteOffset1, crcFrame("000601F40010"));
    answer("write-multiple echoed", kWriteTypes, kWriteTypesReply, kWriteTypesReply);
    invalid("write-multiple echo of another count", kWriteTypes, crcFrame("001002580007"));
    invalid("write answered like a read", kWriteOffset1, kReplyCh1);
    QTest::newRow("exception") << kReadCh1 << exception << Match::Exception << exception << 2;
    // 0x86 is 0x06 + 0x80, the refusal of a write, while the request was a read with function 03.
    invalid("exception of another function", kReadCh1, crcFrame("008602"));
    answer("echo, then reply", kReadCh1, kReadCh1 + kReplyCh1, kReplyCh1);
    QTest::newRow("echo, then exception")
        << kReadCh1 << kReadCh1 + exception << Match::Exception << exception << 2;
    // The 8 bytes of a read request do not have the form of its answer, so its echo counts for
    // nothing on its own.
    invalid("echo alone", kReadCh1, kReadCh1);
    // The answer to a single write is a copy of the request: an echo alone cannot be told
    // from it.
    answer("write: echo, then its answer", kWriteOffset1, kWriteOffset1 + kWriteOffset1,
           kWriteOffset1);
    answer("leading 00, then reply", kReadCh1, QByteArray(1, '\0') + kReplyCh1, kReplyCh1);
    answer("leading noise, then reply", kReadAll, QByteArray::fromHex("FFFE00") + kReplyAll,
           kReplyAll);
    answer("reply, then trailing noise", kReadCh1, kReplyCh1 + QByteArray::fromHex("FF"),
           kReplyCh1);
    // A module catching up, or a late answer and the current one: which is which cannot be told.
    judged("two replies", kReadCh1, kReplyCh1 + crcFrame("00030200F1"), Match::Ambiguous);
    judged("an answer of another shape, then the reply", kReadCh1, kReplyAll + kReplyCh1,
           Match::Ambiguous);
    judged("a write's answer, then the reply", kReadCh1, kWriteTypesReply + kReplyCh1,
           Match::Ambiguous);
    judged("two replies after an echo and a 00", kReadCh1,
           kReadCh1 + QByteArray(1, '\0') + kReplyCh1 + kReplyCh1, Match::Ambiguous);
    judged("foreign frame", kReadCh1, kForeign, Match::Foreign);
    judged("two foreign frames", kReadCh1, kForeign + kForeign, Match::Foreign);
    // Foreign is the verdict when the burst consists of other devices' frames, as in the two rows
    // above. One stray byte beside such a frame makes the burst Invalid.
    invalid("foreign frame and noise", kReadCh1, kForeign + QByteArray::fromHex("FF"));
    answer("foreign frame, then reply", kReadCh1, kForeign + kReplyCh1, kReplyCh1);
    answer("reply, then foreign frame", kReadCh1, kReplyCh1 + kForeign, kReplyCh1);
    answer("foreign reply of the same shape, then reply", kReadCh1, kForeignSameShape + kReplyCh1,
           kReplyCh1);
    // Six of seven bytes: the values are all there, but half the CRC is missing.
    invalid("truncated", kReadCh1, kReplyCh1.left(6));
    invalid("truncated read-all", kReadAll, kReplyAll.left(20));
    invalid("wrong CRC", kReadCh1, crcFrame("00030200EB").left(5) + QByteArray::fromHex("0000"));
    invalid("nothing", kReadCh1, QByteArray());
    invalid("one byte", kReadCh1, QByteArray(1, '\0'));
    // Four bytes of echo and three zeros make 7, exactly the length of the expected answer. Length
    // alone must not be enough.
    invalid("part of an echo, then noise", kReadCh1, kReadCh1.left(4) + QByteArray(3, '\0'));
}

// The frame is compared as well as the kind, so a row also proves that echo, noise and foreign
// frames were cut away. The code is widened to int to match its column.
void tst_replymatch::match() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, received);
    QFETCH(Match::Kind, kind);
    QFETCH(QByteArray, answer);
    QFETCH(int, exceptionCode);
    const Match found = ReplyMatch::match(request, received);
    QCOMPARE(found.kind, kind);
    QCOMPARE(found.frame, answer);
    QCOMPARE(int(found.exceptionCode), exceptionCode);
}

void tst_replymatch::addresses_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("received");
    // The station address known, -1 for none.
    QTest::addColumn<int>("station");
    QTest::addColumn<Match::Kind>("kind");
    // Register 1 holds the station address, so a read or write of it can show which address the
    // module answers from, even when none is known beforehand.
    const QByteArray readStation = crcFrame("000300010001");
    const QByteArray writeStation = crcFrame("000600010007");
    const auto row = [](const char* name, const QByteArray& request, const QByteArray& bytes,
                        int station, Match::Kind kind) {
        QTest::newRow(name) << request << bytes << station << kind;
    };
    row("address 0", kReadCh1, kReplyCh1, -1, Match::Answer);
    row("address 0, station known", kReadCh1, kReplyCh1, 5, Match::Answer);
    // With 5 known, both 0 and 5 are the module's addresses. The next row sends the same bytes
    // with nothing known, and the frame becomes another device's.
    row("the station address", kReadCh1, crcFrame("05030200EB"), 5, Match::Answer);
    row("the station address unknown", kReadCh1, crcFrame("05030200EB"), -1, Match::Foreign);
    row("another address", kReadCh1, crcFrame("06030200EB"), 5, Match::Foreign);
    row("address 255 known", kReadCh1, crcFrame("FF030200EB"), 255, Match::Answer);
    // 300 cannot be the address byte; 300 mod 256 is no address of the module's.
    row("address above 255 known", kReadCh1, crcFrame("2C030200EB"), 300, Match::Foreign);
    row("an exception from another address", kReadCh1, crcFrame("058302"), -1, Match::Foreign);
    row("write answered from another address", kWriteOffset1, crcFrame("050601F4000F"), -1,
        Match::Foreign);
    // The module naming itself: its station address in the address byte and the register.
    row("station read answered from the address it reports", readStation, crcFrame("0703020007"),
        -1, Match::Answer);
    row("station read answered from another address", readStation, crcFrame("0703020008"), -1,
        Match::Foreign);
    row("station write answered from the address it sets", writeStation, crcFrame("070600010007"),
        -1, Match::Answer);
    row("station write answered from another address", writeStation, crcFrame("080600010007"), -1,
        Match::Foreign);
    // Another device's answer does not make the module's a second one.
    row("foreign reply, then the reply", kReadCh1, kForeignSameShape + kReplyCh1, -1,
        Match::Answer);
    row("the station's reply, then another device's", kReadCh1,
        crcFrame("05030200EB") + crcFrame("06030200EC"), 5, Match::Answer);
    // Both addresses are the module's, so these are two answers, unlike the row above, where the
    // second frame comes from 6.
    row("two replies, one from 0, one from the station", kReadCh1,
        kReplyCh1 + crcFrame("05030200EB"), 5, Match::Ambiguous);
}

// Only frames from the module's addresses answer, and a frame from any other is another
// device's, whatever its shape.
void tst_replymatch::addresses() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, received);
    QFETCH(int, station);
    QFETCH(Match::Kind, kind);
    ReplyMatch::Sources sources;
    // A station of -1 leaves the optional as it was constructed, which is the case of no known
    // address.
    if (station >= 0)
        sources.stationAddress = quint16(station);
    const Match found = ReplyMatch::match(request, received, sources);
    QCOMPARE(found.kind, kind);
    // In this table a burst is complete when it is an Answer and ends with the answer's frame. The
    // kind has to be tested too, since endsWith() is true for an empty frame. The formula would
    // not fit an exception or a write's bare copy, whose results completeReply_data() lists as
    // true and false.
    QCOMPARE(ReplyMatch::holdsCompleteReply(request, received, sources),
             kind == Match::Answer && received.endsWith(found.frame));
}

void tst_replymatch::stationAddressIn_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("station");
    // 0x012C is 300: the register is 16 bits wide, so the address reported can be larger than an
    // address byte holds.
    QTest::newRow("read") << crcFrame("000300010001") << crcFrame("000302012C") << 300;
    QTest::newRow("write") << crcFrame("000600010007") << crcFrame("000600010007") << 7;
    QTest::newRow("read of another register") << kReadCh1 << kReplyCh1 << -1;
    QTest::newRow("read of two from the station address")
        << crcFrame("000300010002") << crcFrame("0003040001000F") << -1;
    QTest::newRow("write of another register") << kWriteOffset1 << kWriteOffset1 << -1;
    QTest::newRow("read answered with an exception")
        << crcFrame("000300010001") << crcFrame("008302") << -1;
}

void tst_replymatch::stationAddressIn() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(int, station);
    const std::optional<quint16> found = ReplyMatch::stationAddressIn(request, answer);
    // -1 stands for no address and cannot collide with a real one, as a quint16 converted to int
    // is 0 or more.
    QCOMPARE(found ? int(*found) : -1, station);
}

void tst_replymatch::completeReply_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("complete");
    const QByteArray exception = crcFrame("008302");
    QTest::newRow("right reply") << kReadCh1 << kReplyCh1 << true;
    QTest::newRow("exception") << kReadCh1 << exception << true;
    QTest::newRow("echo, then reply") << kReadCh1 << kReadCh1 + kReplyCh1 << true;
    QTest::newRow("leading noise, then reply")
        << kReadAll << QByteArray::fromHex("FFFE00") + kReplyAll << true;
    QTest::newRow("foreign frame, then reply") << kReadCh1 << kForeign + kReplyCh1 << true;
    QTest::newRow("foreign reply of the same shape") << kReadCh1 << kForeignSameShape << false;
    // More than one answer is never credited, so it is left to the silence.
    QTest::newRow("two replies") << kReadCh1 << kReplyCh1 + crcFrame("00030200F1") << false;
    QTest::newRow("write: echo, then its answer")
        << kWriteOffset1 << kWriteOffset1 + kWriteOffset1 << true;
    QTest::newRow("write-multiple echoed") << kWriteTypes << kWriteTypesReply << true;
    // Whatever follows the answer belongs to its burst, which is judged once it has ended.
    QTest::newRow("reply, then trailing noise")
        << kReadCh1 << kReplyCh1 + QByteArray::fromHex("FF") << false;
    QTest::newRow("reply, then foreign frame") << kReadCh1 << kReplyCh1 + kForeign << false;
    // An echo alone cannot be told from a single write's answer: the silence decides.
    QTest::newRow("write: its copy alone") << kWriteOffset1 << kWriteOffset1 << false;
    QTest::newRow("echo alone") << kReadCh1 << kReadCh1 << false;
    QTest::newRow("truncated") << kReadCh1 << kReplyCh1.left(6) << false;
    QTest::newRow("read-all answered with one register") << kReadAll << kReplyCh1 << false;
    QTest::newRow("wrong CRC") << kReadCh1 << kReplyCh1.left(5) + QByteArray::fromHex("0000")
                               << false;
    QTest::newRow("nothing") << kReadCh1 << QByteArray() << false;
}

void tst_replymatch::completeReply() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, received);
    QFETCH(bool, complete);
    QCOMPARE(ReplyMatch::holdsCompleteReply(request, received), complete);
}

void tst_replymatch::completeOnlyWithTheLastByte_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("burst");
    QTest::newRow("one register") << kReadCh1 << kReplyCh1;
    QTest::newRow("read-all after its echo") << kReadAll << kReadAll + kReplyAll;
    QTest::newRow("read-all after a 00") << kReadAll << QByteArray(1, '\0') + kReplyAll;
    QTest::newRow("write-multiple") << kWriteTypes << kWriteTypesReply;
}

// Feeds the burst as it would grow on the line and expects no prefix to count as complete. For the
// read-all after its echo, 8 + 21 = 29 bytes, that is 29 prefixes from length 0 to 28, then the
// whole. A reply credited one byte early would fail here, and the message gives the length.
void tst_replymatch::completeOnlyWithTheLastByte() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, burst);
    for (qsizetype n = 0; n < burst.size(); ++n)
        QVERIFY2(!ReplyMatch::holdsCompleteReply(request, burst.left(n)),
                 qPrintable(QString::number(n)));
    QVERIFY(ReplyMatch::holdsCompleteReply(request, burst));
}

void tst_replymatch::answerLength_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("length");
    QTest::newRow("read one register") << kReadCh1 << 7;
    QTest::newRow("read eight") << kReadAll << 21;
    // A read's answer is 3 + 2 * count + 2 bytes. 127 registers give a byte count of 254 and a
    // length of 259; 128 would need 256, which one byte cannot hold, so there is no length.
    QTest::newRow("read 127, the most a byte count holds") << crcFrame("00030000007F") << 259;
    QTest::newRow("read 128") << crcFrame("000300000080") << -1;
    QTest::newRow("read none") << crcFrame("000300000000") << -1;
    QTest::newRow("write one") << kWriteOffset1 << 8;
    QTest::newRow("write several") << kWriteTypes << 8;
    QTest::newRow("another function") << crcFrame("000400280001") << -1;
    QTest::newRow("too short to tell") << crcFrame("0003") << -1;
}

void tst_replymatch::answerLength() {
    QFETCH(QByteArray, request);
    QFETCH(int, length);
    // An optional without a value turns into -1, the table's mark for a request whose answer
    // length cannot be told.
    QCOMPARE(ReplyMatch::answerLength(request).value_or(-1), length);
}

void tst_replymatch::exceptionText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("01") << 1 << QStringLiteral("01 非法功能");
    QTest::newRow("02") << 2 << QStringLiteral("02 非法数据地址");
    QTest::newRow("03") << 3 << QStringLiteral("03 非法数据值");
    QTest::newRow("04") << 4 << QStringLiteral("04 从站设备故障");
    // 11 comes out as 0B, so the code is written as two hex digits. A code without a text of its
    // own still shows its number.
    QTest::newRow("0B") << 11 << QStringLiteral("0B 未知异常");
}

void tst_replymatch::exceptionText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(ReplyMatch::exceptionText(quint8(code)), text);
}

// No application object is created, so a test added here cannot count on an event loop. The moc
// file is included because the class with Q_OBJECT is declared in this source file.
QTEST_APPLESS_MAIN(tst_replymatch)
#include "tst_replymatch.moc"
