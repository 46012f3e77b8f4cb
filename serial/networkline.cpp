/*
 * Parses network endpoints and carries a serial byte stream over TCP, either unchanged or through
 * the RFC 2217 codec. connectToServer takes the line from Idle to Connecting; a raw endpoint is
 * Ready once connected, while an RFC 2217 one stays in Negotiating until the codec reports
 * agreement. Incoming bytes pass from the socket through pull into m_arrived and leave by read.
 * Outgoing bytes wait in m_unsent until becomeReady has sent the settings. A failure or timeout
 * leads to Lost, and no call leads out of it.
 */
#include "serial/networkline.h"

#include "platform/tickcounter.h"
#include "platform/timer.h"

#include <QUrl>

#include <algorithm>

namespace {

const QString kRawScheme = QStringLiteral("tcp");
const QString kRfc2217Scheme = QStringLiteral("rfc2217");

} // namespace

bool NetworkEndpoint::looksLikeEndpoint(const QString& text) {
    return text.startsWith(kRawScheme + QStringLiteral("://"), Qt::CaseInsensitive) ||
           text.startsWith(kRfc2217Scheme + QStringLiteral("://"), Qt::CaseInsensitive);
}

std::optional<NetworkEndpoint> NetworkEndpoint::parse(const QString& text) {
    if (!looksLikeEndpoint(text))
        return std::nullopt;
    // Strict parsing makes a malformed text invalid, where the tolerant mode would try to correct
    // it.
    const QUrl url(text, QUrl::StrictMode);
    // A device server's own access control is outside this tool: an endpoint carries no
    // credentials, and nothing but a host and a port.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    const int port = url.port();
    if (port < 1 || port > 65535)
        return std::nullopt;
    NetworkEndpoint endpoint;
    // Only the two known schemes get this far, so whatever is not tcp is RFC 2217.
    endpoint.kind =
        url.scheme().compare(kRawScheme, Qt::CaseInsensitive) == 0 ? Kind::Raw : Kind::Rfc2217;
    // QUrl returns an IPv6 host without its brackets: "[::1]" is stored as "::1".
    endpoint.host = url.host();
    endpoint.port = quint16(port);
    return endpoint;
}

TcpLineSocket::TcpLineSocket(QObject* parent) : LineSocket(parent) {
    m_socket.setReadBufferSize(NetworkLine::kBufferBytes);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_wasConnected = true;
        // A request is a handful of bytes: it goes out at once, not after the next one.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        emit connected();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &LineSocket::received);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpLineSocket::onError);
    connect(&m_socket, &QTcpSocket::disconnected, this,
            [this] { onError(QAbstractSocket::RemoteHostClosedError); });
}

TcpLineSocket::~TcpLineSocket() {
    // Aborting an open connection raises disconnected at once; with the handlers still attached,
    // failed would be emitted from an object being destroyed.
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

void TcpLineSocket::connectToHost(const QString& host, quint16 port) {
    m_socket.connectToHost(host, port);
}

void TcpLineSocket::send(const QByteArray& bytes) {
    m_socket.write(bytes);
}

QByteArray TcpLineSocket::receive(qint64 max) {
    return m_socket.read(max);
}

void TcpLineSocket::onError(QAbstractSocket::SocketError error) {
    // Qt reports a closed connection as an error and as a disconnection: the first one counts.
    if (m_failed)
        return;
    m_failed = true;
    // After a successful connection the error code no longer matters: whatever ends it is reported
    // as Closed. The codes below only tell apart failures to connect.
    if (m_wasConnected) {
        emit failed(Failure::Closed);
        return;
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        emit failed(Failure::Refused);
        break;
    case QAbstractSocket::HostNotFoundError:
        emit failed(Failure::HostNotFound);
        break;
    default:
        emit failed(Failure::Unreachable);
        break;
    }
}

NetworkLine::NetworkLine(NetworkEndpoint endpoint, std::unique_ptr<LineSocket> socket,
                         std::unique_ptr<Timer> timeout, const TickCounter& ticks, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_socket(std::move(socket)),
      m_timeout(std::move(timeout)), m_ticks(ticks) {
    connect(m_socket.get(), &LineSocket::connected, this, &NetworkLine::onConnected);
    connect(m_socket.get(), &LineSocket::received, this, &NetworkLine::onReceived);
    connect(m_socket.get(), &LineSocket::failed, this, &NetworkLine::onFailed);
    m_timeout->setEnabled(false);
    m_timeout->setInterval(kConnectTimeoutMs);
    connect(m_timeout.get(), &Timer::tick, this, &NetworkLine::onTimeout);
}

NetworkLine::~NetworkLine() {
    m_timeout->setEnabled(false);
}

void NetworkLine::connectToServer() {
    if (m_state != State::Idle)
        return;
    // State, start time and timer are set before the socket is asked, so that a signal raised
    // inside connectToHost finds the line in Connecting. In Idle, onConnected and onFailed would
    // ignore it.
    m_state = State::Connecting;
    m_connectStart = m_ticks.GetTickCount();
    m_timeout->setEnabled(true);
    m_socket->connectToHost(m_endpoint.host, m_endpoint.port);
}

void NetworkLine::onConnected() {
    if (m_state != State::Connecting)
        return;
    if (m_endpoint.kind == NetworkEndpoint::Kind::Raw) {
        becomeReady();
        return;
    }
    m_state = State::Negotiating;
    m_socket->send(m_codec.greeting());
    // The server may have agreed in what came with the connection.
    onReceived();
}

void NetworkLine::becomeReady() {
    m_timeout->setEnabled(false);
    // The time runs from connectToServer, so over RFC 2217 it includes the negotiation. It is
    // capped at the timeout; 120 ms measured here makes delayMs return 220.
    m_roundTripMs = int(std::min<quint32>(
        TickCounter::elapsed(m_connectStart, m_ticks.GetTickCount()), kConnectTimeoutMs));
    m_state = State::Ready;
    // The settings go out first so that the data held back leaves the serial side at the chosen
    // rate and format.
    sendSettings();
    const QByteArray unsent = std::exchange(m_unsent, {});
    sendData(unsent);
}

void NetworkLine::onReceived() {
    if (m_state != State::Negotiating && m_state != State::Ready)
        return;
    // Bytes the codec consumes as negotiation add nothing to the store. Comparing sizes keeps such
    // traffic from raising changed.
    const qsizetype before = m_arrived.size();
    pull();
    if (m_state == State::Negotiating) {
        switch (m_codec.comPortControl()) {
        case Rfc2217Codec::ComPortControl::Agreed:
            becomeReady();
            break;
        case Rfc2217Codec::ComPortControl::Refused:
            // lose has already raised changed, so the check at the end is skipped.
            lose(SerialLibrary::Loss::NoComPortControl);
            return;
        case Rfc2217Codec::ComPortControl::Asked:
            break;
        }
    }
    if (m_arrived.size() > before)
        emit changed();
}

void NetworkLine::pull() {
    // The socket is asked only for what still fits: with 16000 bytes held, for at most 384. The
    // store therefore never grows past kBufferBytes, and the loop ends when it is full or the
    // socket is empty.
    while (m_arrived.size() < kBufferBytes) {
        const QByteArray bytes = m_socket->receive(kBufferBytes - m_arrived.size());
        if (bytes.isEmpty())
            return;
        if (m_endpoint.kind == NetworkEndpoint::Kind::Raw) {
            m_arrived += bytes;
            continue;
        }
        QByteArray answers;
        // What the codec hands back is never longer than what went in.
        m_arrived += m_codec.take(bytes, answers);
        if (!answers.isEmpty())
            m_socket->send(answers);
    }
}

void NetworkLine::onFailed(LineSocket::Failure failure) {
    // The first loss keeps its reason; later failures do not overwrite it.
    if (m_state == State::Lost || m_state == State::Idle)
        return;
    switch (failure) {
    case LineSocket::Failure::Refused:
        lose(SerialLibrary::Loss::ConnectionRefused);
        break;
    case LineSocket::Failure::HostNotFound:
        lose(SerialLibrary::Loss::HostNotFound);
        break;
    case LineSocket::Failure::Unreachable:
        lose(SerialLibrary::Loss::HostUnreachable);
        break;
    case LineSocket::Failure::Closed:
        // What the server sent before it closed is still read.
        if (m_state == State::Ready)
            pull();
        lose(SerialLibrary::Loss::ConnectionDropped);
        break;
    }
}

// One timer spans both phases: a connection that took 2000 ms leaves 3000 ms for the negotiation.
// The phase it expires in decides the reason, since a server that connects but never agrees is
// reachable without offering COM port control.
void NetworkLine::onTimeout() {
    m_timeout->setEnabled(false);
    if (m_state == State::Connecting)
        lose(SerialLibrary::Loss::ConnectTimedOut);
    else if (m_state == State::Negotiating)
        lose(SerialLibrary::Loss::NoComPortControl);
}

// State and reason are set before changed is raised, so a listener can query both. The bytes in
// m_arrived stay readable, while those still waiting to be sent are dropped.
void NetworkLine::lose(SerialLibrary::Loss loss) {
    m_timeout->setEnabled(false);
    m_state = State::Lost;
    m_loss = loss;
    m_unsent.clear();
    emit changed();
}

void NetworkLine::setLine(int rate, int dataBits, Rfc2217Codec::Parity parity,
                          Rfc2217Codec::StopBits stopBits) {
    // The values are kept in every state, because becomeReady sends them when they were set before
    // the connection was up.
    m_rate = rate;
    m_dataBits = dataBits;
    m_parity = parity;
    m_stopBits = stopBits;
    if (m_state == State::Ready && m_endpoint.kind == NetworkEndpoint::Kind::Rfc2217) {
        m_socket->send(Rfc2217Codec::setBaudRate(quint32(rate)) +
                       Rfc2217Codec::setDataSize(dataBits) + Rfc2217Codec::setParity(parity) +
                       Rfc2217Codec::setStopSize(stopBits));
    }
}

void NetworkLine::setControl(Rfc2217Codec::Control control) {
    // DTR, RTS and flow control are remembered separately, the latest of each. DtrOff followed by
    // DtrOn before the line is ready therefore sends only DtrOn. Every other control value counts
    // as flow control.
    switch (control) {
    case Rfc2217Codec::Control::DtrOn:
    case Rfc2217Codec::Control::DtrOff:
        m_dtr = control;
        break;
    case Rfc2217Codec::Control::RtsOn:
    case Rfc2217Codec::Control::RtsOff:
        m_rts = control;
        break;
    default:
        m_flow = control;
        break;
    }
    if (m_state == State::Ready && m_endpoint.kind == NetworkEndpoint::Kind::Rfc2217)
        m_socket->send(Rfc2217Codec::setControl(control));
}

void NetworkLine::sendSettings() {
    if (m_endpoint.kind != NetworkEndpoint::Kind::Rfc2217)
        return;
    QByteArray out;
    // Without a call to setLine the rate is still 0, and the server is sent neither a rate nor the
    // default format.
    if (m_rate > 0) {
        out += Rfc2217Codec::setBaudRate(quint32(m_rate)) + Rfc2217Codec::setDataSize(m_dataBits) +
               Rfc2217Codec::setParity(m_parity) + Rfc2217Codec::setStopSize(m_stopBits);
    }
    for (const auto& control : {m_flow, m_dtr, m_rts}) {
        if (control)
            out += Rfc2217Codec::setControl(*control);
    }
    if (!out.isEmpty())
        m_socket->send(out);
}

void NetworkLine::sendData(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    // RFC 2217 runs over Telnet, where the byte 255 introduces a command, so data must be escaped.
    // A raw connection has no such commands and takes the bytes unchanged.
    m_socket->send(m_endpoint.kind == NetworkEndpoint::Kind::Rfc2217 ? Rfc2217Codec::escape(bytes)
                                                                     : bytes.toByteArray());
}

int NetworkLine::read(char* buffer, int size) {
    // The minimum is taken in the wider type before narrowing to int. A zero or negative size ends
    // in the check below and copies nothing.
    const int n = int(std::min<qsizetype>(size, m_arrived.size()));
    if (n <= 0)
        return 0;
    std::copy_n(m_arrived.constData(), n, buffer);
    m_arrived.remove(0, n);
    // The socket may hold more than there was room for; the caller reads until nothing comes.
    if (m_state == State::Ready)
        pull();
    return n;
}

bool NetworkLine::write(QByteArrayView bytes) {
    switch (m_state) {
    case State::Lost:
        return false;
    case State::Ready:
        sendData(bytes);
        return true;
    default:
        // A write is queued whole or refused whole: with 16380 bytes waiting, 4 more fit and 5 do
        // not. This branch also serves Idle, so writing does not itself start the connection.
        if (m_unsent.size() + bytes.size() > kBufferBytes)
            return false;
        m_unsent += bytes;
        return true;
    }
}

int NetworkLine::delayMs() const {
    if (m_state == State::Ready)
        return m_roundTripMs + kServerMarginMs;
    return kConnectTimeoutMs + kServerMarginMs;
}
