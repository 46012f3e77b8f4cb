// The simulator's side of the line: any byte stream cut by the request framer, and any frame
// handed to the module model. Frames found are whole requests that pass the CRC test, the
// framer's memory stays bounded, replies are well-formed frames from address 0, and no request
// moves a register outside the values the module can hold.
#include "fuzzline.h"
#include "protocol/codec.h"
#include "sim/modulemodel.h"
#include "sim/requestframer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray withCrc(QByteArray payload) {
    quint8 crcL = 0;
    quint8 crcH = 0;
    Module1::GetCRC(payload, int(payload.size()), crcL, crcH);
    payload.append(char(crcL));
    payload.append(char(crcH));
    return payload;
}

void checkReply(const QByteArray& request, const QByteArray& reply) {
    if (reply.isEmpty())
        return;
    FUZZ_REQUIRE(reply.size() >= 5 && reply.size() <= 256);
    FUZZ_REQUIRE(Module1::CheckCRC(reply, int(reply.size())));
    FUZZ_REQUIRE(reply.at(0) == 0);
    FUZZ_REQUIRE((quint8(reply.at(1)) & 0x7F) == (quint8(request.at(1)) & 0x7F));
}

void checkRegisters(const ModuleModel& model) {
    const int baudIndex = model.reg(ModuleModel::kBaudIndex);
    FUZZ_REQUIRE(baudIndex >= 0 && baudIndex < ModuleModel::kRateCount);
    FUZZ_REQUIRE(baudIndex != ModuleModel::kRefusedBaudIndex);
    for (int ch = 0; ch < ModuleModel::kChannels; ++ch)
        FUZZ_REQUIRE(model.reg(ModuleModel::kSensorType + ch) <= 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    ModuleModel::Options options;
    options.faultChannel = input.ConsumeIntegralInRange(-1, 9);
    options.baudIndex = input.ConsumeIntegralInRange(-1, 12);
    options.exceptionReplies = input.ConsumeBool();
    ModuleModel model(options);
    RequestFramer framer;

    const auto handle = [&](const QByteArray& frame) {
        const QByteArray reply = model.handleRequest(frame);
        if (frame.size() < 4 || !Module1::CheckCRC(frame, int(frame.size())) || frame.at(0) != 0)
            FUZZ_REQUIRE(reply.isEmpty());
        else
            checkReply(frame, reply);
        checkRegisters(model);
    };
    const auto framed = [&](const QList<QByteArray>& frames) {
        for (const QByteArray& frame : frames) {
            FUZZ_REQUIRE(frame.size() >= 4 && frame.size() <= RequestFramer::kMaxBuffered);
            FUZZ_REQUIRE(Module1::CheckCRC(frame, int(frame.size())));
            handle(frame);
        }
        FUZZ_REQUIRE(framer.takeDiscarded().size() <= RequestFramer::kMaxBuffered);
    };

    while (input.remaining_bytes() > 0) {
        const uint8_t op = input.ConsumeIntegral<uint8_t>();
        QByteArray bytes = QByteArray::fromStdString(
            input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 300)));
        // Random bytes almost never carry a valid CRC: most pieces get one, so the model's
        // request handling and the framer's length rules are reached.
        if (op & 1)
            bytes = withCrc(bytes);
        switch (op >> 1 & 3) {
        case 0:
            handle(bytes);
            break;
        case 1:
            framed(framer.feed(bytes));
            break;
        case 2:
            framed(framer.feed(bytes));
            framed(framer.silence());
            FUZZ_REQUIRE(!framer.hasPending());
            break;
        case 3:
            model.drift(input.ConsumeIntegral<quint32>());
            checkRegisters(model);
            break;
        }
    }
    return 0;
}
