/*
 * Builds the request texts for the baud-rate register and reads its reply. The register's value is
 * a position in the host rate list, so reordering that list would change what a request sets.
 */
#include "protocol/baudsetting.h"

#include "protocol/replyfields.h"
#include "protocol/textrules.h"
#include "serial/rates.h"

namespace BaudSetting {

const QStringList& rateTexts() {
    static const QStringList texts = [] {
        QStringList list;
        for (int rate : Rates::kHostRates)
            list.append(QString::number(rate));
        return list;
    }();
    return texts;
}

QString readRequest() {
    return QStringLiteral("00 03 00 03 00 01");
}

std::optional<QString> writeRequest(int selectedIndex) {
    if (selectedIndex < 0 || selectedIndex >= rateTexts().size() ||
        selectedIndex == kUnsupportedIndex)
        return std::nullopt;
    return QStringLiteral("00 06 00 03 00 ") + hexByteText(selectedIndex);
}

std::optional<int> decode(const QByteArray& RecvBuf) {
    const auto reg = registerAt(RecvBuf, 1);
    // Unlike writeRequest, this accepts the position of 43000 when the reply holds it.
    if (!reg || reg->low >= rateTexts().size())
        return std::nullopt;
    return int(reg->low);
}

} // namespace BaudSetting
