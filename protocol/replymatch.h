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
// The device address byte is never looked at: the module is addressed as 0 and may answer with
// its own. Pure functions, no state.
namespace ReplyMatch {

inline constexpr int kExceptionLength = 5;

struct Match {
    enum Kind { Invalid, Answer, Exception };
    Kind kind = Invalid;
    // The answering frame, CRC included; empty when nothing answers.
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

// Judges one burst against the request it should answer, in this order: the burst with its echo
// set aside, taken whole; the burst taken whole (the answer to a 06 write is an exact copy of
// the request, which an echo alone cannot be told from); then every later start in the burst
// with its echo set aside, the last one first, so stray bytes before or after a good answer do
// not lose it, and of two answers in one burst the newer one counts. Work is bounded by the
// burst's length (at most the port object's store).
Match match(const QByteArray& request, const QByteArray& received);

// True when the bytes received so far end with a complete answer or exception to `request`, by
// the same judgement as `match` (echo set aside, stray bytes before it skipped), so it can be
// decoded at its last byte: a reply still arriving is not complete until then. Left to the
// silence that ends the burst: bytes after the answer (an over-long burst, judged whole once it
// is over), and an exact copy of the request alone, which may be an echoing adapter's with the
// answer still to come (the answer to a single write is such a copy too).
bool holdsCompleteReply(const QByteArray& request, const QByteArray& received);

// The exception code with its meaning, for the monitor box: "02 非法数据地址".
QString exceptionText(quint8 code);

} // namespace ReplyMatch
