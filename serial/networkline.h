#pragma once

#include "serial/rfc2217codec.h"
#include "serial/seriallibrary.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <memory>
#include <optional>

class TickCounter;
class Timer;

// Where a network line goes: a device server's TCP port that passes the module's line through,
// either as it is ("tcp://HOST:PORT") or with COM port control ("rfc2217://HOST:PORT"). HOST is a
// name, an IPv4 address or an IPv6 address in brackets.
struct NetworkEndpoint {
    enum class Kind { Raw, Rfc2217 };
    Kind kind = Kind::Raw;
    QString host;
    quint16 port = 0;

    // The endpoint a text names, or none: a text with another scheme, no host, a port outside
    // 1..65535, or anything more (user name, password, path, query) names none.
    static std::optional<NetworkEndpoint> parse(const QString& text);
    // Whether a text is meant as an endpoint (has one of the two schemes), valid or not.
    static bool looksLikeEndpoint(const QString& text);
};

// The connection to the device server, as the serial library needs it: data both ways, the
// serial side's settings where the server takes them, and the first failure. Nothing of it is
// ever waited for: what it sends before the connection is up waits here and goes out, after
// the serial side's settings, once it is.
class LineSocket : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        Refused,
        HostNotFound,
        // No route, no network, or another failure before the connection was up.
        Unreachable,
        // The server or the network closed a connection that was up.
        Closed,
    };

    using QObject::QObject;
    ~LineSocket() override = default;

    virtual void connectToHost(const QString& host, quint16 port) = 0;
    virtual void send(const QByteArray& bytes) = 0;
    // At most `max` of the bytes that have arrived.
    virtual QByteArray receive(qint64 max) = 0;

signals:
    void connected();
    void received();
    void failed(LineSocket::Failure failure);
};

// The socket over Qt Network's TCP socket. Its read buffer is bounded: when it is full the socket
// stops reading and TCP holds the server back.
class TcpLineSocket final : public LineSocket {
    Q_OBJECT
public:
    explicit TcpLineSocket(QObject* parent = nullptr);
    ~TcpLineSocket() override;

    void connectToHost(const QString& host, quint16 port) override;
    void send(const QByteArray& bytes) override;
    QByteArray receive(qint64 max) override;

private:
    void onError(QAbstractSocket::SocketError error);

    QTcpSocket m_socket;
    bool m_wasConnected = false;
    bool m_failed = false;
};

// One open network port: connects, over RFC 2217 negotiates and sets the serial side, and holds
// what arrived until it is read. Every call returns at once.
class NetworkLine : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Negotiating, Ready, Lost };

    // The connection and, over RFC 2217, the server's agreement to COM port control must come
    // within this time.
    static constexpr int kConnectTimeoutMs = 5000;
    // What a device server adds to a reply's way besides the network's round trip: it gathers
    // the serial side's bytes for a few character times or ms before it sends them on.
    static constexpr int kServerMarginMs = 100;
    // At most this many bytes are held either way: what arrived and was not yet read (the rest
    // waits in the socket), and what was written before the connection was up (a write beyond
    // it fails).
    static constexpr int kBufferBytes = 16384;

    NetworkLine(NetworkEndpoint endpoint, std::unique_ptr<LineSocket> socket,
                std::unique_ptr<Timer> timeout, const TickCounter& ticks,
                QObject* parent = nullptr);
    ~NetworkLine() override;

    const NetworkEndpoint& endpoint() const { return m_endpoint; }
    // Starts the connection; later calls do nothing.
    void connectToServer();
    State state() const { return m_state; }
    // Why the line was lost; meaningful once it is.
    SerialLibrary::Loss loss() const { return m_loss; }

    // The serial side's settings. Over RFC 2217 each goes to the server (once the option is
    // agreed); over raw TCP they are only kept, the server's own settings hold.
    void setLine(int rate, int dataBits, Rfc2217Codec::Parity parity,
                 Rfc2217Codec::StopBits stopBits);
    void setControl(Rfc2217Codec::Control control);
    // The rate last set, 0 before.
    int rate() const { return m_rate; }
    // The rate the server last reported for its serial side (RFC 2217), 0 before.
    quint32 serverRate() const { return m_codec.serverRate(); }

    // Copies at most `size` of the bytes that arrived and returns their number; 0 when none wait.
    int read(char* buffer, int size);
    // False when the line is lost or the bytes do not fit what waits for the connection.
    bool write(QByteArrayView bytes);

    // How much longer than over a serial line a reply takes: the round trip measured while
    // connecting and the server's margin; before the connection is up also the time it may
    // still take.
    int delayMs() const;

signals:
    // Bytes arrived, or the line was lost. Raised from the socket's signals and the timer, never
    // inside a call.
    void changed();

private:
    void onConnected();
    void onReceived();
    void onFailed(LineSocket::Failure failure);
    void onTimeout();
    void becomeReady();
    void lose(SerialLibrary::Loss loss);
    // Moves what the socket holds into the store, as far as it has room.
    void pull();
    void sendSettings();
    void sendData(QByteArrayView bytes);

    NetworkEndpoint m_endpoint;
    std::unique_ptr<LineSocket> m_socket;
    std::unique_ptr<Timer> m_timeout;
    const TickCounter& m_ticks;
    Rfc2217Codec m_codec;
    State m_state = State::Idle;
    SerialLibrary::Loss m_loss = SerialLibrary::Loss::ConnectionDropped;
    quint32 m_connectStart = 0;
    int m_roundTripMs = 0;

    QByteArray m_arrived;
    QByteArray m_unsent;
    int m_rate = 0;
    int m_dataBits = 8;
    Rfc2217Codec::Parity m_parity = Rfc2217Codec::Parity::None;
    Rfc2217Codec::StopBits m_stopBits = Rfc2217Codec::StopBits::One;
    std::optional<Rfc2217Codec::Control> m_flow;
    std::optional<Rfc2217Codec::Control> m_dtr;
    std::optional<Rfc2217Codec::Control> m_rts;
};
