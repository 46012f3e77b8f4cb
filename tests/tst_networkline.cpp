#include "serial/networkline.h"
#include "serial/rfc2217codec.h"
#include "support/virtualtime.h"

#include <QTest>

Q_DECLARE_METATYPE(SerialLibrary::Loss)
Q_DECLARE_METATYPE(NetworkEndpoint::Kind)
Q_DECLARE_METATYPE(Rfc2217Codec::ComPortControl)

namespace {

using Loss = SerialLibrary::Loss;
using State = NetworkLine::State;
using Codec = Rfc2217Codec;

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// The device server's end of the connection, played by the test: what the line sends is
// recorded, what the server sends and how the connection ends are the test's to say.
class ScriptedSocket final : public LineSocket {
    Q_OBJECT
public:
    void connectToHost(const QString& host, quint16 port) override {
        connectedTo = host + u':' + QString::number(port);
    }
    void send(const QByteArray& bytes) override { sent += bytes; }
    QByteArray receive(qint64 max) override {
        const QByteArray bytes = incoming.left(max);
        incoming.remove(0, bytes.size());
        return bytes;
    }

    void accept() { emit connected(); }
    void deliver(const QByteArray& bytes) {
        incoming += bytes;
        emit received();
    }
    void fail(Failure failure) { emit failed(failure); }
    // What was sent since the last look.
    QByteArray takeSent() { return std::exchange(sent, {}); }

    QString connectedTo;
    QByteArray sent;
    QByteArray incoming;
};

// A network line on a scripted socket, in virtual time.
struct Fixture {
    explicit Fixture(NetworkEndpoint::Kind kind) {
        auto owned = std::make_unique<ScriptedSocket>();
        socket = owned.get();
        line = std::make_unique<NetworkLine>(
            NetworkEndpoint{kind, QStringLiteral("10.0.0.5"), 4001}, std::move(owned),
            std::make_unique<VirtualTimer>(clock), clock);
        QObject::connect(line.get(), &NetworkLine::changed, line.get(), [this] { ++changes; });
    }
    // Connects and, over RFC 2217, has the server agree to COM port control.
    void bringUp() {
        line->connectToServer();
        socket->accept();
        if (line->endpoint().kind == NetworkEndpoint::Kind::Rfc2217)
            socket->deliver(hex("fffd2c"));
        socket->takeSent();
    }
    QByteArray readAll() {
        QByteArray all;
        char buffer[512];
        while (const int n = line->read(buffer, sizeof buffer))
            all.append(buffer, n);
        return all;
    }

    VirtualClock clock;
    ScriptedSocket* socket = nullptr;
    std::unique_ptr<NetworkLine> line;
    int changes = 0;
};

const QByteArray kGreeting = hex("fffb2c"
                                 "fffb00"
                                 "fffb03"
                                 "fffd00"
                                 "fffd03");

} // namespace

class tst_networkline : public QObject {
    Q_OBJECT
private slots:
    void endpoints_data();
    void endpoints();
    void serverBytes_data();
    void serverBytes();
    void commands_data();
    void commands();
    void rawLinePassesBytesAsTheyAre();
    void settingsGoOutBeforeTheDataThatWaited();
    void losses_data();
    void losses();
    void bytesBeforeADropAreRead();
    void heldBytesAreBounded();
    void delayIsTheConnectsRoundTrip();
};

void tst_networkline::endpoints_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<NetworkEndpoint::Kind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    const auto raw = NetworkEndpoint::Kind::Raw;
    const auto rfc = NetworkEndpoint::Kind::Rfc2217;
    QTest::newRow("raw, IPv4") << "tcp://192.168.1.50:4001" << true << raw << "192.168.1.50"
                               << 4001;
    QTest::newRow("RFC 2217, host name")
        << "rfc2217://cabinet-3.plant:2217" << true << rfc << "cabinet-3.plant" << 2217;
    QTest::newRow("IPv6 literal") << "tcp://[::1]:4001" << true << raw << "::1" << 4001;
    QTest::newRow("scheme in capitals") << "RFC2217://10.0.0.1:1" << true << rfc << "10.0.0.1" << 1;
    QTest::newRow("a trailing slash")
        << "tcp://10.0.0.1:65535/" << true << raw << "10.0.0.1" << 65535;
    QTest::newRow("no port") << "tcp://10.0.0.1" << false << raw << "" << 0;
    QTest::newRow("port 0") << "tcp://10.0.0.1:0" << false << raw << "" << 0;
    QTest::newRow("port above 65535") << "tcp://10.0.0.1:70000" << false << raw << "" << 0;
    QTest::newRow("no host") << "tcp://:4001" << false << raw << "" << 0;
    QTest::newRow("credentials") << "tcp://admin:secret@10.0.0.1:4001" << false << raw << "" << 0;
    QTest::newRow("a path") << "tcp://10.0.0.1:4001/dev/ttyS0" << false << raw << "" << 0;
    QTest::newRow("a query") << "rfc2217://10.0.0.1:4001?baud=9600" << false << raw << "" << 0;
    QTest::newRow("IPv6 without brackets") << "tcp://::1:4001" << false << raw << "" << 0;
    QTest::newRow("another scheme") << "udp://10.0.0.1:4001" << false << raw << "" << 0;
    QTest::newRow("a device path") << "/dev/ttyUSB0" << false << raw << "" << 0;
}

void tst_networkline::endpoints() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<NetworkEndpoint> endpoint = NetworkEndpoint::parse(text);
    QCOMPARE(endpoint.has_value(), valid);
    if (!valid)
        return;
    QFETCH(NetworkEndpoint::Kind, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QCOMPARE(endpoint->kind, kind);
    QCOMPARE(endpoint->host, host);
    QCOMPARE(int(endpoint->port), port);
}

void tst_networkline::serverBytes_data() {
    QTest::addColumn<QByteArrayList>("segments");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<Codec::ComPortControl>("comPort");
    QTest::addColumn<quint32>("serverRate");
    const auto asked = Codec::ComPortControl::Asked;
    const auto agreed = Codec::ComPortControl::Agreed;
    const auto refused = Codec::ComPortControl::Refused;
    QTest::newRow("data in one segment")
        << QByteArrayList{hex("0003100102")} << hex("0003100102") << QByteArray() << asked << 0u;
    QTest::newRow("doubled FF is one data byte")
        << QByteArrayList{hex("01ffff02")} << hex("01ff02") << QByteArray() << asked << 0u;
    QTest::newRow("doubled FF split between segments")
        << QByteArrayList{hex("01ff"), hex("ff02")} << hex("01ff02") << QByteArray() << asked << 0u;
    QTest::newRow("agreement merged with data")
        << QByteArrayList{hex("fffd2c0102")} << hex("0102") << QByteArray() << agreed << 0u;
    QTest::newRow("agreement split byte by byte")
        << QByteArrayList{hex("ff"), hex("fd"), hex("2c05")} << hex("05") << QByteArray() << agreed
        << 0u;
    QTest::newRow("COM port control refused")
        << QByteArrayList{hex("fffe2c")} << QByteArray() << QByteArray() << refused << 0u;
    QTest::newRow("options asked for are not answered twice")
        << QByteArrayList{hex("fffd00fffb00fffd03fffb03")} << QByteArray() << QByteArray() << asked
        << 0u;
    QTest::newRow("echo and terminal type refused")
        << QByteArrayList{hex("fffb01fffd18")} << QByteArray() << hex("fffe01fffc18") << asked
        << 0u;
    QTest::newRow("an agreed option switched off is acknowledged")
        << QByteArrayList{hex("fffb00fffc00")} << QByteArray() << hex("fffe00") << asked << 0u;
    QTest::newRow("no-operation and go-ahead mean nothing")
        << QByteArrayList{hex("01fff102fff903")} << hex("010203") << QByteArray() << asked << 0u;
    QTest::newRow("the server's rate, split, amid data")
        << QByteArrayList{hex("aafffa2c6500"), hex("002580ff"), hex("f0bb")} << hex("aabb")
        << QByteArray() << asked << 9600u;
    QTest::newRow("a rate with FF in it") << QByteArrayList{hex("fffa2c650000ffff00fff0")}
                                          << QByteArray() << QByteArray() << asked << 65280u;
    QTest::newRow("an overlong subnegotiation is dropped")
        << QByteArrayList{hex("fffa2c65") + QByteArray(200, '\x01') + hex("fff003")} << hex("03")
        << QByteArray() << asked << 0u;
}

void tst_networkline::serverBytes() {
    QFETCH(QByteArrayList, segments);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, answers);
    QFETCH(Codec::ComPortControl, comPort);
    QFETCH(quint32, serverRate);
    Codec codec;
    QCOMPARE(codec.greeting(), kGreeting);
    QByteArray gotData;
    QByteArray gotAnswers;
    for (const QByteArray& segment : std::as_const(segments))
        gotData += codec.take(segment, gotAnswers);
    QCOMPARE(gotData.toHex(' '), data.toHex(' '));
    QCOMPARE(gotAnswers.toHex(' '), answers.toHex(' '));
    QCOMPARE(codec.comPortControl(), comPort);
    QCOMPARE(codec.serverRate(), serverRate);
}

void tst_networkline::commands_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("data with FF doubled")
        << Codec::escape(hex("00ff01ffff")) << hex("00ffff01ffffffff");
    QTest::newRow("baud 9600") << Codec::setBaudRate(9600) << hex("fffa2c0100002580fff0");
    QTest::newRow("baud with FF doubled")
        << Codec::setBaudRate(65280) << hex("fffa2c010000ffff00fff0");
    QTest::newRow("8 data bits") << Codec::setDataSize(8) << hex("fffa2c0208fff0");
    QTest::newRow("even parity") << Codec::setParity(Codec::Parity::Even) << hex("fffa2c0303fff0");
    QTest::newRow("two stop bits")
        << Codec::setStopSize(Codec::StopBits::Two) << hex("fffa2c0402fff0");
    QTest::newRow("DTR on") << Codec::setControl(Codec::Control::DtrOn) << hex("fffa2c0508fff0");
}

void tst_networkline::commands() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
}

void tst_networkline::rawLinePassesBytesAsTheyAre() {
    Fixture f(NetworkEndpoint::Kind::Raw);
    QVERIFY(f.line->write(hex("0003ff")));
    f.line->setLine(19200, 8, Codec::Parity::None, Codec::StopBits::One);
    f.line->connectToServer();
    QCOMPARE(f.socket->connectedTo, QStringLiteral("10.0.0.5:4001"));
    QVERIFY(f.socket->sent.isEmpty());
    f.socket->accept();
    QCOMPARE(f.line->state(), State::Ready);
    // The rate is kept, never sent: the server's own holds.
    QCOMPARE(f.socket->takeSent().toHex(' '), hex("0003ff").toHex(' '));
    QCOMPARE(f.line->rate(), 19200);
    f.socket->deliver(hex("00ffff"));
    QCOMPARE(f.readAll().toHex(' '), hex("00ffff").toHex(' '));
}

void tst_networkline::settingsGoOutBeforeTheDataThatWaited() {
    Fixture f(NetworkEndpoint::Kind::Rfc2217);
    f.line->setLine(19200, 8, Codec::Parity::None, Codec::StopBits::One);
    f.line->setControl(Codec::Control::NoFlowControl);
    f.line->setControl(Codec::Control::DtrOn);
    f.line->setControl(Codec::Control::RtsOn);
    QVERIFY(f.line->write(hex("00ff03")));
    f.line->connectToServer();
    f.socket->accept();
    QCOMPARE(f.line->state(), State::Negotiating);
    QCOMPARE(f.socket->takeSent().toHex(' '), kGreeting.toHex(' '));
    // Until the server agrees, nothing more goes out, and the data waits.
    f.socket->deliver(hex("fffb03"));
    QVERIFY(f.socket->takeSent().isEmpty());
    f.socket->deliver(hex("fffd2c"));
    QCOMPARE(f.line->state(), State::Ready);
    const QByteArray expected = Codec::setBaudRate(19200) + Codec::setDataSize(8) +
                                Codec::setParity(Codec::Parity::None) +
                                Codec::setStopSize(Codec::StopBits::One) +
                                Codec::setControl(Codec::Control::NoFlowControl) +
                                Codec::setControl(Codec::Control::DtrOn) +
                                Codec::setControl(Codec::Control::RtsOn) + hex("00ffff03");
    QCOMPARE(f.socket->takeSent().toHex(' '), expected.toHex(' '));
    // A new rate goes out at once.
    f.line->setLine(9600, 8, Codec::Parity::None, Codec::StopBits::One);
    QVERIFY(f.socket->takeSent().startsWith(Codec::setBaudRate(9600)));
    QCOMPARE(f.line->rate(), 9600);
}

void tst_networkline::losses_data() {
    QTest::addColumn<NetworkEndpoint::Kind>("kind");
    // What happens: "refused", "no host", "unreachable", "silent" (no connection),
    // "no agreement" (connected, the server never agrees), "disagrees", "closed".
    QTest::addColumn<QString>("event");
    QTest::addColumn<Loss>("loss");
    const auto raw = NetworkEndpoint::Kind::Raw;
    const auto rfc = NetworkEndpoint::Kind::Rfc2217;
    QTest::newRow("refused") << raw << "refused" << Loss::ConnectionRefused;
    QTest::newRow("host not found") << raw << "no host" << Loss::HostNotFound;
    QTest::newRow("unreachable") << rfc << "unreachable" << Loss::HostUnreachable;
    QTest::newRow("connect times out") << raw << "silent" << Loss::ConnectTimedOut;
    QTest::newRow("server never agrees") << rfc << "no agreement" << Loss::NoComPortControl;
    QTest::newRow("server refuses COM port control")
        << rfc << "disagrees" << Loss::NoComPortControl;
    QTest::newRow("raw connection dropped") << raw << "closed" << Loss::ConnectionDropped;
    QTest::newRow("RFC 2217 connection dropped") << rfc << "closed" << Loss::ConnectionDropped;
}

void tst_networkline::losses() {
    QFETCH(NetworkEndpoint::Kind, kind);
    QFETCH(QString, event);
    QFETCH(Loss, loss);
    Fixture f(kind);
    f.line->connectToServer();
    if (event == QLatin1String("refused"))
        f.socket->fail(LineSocket::Failure::Refused);
    else if (event == QLatin1String("no host"))
        f.socket->fail(LineSocket::Failure::HostNotFound);
    else if (event == QLatin1String("unreachable"))
        f.socket->fail(LineSocket::Failure::Unreachable);
    else if (event == QLatin1String("silent"))
        f.clock.advance(NetworkLine::kConnectTimeoutMs);
    else if (event == QLatin1String("no agreement")) {
        f.socket->accept();
        f.clock.advance(NetworkLine::kConnectTimeoutMs - 1);
        QCOMPARE(f.line->state(), State::Negotiating);
        f.clock.advance(1);
    } else if (event == QLatin1String("disagrees")) {
        f.socket->accept();
        f.socket->deliver(hex("fffe2c"));
    } else {
        f.bringUp();
        // The connect's time-out is over once the line is up.
        f.clock.advance(2 * NetworkLine::kConnectTimeoutMs);
        QCOMPARE(f.line->state(), State::Ready);
        f.socket->fail(LineSocket::Failure::Closed);
    }
    QCOMPARE(f.line->state(), State::Lost);
    QCOMPARE(f.line->loss(), loss);
    QCOMPARE(f.changes, 1);
    QVERIFY(!f.line->write(hex("00")));
    // A later failure of the same connection (Qt reports a close twice) says nothing new.
    f.socket->fail(LineSocket::Failure::Closed);
    f.clock.advance(2 * NetworkLine::kConnectTimeoutMs);
    QCOMPARE(f.line->loss(), loss);
    QCOMPARE(f.changes, 1);
}

void tst_networkline::bytesBeforeADropAreRead() {
    Fixture f(NetworkEndpoint::Kind::Rfc2217);
    f.bringUp();
    // Half a reply, then the server goes: the half is still read, then the line reports lost.
    f.socket->deliver(hex("000310"));
    f.socket->incoming += hex("01ffff");
    f.socket->fail(LineSocket::Failure::Closed);
    QCOMPARE(f.line->state(), State::Lost);
    QCOMPARE(f.readAll().toHex(' '), hex("00031001ff").toHex(' '));
    QCOMPARE(f.line->loss(), Loss::ConnectionDropped);
}

void tst_networkline::heldBytesAreBounded() {
    Fixture f(NetworkEndpoint::Kind::Raw);
    // What waits for the connection is bounded: a write that does not fit fails whole.
    QVERIFY(f.line->write(QByteArray(NetworkLine::kBufferBytes - 1, 'a')));
    QVERIFY(!f.line->write(hex("0102")));
    QVERIFY(f.line->write(hex("01")));
    f.line->connectToServer();
    f.socket->accept();
    QCOMPARE(f.socket->takeSent().size(), NetworkLine::kBufferBytes);

    // A flood is taken as far as the store has room; the rest stays in the socket until read.
    const int flood = NetworkLine::kBufferBytes + 3000;
    f.socket->deliver(QByteArray(flood, 'b'));
    QCOMPARE(f.socket->incoming.size(), 3000);
    std::vector<char> buffer(flood);
    QCOMPARE(f.line->read(buffer.data(), flood), NetworkLine::kBufferBytes);
    QCOMPARE(f.line->read(buffer.data(), flood), 3000);
    QCOMPARE(f.line->read(buffer.data(), flood), 0);
}

void tst_networkline::delayIsTheConnectsRoundTrip() {
    Fixture f(NetworkEndpoint::Kind::Rfc2217);
    f.line->connectToServer();
    // Before the line is up a reply may also wait for the connection.
    QCOMPARE(f.line->delayMs(), NetworkLine::kConnectTimeoutMs + NetworkLine::kServerMarginMs);
    f.clock.advance(12);
    f.socket->accept();
    f.clock.advance(30);
    f.socket->deliver(hex("fffd2c"));
    QCOMPARE(f.line->delayMs(), 42 + NetworkLine::kServerMarginMs);
}

QTEST_GUILESS_MAIN(tst_networkline)
#include "tst_networkline.moc"
