#pragma once

#include "sim/requestchoice.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <map>
#include <random>

// The transmitter module as seen from the line: its registers and its answers to Modbus-RTU
// requests at device address 0. No I/O, so unit tests and scripted serial backends can drive the
// same module the simulator puts on a pty.
class ModuleModel {
public:
    static constexpr quint8 kIllegalFunction = 0x01;
    static constexpr quint8 kIllegalAddress = 0x02;
    static constexpr quint8 kIllegalValue = 0x03;
    static constexpr quint8 kDeviceFailure = 0x04;

    // A channel temperature that moves by `milliDegreesPerSecond` from its start value.
    struct Ramp {
        int channel = 0; // 1..8
        qint64 milliDegreesPerSecond = 0;
    };
    // A jump of `milliDegrees` that stays from `atMs` after start on.
    struct Step {
        int channel = 0;
        qint64 atMs = 0;
        qint64 milliDegrees = 0;
    };
    // The channel reads the fault word from `fromMs` up to, not including, `toMs` after start.
    struct FaultSpan {
        int channel = 0;
        qint64 fromMs = 0;
        qint64 toMs = 0;
    };

    // A channel value in thousandths of a degree: a true temperature (--temperature), an offset
    // held at start (--offset) or the width of a jitter (--noise).
    struct ChannelDegrees {
        int channel = 0;
        qint64 milliDegrees = 0;
    };
    // The channel starts at the module's own temperature and approaches its course
    // exponentially, with this time constant.
    struct Settle {
        int channel = 0;
        qint64 timeConstantMs = 0;
    };

    struct Options {
        int faultChannel = 0;          // 1..8: that channel reads -2048; 0 none
        int baudIndex = 5;             // index into kRates
        bool steady = false;           // no drift: channel readings hold their start values
        bool exceptionReplies = false; // every addressed request gets an exception reply
        quint8 exceptionCode = kDeviceFailure;
        RequestChoice exceptionAt{}; // addressed requests that get one
        // A channel with any of these follows them in time (advanceTo) and is left out of the
        // drift, so its reading can be told from the time alone.
        QList<Ramp> ramps{};
        QList<Step> steps{};
        QList<FaultSpan> faultSpans{};
        // The true temperature a channel's course starts from instead of kStartTemperatures.
        QList<ChannelDegrees> temperatures{};
        QList<Settle> settles{};
        // Each read of the channel adds a jitter drawn uniformly from -width..+width.
        QList<ChannelDegrees> noises{};
        quint32 seed = 1;
        // The offset registers at start (rounded to tenths).
        QList<ChannelDegrees> offsets{};
        // How the module applies an offset: reading = true value + sign * offset. -1 makes a
        // module that moves the wrong way.
        int offsetSign = 1;
    };

    static constexpr int kRates[12] = {300,   600,   1200,  2400,  4800,  9600,
                                       19200, 38400, 43000, 56000, 57600, 115200};
    static constexpr int kRateCount = 12;
    // The module lists 43000 among its rates but does not accept it.
    static constexpr int kRefusedBaudIndex = 8;

    static constexpr int kStationAddress = 0x0001;
    static constexpr int kBaudIndex = 0x0003;
    static constexpr int kModuleTemperature = 0x0005;
    static constexpr int kChannelTemperature = 0x0028;
    static constexpr int kOffset = 0x01F4;
    static constexpr int kSensorType = 0x0258;
    static constexpr int kChannels = 8;
    static constexpr quint16 kFaultReading = 0xF800; // -2048
    // Tenths of a degree: the channels at start, and the bounds a time course is held within
    // (the lower one just above the fault word, so only a fault reads -2048).
    static constexpr qint16 kStartTemperatures[kChannels] = {235, 241, 238, 246,
                                                             232, 250, 244, 239};
    static constexpr qint16 kModuleStartTemperature = 265;
    static constexpr qint16 kLowestReading = -2047;
    static constexpr qint16 kHighestReading = 32767;

    ModuleModel();
    explicit ModuleModel(Options options);

    // One complete request frame (CRC included). Returns the reply frame (CRC included), or an
    // empty array when the module stays silent (bad CRC, address not 0, too short).
    QByteArray handleRequest(const QByteArray& frame);
    // Requests the module has heard and answered so far (those handleRequest did not ignore).
    int requestsHeard() const { return requestsHeard_; }

    // Sets every channel that has a time course to its reading at `elapsedMs` after start.
    void advanceTo(qint64 elapsedMs);
    // The true temperature of `channel` (1..8) by its time course at `elapsedMs` after start, in
    // tenths: the start value (its --temperature, if given), plus the ramp and the steps
    // reached, approached from kModuleStartTemperature when it settles, rounded to the nearest
    // tenth (halves away from zero) and held within kLowestReading..kHighestReading; the fault
    // word while a fault span or the static fault channel says so.
    static quint16 courseReading(const Options& options, int channel, qint64 elapsedMs);

    // The module's own line rate in bits/s, from the baud-rate register.
    int baudRate() const;
    // -1 when `rate` is not one the module can be set to.
    static int baudIndexForRate(int rate);

    // What a read of the register shows, the jitter apart: the register itself, and for a
    // channel temperature (which holds the true temperature) that plus the channel's offset
    // register times the offset sign, held within kLowestReading..kHighestReading; the fault
    // word stays.
    quint16 shownValue(int address) const;
    // What a read of the channel temperature (1..8) shows: its shownValue plus a fresh jitter,
    // held within kLowestReading..kHighestReading.
    quint16 reportedTemperature(int channel);

    bool hasReg(int address) const;
    quint16 reg(int address) const;
    void setReg(int address, quint16 value);

    // Moves every healthy channel temperature without a time course by at most one tenth,
    // staying within a narrow band around room temperature. The same step value always moves
    // the same way.
    void drift(quint32 step);

private:
    struct Register {
        quint16 value = 0;
        bool writable = false;
        quint16 maxValue = 0xFFFF;
    };

    QByteArray readHolding(const QByteArray& frame);
    QByteArray writeSingle(const QByteArray& frame);
    QByteArray writeMultiple(const QByteArray& frame);
    // 0 when `value` may be written to `address`, otherwise the exception code.
    quint8 checkWrite(int address, quint16 value) const;
    bool hasCourse(int channel) const;

    std::map<int, Register> registers_;
    Options options_;
    std::mt19937 noise_;
    int requestsHeard_ = 0;
};
