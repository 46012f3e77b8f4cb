/*
 * Turns list selections into Modbus request texts and replies back into list selections. One list
 * of type texts ties the two directions together: an index is a valid code only while it falls
 * inside that list, and both the writes and the decode apply this test. A reply carries no channel
 * number of its own, so the pending code of the request must accompany it to the decode.
 */
#include "protocol/sensortypes.h"

#include "protocol/replyfields.h"
#include "protocol/textrules.h"

#include <QtGlobal>

namespace SensorTypes {

namespace {
using PendingCodes::Kind;
using PendingCodes::Panel;

// The low bytes of the channels' register addresses as the request texts give them, in lower
// case, which the codec reads like any other hex digits.
const char* const kRegisterLow[kChannelCount] = {"58", "59", "5a", "5b", "5c", "5d", "5e", "5f"};

bool isType(int code) {
    return code >= 0 && code < typeTexts().size();
}
} // namespace

// The order is the wire code, K 0 to N 7, so moving an entry changes what is written to the
// module.
const QStringList& typeTexts() {
    static const QStringList texts = {QStringLiteral("K"), QStringLiteral("J"), QStringLiteral("R"),
                                      QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("E"),
                                      QStringLiteral("B"), QStringLiteral("N")};
    return texts;
}

int readCode(int channel) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    return PendingCodes::channelReadCode(Panel::SensorTypes, channel);
}

QString readRequest(int channel) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    return QStringLiteral("00 03 02 %1 00 01").arg(QLatin1String(kRegisterLow[channel - 1]));
}

QString readAllRequest() {
    return QStringLiteral("00 03 02 58 00 08");
}

std::optional<QString> writeRequest(int channel, int selectedIndex) {
    Q_ASSERT(channel >= 1 && channel <= kChannelCount);
    if (!isType(selectedIndex))
        return std::nullopt;
    return QStringLiteral("00 06 02 %1 00 %2")
        .arg(QLatin1String(kRegisterLow[channel - 1]), hexByteText(selectedIndex));
}

std::optional<QString> writeAllRequest(const QVector<int>& selectedIndexes) {
    Q_ASSERT(selectedIndexes.size() == kChannelCount);
    QStringList bytes;
    for (int index : selectedIndexes) {
        if (!isType(index))
            return std::nullopt;
        bytes.append(hexByteText(index));
    }
    // The literal ends with the first register's high byte and the join supplies the other seven,
    // so eight selections make the 16 data bytes announced as hex 10.
    return QStringLiteral("00 10 02 58 00 08 10 00 ") + bytes.join(QStringLiteral(" 00 "));
}

std::optional<QVector<ChannelIndex>> decode(int CurCmd, const QByteArray& RecvBuf) {
    const PendingCodes::Entry* read = PendingCodes::find(CurCmd);
    if (!read || read->panel != Panel::SensorTypes)
        return std::nullopt;
    QVector<ChannelIndex> selected;
    if (read->kind == Kind::AllChannelsRead) {
        // A missing register or unknown type is skipped, so the result can be shorter than eight;
        // each entry therefore carries its channel.
        for (int k = 1; k <= kChannelCount; ++k) {
            const auto reg = registerAt(RecvBuf, k);
            if (reg && isType(reg->low))
                selected.append({k, int(reg->low)});
        }
        return selected;
    }
    // The single register comes first whichever channel was read; the channel is taken from the
    // pending entry. Bytes 01 02 make 258 and select nothing here, though read-all would take 2.
    const auto reg = registerAt(RecvBuf, 1);
    if (reg && isType(reg->high * 256 + reg->low))
        selected.append({PendingCodes::firstChannel(*read), reg->high * 256 + reg->low});
    return selected;
}

} // namespace SensorTypes
