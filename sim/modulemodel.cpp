/*
 * Models the registers of a temperature module and answers Modbus RTU requests on them.
 * handleRequest() checks a frame, picks the function and returns a complete reply with its CRC, or
 * nothing where the module would stay silent. Temperatures are stored in tenths of a degree;
 * scripted channels are recomputed by advanceTo(), which the caller runs before a request, while
 * the others wander through drift(). Offsets and noise are not stored in the temperature registers
 * but added when a channel is read.
 */
#include "sim/modulemodel.h"

#include "protocol/codec.h"
#include "protocol/modulemap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint8 kReadHolding = 0x03;
constexpr quint8 kWriteSingle = 0x06;
constexpr quint8 kWriteMultiple = 0x10;
// 125 registers make 250 data bytes and 123 make 246, so the byte count fits its single byte in
// both directions.
constexpr int kMaxReadCount = 125;
constexpr int kMaxWriteCount = 123;

// The band drift() keeps to, in tenths: 22.8 to 26.2 degrees.
constexpr quint16 kBandLow = 228;
constexpr quint16 kBandHigh = 262;
// A course is summed in millionths of a degree (milli-degrees per second times milliseconds),
// so a ramp stays exact however long the module runs.
constexpr qint64 kMicroDegreesPerTenth = 100000;

// Millionths of a degree to tenths, the nearest, halves away from zero.
qint64 roundedTenths(qint64 microDegrees) {
    // Integer division cuts towards zero, so the half must carry the sign: 23456000 becomes
    // 23506000 / 100000 = 235, and -50000 becomes -100000 / 100000 = -1.
    const qint64 half = microDegrees < 0 ? -kMicroDegreesPerTenth / 2 : kMicroDegreesPerTenth / 2;
    return (microDegrees + half) / kMicroDegreesPerTenth;
}

qint16 heldReading(qint64 tenths) {
    return qint16(
        std::clamp<qint64>(tenths, ModuleModel::kLowestReading, ModuleModel::kHighestReading));
}

quint16 word(const QByteArray& frame, int at) {
    // High byte first: 0x01 0x2C is 300. The casts to quint8 keep a byte above 0x7F from being
    // sign-extended into the other. The caller has checked that both bytes exist.
    return quint16((quint8(frame.at(at)) << 8) | quint8(frame.at(at + 1)));
}

void appendWord(QByteArray& bytes, quint16 value) {
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

QByteArray exceptionReply(quint8 function, quint8 code) {
    QByteArray payload;
    payload.append(char(0x00));
    // The top bit marks an exception: a refused 0x03 is answered with 0x83.
    payload.append(char(function | 0x80));
    payload.append(char(code));
    return Module1::WithCRC(payload);
}

// The simulator keeps its own registers as an independent check of the tool; they must still be
// where the module map says they are.
constexpr bool mapMatches(std::string_view key, int firstRegister, int count) {
    const int row = ModuleMap::indexOf(key);
    // The row is checked first, as kNotFound is no row to look up. All of this is evaluated at
    // compile time, so a moved register stops the build.
    return row != ModuleMap::kNotFound && ModuleMap::quantity(row).firstRegister == firstRegister &&
           ModuleMap::quantity(row).count == count;
}
static_assert(mapMatches("station_address", ModuleModel::kStationAddress, 1));
static_assert(mapMatches("baud", ModuleModel::kBaudIndex, 1));
static_assert(mapMatches("module", ModuleModel::kModuleTemperature, 1));
static_assert(mapMatches("temps", ModuleModel::kChannelTemperature, ModuleModel::kChannels));
static_assert(mapMatches("offsets", ModuleModel::kOffset, ModuleModel::kChannels));
static_assert(mapMatches("types", ModuleModel::kSensorType, ModuleModel::kChannels));

} // namespace

ModuleModel::ModuleModel() : ModuleModel(Options{}) {}

ModuleModel::ModuleModel(Options options) : options_(options), noise_(options_.seed) {
    // An index outside the table, or the one the module refuses, falls back to 5. baudRate()
    // relies on this, since it uses the register as an array index.
    if (options_.baudIndex < 0 || options_.baudIndex >= kRateCount ||
        options_.baudIndex == kRefusedBaudIndex)
        options_.baudIndex = 5;

    // A read fails as a whole if one address in its range is absent, so these need entries for
    // reads that run across them.
    for (int address : {0x0000, 0x0002, 0x0004})
        registers_[address] = {};
    // Each entry gives the value, whether it may be written, and the largest value a write may
    // set.
    registers_[kStationAddress] = {1, true, 0xFFFF};
    registers_[kBaudIndex] = {quint16(options_.baudIndex), true, kRateCount - 1};
    registers_[kModuleTemperature] = {quint16(kModuleStartTemperature), false, 0xFFFF};
    for (int ch = 0; ch < kChannels; ++ch) {
        const bool faulted = options_.faultChannel == ch + 1;
        registers_[kChannelTemperature + ch] = {
            faulted ? kFaultReading : quint16(kStartTemperatures[ch]), false, 0xFFFF};
        registers_[kOffset + ch] = {0, true, 0xFFFF};
        for (const ChannelDegrees& offset : options_.offsets) {
            // If a channel is given twice, the last offset wins. 150 milli-degrees become 2
            // tenths; a negative offset is stored as two's complement.
            if (offset.channel == ch + 1)
                registers_[kOffset + ch].value =
                    quint16(qint16(roundedTenths(offset.milliDegrees * 1000)));
        }
        registers_[kSensorType + ch] = {0, true, 7};
    }
    // Scripted channels show their course from time zero, not the start temperatures set above.
    advanceTo(0);
}

QByteArray ModuleModel::handleRequest(const QByteArray& frame) {
    // Four bytes are the least a frame can have: address, function and two of CRC. Short or
    // damaged frames and those for another address get silence, not an exception, and are not
    // counted as heard. The address must be 0, whatever the station address register holds.
    if (frame.size() < 4 || !Module1::CheckCRC(frame, int(frame.size())))
        return {};
    if (quint8(frame.at(0)) != 0x00)
        return {};
    ++requestsHeard_;
    const quint8 function = quint8(frame.at(1));
    if (options_.exceptionReplies || options_.exceptionAt.choose(frame))
        return exceptionReply(function, options_.exceptionCode);
    switch (function) {
    case kReadHolding:
        return readHolding(frame);
    case kWriteSingle:
        return writeSingle(frame);
    case kWriteMultiple:
        return writeMultiple(frame);
    default:
        return exceptionReply(function, kIllegalFunction);
    }
}

QByteArray ModuleModel::readHolding(const QByteArray& frame) {
    if (frame.size() != 8)
        return exceptionReply(kReadHolding, kIllegalValue);
    const int start = word(frame, 2);
    const int count = word(frame, 4);
    if (count < 1 || count > kMaxReadCount)
        return exceptionReply(kReadHolding, kIllegalValue);
    // The addresses are ints, so a range that starts at 0xFFFF runs on to 0x10000 and is refused
    // instead of wrapping round to 0.
    for (int address = start; address < start + count; ++address) {
        if (!hasReg(address))
            return exceptionReply(kReadHolding, kIllegalAddress);
    }
    QByteArray payload;
    payload.append(char(0x00));
    payload.append(char(kReadHolding));
    payload.append(char(count * 2));
    for (int address = start; address < start + count; ++address) {
        // Channel registers go out with offset and noise, others as stored. Each channel read
        // draws its noise anew, so two reads of the same register may differ.
        const int channel = address - kChannelTemperature + 1;
        appendWord(payload, channel >= 1 && channel <= kChannels ? reportedTemperature(channel)
                                                                 : reg(address));
    }
    return Module1::WithCRC(payload);
}

QByteArray ModuleModel::writeSingle(const QByteArray& frame) {
    if (frame.size() != 8)
        return exceptionReply(kWriteSingle, kIllegalValue);
    const int address = word(frame, 2);
    const quint16 value = word(frame, 4);
    if (const quint8 code = checkWrite(address, value))
        return exceptionReply(kWriteSingle, code);
    setReg(address, value);
    // A successful single write is answered with the request itself, CRC included.
    return frame;
}

QByteArray ModuleModel::writeMultiple(const QByteArray& frame) {
    if (frame.size() < 9)
        return exceptionReply(kWriteMultiple, kIllegalValue);
    const int start = word(frame, 2);
    const int count = word(frame, 4);
    const int byteCount = quint8(frame.at(6));
    // Seven bytes precede the data and two of CRC follow: a write of 2 registers has byte count 4
    // and 13 bytes in all.
    if (count < 1 || count > kMaxWriteCount || byteCount != 2 * count ||
        frame.size() != 9 + byteCount)
        return exceptionReply(kWriteMultiple, kIllegalValue);
    // Either every register of the range is written or none is.
    for (int i = 0; i < count; ++i) {
        if (const quint8 code = checkWrite(start + i, word(frame, 7 + 2 * i)))
            return exceptionReply(kWriteMultiple, code);
    }
    for (int i = 0; i < count; ++i)
        setReg(start + i, word(frame, 7 + 2 * i));
    // The reply repeats address, function, start and count, without the data, so it needs a CRC of
    // its own.
    QByteArray payload = frame.left(6);
    return Module1::WithCRC(payload);
}

// Returns 0 if the write is allowed, otherwise the exception code. An absent or read-only register
// is reported as a bad address before the value is looked at.
quint8 ModuleModel::checkWrite(int address, quint16 value) const {
    const auto it = registers_.find(address);
    if (it == registers_.end() || !it->second.writable)
        return kIllegalAddress;
    if (value > it->second.maxValue)
        return kIllegalValue;
    if (address == kBaudIndex && value == kRefusedBaudIndex)
        return kIllegalValue;
    return 0;
}

int ModuleModel::baudRate() const {
    // The index stays within the table because the constructor corrects it and checkWrite() limits
    // it to kRateCount - 1.
    return kRates[reg(kBaudIndex)];
}

int ModuleModel::baudIndexForRate(int rate) {
    for (int i = 0; i < kRateCount; ++i) {
        if (kRates[i] == rate && i != kRefusedBaudIndex)
            return i;
    }
    return -1;
}

bool ModuleModel::hasReg(int address) const {
    return registers_.count(address) != 0;
}

quint16 ModuleModel::reg(int address) const {
    const auto it = registers_.find(address);
    return it == registers_.end() ? 0 : it->second.value;
}

void ModuleModel::setReg(int address, quint16 value) {
    const auto it = registers_.find(address);
    if (it != registers_.end())
        it->second.value = value;
}

bool ModuleModel::hasCourse(int channel) const {
    // A channel with any scripted part belongs to advanceTo(), and drift() leaves it alone;
    // otherwise both would write the same register.
    const auto onChannel = [channel](const auto& part) { return part.channel == channel; };
    return std::any_of(options_.ramps.begin(), options_.ramps.end(), onChannel) ||
           std::any_of(options_.steps.begin(), options_.steps.end(), onChannel) ||
           std::any_of(options_.faultSpans.begin(), options_.faultSpans.end(), onChannel) ||
           std::any_of(options_.temperatures.begin(), options_.temperatures.end(), onChannel) ||
           std::any_of(options_.settles.begin(), options_.settles.end(), onChannel);
}

void ModuleModel::advanceTo(qint64 elapsedMs) {
    for (int channel = 1; channel <= kChannels; ++channel) {
        // The value is worked out from the total elapsed time, not added to the last one, so it
        // does not matter how often or how unevenly this is called.
        if (hasCourse(channel))
            registers_[kChannelTemperature + channel - 1].value =
                courseReading(options_, channel, elapsedMs);
    }
}

quint16 ModuleModel::courseReading(const Options& options, int channel, qint64 elapsedMs) {
    // Faults outrank everything else. After them the order matters: base temperature, ramps,
    // steps, and last the settling, which works on the sum of the others.
    if (options.faultChannel == channel)
        return kFaultReading;
    for (const FaultSpan& span : options.faultSpans) {
        // The span includes its start and excludes its end, so at toMs the channel reads a
        // temperature again.
        if (span.channel == channel && elapsedMs >= span.fromMs && elapsedMs < span.toMs)
            return kFaultReading;
    }
    qint64 microDegrees = kStartTemperatures[channel - 1] * kMicroDegreesPerTenth;
    for (const ChannelDegrees& temperature : options.temperatures) {
        if (temperature.channel == channel)
            microDegrees = temperature.milliDegrees * 1000;
    }
    for (const Ramp& ramp : options.ramps) {
        // 50 milli-degrees per second over 10000 ms add 500000 millionths, or 5 tenths.
        if (ramp.channel == channel)
            microDegrees += ramp.milliDegreesPerSecond * elapsedMs;
    }
    for (const Step& step : options.steps) {
        if (step.channel == channel && elapsedMs >= step.atMs)
            microDegrees += step.milliDegrees * 1000;
    }
    for (const Settle& settle : options.settles) {
        if (settle.channel != channel)
            continue;
        // The share of the gap still open: 1 at time zero, so the channel starts at the module's
        // temperature, and about 0.37 after one time constant. A target 10 degrees higher is then
        // still 3.7 degrees away.
        const double left = std::exp(-double(elapsedMs) / double(settle.timeConstantMs));
        const qint64 from = kModuleStartTemperature * kMicroDegreesPerTenth;
        microDegrees += qint64(std::llround(double(from - microDegrees) * left));
    }
    return quint16(heldReading(roundedTenths(microDegrees)));
}

quint16 ModuleModel::shownValue(int address) const {
    const int channel = address - kChannelTemperature + 1;
    const quint16 value = reg(address);
    // The fault reading passes unchanged, since an offset added to it would make it look like a
    // temperature.
    if (channel < 1 || channel > kChannels || value == kFaultReading)
        return value;
    // The register is read back as signed: 0xFFF6 is -10, so 235 with a sign of +1 shows as 225.
    const qint64 offset = qint16(reg(kOffset + channel - 1));
    return quint16(heldReading(qint16(value) + options_.offsetSign * offset));
}

quint16 ModuleModel::reportedTemperature(int channel) {
    const quint16 shown = shownValue(kChannelTemperature + channel - 1);
    if (shown == kFaultReading)
        return shown;
    qint64 microDegrees = qint64(qint16(shown)) * kMicroDegreesPerTenth;
    for (const ChannelDegrees& noise : options_.noises) {
        if (noise.channel != channel)
            continue;
        // The engine's sequence is fixed by the standard, the distributions' are not: the
        // draw is scaled here so that a seed repeats on every library.
        const double unit = double(noise_()) / double(std::mt19937::max());
        // The draw from 0 to 1 is stretched to -1 to +1: with 200 milli-degrees of noise, a draw
        // of 0.75 adds 100000 millionths, or 1 tenth.
        microDegrees +=
            qint64(std::llround((2.0 * unit - 1.0) * double(noise.milliDegrees) * 1000.0));
    }
    return quint16(heldReading(roundedTenths(microDegrees)));
}

void ModuleModel::drift(quint32 step) {
    if (options_.steady)
        return;
    for (int ch = 0; ch < kChannels; ++ch) {
        Register& r = registers_[kChannelTemperature + ch];
        if (r.value == kFaultReading || hasCourse(ch + 1))
            continue;
        // A small integer hash spreads consecutive steps and channels over the three moves.
        quint32 h = step * 2654435761u + quint32(ch) * 40503u;
        h ^= h >> 15;
        // The remainder 0, 1 or 2 becomes a move of -1, 0 or +1 tenth.
        const int move = int(h % 3) - 1;
        const int next = int(r.value) + move;
        // A move that would end outside the band is dropped, and the reading stays as it is for
        // this step.
        if (next >= kBandLow && next <= kBandHigh)
            r.value = quint16(next);
    }
}
