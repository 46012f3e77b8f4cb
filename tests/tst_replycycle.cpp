#include "protocol/replycycle.h"
#include "support/region.h"
#include "support/windowfixture.h"

#include <QLineEdit>

namespace {

const QByteArray kReadCh1 = QByteArray::fromHex("00030028000105D3");
const QByteArray kReplyCh1 = QByteArray::fromHex("00030200EBC5CB");

// The window with COM1 open at 9600 on a scripted line.
struct OpenWindow : WindowFixture {
    OpenWindow() {
        show();
        openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    }
    QString ch1() { return find<QLineEdit>("CH1")->text(); }
    QStringList log() { return monitorLines().mid(4); }
};

} // namespace

class tst_replycycle : public QObject {
    Q_OBJECT
private slots:
    void roadOfOneRequest();
    void portClosed();
    void repliesThatLeaveNoTrace_data();
    void repliesThatLeaveNoTrace();
    void exceptionReplyIsOnlyLogged();
    void validFrameUnderCodeZeroIsOnlyLogged();
    void framesIgnoredWhileSearching();
    void secondBurstPushesTheTickBack();
    void everyBurstRestartsTheDelay();
    void lateReplyDecodedUnderPendingCode();
};

void tst_replycycle::roadOfOneRequest() {
    OpenWindow f;
    f.serial.setPeer(1,
                     [&](int, int, const QByteArray&) { f.serial.deliverAfter(1, 20, kReplyCh1); });
    f.click("Command8");
    QCOMPARE(f.window->cycle()->CurCmd(), 2);
    QCOMPARE(f.ch1(), QStringLiteral(" "));
    QCOMPARE(f.serial.writes(1).size(), 1);
    QCOMPARE(f.serial.writes(1).first().bytes, kReadCh1);
    QCOMPARE(f.log(), (QStringList{"发送: ", "00 03 00 28 00 01 05 D3", ""}));
    // Read at 50 ms, silence past 100 ms at the 200 ms tick, decoded 300 ms later.
    f.clock.advance(499);
    QCOMPARE(f.ch1(), QStringLiteral(" "));
    f.clock.advance(1);
    QCOMPARE(f.ch1(), inRegion("23.5"));
    QCOMPARE(f.log().mid(2), (QStringList{"接收: ", "00 03 02 00 EB C5 CB", ""}));
    QVERIFY(!f.window->Timer1()->isEnabled());
    QCOMPARE(f.window->cycle()->CurCmd(), 2);
}

void tst_replycycle::portClosed() {
    WindowFixture f;
    f.show();
    f.click("Command8");
    QCOMPARE(f.messenger.shown.size(), 1);
    QCOMPARE(f.messenger.shown[0].text, QStringLiteral("串口未打开!"));
    QCOMPARE(f.messenger.shown[0].title, QStringLiteral("温度测试仪数据读"));
    QCOMPARE(f.messenger.shown[0].icon, Messenger::Icon::Information);
    QCOMPARE(f.window->cycle()->CurCmd(), 2);
    QCOMPARE(f.find<QLineEdit>("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(f.monitorLines().size(), 5);
}

void tst_replycycle::repliesThatLeaveNoTrace_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("one byte") << QByteArray::fromHex("00");
    QTest::newRow("two bytes") << QByteArray::fromHex("FFFF");
    QTest::newRow("bad crc") << QByteArray::fromHex("00030200EBC5CC");
    QTest::newRow("two replies together") << kReplyCh1 + kReplyCh1;
}

void tst_replycycle::repliesThatLeaveNoTrace() {
    QFETCH(QByteArray, reply);
    OpenWindow f;
    f.find<QLineEdit>("CH1")->setText(QStringLiteral("7"));
    f.window->cycle()->setCurCmd(2);
    f.serial.deliver(1, reply);
    f.clock.advance(1000);
    QCOMPARE(f.ch1(), QStringLiteral("7"));
    QCOMPARE(f.log(), QStringList{""});
    QCOMPARE(f.window->cycle()->RecvBuf(), reply);
}

void tst_replycycle::exceptionReplyIsOnlyLogged() {
    OpenWindow f;
    f.serial.setPeer(1, [&](int, int, const QByteArray&) {
        f.serial.deliverAfter(1, 5, QByteArray::fromHex("0083029131"));
    });
    f.click("Command8");
    f.clock.advance(1000);
    QCOMPARE(f.ch1(), QStringLiteral(" "));
    QCOMPARE(f.log().mid(2), (QStringList{"接收: ", "00 83 02 91 31", ""}));
}

void tst_replycycle::validFrameUnderCodeZeroIsOnlyLogged() {
    OpenWindow f;
    f.find<QLineEdit>("CH1")->setText(QStringLiteral("7"));
    f.serial.deliver(1, kReplyCh1);
    f.clock.advance(1000);
    QCOMPARE(f.ch1(), QStringLiteral("7"));
    QCOMPARE(f.log(), (QStringList{"接收: ", "00 03 02 00 EB C5 CB", ""}));
}

void tst_replycycle::framesIgnoredWhileSearching() {
    OpenWindow f;
    f.window->cycle()->setCurCmd(ReplyCycle::kIgnoreReplies);
    f.serial.deliver(1, kReplyCh1);
    f.clock.advance(1000);
    QVERIFY(!f.window->Timer1()->isEnabled());
    QCOMPARE(f.window->oComm()->DataLen(), 7);
    QCOMPARE(f.log(), QStringList{""});
    // Its bytes wait and are tested together with the next reply: two frames never pass.
    f.window->cycle()->setCurCmd(2);
    f.serial.deliver(1, kReplyCh1);
    f.clock.advance(1000);
    QCOMPARE(f.log(), QStringList{""});
}

void tst_replycycle::secondBurstPushesTheTickBack() {
    OpenWindow f;
    f.window->cycle()->setCurCmd(2);
    f.serial.deliver(1, kReplyCh1.left(3));
    f.clock.advance(200); // announced at 200
    QVERIFY(f.window->Timer1()->isEnabled());
    f.serial.deliverAfter(1, 250, kReplyCh1.mid(3)); // before the tick at 500
    f.clock.advance(1000);
    // Both bursts were taken together: one complete reply.
    QCOMPARE(f.ch1(), inRegion("23.5"));
}

// A reply in three bursts, each announced before the delay of the one before has run out: the
// tick the first burst armed would fall between the second and the third and take half a reply.
void tst_replycycle::everyBurstRestartsTheDelay() {
    OpenWindow f;
    f.window->cycle()->setCurCmd(2);
    // Read at 50, 300 and 550; announced at 200, 450 and 700.
    f.serial.deliver(1, kReplyCh1.left(3));
    f.serial.deliverAfter(1, 260, kReplyCh1.mid(3, 2));
    f.serial.deliverAfter(1, 520, kReplyCh1.mid(5));
    f.clock.advance(999);
    QCOMPARE(f.ch1(), QString());
    QVERIFY(f.window->Timer1()->isEnabled());
    f.clock.advance(1);
    QCOMPARE(f.ch1(), inRegion("23.5"));
    QCOMPARE(f.window->cycle()->RecvBuf(), kReplyCh1);
}

void tst_replycycle::lateReplyDecodedUnderPendingCode() {
    OpenWindow f;
    f.click("Command8");
    f.clock.advance(60000);
    QCOMPARE(f.ch1(), QStringLiteral(" "));
    f.serial.deliver(1, QByteArray::fromHex("000302F800C644"));
    f.clock.advance(1000);
    QCOMPARE(f.ch1(), QStringLiteral("错误"));
}

QTEST_MAIN(tst_replycycle)
#include "tst_replycycle.moc"
