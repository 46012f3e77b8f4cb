/*
 * Converts command text to bytes and back, and protects frames with a CRC-16. BuildFrame parses
 * the text with GetByteArrForHexString and has WithCRC append the check bytes, low byte first.
 * CheckCRC recomputes them through the same GetCRC, so building and checking agree on polynomial
 * and byte order. No state is kept between calls.
 */
#include "protocol/codec.h"

namespace Module1 {

namespace {

// Limits the value and not the number of digits: "6", "06" and "006" all give 6.
std::optional<quint8> hexByte(QStringView piece) {
    if (piece.isEmpty())
        return std::nullopt;
    uint value = 0;
    for (QChar c : piece) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + uint(digit);
        // Testing after each digit keeps `value` from overflowing on long input: "1FF" stops at
        // 511.
        if (value > 0xFF)
            return std::nullopt;
    }
    return quint8(value);
}

} // namespace

std::optional<QByteArray> GetByteArrForHexString(const QString& inHexString,
                                                 const QString& Delimiter) {
    qsizetype first = 0;
    qsizetype last = inHexString.size();
    while (first < last && inHexString.at(first) == u' ')
        ++first;
    while (last > first && inHexString.at(last - 1) == u' ')
        --last;
    const QStringView text = QStringView(inHexString).mid(first, last - first);
    if (Delimiter.isEmpty())
        return std::nullopt;

    QByteArray bytes;
    qsizetype start = 0;
    // Two delimiters in a row, or an empty text, leave an empty piece, which hexByte refuses, and
    // with it the whole text.
    while (true) {
        const qsizetype next = text.indexOf(Delimiter, start);
        const QStringView piece = text.mid(start, next < 0 ? -1 : next - start);
        const std::optional<quint8> value = hexByte(piece);
        if (!value)
            return std::nullopt;
        bytes.append(char(*value));
        if (next < 0)
            break;
        start = next + Delimiter.size();
    }
    return bytes;
}

void GetCRC(const QByteArray& Data, int Nums, quint8& crcL, quint8& crcH) {
    qint32 r = 0xFFFF;
    for (int i = 0; i < Nums; ++i) {
        r ^= quint8(Data.at(i));
        for (int bit = 0; bit < 8; ++bit) {
            if (r & 1)
                r = (r >> 1) ^ 0xA001;
            else
                r >>= 1;
        }
    }
    // `r` stays within 16 bits, so the two operations split it cleanly: 0x1234 gives crcL 0x34 and
    // crcH 0x12.
    crcL = quint8(r % 256);
    crcH = quint8(r / 256);
}

bool CheckCRC(const QByteArray& Data, int Nums) {
    // Three bytes are the least, one of data and two of CRC; the upper bound keeps the reads
    // inside `Data`.
    if (Nums < 3 || Nums > Data.size())
        return false;
    quint8 crcL = 0;
    quint8 crcH = 0;
    GetCRC(Data, Nums - 2, crcL, crcH);
    return crcL == quint8(Data.at(Nums - 2)) && crcH == quint8(Data.at(Nums - 1));
}

QString GetHEXString(const QByteArray& bData) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bData.size() * 3);
    for (qsizetype i = 0; i < bData.size(); ++i) {
        if (i > 0)
            text.append(u' ');
        const quint8 b = quint8(bData.at(i));
        text.append(QLatin1Char(kDigits[b >> 4]));
        text.append(QLatin1Char(kDigits[b & 0x0F]));
    }
    return text;
}

// Takes the payload by value, so the caller's array stays without the CRC.
QByteArray WithCRC(QByteArray payload) {
    quint8 crcL = 0;
    quint8 crcH = 0;
    GetCRC(payload, int(payload.size()), crcL, crcH);
    payload.append(char(crcL));
    payload.append(char(crcH));
    return payload;
}

std::optional<QByteArray> BuildFrame(const QString& hexCommandText) {
    const std::optional<QByteArray> payload =
        GetByteArrForHexString(hexCommandText, QStringLiteral(" "));
    if (!payload)
        return std::nullopt;
    return WithCRC(*payload);
}

} // namespace Module1
