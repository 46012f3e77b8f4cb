// Arbitrary reply bytes through the real port object and reply cycle, decoded under every pending
// code by the panels' decodes. A reply may be dropped, but whatever is shown comes from register
// bytes that lie before the CRC, stays within its control's range, and nothing is ever written
// to the line.
#include "fuzzline.h"
#include "protocol/baudsetting.h"
#include "protocol/codec.h"
#include "protocol/offsets.h"
#include "protocol/pendingcodes.h"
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
#include <vector>

namespace {

using PendingCodes::Panel;

// Every pending code of the table, its neighbours (codes no button sets) and the extremes.
std::vector<int> codesToTry() {
    std::set<int> codes = {INT_MAX, INT_MIN};
    for (const PendingCodes::Entry& entry : PendingCodes::kTable) {
        codes.insert(entry.code);
        codes.insert(entry.code - 1);
        codes.insert(entry.code + 1);
    }
    return {codes.begin(), codes.end()};
}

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
        // The code's panel decodes the reply; every other decode declines the code.
        const PendingCodes::Entry* pending = PendingCodes::find(CurCmd);
        const Panel panel = pending ? pending->panel : Panel::None;
        const auto temperatures = ChannelTemperatures::decode(CurCmd, RecvBuf, TempValue);
        FUZZ_REQUIRE(temperatures.has_value() == (panel == Panel::Temperatures));
        if (temperatures)
            checkChannels(*temperatures, RecvBuf, PendingCodes::firstChannel(*pending),
                          pending->count);
        const auto offsets = Offsets::decode(CurCmd, RecvBuf, TempValue);
        FUZZ_REQUIRE(offsets.has_value() == (panel == Panel::Offsets));
        if (offsets) {
            checkChannels(*offsets, RecvBuf, PendingCodes::firstChannel(*pending), pending->count);
            for (const ChannelText& entry : *offsets)
                FUZZ_REQUIRE(entry.text != QStringLiteral("错误"));
        }
        const auto types = SensorTypes::decode(CurCmd, RecvBuf);
        FUZZ_REQUIRE(types.has_value() == (panel == Panel::SensorTypes));
        if (types) {
            const int first = PendingCodes::firstChannel(*pending);
            for (const ChannelIndex& entry : *types) {
                FUZZ_REQUIRE(entry.channel >= first && entry.channel < first + pending->count);
                FUZZ_REQUIRE(entry.index >= 0 && entry.index < SensorTypes::typeTexts().size());
            }
        }
        switch (panel) {
        case Panel::ModuleTemperature: {
            const auto text = ModuleTemperature::decode(RecvBuf, TempValue);
            FUZZ_REQUIRE(text.has_value() == wholeRegister(RecvBuf, 1));
            break;
        }
        case Panel::StationAddress:
            if (const auto text = StationAddress::decode(RecvBuf)) {
                FUZZ_REQUIRE(wholeRegister(RecvBuf, 1));
                bool ok = false;
                const uint address = text->toUInt(&ok);
                FUZZ_REQUIRE(ok && address <= 65535 && QString::number(address) == *text);
            }
            break;
        case Panel::BaudRate:
            if (const auto index = BaudSetting::decode(RecvBuf)) {
                FUZZ_REQUIRE(wholeRegister(RecvBuf, 1));
                FUZZ_REQUIRE(*index >= 0 && *index < BaudSetting::rateTexts().size());
            }
            break;
        default:
            break;
        }
    }

    int decoded = 0;
    int logged = 0;
};

struct Rig {
    Rig() {
        comm.InitObject(&poll);
        cycle.attach(&comm);
        Timer1.setInterval(ReplyCycle::kReplyDelayMs);
        FUZZ_REQUIRE(comm.OpenComm(1, 9600) == cComm::Opened);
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
    static const std::vector<int> codes = codesToTry();
    if (size < 2)
        return 0;
    const int code = codes[data[0] % codes.size()];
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
