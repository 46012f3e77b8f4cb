#pragma once

#include <QByteArray>

// How the search judges what came back on a probed port. Pure functions, no state.
namespace SearchReply {

// The reply with a leading exact copy of the probe set aside: RS-485 adapters that hear their
// own transmitter deliver the echo and the module's answer in one burst.
QByteArray withoutEcho(const QByteArray& received, const QByteArray& probe);

// True when the bytes, their echo of the probe set aside, form a frame that passes the CRC test:
// a module answered at this port and rate. Noise at a wrong rate, an echo alone or nothing at
// all are no answer, and the search goes on.
bool isModuleAnswer(const QByteArray& received, const QByteArray& probe);

} // namespace SearchReply
