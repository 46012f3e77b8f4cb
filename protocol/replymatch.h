#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Whether received bytes answer a request. The shape of the answer comes from the request frame
// itself, so every request the tool can build is judged the same way:
// - 03 (read) of n registers: address, 03, byte count 2n, 2n data bytes, CRC: 5 + 2n bytes;
// - 06 (write one): the request's register address and value echoed, 8 bytes;
// - 10 (write several): the request's register address and count echoed, 8 bytes;
// - an exception: address, the function with its top bit set, the exception code, CRC: 5 bytes.
// The address byte says whose frame it is (see Sources): a frame of another address is another
// unit's, whatever its shape. Modbus-RTU carries no transaction number, so a burst that holds
// more than one answer cannot say which request each one answers and answers none. Pure
// functions, no state.
namespace ReplyMatch {

inline constexpr int kExceptionLength = 5;

// The address bytes this module's answers may carry. It answers a request at address 0 from 0;
// one that answers from its own station address is known by it once that address has been read
// from it (or written to it) on this port. The answer to a read or a write of the station address
// is also taken from the address it reports or sets, so a module that answers from its own
// address can be got to know at all. An address above 255 does not fit the byte: only 0 is
// taken then.
struct Sources {
    std::optional<quint16> stationAddress;
    bool accepts(quint8 address) const {
        return address == 0 || (stationAddress && *stationAddress == address);
    }
};

struct Match {
    enum Kind {
        // No answer: nothing, noise, a truncated or corrupt frame, or an answer of another shape.
        Invalid,
        Answer,
        Exception,
        // Nothing but whole frames of other units (another address): never an answer.
        Foreign,
        // More than one complete answer of this module in one burst: which request each one
        // answers cannot be told.
        Ambiguous,
    };
    Kind kind = Invalid;
    // The answering frame, CRC included: for an answer or an exception; empty otherwise.
    QByteArray frame;
    // The Modbus exception code, for an exception.
    quint8 exceptionCode = 0;
};

// The received bytes with a leading exact copy of the request set aside: RS-485 adapters that
// hear their own transmitter deliver the echo and the module's answer in one burst.
QByteArray withoutEcho(const QByteArray& received, const QByteArray& request);

// The length of the answer to `request` (CRC included), or none for a request of another
// function or too short to say (only an exception can answer it).
std::optional<int> answerLength(const QByteArray& request);

// Judges one burst against the request it may answer. The burst, its echo set aside, is read
// from the front as a run of frames: at each byte a frame of any Modbus shape (a read answer by
// its byte count, an 8-byte write answer or read request, a 5-byte exception) that passes the
// CRC test is taken whole, any other byte is a stray one. Then:
// - no frame of the module's (Sources) but frames of other addresses and no stray byte: Foreign;
// - more than one frame of the module's that answers a request (a read answer, a write answer
//   or an exception, of any shape): Ambiguous, whatever the request;
// - one such frame of the request's answer shape: Answer or Exception;
// - anything else: Invalid.
// The answer to a 06 write is an exact copy of the request, so a burst that is nothing but that
// copy is judged whole. An empty request is answered by nothing: the burst is then Foreign or
// Invalid, for bytes no request waits for. Work is bounded by the burst's length (at most the port
// object's store).
Match match(const QByteArray& request, const QByteArray& received, const Sources& sources = {});

// True when the bytes received so far end with a complete answer or exception to `request`, by
// the same judgement as `match`, so it can be decoded at its last byte: a reply still arriving
// is not complete until then. Left to the silence that ends the burst: bytes after the answer
// (an over-long burst, judged whole once it is over), and an exact copy of the request alone,
// which may be an echoing adapter's with the answer still to come (the answer to a single write
// is such a copy too).
bool holdsCompleteReply(const QByteArray& request, const QByteArray& received,
                        const Sources& sources = {});

// The station address an answer to `request` tells of, when the request reads the station
// address register alone or writes it, and the answer is one (`match` said Answer).
std::optional<quint16> stationAddressIn(const QByteArray& request, const QByteArray& answer);

// The exception code with its meaning, for the monitor box: "02 非法数据地址".
QString exceptionText(quint8 code);

} // namespace ReplyMatch
