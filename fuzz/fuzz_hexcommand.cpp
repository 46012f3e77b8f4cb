// Hex command text as the request builders hand it over: whatever text comes in, reading it never
// fails other than by giving no array, an accepted text frames to bytes that pass the CRC test,
// and the hex text of any array reads back to the same bytes.
#include "fuzzline.h"
#include "protocol/codec.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    // The first byte picks how the rest becomes text: UTF-8 (typed text, broken sequences
    // among it) or raw UTF-16 (every QChar, unpaired surrogates too).
    const QString input =
        (data[0] & 1) ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length / 2)
                      : QString::fromUtf8(text, length);

    const std::optional<QByteArray> payload =
        Module1::GetByteArrForHexString(input, QStringLiteral(" "));
    const std::optional<QByteArray> frame = Module1::BuildFrame(input);
    FUZZ_REQUIRE(payload.has_value() == frame.has_value());
    if (frame) {
        FUZZ_REQUIRE(frame->size() == payload->size() + 2);
        FUZZ_REQUIRE(frame->startsWith(*payload));
        FUZZ_REQUIRE(Module1::CheckCRC(*frame, int(frame->size())));
        const QString hex = Module1::GetHEXString(*payload);
        FUZZ_REQUIRE(Module1::GetByteArrForHexString(hex, QStringLiteral(" ")) == payload);
    }

    // The same text under a delimiter of its own first characters.
    if (input.size() > 2) {
        const QString delimiter = input.left(1 + (data[0] >> 1 & 1));
        Module1::GetByteArrForHexString(input.mid(delimiter.size()), delimiter);
    }

    // The raw bytes as a received frame, judged at every length including too long ones.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int n : {int(size), int(size) - 1, int(size) + 1, 2, 3, 0, -1})
        Module1::CheckCRC(bytes, n);
    const QString hex = Module1::GetHEXString(bytes);
    FUZZ_REQUIRE(hex.size() == 3 * bytes.size() - 1);
    FUZZ_REQUIRE(Module1::GetByteArrForHexString(hex, QStringLiteral(" ")) == bytes);
    return 0;
}
