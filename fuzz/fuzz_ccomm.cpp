// The port object's receive path under any line, read on arrival or polled and switched between
// the two: bursts of any size (more than its store holds between two takes among them), arrivals
// told or not yet told, any spacing in time including tick-counter wrap-around, closes and
// reopens. It never writes past its store, hands out exactly the bytes the line gave it, oldest
// first and cut at the store's size, announces a burst once, only after more than the silence,
// and never leaves a burst without a timer that will end it.
#include "fuzzline.h"
#include "serial/ccomm.h"
#include "serial/rates.h"

#include <QCoreApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

constexpr quint32 kSilenceMs = 100;
constexpr int kRates[] = {9600, 300, 115200, 43000, 56000, 0};

struct Model {
    QByteArray taken;
    qint64 takenCount = 0;
    quint32 lastRead = 0;
    bool unannounced = false;
    int announcements = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    FuzzLine line;
    ManualTicks clock;
    clock.now = input.ConsumeIntegral<quint32>();
    ManualTimer poll;
    cComm comm(line, clock);
    if (input.ConsumeBool())
        comm.setReading(cComm::Reading::Polled);
    comm.InitObject(&poll);
    Model model;
    QObject::connect(&comm, &cComm::OnComm, &comm, [&] {
        FUZZ_REQUIRE(model.unannounced);
        FUZZ_REQUIRE(TickCounter::elapsed(model.lastRead, clock.now) > kSilenceMs);
        model.unannounced = false;
        ++model.announcements;
    });
    FUZZ_REQUIRE(comm.OpenComm(1, 9600) == cComm::Opened);

    // Bytes the port object read: into the store as far as it has room.
    const auto stored = [&](const QByteArray& bytes) {
        const qsizetype room = cComm::kAccBufSize - model.taken.size();
        model.taken.append(bytes.left(std::min<qsizetype>(bytes.size(), room)));
        model.takenCount += bytes.size();
        model.lastRead = clock.now;
        model.unannounced = true;
    };
    // Reading on arrival, whatever waits is read whole, or nothing when the port is closed.
    const auto readsAll = [&](const std::function<void()>& action) {
        const qint64 before = line.handedOut;
        const QByteArray waiting = line.inbound;
        action();
        const qint64 handed = line.handedOut - before;
        FUZZ_REQUIRE(handed == (comm.PortOpen() || handed > 0 ? waiting.size() : 0));
        if (handed > 0)
            stored(waiting);
        return handed > 0;
    };
    const auto silenceTick = [&] {
        const bool armed = poll.isEnabled();
        if (!armed) {
            FUZZ_REQUIRE(!model.unannounced);
            return;
        }
        if (readsAll([&] { poll.fire(); }))
            return;
        FUZZ_REQUIRE(
            !(model.unannounced && TickCounter::elapsed(model.lastRead, clock.now) > kSilenceMs));
        FUZZ_REQUIRE(comm.DataLen() == model.taken.size());
    };
    const auto pollTick = [&] {
        const qint64 before = line.handedOut;
        const qsizetype waiting = line.inbound.size();
        const QByteArray head = line.inbound.left(cComm::kReadBufSize);
        poll.fire();
        const qint64 handed = line.handedOut - before;
        FUZZ_REQUIRE(handed <= cComm::kReadBufSize);
        FUZZ_REQUIRE(line.inbound.size() == waiting - handed);
        if (handed > 0)
            stored(head.left(handed));
        // Silence past the gap at a tick is announced at that tick.
        FUZZ_REQUIRE(
            !(model.unannounced && TickCounter::elapsed(model.lastRead, clock.now) > kSilenceMs));
        FUZZ_REQUIRE(comm.DataLen() == model.taken.size());
    };
    const auto tick = [&] {
        if (comm.reading() == cComm::Reading::Polled)
            pollTick();
        else
            silenceTick();
    };

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0:
            line.inbound.append(QByteArray::fromStdString(
                input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 3000))));
            break;
        case 1: {
            // A flood: more than the store holds, in one go.
            const int n = input.ConsumeIntegralInRange(1, 3 * cComm::kAccBufSize);
            const char fill = input.ConsumeIntegral<char>();
            QByteArray burst(n, fill);
            for (int i = 0; i < n; i += 97)
                burst[i] = char(i);
            line.inbound.append(burst);
            break;
        }
        case 2:
            clock.now += input.ConsumeIntegralInRange<quint32>(0, 250);
            tick();
            break;
        case 3:
            clock.now += input.ConsumeIntegral<quint32>();
            tick();
            break;
        case 4: {
            // Enough ticks at the polling interval to drain what waits, then silence.
            const int ticks = input.ConsumeIntegralInRange(1, 64);
            for (int i = 0; i < ticks; ++i) {
                clock.now += 50;
                tick();
            }
            break;
        }
        case 5: {
            const QByteArray got = comm.GetData();
            if (model.taken.isEmpty())
                FUZZ_REQUIRE(got.size() == 1);
            else
                FUZZ_REQUIRE(got == model.taken);
            FUZZ_REQUIRE(comm.DataLen() == 0);
            model.taken.clear();
            model.takenCount = 0;
            break;
        }
        case 6:
            comm.CloseComm();
            FUZZ_REQUIRE(!comm.PortOpen());
            break;
        case 7: {
            const int rate = kRates[input.ConsumeIntegralInRange<size_t>(0, std::size(kRates) - 1)];
            const bool wasOpen = comm.PortOpen();
            const cComm::OpenResult result = comm.OpenComm(1, rate);
            if (wasOpen)
                FUZZ_REQUIRE(result == cComm::AlreadyOpen);
            else if (!Rates::libraryCode(rate))
                FUZZ_REQUIRE(result == cComm::RateRefused);
            else
                FUZZ_REQUIRE(result == cComm::Opened);
            break;
        }
        case 8:
            // The line tells of what came; polled, that changes nothing.
            if (comm.reading() == cComm::Reading::OnArrival) {
                readsAll([&] { emit line.bytesArrived(1); });
            } else {
                const qint64 before = line.handedOut;
                emit line.bytesArrived(1);
                FUZZ_REQUIRE(line.handedOut == before);
            }
            break;
        case 9:
            if (comm.reading() == cComm::Reading::OnArrival) {
                comm.setReading(cComm::Reading::Polled);
                FUZZ_REQUIRE(poll.isEnabled() == (comm.PortOpen() || model.unannounced));
            } else {
                readsAll([&] { comm.setReading(cComm::Reading::OnArrival); });
            }
            break;
        }
        // A burst under way always has a timer that will end it.
        FUZZ_REQUIRE(!model.unannounced || poll.isEnabled());
        FUZZ_REQUIRE(comm.DataLen() == model.taken.size());
    }
    FUZZ_REQUIRE(line.written == 0);
    return 0;
}
