/*
 * Strips the probe's echo from the received bytes, then accepts a non-empty remainder only if its
 * CRC holds.
 */
#include "autodetect/searchreply.h"

#include "protocol/codec.h"
#include "protocol/replymatch.h"

namespace SearchReply {

bool isModuleAnswer(const QByteArray& received, const QByteArray& probe) {
    const QByteArray reply = ReplyMatch::withoutEcho(received, probe);
    return !reply.isEmpty() && Module1::CheckCRC(reply, int(reply.size()));
}

} // namespace SearchReply
