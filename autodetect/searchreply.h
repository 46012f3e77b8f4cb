#pragma once

#include <QByteArray>
#include <QString>

// How the search judges what came back on a probed port. Pure functions, no state.
namespace SearchReply {

// The search's one request, as hex command text: a read of registers 0 to 4, which holds the
// station address and the baud setting.
inline const QString kProbeRequest = QStringLiteral("00 03 00 00 00 05");

// True when the bytes, their echo of the probe set aside as the panels' replies have it
// (ReplyMatch::withoutEcho), form a frame that passes the CRC test: a module answered at this
// port and rate. Noise at a wrong rate, an echo alone or nothing at all are no answer, and the
// search goes on.
bool isModuleAnswer(const QByteArray& received, const QByteArray& probe);

} // namespace SearchReply
