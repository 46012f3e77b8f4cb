/*
 * Turns the registers of a read reply into channel texts: with `firstChannel` 5 and `count` 4,
 * register 1 goes to channel 5 and register 4 to channel 8.
 */
#include "protocol/channelreplies.h"

#include "protocol/replyfields.h"
#include "protocol/textrules.h"

QVector<ChannelText> decodeRegisterTexts(const QByteArray& RecvBuf, int firstChannel, int count,
                                         float& TempValue, QString (*rule)(float)) {
    QVector<ChannelText> shown;
    for (int k = 1; k <= count; ++k) {
        if (const auto reg = registerAt(RecvBuf, k)) {
            byte_to_Integer(TempValue, reg->high, reg->low);
            shown.append({firstChannel + k - 1, rule(TempValue)});
        }
    }
    return shown;
}
