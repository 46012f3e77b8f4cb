// The RFC 2217 codec under any bytes from a device server, cut into any segments: the data and
// the answers do not depend on where the segments end, the data is never longer than what came,
// every answer is a whole three-byte negotiation, and data the client escapes comes back whole.
#include "serial/rfc2217codec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr quint8 kIac = 255;
constexpr quint8 kWill = 251;
constexpr quint8 kDont = 254;

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string stream = input.ConsumeRandomLengthString(4096);
    const QByteArray bytes(stream.data(), qsizetype(stream.size()));

    Rfc2217Codec whole;
    whole.greeting();
    QByteArray wholeAnswers;
    const QByteArray wholeData = whole.take(bytes, wholeAnswers);

    Rfc2217Codec cut;
    cut.greeting();
    QByteArray cutAnswers;
    QByteArray cutData;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = input.ConsumeIntegralInRange<qsizetype>(1, bytes.size() - at);
        cutData += cut.take(QByteArrayView(bytes).sliced(at, length), cutAnswers);
        at += length;
    }
    check(cutData == wholeData);
    check(cutAnswers == wholeAnswers);
    check(cut.comPortControl() == whole.comPortControl());
    check(cut.serverRate() == whole.serverRate());
    check(wholeData.size() <= bytes.size());
    check(wholeAnswers.size() % 3 == 0);
    for (qsizetype i = 0; i < wholeAnswers.size(); i += 3) {
        check(quint8(wholeAnswers.at(i)) == kIac);
        check(quint8(wholeAnswers.at(i + 1)) >= kWill && quint8(wholeAnswers.at(i + 1)) <= kDont);
    }

    // Data escaped by the client, read by a fresh codec, is the data again.
    Rfc2217Codec reader;
    QByteArray ignored;
    check(reader.take(Rfc2217Codec::escape(bytes), ignored) == bytes);
    check(ignored.isEmpty());
    return 0;
}
