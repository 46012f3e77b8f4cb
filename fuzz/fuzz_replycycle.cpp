// Arbitrary reply bytes through the real port object and reply cycle, judged against a request
// of every kind and decoded by the panels' decodes. A burst may answer nothing, but whatever is
// decoded is exactly an answer of the request's shape and passes the CRC, what is shown comes from
// register bytes that lie before the CRC and stays within its control's range, and nothing but the
// request is ever written to the line.
#include "fuzzline.h"
#include "protocol/baudsetting.h"
#include "protocol/codec.h"
#include "protocol/offsets.h"
#include "protocol/pendingcodes.h"
#include "protocol/replycycle.h"
#include "protocol/replymatch.h"
#include "protocol/sensortypes.h"
#include "protocol/stationaddress.h"
#include "protocol/temperatures.h"
#include "protocol/textrules.h"
#include "serial/ccomm.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using PendingCodes::Panel;

struct Request {
    int code;
    QString text;
};

// A request of every kind a panel sends, and one the module does not know.
const std::vector<Request>& requests() {
    static const std::vector<Request> list = [] {
        std::vector<Request> all;
        for (int ch = 1; ch <= kChannelCount; ++ch) {
            all.push_back(
                {ChannelTemperatures::readCode(ch), ChannelTemperatures::readRequest(ch)});
            all.push_back({Offsets::readCode(ch), Offsets::readRequest(ch)});
            all.push_back({SensorTypes::readCode(ch), SensorTypes::readRequest(ch)});
        }
        all.push_back({ChannelTemperatures::kReadAllCode, ChannelTemperatures::readAllRequest()});
        all.push_back({Offsets::kReadAllCode, Offsets::readAllRequest()});
        all.push_back({SensorTypes::kReadAllCode, SensorTypes::readAllRequest()});
        all.push_back({ModuleTemperature::kReadCode, ModuleTemperature::readRequest()});
        all.push_back({StationAddress::kReadCode, StationAddress::readRequest()});
        all.push_back({BaudSetting::kReadCode, BaudSetting::readRequest()});
        all.push_back({0, StationAddress::writeRequest(7)});
        all.push_back(
            {0, Offsets::writeRequest(1, QStringLiteral("1.5"), QStringLiteral(".")).value()});
        all.push_back({0, SensorTypes::writeAllRequest(QVector<int>(kChannelCount, 2)).value()});
        all.push_back({0, QStringLiteral("00 04 00 28 00 01")});
        return all;
    }();
    return list;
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
        if (text.startsWith(QStringLiteral("接收: \r\n")))
            ++logged;
        else if (text.startsWith(QStringLiteral("接收数据无效: ")))
            ++invalid;
        else if (text.startsWith(QStringLiteral("其他设备的数据: ")))
            ++foreign;
        else if (text.startsWith(QStringLiteral("应答无法对应: ")))
            ++ambiguous;
        else
            FUZZ_REQUIRE(text.startsWith(QStringLiteral("发送: \r\n")) ||
                         text.startsWith(QStringLiteral("异常应答: ")));
    }
    void showInformation(const QString&) override { std::abort(); }

    // The checks of an answer handed to the request's completion under its code.
    void checkAnswer(int CurCmd, const QByteArray& RecvBuf, float& TempValue) {
        FUZZ_REQUIRE(CurCmd == pending.code);
        FUZZ_REQUIRE(Module1::CheckCRC(RecvBuf, int(RecvBuf.size())));
        FUZZ_REQUIRE(RecvBuf.size() == ReplyMatch::answerLength(pendingFrame).value_or(-1));
        FUZZ_REQUIRE(RecvBuf.at(1) == pendingFrame.at(1));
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

    Request pending;
    QByteArray pendingFrame;
    float tempValue = 0;
    int decoded = 0;
    int logged = 0;
    int invalid = 0;
    int foreign = 0;
    int ambiguous = 0;
};

// What one input should come to.
struct Expected {
    bool outstanding = true;
    // Whether later bytes are still judged against the request: until it is answered.
    bool judgedAgainst = true;
    int decoded = 0;
    int logged = 0;
    int invalid = 0;
    int foreign = 0;
    int ambiguous = 0;
};

struct Rig {
    Rig() {
        comm.InitObject(&silence);
        cycle.attach(&comm);
        Timer1.setInterval(ReplyCycle::kReplyDelayMs);
        FUZZ_REQUIRE(comm.OpenComm(1, 9600) == cComm::Opened);
    }
    FuzzLine line;
    ManualTicks clock;
    ManualTimer silence;
    ManualTimer Timer1;
    ManualTimer deadline;
    Host host;
    // The completions' context.
    QObject context;
    cComm comm{line, clock};
    ReplyCycle cycle{Timer1, deadline, host};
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
    const Request& request = requests()[data[0] % requests().size()];
    const uint8_t flags = data[1];
    QByteArray reply(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    // Most random replies fail the CRC; half the inputs carry a valid one so the decodes run.
    if (flags & 1)
        reply = Module1::WithCRC(reply);
    // A search owns the line for some inputs: the bytes wait in the port object, untouched.
    const bool searching = flags & 2;
    const int chunk = 1 + (flags >> 2) * 4;

    rig.cycle.clear();
    rig.host.pending = request;
    rig.host.pendingFrame = Module1::BuildFrame(request.text).value();
    const qint64 writtenBefore = rig.line.written;
    if (searching)
        rig.cycle.lendLineToSearch();
    rig.cycle.submit(request.code, request.text, &rig.context,
                     [code = request.code](const RequestOutcome& outcome) {
                         if (outcome.kind == RequestOutcome::Answered ||
                             outcome.kind == RequestOutcome::LateAnswer)
                             rig.host.checkAnswer(code, outcome.reply, rig.host.tempValue);
                     });
    FUZZ_REQUIRE(rig.line.written - writtenBefore ==
                 (searching ? 0 : rig.host.pendingFrame.size()));
    const int decodedBefore = rig.host.decoded;
    const int loggedBefore = rig.host.logged;
    const int invalidBefore = rig.host.invalid;
    const int foreignBefore = rig.host.foreign;
    const int ambiguousBefore = rig.host.ambiguous;
    // What the cycle should make of the burst: a piece that completes an answer to the request
    // waiting is judged at once with what the store holds; the rest when the burst has ended.
    Expected expected;
    expected.outstanding = !searching;
    ReplyMatch::Sources sources;
    QByteArray stored;
    const auto judge = [&](const QByteArray& bytes) {
        const ReplyMatch::Match match = ReplyMatch::match(
            expected.judgedAgainst ? rig.host.pendingFrame : QByteArray(), bytes, sources);
        switch (match.kind) {
        case ReplyMatch::Match::Answer:
        case ReplyMatch::Match::Exception:
            if (match.kind == ReplyMatch::Match::Answer) {
                ++expected.decoded;
                // The cycle knows the module by the station address it has just told.
                if (const auto station =
                        ReplyMatch::stationAddressIn(rig.host.pendingFrame, match.frame))
                    sources.stationAddress = station;
            }
            ++expected.logged;
            expected.outstanding = false;
            expected.judgedAgainst = false;
            break;
        case ReplyMatch::Match::Foreign:
            ++expected.foreign;
            break;
        case ReplyMatch::Match::Ambiguous:
            if (!expected.judgedAgainst) {
                ++expected.invalid;
                break;
            }
            // The request ends unanswered; the queue keeps quiet, still judging against it.
            ++expected.ambiguous;
            expected.outstanding = false;
            break;
        case ReplyMatch::Match::Invalid:
            ++expected.invalid;
            break;
        }
    };
    // The reply arrives in pieces closer together than the silence: one burst.
    for (qsizetype at = 0; at < reply.size(); at += chunk) {
        const QByteArray piece = reply.mid(at, chunk);
        rig.line.inbound.append(piece);
        rig.clock.now += 40;
        emit rig.line.bytesArrived(1);
        const qsizetype kept = std::min(piece.size(), cComm::kAccBufSize - stored.size());
        stored.append(piece.left(kept));
        if (kept > 0 && expected.outstanding &&
            ReplyMatch::holdsCompleteReply(rig.host.pendingFrame, stored, sources)) {
            judge(stored);
            stored.clear();
        }
    }
    // The silence that ends the burst, and the reply delay after it.
    rig.clock.now += 150;
    rig.silence.fire();
    rig.Timer1.fire();
    if (!searching && !stored.isEmpty())
        judge(stored);

    FUZZ_REQUIRE(rig.host.decoded - decodedBefore == expected.decoded);
    FUZZ_REQUIRE(rig.host.logged - loggedBefore == expected.logged);
    FUZZ_REQUIRE(rig.host.invalid - invalidBefore == expected.invalid);
    FUZZ_REQUIRE(rig.host.foreign - foreignBefore == expected.foreign);
    FUZZ_REQUIRE(rig.host.ambiguous - ambiguousBefore == expected.ambiguous);
    FUZZ_REQUIRE(rig.cycle.pendingCount() == (expected.outstanding ? 1 : 0));
    FUZZ_REQUIRE(rig.line.written - writtenBefore ==
                 (searching ? 0 : rig.host.pendingFrame.size()));
    FUZZ_REQUIRE(!rig.Timer1.isEnabled());
    if (searching) {
        FUZZ_REQUIRE(rig.comm.DataLen() == int(stored.size()));
        rig.comm.GetData();
        rig.cycle.takeLineBack();
    }
    FUZZ_REQUIRE(rig.comm.DataLen() == 0);
    return 0;
}
