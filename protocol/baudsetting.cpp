#include "protocol/baudsetting.h"

#include "protocol/replyfields.h"
#include "protocol/textrules.h"

namespace BaudSetting {

const QStringList& rateTexts() {
    static const QStringList texts = {
        QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
        QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
        QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("43000"),
        QStringLiteral("56000"), QStringLiteral("57600"), QStringLiteral("115200")};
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
    if (!reg || reg->low >= rateTexts().size())
        return std::nullopt;
    return int(reg->low);
}

} // namespace BaudSetting
