// The operator's box texts that become requests: the offset and station-address encoders under
// any text and any regional decimal separator. A text is either refused or gives a well-formed
// request carrying exactly the number typed; no NaN, infinity or out-of-range number gets
// through, and every offset the window shows reads back as the same register value.
#include "fuzzline.h"
#include "protocol/codec.h"
#include "protocol/decimalinput.h"
#include "protocol/offsets.h"
#include "protocol/stationaddress.h"
#include "protocol/textrules.h"
#include "serial/rounding.h"

#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

const QString kSeparators[] = {QStringLiteral("."), QStringLiteral(","), QStringLiteral("٫"),
                               QStringLiteral("'"), QString(),           QStringLiteral("-"),
                               QStringLiteral(" "), QStringLiteral("+")};

quint16 word(const QByteArray& frame, int at) {
    return quint16(quint8(frame.at(at)) << 8 | quint8(frame.at(at + 1)));
}

void checkOffset(int channel, const QString& text, const QString& separator) {
    const std::optional<double> number = readDecimal(text, separator);
    if (number)
        FUZZ_REQUIRE(std::isfinite(*number));
    const std::optional<qint16> value = Offsets::encode(text, separator);
    if (value)
        FUZZ_REQUIRE(number && roundHalfEven(*number * 10.0) == double(*value));
    const std::optional<QString> request = Offsets::writeRequest(channel, text, separator);
    FUZZ_REQUIRE(request.has_value() == value.has_value());
    if (request) {
        const std::optional<QByteArray> frame = Module1::BuildFrame(*request);
        FUZZ_REQUIRE(frame && frame->size() == 8);
        FUZZ_REQUIRE(frame->startsWith(QByteArray("\x00\x06\x01", 3)));
        FUZZ_REQUIRE(quint8(frame->at(3)) == 0xF4 + channel - 1);
        FUZZ_REQUIRE(qint16(word(*frame, 4)) == *value);
    }
}

void checkAddress(const QString& text, const QString& separator) {
    const std::optional<quint16> address = StationAddress::encode(text, separator);
    if (!address)
        return;
    const std::optional<double> number = readDecimal(text, separator);
    FUZZ_REQUIRE(number && roundHalfEven(*number) == double(*address));
    const std::optional<QByteArray> frame =
        Module1::BuildFrame(StationAddress::writeRequest(*address));
    FUZZ_REQUIRE(frame && frame->size() == 8);
    FUZZ_REQUIRE(frame->startsWith(QByteArray("\x00\x06\x00\x01", 4)));
    FUZZ_REQUIRE(word(*frame, 4) == *address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const QString& separator = kSeparators[data[0] % std::size(kSeparators)];
    const int channel = 1 + data[1] % 8;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    checkOffset(channel, text, separator);
    checkAddress(text, separator);

    // The write-all takes eight boxes: the text's lines, padded with its first line.
    QStringList boxes = text.split(u'\n');
    while (boxes.size() < 8)
        boxes.append(boxes.first());
    boxes = boxes.mid(0, 8);
    bool allNumbers = true;
    for (const QString& box : boxes)
        allNumbers = allNumbers && Offsets::encode(box, separator).has_value();
    const std::optional<QString> all = Offsets::writeAllRequest(boxes, separator);
    FUZZ_REQUIRE(all.has_value() == allNumbers);
    if (all) {
        const std::optional<QByteArray> frame = Module1::BuildFrame(*all);
        FUZZ_REQUIRE(frame && frame->size() == 25);
        for (int i = 0; i < 8; ++i)
            FUZZ_REQUIRE(qint16(word(*frame, 7 + 2 * i)) == *Offsets::encode(boxes[i], separator));
    }

    // What the window shows for a register reads back as that register.
    const qint16 raw = qint16(quint16(data[0] << 8 | data[1]));
    if (!separator.isEmpty() && separator != QStringLiteral("-") &&
        separator != QStringLiteral("+"))
        FUZZ_REQUIRE(Offsets::encode(tenthsText(float(raw), separator), separator) == raw);
    return 0;
}
