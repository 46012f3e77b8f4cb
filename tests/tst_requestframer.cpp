/*
 * Checks that RequestFramer cuts a byte stream into requests, whether they arrive split, joined or
 * behind junk. feed() returns the frames whose end it can tell from their length, while silence()
 * closes what only a pause on the line can end. Bytes that fit no frame are collected until
 * takeDiscarded() fetches them.
 */
#include "protocol/codec.h"
#include "sim/requestframer.h"
#include "support/frames.h"

#include <QTest>

namespace {} // namespace

// The simulator's cutting of the request stream into frames.
class tst_requestframer : public QObject {
    Q_OBJECT
private slots:
    void framesByLength();
    void junkSkippedUntilNextFrame();
    void unknownFunctionNeedsSilence();
    void addressAndCrcAloneIsNoFrame();
    void memoryBoundedUnderJunk();
};

void tst_requestframer::framesByLength() {
    RequestFramer framer;
    const QByteArray read = crcFrame("00 03 00 28 00 01");
    const QByteArray writeAll = crcFrame("00 10 01 F4 00 02 04 00 05 FF F1");
    QCOMPARE(framer.feed(read.left(5)), QList<QByteArray>{});
    // The last 3 bytes of the read arrive together with the 13 of the write, so one call has to
    // return two frames, in order.
    QCOMPARE(framer.feed(read.mid(5) + writeAll), (QList<QByteArray>{read, writeAll}));
    QVERIFY(!framer.hasPending());
}

void tst_requestframer::junkSkippedUntilNextFrame() {
    RequestFramer framer;
    const QByteArray read = crcFrame("00 03 00 05 00 01");
    QCOMPARE(framer.feed(QByteArray::fromHex("FF FE F9") + read), QList<QByteArray>{read});
    QVERIFY(!framer.takeDiscarded().isEmpty());
}

void tst_requestframer::unknownFunctionNeedsSilence() {
    RequestFramer framer;
    const QByteArray odd = crcFrame("00 2B 0E 01 00");
    // Nothing in function 2B tells the framer its length, so the frame comes out only at the
    // silence.
    QCOMPARE(framer.feed(odd), QList<QByteArray>{});
    QCOMPARE(framer.silence(), QList<QByteArray>{odd});
}

// Found by fuzzing: one byte followed by its own CRC was handed out as a request with no
// function code.
void tst_requestframer::addressAndCrcAloneIsNoFrame() {
    RequestFramer framer;
    const QByteArray three = crcFrame("01");
    // One byte and two of CRC.
    QCOMPARE(three.size(), 3);
    QCOMPARE(framer.feed(three), QList<QByteArray>{});
    QCOMPARE(framer.silence(), QList<QByteArray>{});
    QVERIFY(!framer.hasPending());
}

void tst_requestframer::memoryBoundedUnderJunk() {
    RequestFramer framer;
    for (int i = 0; i < 1000; ++i)
        framer.feed(QByteArray(100, char(0x00)));
    QVERIFY(framer.takeDiscarded().size() <= RequestFramer::kMaxBuffered);
    const QByteArray read = crcFrame("00 03 00 28 00 08");
    // Ends the junk before the request, which must then be recognised from its first byte.
    framer.silence();
    QCOMPARE(framer.feed(read), QList<QByteArray>{read});
}

QTEST_MAIN(tst_requestframer)
#include "tst_requestframer.moc"
