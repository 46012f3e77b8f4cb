#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>

// The client's side of a Telnet connection with the COM port control option (RFC 2217), as far
// as a transparent line needs it: the data both ways with the interpret-as-command byte 0xFF
// doubled, the options negotiated (binary transmission and suppress-go-ahead both ways, COM port
// control ours; every other option refused), and the commands that set the device server's
// serial side. Bytes go in as the socket delivers them, in any segments; nothing is sent from
// here: what the server is to get is handed back.
class Rfc2217Codec {
public:
    // The longest subnegotiation kept; a longer one (no command of the option is that long) is
    // read to its end and dropped, so the server cannot make the client buffer without bound.
    static constexpr int kMaxSubnegotiation = 64;

    enum class ComPortControl { Asked, Agreed, Refused };
    enum class Parity : quint8 { None = 1, Odd = 2, Even = 3, Mark = 4, Space = 5 };
    enum class StopBits : quint8 { One = 1, Two = 2, OneAndHalf = 3 };
    // Values of the option's SET-CONTROL command.
    enum class Control : quint8 {
        NoFlowControl = 1,
        SoftwareFlowControl = 2,
        HardwareFlowControl = 3,
        DtrOn = 8,
        DtrOff = 9,
        RtsOn = 11,
        RtsOff = 12,
    };

    // What the client says when the connection is up: it will use COM port control and binary
    // transmission and asks the server for binary transmission and no go-aheads.
    QByteArray greeting();
    // Takes bytes from the server and returns the data among them, in order; `answers` gets what
    // the negotiation makes the client say back. A command split over two segments is
    // completed by the next.
    QByteArray take(QByteArrayView bytes, QByteArray& answers);

    ComPortControl comPortControl() const { return m_comPort; }
    // The rate the server last reported for its serial side, 0 before it did.
    quint32 serverRate() const { return m_serverRate; }

    // Data as it goes to the server.
    static QByteArray escape(QByteArrayView data);
    static QByteArray setBaudRate(quint32 rate);
    static QByteArray setDataSize(int bits);
    static QByteArray setParity(Parity parity);
    static QByteArray setStopSize(StopBits stop);
    static QByteArray setControl(Control control);

private:
    enum class Input { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
    // An option's state on one side (RFC 1143 without the queue bits): a request is never sent
    // twice and an answer only when the state changes, so two ends cannot loop.
    enum class Side : quint8 { Off, Asked, On };

    void negotiate(quint8 verb, quint8 option, QByteArray& answers);
    void subnegotiation();

    Input m_input = Input::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    bool m_subOverflow = false;
    std::array<Side, 256> m_ours{};
    std::array<Side, 256> m_theirs{};
    ComPortControl m_comPort = ComPortControl::Asked;
    quint32 m_serverRate = 0;
};
