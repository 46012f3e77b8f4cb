#include "sim/requestframer.h"

#include "protocol/codec.h"

#include <algorithm>

namespace {

constexpr quint8 kMaxAddress = 247;
constexpr qsizetype kWriteMultipleHeader = 7;
// Address, function code and the two CRC bytes.
constexpr qsizetype kShortestFrame = 4;

bool canStartRequest(const QByteArray& buffer) {
    if (quint8(buffer.at(0)) > kMaxAddress)
        return false;
    if (buffer.size() < 2)
        return true;
    const quint8 function = quint8(buffer.at(1));
    return function != 0 && (function & 0x80) == 0;
}

// Length of the frame at the front of `buffer`: 0 when the function gives none, -1 when more
// bytes are needed to tell.
qsizetype frameLength(const QByteArray& buffer) {
    if (buffer.size() < 2)
        return -1;
    switch (quint8(buffer.at(1))) {
    case 0x03:
    case 0x06:
        return 8;
    case 0x10:
        if (buffer.size() < kWriteMultipleHeader)
            return -1;
        return kWriteMultipleHeader + quint8(buffer.at(6)) + 2;
    default:
        return 0;
    }
}

} // namespace

QList<QByteArray> RequestFramer::feed(const QByteArray& bytes) {
    buffer_.append(bytes);
    if (buffer_.size() > kMaxBuffered)
        discardFront(buffer_.size() - kMaxBuffered);
    return extract(false);
}

QList<QByteArray> RequestFramer::silence() {
    return extract(true);
}

QByteArray RequestFramer::takeDiscarded() {
    QByteArray bytes;
    bytes.swap(discarded_);
    return bytes;
}

void RequestFramer::discardFront(qsizetype n) {
    // Bounded like the buffer: a flood of junk must not grow memory.
    if (discarded_.size() < kMaxBuffered)
        discarded_.append(buffer_.left(std::min(n, kMaxBuffered - discarded_.size())));
    buffer_.remove(0, n);
}

QList<QByteArray> RequestFramer::extract(bool quiet) {
    QList<QByteArray> frames;
    while (!buffer_.isEmpty()) {
        if (!canStartRequest(buffer_)) {
            discardFront(1);
            continue;
        }
        const qsizetype length = frameLength(buffer_);
        if (length > 0 && buffer_.size() >= length) {
            if (Module1::CheckCRC(buffer_, int(length))) {
                frames.append(buffer_.left(length));
                buffer_.remove(0, length);
            } else {
                discardFront(1);
            }
            continue;
        }
        if (!quiet)
            break;
        if (length == 0 && buffer_.size() >= kShortestFrame &&
            Module1::CheckCRC(buffer_, int(buffer_.size()))) {
            frames.append(buffer_);
            buffer_.clear();
            break;
        }
        // After the silence nothing more will complete this frame; a later one may still
        // start inside it.
        discardFront(1);
    }
    return frames;
}
