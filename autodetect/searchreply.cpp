#include "autodetect/searchreply.h"

#include "protocol/codec.h"

namespace SearchReply {

QByteArray withoutEcho(const QByteArray& received, const QByteArray& probe) {
    if (!probe.isEmpty() && received.startsWith(probe))
        return received.mid(probe.size());
    return received;
}

bool isModuleAnswer(const QByteArray& received, const QByteArray& probe) {
    const QByteArray reply = withoutEcho(received, probe);
    return !reply.isEmpty() && Module1::CheckCRC(reply, int(reply.size()));
}

} // namespace SearchReply
