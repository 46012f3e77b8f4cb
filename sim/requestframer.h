#pragma once

#include <QByteArray>
#include <QList>

// Cuts the request stream into Modbus-RTU frames. Lengths come from the function code (03 and
// 06: 8 bytes; 10: 9 + byte count); a frame of any other function is only known once the line
// falls silent. Bytes that cannot start a request, and frames whose CRC fails, are skipped one
// byte at a time so that the next good frame is found again.
class RequestFramer {
public:
    static constexpr int kMaxBuffered = 256; // a Modbus-RTU frame is never longer

    // Complete frames found after appending `bytes`.
    QList<QByteArray> feed(const QByteArray& bytes);
    // The line went quiet: whatever still forms a frame is returned, the rest is dropped.
    QList<QByteArray> silence();
    bool hasPending() const { return !buffer_.isEmpty(); }
    // Bytes skipped since the last call.
    QByteArray takeDiscarded();

private:
    QList<QByteArray> extract(bool quiet);
    void discardFront(qsizetype n);

    QByteArray buffer_;
    QByteArray discarded_;
};
