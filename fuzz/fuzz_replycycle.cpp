// Arbitrary reply bytes through the real port object and reply cycle, decoded under every pending
// code by the panels' decodes. A reply may be dropped, but whatever is shown comes from register
// bytes that lie before the CRC, stays within its control's range, and nothing is ever written
// to the line.
#include "fuzzline.h"
#include "protocol/baudsetting.h"
#include "protocol/codec.h"
#include "protocol/offsets.h"
#include "protocol/replycycle.h"
#include "protocol/sensortypes.h"
#include "protocol/stationaddress.h"
#include "protocol/temperatures.h"
#include "protocol/textrules.h"
#include "serial/ccomm.h"

#include <QCoreApplication>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <set>

namespace {

constexpr int kCodes[] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,      12,     13,
                          14, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  29,      30,     31,
                          32, 33, 34, 35, 36, 37, 38, 39, 40, 99, -2, 255, INT_MAX, INT_MIN};

// Register k of a reply is shown only when both its bytes come before the CRC.
bool wholeRegister(const QByteArray& reply, int k) {
    return 2 * k + 2 < reply.size() - 2;
}

void checkChannels(const QVector<ChannelText>& shown, const QByteArray& reply, int firstChannel,
                   int count) {
    std::set<int> seen;
    for (const ChannelText& entry : shown) {
        const int k = entry.channel - firstChannel + 1;
        FUZZ_REQUIRE(k >= 1 && k <= count && entry.channel <= kChannelCount);
        FUZZ_REQUIRE(seen.insert(entry.channel).second);
        FUZZ_REQUIRE(wholeRegister(reply, k));
        FUZZ_REQUIRE(!entry.text.isEmpty());
    }
    int expected = 0;
    for (int k = 1; k <= count; ++k)
        expected += wholeRegister(reply, k) ? 1 : 0;
    FUZZ_REQUIRE(int(shown.size()) == expected);
}

class Host final : public ReplyCycleHost {
public:
    bool AllowMonitor() const override { return true; }
    void AddMonitor(const QString& text) override {
        FUZZ_REQUIRE(text.startsWith(QStringLiteral("接收: \r\n")));
        ++logged;
    }
    void showInformation(const QString&) override { std::abort(); }

    void decodeReply(int CurCmd, const QByteArray& RecvBuf, float& TempValue) override {
        FUZZ_REQUIRE(CurCmd != ReplyCycle::kIgnoreReplies);
        FUZZ_REQUIRE(Module1::CheckCRC(RecvBuf, int(RecvBuf.size())));
        ++decoded;
        int decodes = 0;
        if (const auto shown = ChannelTemperatures::decode(CurCmd, RecvBuf, TempValue)) {
            ++decodes;
            const bool all = CurCmd == ChannelTemperatures::kReadAllCode;
            const int first = all ? 1 : (CurCmd <= 5 ? CurCmd - 1 : CurCmd - 6);
            checkChannels(*shown, RecvBuf, first, all ? kChannelCount : 1);
        }
        if (const auto shown = Offsets::decode(CurCmd, RecvBuf, TempValue)) {
            ++decodes;
            const bool all = CurCmd == Offsets::kReadAllCode;
            checkChannels(*shown, RecvBuf, all ? 1 : CurCmd - 30, all ? kChannelCount : 1);
            for (const ChannelText& entry : *shown)
                FUZZ_REQUIRE(entry.text != QStringLiteral("错误"));
        }
        if (const auto selected = SensorTypes::decode(CurCmd, RecvBuf)) {
            ++decodes;
            FUZZ_REQUIRE(CurCmd >= 20 && CurCmd <= SensorTypes::kReadAllCode);
            for (const ChannelIndex& entry : *selected) {
                FUZZ_REQUIRE(entry.channel >= 1 && entry.channel <= kChannelCount);
                FUZZ_REQUIRE(entry.index >= 0 && entry.index < SensorTypes::typeTexts().size());
            }
        }
        if (CurCmd == ModuleTemperature::kReadCode) {
            ++decodes;
            const auto text = ModuleTemperature::decode(RecvBuf, TempValue);
            FUZZ_REQUIRE(text.has_value() == wholeRegister(RecvBuf, 1));
        }
        if (CurCmd == StationAddress::kReadCode) {
            ++decodes;
            if (const auto text = StationAddress::decode(RecvBuf)) {
                FUZZ_REQUIRE(wholeRegister(RecvBuf, 1));
                bool ok = false;
                const uint address = text->toUInt(&ok);
                FUZZ_REQUIRE(ok && address <= 65535 && QString::number(address) == *text);
            }
        }
        if (CurCmd == BaudSetting::kReadCode) {
            ++decodes;
            if (const auto index = BaudSetting::decode(RecvBuf)) {
                FUZZ_REQUIRE(wholeRegister(RecvBuf, 1));
                FUZZ_REQUIRE(*index >= 0 && *index < BaudSetting::rateTexts().size());
            }
        }
        FUZZ_REQUIRE(decodes <= 1);
    }

    int decoded = 0;
    int logged = 0;
};

struct Rig {
    Rig() {
        comm.InitObject(&poll);
        cycle.attach(&comm);
        Timer1.setInterval(300);
        FUZZ_REQUIRE(comm.OpenComm(1, 9600) == 0);
    }
    FuzzLine line;
    ManualTicks clock;
    ManualTimer poll;
    ManualTimer Timer1;
    Host host;
    cComm comm{line, clock};
    ReplyCycle cycle{Timer1, host};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    if (size < 2)
        return 0;
    const int code = kCodes[data[0] % std::size(kCodes)];
    const uint8_t flags = data[1];
    QByteArray reply(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    // Most random replies fail the CRC; half the inputs carry a valid one so the decodes run.
    if (flags & 1) {
        quint8 crcL = 0;
        quint8 crcH = 0;
        Module1::GetCRC(reply, int(reply.size()), crcL, crcH);
        reply.append(char(crcL));
        reply.append(char(crcH));
    }
    const int chunk = 1 + (flags >> 1) * 4;

    rig.cycle.setCurCmd(code);
    const int decodedBefore = rig.host.decoded;
    const int loggedBefore = rig.host.logged;
    // The reply arrives in pieces closer together than the silence: one burst.
    for (qsizetype at = 0; at < reply.size(); at += chunk) {
        rig.line.inbound.append(reply.mid(at, chunk));
        rig.clock.now += 40;
        rig.poll.fire();
    }
    rig.clock.now += 150;
    rig.poll.fire();
    rig.Timer1.fire();

    const QByteArray kept = reply.left(cComm::kAccBufSize);
    const bool passes = kept.size() >= 3 && Module1::CheckCRC(kept, int(kept.size()));
    const int expected = code != ReplyCycle::kIgnoreReplies && passes ? 1 : 0;
    FUZZ_REQUIRE(rig.host.decoded - decodedBefore == expected);
    FUZZ_REQUIRE(rig.host.logged - loggedBefore == expected);
    FUZZ_REQUIRE(rig.line.written == 0);
    FUZZ_REQUIRE(!rig.Timer1.isEnabled());
    if (code == ReplyCycle::kIgnoreReplies) {
        // A search owns the line: the bytes wait in the port object, untouched.
        FUZZ_REQUIRE(rig.comm.DataLen() ==
                     int(std::min<qsizetype>(reply.size(), cComm::kAccBufSize)));
        rig.comm.GetData();
    }
    FUZZ_REQUIRE(rig.comm.DataLen() == 0);
    return 0;
}
