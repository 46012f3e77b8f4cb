/*
 * Turns the byte stream of a Telnet link into serial data and option commands, and builds the
 * commands that go the other way. Received bytes pass through a state machine in take(), which
 * hands completed option requests to negotiate() and completed subnegotiations to
 * subnegotiation(). The parser state, the option tables and the last reported rate live in the
 * object, so they carry over between calls. Callers send the returned greeting and the collected
 * answers themselves; the setters are stateless and only return bytes.
 */
#include "serial/rfc2217codec.h"

namespace {

constexpr quint8 kIac = 255;
constexpr quint8 kDont = 254;
constexpr quint8 kDo = 253;
constexpr quint8 kWont = 252;
constexpr quint8 kWill = 251;
constexpr quint8 kSb = 250;
constexpr quint8 kSe = 240;

constexpr quint8 kBinary = 0;
constexpr quint8 kSuppressGoAhead = 3;
constexpr quint8 kComPort = 44;

// COM port control commands, client to server; the server answers each with it plus 100.
constexpr quint8 kSetBaudRate = 1;
constexpr quint8 kSetDataSize = 2;
constexpr quint8 kSetParity = 3;
constexpr quint8 kSetStopSize = 4;
constexpr quint8 kSetControl = 5;
constexpr quint8 kServerOffset = 100;

bool weOffer(quint8 option) {
    return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

// COM port control is missing here because only the client offers it: a server announcing WILL 44
// is answered with DONT 44.
bool weAccept(quint8 option) {
    return option == kBinary || option == kSuppressGoAhead;
}

QByteArray command(quint8 verb, quint8 option) {
    const char bytes[] = {char(kIac), char(verb), char(option)};
    return QByteArray(bytes, sizeof bytes);
}

// The value is escaped because a 255 inside it would otherwise read as the start of the closing
// IAC SE. The framing bytes are added raw for the same reason.
QByteArray comPortCommand(quint8 code, QByteArrayView value) {
    const char start[] = {char(kIac), char(kSb), char(kComPort), char(code)};
    QByteArray out(start, sizeof start);
    out += Rfc2217Codec::escape(value);
    out += char(kIac);
    out += char(kSe);
    return out;
}

} // namespace

QByteArray Rfc2217Codec::greeting() {
    QByteArray out;
    for (const quint8 option : {kComPort, kBinary, kSuppressGoAhead}) {
        // Marked as asked so that the server's DO is taken as the reply to this WILL and not
        // answered with a second one.
        m_ours[option] = Side::Asked;
        out += command(kWill, option);
    }
    for (const quint8 option : {kBinary, kSuppressGoAhead}) {
        m_theirs[option] = Side::Asked;
        out += command(kDo, option);
    }
    return out;
}

QByteArray Rfc2217Codec::take(QByteArrayView bytes, QByteArray& answers) {
    QByteArray data;
    for (const char c : bytes) {
        const auto byte = quint8(c);
        switch (m_input) {
        case Input::Data:
            if (byte == kIac)
                m_input = Input::Command;
            else
                data += c;
            break;
        case Input::Command:
            // Data is the default next state; only the verbs and SB, which need more bytes,
            // override it below.
            m_input = Input::Data;
            // A doubled 255 is one data byte: 255 255 yields a single 255.
            if (byte == kIac) {
                data += c;
            } else if (byte >= kWill && byte <= kDont) {
                m_verb = byte;
                m_input = Input::Option;
            } else if (byte == kSb) {
                m_sub.clear();
                m_subOverflow = false;
                m_input = Input::Subnegotiation;
            }
            // Any other command (no operation, go ahead, break, ...) means nothing on this line.
            break;
        case Input::Option:
            m_input = Input::Data;
            negotiate(m_verb, byte, answers);
            break;
        case Input::Subnegotiation:
            if (byte == kIac) {
                m_input = Input::SubnegotiationCommand;
            } else if (m_sub.size() < kMaxSubnegotiation) {
                m_sub += c;
            } else {
                m_subOverflow = true;
            }
            break;
        case Input::SubnegotiationCommand:
            if (byte == kIac) {
                // An escaped 255 belongs to the content, so collection resumes; it counts as one
                // byte towards the limit.
                m_input = Input::Subnegotiation;
                if (m_sub.size() < kMaxSubnegotiation)
                    m_sub += c;
                else
                    m_subOverflow = true;
                break;
            }
            // IAC SE ends it; anything else is malformed and the subnegotiation is dropped.
            m_input = Input::Data;
            if (byte == kSe && !m_subOverflow)
                subnegotiation();
            break;
        }
    }
    return data;
}

void Rfc2217Codec::negotiate(quint8 verb, quint8 option, QByteArray& answers) {
    switch (verb) {
    case kDo:
        if (!weOffer(option)) {
            answers += command(kWont, option);
        } else if (m_ours[option] != Side::On) {
            // From Off the server is asking first and needs a WILL. From Asked its DO already
            // settles the request, so nothing is sent.
            if (m_ours[option] == Side::Off)
                answers += command(kWill, option);
            m_ours[option] = Side::On;
        }
        break;
    case kDont:
        // Only an option in use is acknowledged; a DONT that turns down our own offer ends the
        // exchange silently.
        if (m_ours[option] == Side::On)
            answers += command(kWont, option);
        m_ours[option] = Side::Off;
        break;
    case kWill:
        if (!weAccept(option)) {
            answers += command(kDont, option);
        } else if (m_theirs[option] != Side::On) {
            if (m_theirs[option] == Side::Off)
                answers += command(kDo, option);
            m_theirs[option] = Side::On;
        }
        break;
    case kWont:
        if (m_theirs[option] == Side::On)
            answers += command(kDont, option);
        m_theirs[option] = Side::Off;
        break;
    default:
        break;
    }
    // Any DO or DONT for option 44 updates this, so a later DONT withdraws an earlier agreement.
    if (option == kComPort && (verb == kDo || verb == kDont))
        m_comPort = verb == kDo ? ComPortControl::Agreed : ComPortControl::Refused;
}

void Rfc2217Codec::subnegotiation() {
    if (m_sub.size() < 2 || quint8(m_sub.at(0)) != kComPort)
        return;
    // Option, code and four rate bytes make six. The rate is big-endian: 0, 0, 37, 128 gives 37 *
    // 256 + 128 = 9600.
    if (quint8(m_sub.at(1)) == kServerOffset + kSetBaudRate && m_sub.size() >= 6) {
        m_serverRate = 0;
        for (int i = 2; i < 6; ++i)
            m_serverRate = (m_serverRate << 8) | quint8(m_sub.at(i));
    }
}

QByteArray Rfc2217Codec::escape(QByteArrayView data) {
    QByteArray out;
    // Room for the usual case; each 255 adds one byte and may make the array grow.
    out.reserve(data.size());
    for (const char c : data) {
        out += c;
        if (quint8(c) == kIac)
            out += c;
    }
    return out;
}

QByteArray Rfc2217Codec::setBaudRate(quint32 rate) {
    // Highest byte first, as the protocol sends it: 115200 becomes 0, 1, 194, 0.
    const char value[] = {char(rate >> 24), char(rate >> 16), char(rate >> 8), char(rate)};
    return comPortCommand(kSetBaudRate, QByteArrayView(value, 4));
}

QByteArray Rfc2217Codec::setDataSize(int bits) {
    const char value = char(bits);
    return comPortCommand(kSetDataSize, QByteArrayView(&value, 1));
}

QByteArray Rfc2217Codec::setParity(Parity parity) {
    const char value = char(parity);
    return comPortCommand(kSetParity, QByteArrayView(&value, 1));
}

QByteArray Rfc2217Codec::setStopSize(StopBits stop) {
    const char value = char(stop);
    return comPortCommand(kSetStopSize, QByteArrayView(&value, 1));
}

// DtrOn, for example, gives 255 250 44 5 8 255 240.
QByteArray Rfc2217Codec::setControl(Control control) {
    const char value = char(control);
    return comPortCommand(kSetControl, QByteArrayView(&value, 1));
}
