#include "panels/devicepanel.h"
#include "protocol/codec.h"
#include "protocol/replycycle.h"
#include "protocol/stationaddress.h"
#include "protocol/temperatures.h"
#include "protocol/textrules.h"
#include "serial/ccomm.h"
#include "support/frames.h"
#include "support/region.h"
#include "support/windowfixture.h"

#include <QLineEdit>

Q_DECLARE_METATYPE(RequestOutcome::Kind)

namespace {

const QByteArray kReadCh1 = QByteArray::fromHex("00030028000105D3");
const QByteArray kReplyCh1 = QByteArray::fromHex("00030200EBC5CB");
const QByteArray kReplyCh3 = crcFrame("00030200EE");
const QByteArray kReplyAll = crcFrame("000310"
                                      "00EB00F100EE00F600E800FA00F400EF");
const QString kReadCh1Text = QStringLiteral("00 03 00 28 00 01");
const QString kReadCh3Text = QStringLiteral("00 03 00 2A 00 01");
// The deadline of a one-register read at 9600 bit/s with the 300 ms reply delay.
constexpr int kDeadline9600 = 2516;

QString tenths(const char* text) {
    return inRegion(QString::fromLatin1(text));
}

// The window with a port open on a scripted line (COM1 at 9600 unless told otherwise).
struct OpenWindow : WindowFixture {
    explicit OpenWindow(const QString& rate = QStringLiteral("9600")) {
        show();
        openPort(QStringLiteral("COM1"), rate);
    }
    QString box(const char* name) { return find<QLineEdit>(name)->text(); }
    QStringList log() { return monitorLines().mid(4); }
    ReplyCycle& cycle() { return *window->cycle(); }
    int written() const { return int(serial.writes(1).size()); }
    // Answers the n-th write (from 1) after `delayMs` with `reply`; other writes go unanswered.
    void answerWrite(int n, qint64 delayMs, const QByteArray& reply) {
        answers[n] = {delayMs, reply};
        serial.setPeer(1, [this](int, int, const QByteArray&) {
            const auto it = answers.find(written());
            if (it != answers.end())
                serial.deliverAfter(1, it->second.first, it->second.second);
        });
    }
    std::map<int, std::pair<qint64, QByteArray>> answers;
    // A request from outside the panels (as a poll or a profile run sends one): its answers are
    // shown in the panel that owns its code, as their runners have them shown, then handed to
    // `then`.
    void submit(int code, const QString& hexCommandText, QObject* context,
                ReplyCycle::Completion then) {
        cycle().submit(code, hexCommandText, context,
                       [this, code, then = std::move(then)](const RequestOutcome& outcome) {
                           for (DevicePanel* panel : window->findChildren<DevicePanel*>())
                               panel->showReply(code, outcome);
                           then(outcome);
                       });
    }
};

// Every text the boxes took, in order.
struct BoxTexts {
    BoxTexts(WindowFixture& f, const QStringList& names) {
        for (const QString& name : names) {
            auto* box = f.find<QLineEdit>(qPrintable(name));
            QObject::connect(box, &QLineEdit::textChanged, box,
                             [this, name](const QString& text) { taken[name] << text; });
        }
    }
    // The texts other than the blank a read leaves and `right`.
    QStringList wrong(const QString& name, const QString& right) const {
        QStringList texts;
        for (const QString& text : taken.value(name)) {
            if (text != QStringLiteral(" ") && text != right)
                texts << name + u'=' + text;
        }
        return texts;
    }
    QHash<QString, QStringList> taken;
};

const QByteArray kReplyCh5 = crcFrame("00030200E8");
const QByteArray kReplyOffsets = crcFrame("000310"
                                          "00010002000300040005000600070008");
const QByteArray kForeignSameShape = crcFrame("05030201F4");
const QStringList kChannelBoxes{"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"};
const QStringList kOffsetBoxes{"just1", "just2", "just3", "just4",
                               "just5", "just6", "just7", "just8"};
const QStringList kAllChannels{"23.5", "24.1", "23.8", "24.6", "23.2", "25", "24.4", "23.9"};
const QStringList kAllOffsets{"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"};

// Records the outcomes of requests submitted through it.
struct Outcomes : QObject {
    ReplyCycle::Completion record() {
        return [this](const RequestOutcome& outcome) { seen.append(outcome); };
    }
    QVector<RequestOutcome::Kind> kinds() const {
        QVector<RequestOutcome::Kind> list;
        for (const RequestOutcome& outcome : seen)
            list << outcome.kind;
        return list;
    }
    QVector<RequestOutcome> seen;
};

} // namespace

class tst_replycycle : public QObject {
    Q_OBJECT
private slots:
    void roadOfOneRequest();
    void portClosed();
    void burstsThatAnswerNothing_data();
    void burstsThatAnswerNothing();
    void exceptionReplyIsLoggedWithItsMeaning();
    void writeAnswerIsOnlyLogged();
    void frameWithNoRequestAnswersNothing();
    void framesIgnoredWhileSearching();
    void completeAnswerDecodedAtOnce_data();
    void completeAnswerDecodedAtOnce();
    void overlongBurstLeftToTheSilence();
    void everyBurstRestartsTheDelay();

    void secondPressWaitsThenGoes();
    void deadline_data();
    void deadline();
    void fixedDeadline();
    void networkRoundTripLengthensTheDeadline();
    void closeEmptiesTheQueue();
    void replyReceivedBeforeCloseIsDecoded();
    void searchEmptiesTheQueue();
    void lineBackAfterTheSearch();
    void closingTheWindowCancels();
    void lateAnswer_data();
    void lateAnswer();
    void lateAnswerReachesItsCompletion();
    void lateAnswerAfterTheWindowAnswersNothing();
    void lateAnswerInTheNextRequestsWaitIsRefused();
    void foreignFrame_data();
    void foreignFrame();
    void catchUp_data();
    void catchUp();
    void answeringAddresses_data();
    void answeringAddresses();
    void stationAddressForgottenAtClose();
    void outcomes_data();
    void outcomes();
    void completionSubmitsTheNextRequest();
};

void tst_replycycle::roadOfOneRequest() {
    OpenWindow f;
    f.answerWrite(1, 20, kReplyCh1);
    f.click("Command8");
    QCOMPARE(f.cycle().CurCmd(), ChannelTemperatures::readCode(1));
    QCOMPARE(f.box("CH1"), QStringLiteral(" "));
    QCOMPARE(f.written(), 1);
    QCOMPARE(f.serial.writes(1).first().bytes, kReadCh1);
    QCOMPARE(f.log(), (QStringList{"发送: ", "00 03 00 28 00 01 05 D3", ""}));
    // Answered at 20 ms: complete, so decoded there.
    f.clock.advance(19);
    QCOMPARE(f.box("CH1"), QStringLiteral(" "));
    QCOMPARE(f.cycle().pendingCount(), 1);
    f.clock.advance(1);
    QCOMPARE(f.box("CH1"), tenths("23.5"));
    QCOMPARE(f.log().mid(2), (QStringList{"接收: ", "00 03 02 00 EB C5 CB", ""}));
    QCOMPARE(f.cycle().CurCmd(), ChannelTemperatures::readCode(1));
    QCOMPARE(f.cycle().pendingCount(), 0);
    // The silence that ends the burst finds nothing left, and the request has ended: its
    // deadline passes without a word.
    f.clock.advance(10000);
    QVERIFY(!f.window->Timer1()->isEnabled());
    QCOMPARE(f.log().size(), 5);
}

void tst_replycycle::portClosed() {
    WindowFixture f;
    f.show();
    f.click("Command8");
    QCOMPARE(f.messenger.shown.size(), 1);
    QCOMPARE(f.messenger.shown[0].text, QStringLiteral("串口未打开!"));
    QCOMPARE(f.messenger.shown[0].title, QStringLiteral("温度测试仪数据读"));
    QCOMPARE(f.messenger.shown[0].icon, Messenger::Icon::Information);
    QCOMPARE(f.window->cycle()->CurCmd(), ChannelTemperatures::readCode(1));
    QCOMPARE(f.window->cycle()->pendingCount(), 0);
    QCOMPARE(f.find<QLineEdit>("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(f.monitorLines().size(), 5);
    // Nothing waits: the next press gets its own box.
    f.click("Command9");
    QCOMPARE(f.messenger.shown.size(), 2);
    QCOMPARE(f.window->cycle()->CurCmd(), ChannelTemperatures::readCode(2));
}

void tst_replycycle::burstsThatAnswerNothing_data() {
    QTest::addColumn<QByteArray>("burst");
    QTest::addColumn<QString>("logged");
    QTest::newRow("one byte") << QByteArray::fromHex("00") << "00";
    QTest::newRow("two bytes") << QByteArray::fromHex("FFFF") << "FF FF";
    QTest::newRow("bad crc") << QByteArray::fromHex("00030200EBC5CC") << "00 03 02 00 EB C5 CC";
    QTest::newRow("echo alone") << kReadCh1 << "00 03 00 28 00 01 05 D3";
    QTest::newRow("eight registers for one") << kReplyAll << Module1::GetHEXString(kReplyAll);
    QTest::newRow("truncated") << kReplyCh1.left(6) << "00 03 02 00 EB C5";
}

// What is no complete answer waits for the silence that ends its burst and the reply delay
// after it, and is then dropped with its bytes logged.
void tst_replycycle::burstsThatAnswerNothing() {
    QFETCH(QByteArray, burst);
    QFETCH(QString, logged);
    OpenWindow f;
    f.answerWrite(1, 20, burst);
    f.click("Command8");
    f.clock.advance(20 + cComm::FrameGap + ReplyCycle::kReplyDelayMs - 1);
    QCOMPARE(f.log().size(), 3);
    QCOMPARE(f.window->oComm()->DataLen(), int(burst.size()));
    f.clock.advance(1000);
    QCOMPARE(f.box("CH1"), QStringLiteral(" "));
    QCOMPARE(f.log().mid(2), (QStringList{"接收数据无效: " + logged, ""}));
    QCOMPARE(f.cycle().RecvBuf(), burst);
    // The request still waits for its answer until its deadline.
    QCOMPARE(f.cycle().pendingCount(), 1);
    f.clock.advance(kDeadline9600 - 1000);
    QCOMPARE(f.log().mid(3), (QStringList{"无应答", ""}));
    QCOMPARE(f.box("CH1"), QStringLiteral(" "));
}

void tst_replycycle::exceptionReplyIsLoggedWithItsMeaning() {
    OpenWindow f;
    f.answerWrite(1, 5, QByteArray::fromHex("0083029131"));
    f.click("Command8");
    f.clock.advance(1000);
    QCOMPARE(f.box("CH1"), QStringLiteral(" "));
    QCOMPARE(f.log().mid(2),
             (QStringList{"接收: ", "00 83 02 91 31", "异常应答: 02 非法数据地址", ""}));
    QCOMPARE(f.cycle().pendingCount(), 0);
}

void tst_replycycle::writeAnswerIsOnlyLogged() {
    OpenWindow f;
    f.find<QLineEdit>("just1")->setText(tenths("1.5"));
    f.find<QLineEdit>("CH1")->setText(QStringLiteral("7"));
    const QByteArray write = crcFrame("000601F4000F");
    f.answerWrite(1, 20, write);
    QCOMPARE(f.cycle().writesSent(), 0);
    f.click("Command3");
    QCOMPARE(f.serial.writes(1).first().bytes, write);
    QCOMPARE(f.cycle().writesSent(), 1);
    f.clock.advance(1000);
    QCOMPARE(f.log().mid(2), (QStringList{"接收: ", Module1::GetHEXString(write), ""}));
    QCOMPARE(f.box("just1"), tenths("1.5"));
    QCOMPARE(f.box("CH1"), QStringLiteral("7"));
    QCOMPARE(f.cycle().pendingCount(), 0);
    // Reads are not counted.
    f.click("Command2");
    QCOMPARE(f.cycle().writesSent(), 1);
}

void tst_replycycle::frameWithNoRequestAnswersNothing() {
    OpenWindow f;
    f.find<QLineEdit>("CH1")->setText(QStringLiteral("7"));
    f.serial.deliver(1, kReplyCh1);
    f.clock.advance(1000);
    QCOMPARE(f.box("CH1"), QStringLiteral("7"));
    QCOMPARE(f.log(), (QStringList{"接收数据无效: 00 03 02 00 EB C5 CB", ""}));
}

void tst_replycycle::framesIgnoredWhileSearching() {
    OpenWindow f;
    f.cycle().lendLineToSearch();
    QCOMPARE(f.cycle().CurCmd(), ReplyCycle::kIgnoreReplies);
    f.serial.deliver(1, kReplyCh1);
    f.clock.advance(1000);
    QVERIFY(!f.window->Timer1()->isEnabled());
    QCOMPARE(f.window->oComm()->DataLen(), 7);
    QCOMPARE(f.log(), QStringList{""});
    // Still ignored once the line is back; the next request takes them first, and they answer
    // nothing sent since.
    f.cycle().takeLineBack();
    f.serial.deliver(1, kReplyCh1);
    f.clock.advance(1000);
    QCOMPARE(f.log(), QStringList{""});
    f.answerWrite(1, 20, kReplyCh1);
    f.click("Command8");
    QCOMPARE(f.log(), (QStringList{"接收数据无效: 00 03 02 00 EB C5 CB 00 03 02 00 EB C5 CB",
                                   "发送: ", "00 03 00 28 00 01 05 D3", ""}));
    f.clock.advance(1000);
    QCOMPARE(f.box("CH1"), tenths("23.5"));
}

void tst_replycycle::completeAnswerDecodedAtOnce_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("reply");
    // How many bytes come in the first piece, and when (ms after the send) the pieces come.
    QTest::addColumn<int>("firstPiece");
    QTest::addColumn<int>("firstAt");
    QTest::addColumn<int>("secondAt");
    QTest::addColumn<QString>("box");
    QTest::newRow("one channel") << "Command8" << kReplyCh1 << 7 << 20 << 20 << "CH1";
    QTest::newRow("all channels") << "Command12" << kReplyAll << 21 << 20 << 20 << "CH8";
    QTest::newRow("after an echo and a 00")
        << "Command8" << kReadCh1 + QByteArray(1, '\0') + kReplyCh1 << 15 << 20 << 20 << "CH1";
    QTest::newRow("two pieces, 50 ms apart") << "Command8" << kReplyCh1 << 3 << 20 << 70 << "CH1";
    // The first piece's silence is over at 121 and its reply delay runs until 421.
    QTest::newRow("two pieces, the first already announced")
        << "Command8" << kReplyCh1 << 3 << 20 << 260 << "CH1";
}

// An answer is decoded once its last byte is in the port object: no silence, no reply delay,
// and no reply-delay tick later takes anything.
void tst_replycycle::completeAnswerDecodedAtOnce() {
    QFETCH(QString, button);
    QFETCH(QByteArray, reply);
    QFETCH(int, firstPiece);
    QFETCH(int, firstAt);
    QFETCH(int, secondAt);
    QFETCH(QString, box);
    OpenWindow f;
    int taken = 0;
    connect(f.window->Timer1(), &Timer::tick, this, [&taken] { ++taken; });
    f.click(qPrintable(button));
    f.serial.deliverAfter(1, firstAt, reply.left(firstPiece));
    f.serial.deliverAfter(1, secondAt, reply.mid(firstPiece));
    f.clock.advance(secondAt - 1);
    QCOMPARE(f.box(qPrintable(box)), QStringLiteral(" "));
    QCOMPARE(f.cycle().pendingCount(), 1);
    f.clock.advance(1);
    QVERIFY2(f.box(qPrintable(box)).startsWith(u'2'), qPrintable(f.box(qPrintable(box))));
    QCOMPARE(f.cycle().pendingCount(), 0);
    QCOMPARE(f.cycle().RecvBuf(), reply);
    QCOMPARE(f.window->oComm()->DataLen(), 0);
    QVERIFY(!f.window->Timer1()->isEnabled());
    f.clock.advance(10000);
    QCOMPARE(taken, 0);
    QCOMPARE(f.log().mid(2), (QStringList{"接收: ", Module1::GetHEXString(reply), ""}));
}

// More than the answer in one burst: it waits for the silence that ends the burst and the
// reply delay, and the burst is then judged whole, the answer found inside it.
void tst_replycycle::overlongBurstLeftToTheSilence() {
    OpenWindow f;
    const QByteArray burst = kReplyCh1 + QByteArray::fromHex("FF");
    f.answerWrite(1, 20, burst);
    f.click("Command8");
    f.clock.advance(20 + cComm::FrameGap + ReplyCycle::kReplyDelayMs - 1);
    QCOMPARE(f.box("CH1"), QStringLiteral(" "));
    QCOMPARE(f.cycle().pendingCount(), 1);
    f.clock.advance(1000);
    QCOMPARE(f.box("CH1"), tenths("23.5"));
    QCOMPARE(f.log().mid(2), (QStringList{"接收: ", Module1::GetHEXString(burst), ""}));
    QCOMPARE(f.cycle().pendingCount(), 0);
}

// An over-long reply in three bursts, each announced before the delay of the one before has
// run out: the tick the first burst armed would fall between the second and the third and take
// half a reply.
void tst_replycycle::everyBurstRestartsTheDelay() {
    OpenWindow f;
    const QByteArray burst = kReplyCh1 + QByteArray::fromHex("FF");
    // The request goes out at 0; the bursts come at 0, 260 and 520 and are announced at 101,
    // 361 and 621.
    f.click("Command8");
    f.serial.deliver(1, burst.left(3));
    f.serial.deliverAfter(1, 260, burst.mid(3, 2));
    f.serial.deliverAfter(1, 520, burst.mid(5));
    f.clock.advance(920);
    QCOMPARE(f.box("CH1"), QStringLiteral(" "));
    QVERIFY(f.window->Timer1()->isEnabled());
    f.clock.advance(1);
    QCOMPARE(f.box("CH1"), tenths("23.5"));
    QCOMPARE(f.window->cycle()->RecvBuf(), burst);
}

void tst_replycycle::secondPressWaitsThenGoes() {
    OpenWindow f;
    f.answerWrite(1, 20, kReplyCh1);
    f.answerWrite(2, 20, kReplyCh3);
    f.find<QLineEdit>("CH3")->setText(QStringLiteral("7"));
    f.click("Command8");
    f.clock.advance(10);
    f.click("Command10");
    // Cleared when pressed, sent when the line is free.
    QCOMPARE(f.box("CH3"), QStringLiteral(" "));
    QCOMPARE(f.written(), 1);
    QCOMPARE(f.cycle().pendingCount(), 2);
    QVERIFY(f.cycle().isPending(ChannelTemperatures::readCode(3)));
    QCOMPARE(f.cycle().CurCmd(), ChannelTemperatures::readCode(1));
    f.clock.advance(9);
    QCOMPARE(f.written(), 1);
    f.clock.advance(1);
    QCOMPARE(f.box("CH1"), tenths("23.5"));
    QCOMPARE(f.written(), 2);
    QCOMPARE(f.serial.writes(1).last().bytes, Module1::BuildFrame(kReadCh3Text).value());
    QCOMPARE(f.cycle().CurCmd(), ChannelTemperatures::readCode(3));
    QVERIFY(!f.cycle().isPending(ChannelTemperatures::readCode(1)));
    QCOMPARE(f.box("CH3"), QStringLiteral(" "));
    f.clock.advance(500);
    QCOMPARE(f.box("CH3"), tenths("23.8"));
    QCOMPARE(f.box("CH1"), tenths("23.5"));
    QCOMPARE(f.cycle().pendingCount(), 0);
}

void tst_replycycle::deadline_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("deadlineMs");
    // Reply delay 300 + line time + FrameGap 100 + two polls + 2000 for the module.
    QTest::newRow("one channel at 9600") << "9600"
                                         << "Command8" << kDeadline9600;
    QTest::newRow("one channel at 300") << "300"
                                        << "Command8" << 300 + 500 + 200 + 2000;
    QTest::newRow("all channels at 1200") << "1200"
                                          << "Command12" << 300 + 242 + 200 + 2000;
}

void tst_replycycle::deadline() {
    QFETCH(QString, rate);
    QFETCH(QString, button);
    QFETCH(int, deadlineMs);
    OpenWindow f(rate);
    f.click(qPrintable(button));
    f.click("Command9");
    f.clock.advance(deadlineMs - 1);
    QCOMPARE(f.written(), 1);
    QCOMPARE(f.log().size(), 3);
    f.clock.advance(1);
    QCOMPARE(f.log().mid(2, 1), QStringList{"无应答"});
    // The next request goes out once the line has been quiet as long again.
    QVERIFY(f.cycle().isQuiet());
    f.clock.advance(ReplyCycle::quietWindowMs(deadlineMs) - 1);
    QCOMPARE(f.written(), 1);
    f.clock.advance(1);
    QCOMPARE(f.written(), 2);
    QCOMPARE(f.cycle().CurCmd(), ChannelTemperatures::readCode(2));
    QCOMPARE(ReplyCycle::replyDeadlineMs(f.serial.writes(1).first().bytes, rate.toInt(), 300),
             deadlineMs);
}

// A wait given by the caller replaces the computed deadline of every request sent after it.
void tst_replycycle::fixedDeadline() {
    OpenWindow f;
    f.cycle().setFixedDeadline(700);
    Outcomes ends;
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.clock.advance(699);
    QVERIFY(ends.seen.isEmpty());
    f.clock.advance(1);
    QCOMPARE(ends.kinds(), QVector{RequestOutcome::NoReply});
    // The quiet window after it is as long.
    f.cycle().setFixedDeadline(std::nullopt);
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.clock.advance(ReplyCycle::quietWindowMs(700) - 1);
    QCOMPARE(f.written(), 1);
    f.clock.advance(1);
    QCOMPARE(f.written(), 2);
    f.clock.advance(kDeadline9600 - 1);
    QCOMPARE(ends.seen.size(), 1);
    f.clock.advance(1);
    QCOMPARE(ends.seen.size(), 2);
}

// A network line's round trip comes on top of the deadline over a serial line.
void tst_replycycle::networkRoundTripLengthensTheDeadline() {
    WindowFixture f;
    f.serial.makeNetworkPort(1, SerialLibrary::LineKind::Rfc2217Network, 0, 130);
    f.show();
    f.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    ReplyCycle& cycle = *f.window->cycle();
    Outcomes ends;
    cycle.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    QCOMPARE(cycle.lastDeadlineMs(), kDeadline9600 + 130);
    f.clock.advance(kDeadline9600 + 129);
    QVERIFY(ends.seen.isEmpty());
    f.clock.advance(1);
    QCOMPARE(ends.kinds(), QVector{RequestOutcome::NoReply});
}

void tst_replycycle::closeEmptiesTheQueue() {
    OpenWindow f;
    Outcomes ends;
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.submit(ChannelTemperatures::readCode(3), kReadCh3Text, &ends, ends.record());
    f.click("Command31");
    QCOMPARE(f.cycle().pendingCount(), 3);
    f.click("cmdClosePort");
    QCOMPARE(ends.kinds(), (QVector{RequestOutcome::Cancelled, RequestOutcome::Cancelled}));
    QCOMPARE(f.cycle().pendingCount(), 0);
    f.clock.advance(10000);
    QCOMPARE(f.written(), 1);
    QCOMPARE(f.log().size(), 3);
    f.click("cmdOpenPort");
    f.click("Command8");
    QCOMPARE(f.written(), 2);
}

// An answer that arrived before the port closed (an adapter pulled just after it answered)
// still ends its own request: the answer to a single write, a copy of the request, waits for the
// silence and the reply delay, and the close takes it first.
void tst_replycycle::replyReceivedBeforeCloseIsDecoded() {
    OpenWindow f;
    const QByteArray write = crcFrame("000601F4000F");
    f.answerWrite(1, 20, write);
    Outcomes ends;
    f.submit(0, QStringLiteral("00 06 01 F4 00 0F"), &ends, ends.record());
    f.clock.advance(250);
    QCOMPARE(f.cycle().pendingCount(), 1);
    f.click("cmdClosePort");
    QCOMPARE(f.log().mid(2), (QStringList{"接收: ", Module1::GetHEXString(write), ""}));
    QCOMPARE(ends.seen.size(), 1);
    QCOMPARE(ends.seen[0].kind, RequestOutcome::Answered);
}

void tst_replycycle::searchEmptiesTheQueue() {
    OpenWindow f;
    Outcomes ends;
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.submit(ChannelTemperatures::readCode(3), kReadCh3Text, &ends, ends.record());
    f.cycle().lendLineToSearch();
    QCOMPARE(ends.kinds(), (QVector{RequestOutcome::Cancelled, RequestOutcome::Cancelled}));
    QCOMPARE(f.cycle().pendingCount(), 0);
    // The search owns the line: what is submitted meanwhile never goes out.
    ends.seen.clear();
    f.submit(ChannelTemperatures::readCode(3), kReadCh3Text, &ends, ends.record());
    QCOMPARE(ends.kinds(), QVector{RequestOutcome::Cancelled});
    QCOMPARE(f.written(), 1);
    f.cycle().takeLineBack();
    f.click("Command10");
    QCOMPARE(f.written(), 2);
}

// The window lends the line for a search and takes it back when the search ends.
void tst_replycycle::lineBackAfterTheSearch() {
    OpenWindow f;
    f.click("cmdClosePort");
    f.click("Command1");
    QCOMPARE(f.cycle().CurCmd(), ReplyCycle::kIgnoreReplies);
    f.clock.advance(60000);
    QVERIFY(f.log().contains(QStringLiteral("检测完成!")));
    f.click("cmdOpenPort");
    const int before = f.written();
    f.click("Command8");
    QCOMPARE(f.written(), before + 1);
    QCOMPARE(f.cycle().CurCmd(), ChannelTemperatures::readCode(1));
}

void tst_replycycle::closingTheWindowCancels() {
    OpenWindow f;
    Outcomes ends;
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.submit(ChannelTemperatures::readCode(3), kReadCh3Text, &ends, ends.record());
    f.window->close();
    QCOMPARE(ends.kinds(), (QVector{RequestOutcome::Cancelled, RequestOutcome::Cancelled}));
}

void tst_replycycle::lateAnswer_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("firstReply");
    // When the first request's answer comes, ms after its send.
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QByteArray>("secondReply");
    // The boxes the two fill and what each shows of the module's.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("values");
    const int all = ReplyCycle::replyDeadlineMs(crcFrame("000300280008"), 9600, 300);
    const auto sameShape = [](const char* name, int lateMs) {
        QTest::newRow(name) << "Command10" << kReplyCh3 << lateMs << "Command31" << kReplyCh5
                            << QStringList{"CH3", "CH5"} << QStringList{"23.8", "23.2"};
    };
    sameShape("1x, the same shape next", kDeadline9600);
    sameShape("1.2x, the same shape next", kDeadline9600 * 6 / 5);
    sameShape("2x, the same shape next", 2 * kDeadline9600);
    const auto otherShape = [](const char* name, int lateMs) {
        QTest::newRow(name) << "Command10" << kReplyCh3 << lateMs << "Command12" << kReplyAll
                            << kChannelBoxes << kAllChannels;
    };
    otherShape("1x, another shape next", kDeadline9600);
    otherShape("1.2x, another shape next", kDeadline9600 * 6 / 5);
    otherShape("2x, another shape next", 2 * kDeadline9600);
    // The temperatures answered in 3.0 s, the offsets' read pressed 2.8 s later: the same shape.
    QTest::newRow("temperatures 1.2x late, then the offsets")
        << "Command12" << kReplyAll << all * 6 / 5 << "Command22" << kReplyOffsets
        << kChannelBoxes + kOffsetBoxes << kAllChannels + kAllOffsets;
}

// An answer later than its deadline, by up to the deadline again, reaches its own boxes only;
// the next request, pressed meanwhile, goes out once the line has been quiet and gets its own.
void tst_replycycle::lateAnswer() {
    QFETCH(QString, first);
    QFETCH(QByteArray, firstReply);
    QFETCH(int, lateMs);
    QFETCH(QString, second);
    QFETCH(QByteArray, secondReply);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, values);
    OpenWindow f;
    BoxTexts texts(f, boxes);
    f.answerWrite(1, lateMs, firstReply);
    f.answerWrite(2, 250, secondReply);
    f.click(qPrintable(first));
    f.clock.advance(2800);
    f.click(qPrintable(second));
    f.clock.advance(20000);
    QCOMPARE(f.written(), 2);
    QCOMPARE(f.cycle().pendingCount(), 0);
    QStringList wrong;
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(f.box(qPrintable(boxes[i])), tenths(qPrintable(values[i])));
        wrong << texts.wrong(boxes[i], tenths(qPrintable(values[i])));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u' ')));
    QCOMPARE(f.log().count(QStringLiteral("接收: ")), 2);
}

// The request's completion is the road of its late answer too: after the end, once more.
void tst_replycycle::lateAnswerReachesItsCompletion() {
    OpenWindow f;
    f.answerWrite(1, kDeadline9600 * 6 / 5, kReplyCh1);
    Outcomes ends;
    f.cycle().submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.clock.advance(kDeadline9600 + 1);
    QCOMPARE(ends.kinds(), QVector{RequestOutcome::NoReply});
    f.clock.advance(kDeadline9600);
    QCOMPARE(ends.kinds(), (QVector{RequestOutcome::NoReply, RequestOutcome::LateAnswer}));
    QCOMPARE(ends.seen.last().reply, kReplyCh1);
    QCOMPARE(f.box("CH1"), QString());
}

// Once the window after the deadline has passed, the request is forgotten: its answer, come
// after the next request's own, answers nothing.
void tst_replycycle::lateAnswerAfterTheWindowAnswersNothing() {
    OpenWindow f;
    BoxTexts texts(f, {"CH3"});
    const QByteArray late = crcFrame("0003020100");
    const int window = ReplyCycle::quietWindowMs(kDeadline9600);
    f.answerWrite(1, kDeadline9600 + window + 1500, late);
    f.answerWrite(2, 250, kReplyAll);
    f.click("Command10");
    f.click("Command12");
    f.clock.advance(kDeadline9600 + window - 1);
    QCOMPARE(f.written(), 1);
    f.clock.advance(1);
    QCOMPARE(f.written(), 2);
    f.clock.advance(10000);
    QCOMPARE(f.box("CH3"), tenths("23.8"));
    QCOMPARE(f.box("CH8"), tenths("23.9"));
    QVERIFY(texts.wrong("CH3", tenths("23.8")).isEmpty());
    QVERIFY(f.log().contains("接收数据无效: " + Module1::GetHEXString(late)));
}

// An answer later still, in the wait of the next request of the same shape: that request's
// answer is judged at the end of its burst, so the two are one burst and neither is credited.
void tst_replycycle::lateAnswerInTheNextRequestsWaitIsRefused() {
    OpenWindow f;
    BoxTexts texts(f, {"CH5"});
    const int window = ReplyCycle::quietWindowMs(kDeadline9600);
    f.answerWrite(1, kDeadline9600 + window + 100, kReplyCh3);
    f.answerWrite(2, 250, kReplyCh5);
    Outcomes ends;
    f.submit(ChannelTemperatures::readCode(3), kReadCh3Text, &ends, ends.record());
    f.submit(ChannelTemperatures::readCode(5), QStringLiteral("00 03 00 2C 00 01"), &ends,
             ends.record());
    f.clock.advance(kDeadline9600 + window + 1000);
    QCOMPARE(ends.kinds(), (QVector{RequestOutcome::NoReply, RequestOutcome::Unmatched}));
    QVERIFY(texts.wrong("CH5", tenths("23.2")).isEmpty());
    QVERIFY(f.log().contains(QStringLiteral("应答无法对应: ") +
                             Module1::GetHEXString(kReplyCh3 + kReplyCh5)));
}

void tst_replycycle::foreignFrame_data() {
    QTest::addColumn<QList<int>>("foreignAt");
    // When the module answers the first request, -1 never.
    QTest::addColumn<int>("answerAt");
    QTest::addColumn<QString>("CH1");
    // When the second request goes out.
    QTest::addColumn<int>("secondAt");
    QTest::newRow("before the answer") << QList<int>{100} << 250 << "23.5" << 250;
    QTest::newRow("just before, in the answer's burst") << QList<int>{200} << 230 << "23.5" << 230;
    QTest::newRow("after the answer and the next one's") << QList<int>{700} << 250 << "23.5" << 250;
    // Every 700 ms from the first send on: the quiet window after the deadline is not held up.
    QList<int> every700;
    for (int at = 250; at < 8000; at += 700)
        every700 << at;
    QTest::newRow("instead of the answer")
        << every700 << -1 << "" << kDeadline9600 + ReplyCycle::quietWindowMs(kDeadline9600);
}

// Another unit on the bus answering with the shape of the module's answer: never credited,
// never the end of a wait, never a break in the quiet.
void tst_replycycle::foreignFrame() {
    QFETCH(QList<int>, foreignAt);
    QFETCH(int, answerAt);
    QFETCH(QString, CH1);
    QFETCH(int, secondAt);
    OpenWindow f;
    BoxTexts texts(f, {"CH1", "CH2"});
    if (answerAt >= 0)
        f.answerWrite(1, answerAt, kReplyCh1);
    f.answerWrite(2, 250, crcFrame("00030200F1"));
    for (int at : foreignAt)
        f.serial.deliverAfter(1, at, kForeignSameShape);
    Outcomes ends;
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.click("Command9");
    f.clock.advance(secondAt - 1);
    QCOMPARE(f.written(), 1);
    // A foreign frame in the port object as the window ends is judged first.
    f.clock.advance(1 + cComm::FrameGap + ReplyCycle::kReplyDelayMs + 10);
    QCOMPARE(f.written(), 2);
    f.clock.advance(10000);
    QCOMPARE(ends.kinds(),
             QVector{answerAt >= 0 ? RequestOutcome::Answered : RequestOutcome::NoReply});
    QCOMPARE(f.box("CH1"), CH1.isEmpty() ? CH1 : tenths(qPrintable(CH1)));
    QCOMPARE(f.box("CH2"), tenths("24.1"));
    QVERIFY2(texts.wrong("CH1", tenths("23.5")).isEmpty(), qPrintable(f.log().join(u'|')));
    QVERIFY(texts.wrong("CH2", tenths("24.1")).isEmpty());
    if (answerAt < 0 || foreignAt.first() > answerAt)
        QVERIFY(f.log().contains(QStringLiteral("其他设备的数据: ") +
                                 Module1::GetHEXString(kForeignSameShape)));
    QCOMPARE(f.log().count(QStringLiteral("无应答")), answerAt >= 0 ? 0 : 1);
}

void tst_replycycle::catchUp_data() {
    QTest::addColumn<QByteArrayList>("answers");
    // Whether the request the burst comes to follows one that went unanswered.
    QTest::addColumn<bool>("afterALoss");
    const QByteArrayList answers{kReplyAll, kReplyCh1, crcFrame("0003020006"), kReplyCh3,
                                 kReplyCh5};
    for (int n = 2; n <= 5; ++n) {
        QTest::addRow("%d answers, after a loss", n) << answers.mid(5 - n) << true;
        QTest::addRow("%d answers, in step", n) << answers.mid(5 - n) << false;
    }
}

// A burst holding more than one answer of the module's (it stalled and answers every request it
// missed, back to back) is credited to nothing: the request ends unanswered and the queue keeps
// quiet before it goes on.
void tst_replycycle::catchUp() {
    QFETCH(QByteArrayList, answers);
    QFETCH(bool, afterALoss);
    OpenWindow f;
    const QStringList boxes{"CH1", "CH3", "CH5", "just1"};
    BoxTexts texts(f, boxes);
    const int burstAt =
        afterALoss ? kDeadline9600 + ReplyCycle::quietWindowMs(kDeadline9600) + 250 : 250;
    f.serial.deliverAfter(1, burstAt, answers.join());
    Outcomes ends;
    if (afterALoss)
        f.submit(ChannelTemperatures::readCode(3), kReadCh3Text, &ends, ends.record());
    f.submit(ChannelTemperatures::readCode(5), QStringLiteral("00 03 00 2C 00 01"), &ends,
             ends.record());
    f.click("Command8");
    f.clock.advance(burstAt + 1000);
    QCOMPARE(ends.kinds().last(), RequestOutcome::Unmatched);
    QVERIFY(
        f.log().contains(QStringLiteral("应答无法对应: ") + Module1::GetHEXString(answers.join())));
    for (const QString& box : boxes)
        QVERIFY2(texts.wrong(box, QStringLiteral(" ")).isEmpty(),
                 qPrintable(texts.wrong(box, QStringLiteral(" ")).join(u',')));
    // The next request waits for the quiet window after the burst.
    const int before = f.written();
    f.clock.advance(ReplyCycle::quietWindowMs(kDeadline9600) - 1000 - 1);
    QCOMPARE(f.written(), before);
    f.clock.advance(1000 + 400);
    QCOMPARE(f.written(), before + 1);
}

void tst_replycycle::answeringAddresses_data() {
    // The station address the module reports first, -1 when it is not read.
    QTest::addColumn<int>("station");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("credited");
    QTest::newRow("0") << -1 << 0 << true;
    QTest::newRow("0, station 5 known") << 5 << 0 << true;
    QTest::newRow("the station address") << 5 << 5 << true;
    QTest::newRow("the station address, not read") << -1 << 5 << false;
    QTest::newRow("another address") << 5 << 6 << false;
    QTest::newRow("the station address above 255, its low byte") << 0x0105 << 5 << false;
}

// An answer is taken from address 0, or from the station address read from the module.
void tst_replycycle::answeringAddresses() {
    QFETCH(int, station);
    QFETCH(int, address);
    QFETCH(bool, credited);
    OpenWindow f;
    Outcomes ends;
    QByteArray reply = kReplyCh1.left(5);
    reply[0] = char(address);
    int n = 1;
    if (station >= 0) {
        f.answerWrite(n++, 20,
                      Module1::WithCRC(QByteArray::fromHex("000302") + char(station >> 8) +
                                       char(station & 0xFF)));
        f.submit(StationAddress::kReadCode, QStringLiteral("00 03 00 01 00 01"), &ends,
                 ends.record());
    }
    f.answerWrite(n, 20, Module1::WithCRC(reply));
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.clock.advance(2 * kDeadline9600);
    QCOMPARE(ends.kinds().last(), credited ? RequestOutcome::Answered : RequestOutcome::NoReply);
    QCOMPARE(f.box("CH1"), credited ? tenths("23.5") : QString());
    QCOMPARE(f.log().contains(QStringLiteral("其他设备的数据: ") +
                              Module1::GetHEXString(Module1::WithCRC(reply))),
             !credited);
}

// The station address is this port's: closed and opened again, the module is known by 0 only
// until it is read again.
void tst_replycycle::stationAddressForgottenAtClose() {
    OpenWindow f;
    f.answerWrite(1, 20, crcFrame("0003020005"));
    f.answerWrite(2, 20, crcFrame("05030200EB"));
    f.answerWrite(3, 20, crcFrame("05030200EB"));
    f.click("Command20");
    f.click("Command8");
    f.clock.advance(100);
    QCOMPARE(f.box("fhGPRSaddr"), QStringLiteral("5"));
    QCOMPARE(f.box("CH1"), tenths("23.5"));
    f.click("cmdClosePort");
    f.click("cmdOpenPort");
    f.click("Command8");
    f.clock.advance(kDeadline9600 + 1);
    QCOMPARE(f.box("CH1"), QStringLiteral(" "));
    QCOMPARE(f.log().count(QStringLiteral("无应答")), 1);
}

void tst_replycycle::outcomes_data() {
    QTest::addColumn<QByteArray>("burst");
    QTest::addColumn<RequestOutcome::Kind>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("exceptionCode");
    QTest::newRow("answered") << kReplyCh1 << RequestOutcome::Answered << kReplyCh1 << 0;
    QTest::newRow("answered after an echo")
        << kReadCh1 + kReplyCh1 << RequestOutcome::Answered << kReplyCh1 << 0;
    QTest::newRow("exception") << crcFrame("008304") << RequestOutcome::Exception
                               << crcFrame("008304") << 4;
    QTest::newRow("noise only") << QByteArray::fromHex("FF00") << RequestOutcome::NoReply
                                << QByteArray() << 0;
    QTest::newRow("nothing") << QByteArray() << RequestOutcome::NoReply << QByteArray() << 0;
}

void tst_replycycle::outcomes() {
    QFETCH(QByteArray, burst);
    QFETCH(RequestOutcome::Kind, kind);
    QFETCH(QByteArray, reply);
    QFETCH(int, exceptionCode);
    OpenWindow f;
    if (!burst.isEmpty())
        f.answerWrite(1, 20, burst);
    Outcomes ends;
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends, ends.record());
    f.clock.advance(kDeadline9600 + 1);
    QCOMPARE(ends.seen.size(), 1);
    QCOMPARE(ends.seen[0].kind, kind);
    QCOMPARE(ends.seen[0].reply, reply);
    QCOMPARE(int(ends.seen[0].exceptionCode), exceptionCode);

    // A completion whose context has gone does not run.
    auto gone = std::make_unique<Outcomes>();
    Outcomes* watched = gone.get();
    int calls = 0;
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, watched,
             [&calls](const RequestOutcome&) { ++calls; });
    gone.reset();
    // After a request that went unanswered, the quiet window comes first.
    f.clock.advance(kDeadline9600 + ReplyCycle::quietWindowMs(kDeadline9600) + 1);
    QCOMPARE(calls, 0);
    QCOMPARE(f.cycle().pendingCount(), 0);
}

// A sequence of requests, each waiting for the answer of the one before.
void tst_replycycle::completionSubmitsTheNextRequest() {
    OpenWindow f;
    f.answerWrite(1, 20, kReplyCh1);
    f.answerWrite(2, 20, kReplyCh3);
    Outcomes ends;
    f.submit(ChannelTemperatures::readCode(1), kReadCh1Text, &ends,
             [&](const RequestOutcome& outcome) {
                 ends.seen << outcome;
                 f.submit(ChannelTemperatures::readCode(3), kReadCh3Text, &ends, ends.record());
             });
    // The first answer comes at 20 ms, the second, sent then, at 40.
    f.clock.advance(30);
    QCOMPARE(ends.kinds(), QVector{RequestOutcome::Answered});
    QCOMPARE(f.written(), 2);
    f.clock.advance(10);
    QCOMPARE(ends.kinds(), (QVector{RequestOutcome::Answered, RequestOutcome::Answered}));
    QCOMPARE(f.box("CH3"), tenths("23.8"));
}

QTEST_MAIN(tst_replycycle)
#include "tst_replycycle.moc"
