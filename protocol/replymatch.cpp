#include "protocol/replymatch.h"

#include "protocol/codec.h"

#include <QCoreApplication>

#include <cstring>

namespace ReplyMatch {

namespace {

constexpr quint8 kReadHolding = 0x03;
constexpr quint8 kWriteSingle = 0x06;
constexpr quint8 kWriteMultiple = 0x10;
constexpr quint8 kExceptionBit = 0x80;
// Address, function, register address, count or value: the part of a request every answer of
// 03, 06 and 10 is judged by.
constexpr int kRequestHeadLength = 6;
// A read request of functions 01 to 04, or the answer to a write of 05, 06, 0F or 10.
constexpr int kFixedFrameLength = 8;
constexpr int kStationAddressRegister = 0x0001;

// What an answer to one request looks like.
struct Shape {
    quint8 function = 0;
    // 0 when only an exception can answer.
    int answerLength = 0;
    // A read answer's byte count; a write answer echoes the request's bytes 2 to 5 instead.
    bool isRead = false;
    QByteArray echoedHead;
};

int wordAt(const QByteArray& bytes, int at) {
    return (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1));
}

Shape shapeOf(const QByteArray& request) {
    Shape shape;
    if (request.size() < 2)
        return shape;
    shape.function = quint8(request.at(1));
    // Request frames of these functions carry at least their head and a CRC.
    if (request.size() < kRequestHeadLength + 2)
        return shape;
    const int count = wordAt(request, 4);
    switch (shape.function) {
    case kReadHolding:
        // A byte count must fit its one byte.
        if (count >= 1 && 2 * count <= 0xFF) {
            shape.isRead = true;
            shape.answerLength = 5 + 2 * count;
        }
        break;
    case kWriteSingle:
    case kWriteMultiple:
        shape.answerLength = 8;
        shape.echoedHead = request.mid(2, 4);
        break;
    default:
        break;
    }
    return shape;
}

bool passesCRC(const char* bytes, qsizetype size) {
    return Module1::CheckCRC(QByteArray::fromRawData(bytes, size), int(size));
}

// The header tests come first: they rule out almost every start before the CRC is computed.
bool isAnswer(const Shape& shape, const QByteArray& frame) {
    if (shape.answerLength == 0 || frame.size() != shape.answerLength)
        return false;
    if (quint8(frame.at(1)) != shape.function)
        return false;
    if (shape.isRead)
        return quint8(frame.at(2)) == frame.size() - 5;
    return std::memcmp(frame.constData() + 2, shape.echoedHead.constData(), 4) == 0;
}

bool isException(const Shape& shape, const QByteArray& frame) {
    return frame.size() == kExceptionLength &&
           quint8(frame.at(1)) == (shape.function | kExceptionBit);
}

// One frame of a burst: CRC-valid, of a Modbus shape.
struct Frame {
    QByteArray bytes;
    // A read answer, a write answer or an exception, as opposed to a read request.
    bool answersSomething = false;
};

// The lengths a frame starting at `at` may have, by its function and byte count, the answer
// shapes first; 0 for none.
struct Lengths {
    int first = 0;
    int second = 0;
};

Lengths lengthsAt(const QByteArray& bytes, qsizetype at) {
    if (at + 2 >= bytes.size())
        return {};
    const quint8 function = quint8(bytes.at(at + 1));
    if (function >= 0x01 && function <= 0x04) {
        const int byteCount = quint8(bytes.at(at + 2));
        return {byteCount > 0 ? 5 + byteCount : 0, kFixedFrameLength};
    }
    if (function == 0x05 || function == kWriteSingle || function == 0x0F ||
        function == kWriteMultiple)
        return {kFixedFrameLength, 0};
    if (function > kExceptionBit)
        return {kExceptionLength, 0};
    return {};
}

// The frame starting at `at`, when one does.
std::optional<Frame> frameAt(const QByteArray& bytes, qsizetype at) {
    const Lengths lengths = lengthsAt(bytes, at);
    for (const int length : {lengths.first, lengths.second}) {
        if (length == 0 || at + length > bytes.size())
            continue;
        if (!passesCRC(bytes.constData() + at, length))
            continue;
        const quint8 function = quint8(bytes.at(at + 1));
        const bool readRequest = function >= 0x01 && function <= 0x04 &&
                                 length == kFixedFrameLength &&
                                 (lengths.first != kFixedFrameLength);
        return Frame{bytes.mid(at, length), !readRequest};
    }
    return std::nullopt;
}

// Whether a frame's address byte is this module's: one it is known by, or, for an answer about
// the station address, the address that answer itself tells of.
bool isModules(const QByteArray& request, const Frame& frame, const Sources& sources) {
    const quint8 address = quint8(frame.bytes.at(0));
    if (sources.accepts(address))
        return true;
    const std::optional<quint16> named = stationAddressIn(request, frame.bytes);
    return named && *named == address;
}

} // namespace

QByteArray withoutEcho(const QByteArray& received, const QByteArray& request) {
    if (!request.isEmpty() && received.startsWith(request))
        return received.mid(request.size());
    return received;
}

std::optional<int> answerLength(const QByteArray& request) {
    const Shape shape = shapeOf(request);
    if (shape.answerLength == 0)
        return std::nullopt;
    return shape.answerLength;
}

Match match(const QByteArray& request, const QByteArray& received, const Sources& sources) {
    QByteArray rest = withoutEcho(received, request);
    // The answer to a single write is a copy of the request.
    if (rest.isEmpty())
        rest = received;
    std::optional<Frame> answer;
    int answers = 0;
    bool foreign = false;
    bool other = false;
    for (qsizetype at = 0; at < rest.size();) {
        const std::optional<Frame> frame = frameAt(rest, at);
        if (!frame) {
            other = true;
            ++at;
            continue;
        }
        at += frame->bytes.size();
        if (!isModules(request, *frame, sources)) {
            foreign = true;
        } else if (frame->answersSomething) {
            ++answers;
            answer = frame;
        } else {
            other = true;
        }
    }
    if (answers > 1)
        return {Match::Ambiguous, {}, 0};
    if (answers == 0)
        return {foreign && !other ? Match::Foreign : Match::Invalid, {}, 0};
    const Shape shape = shapeOf(request);
    if (isAnswer(shape, answer->bytes))
        return {Match::Answer, answer->bytes, 0};
    if (isException(shape, answer->bytes))
        return {Match::Exception, answer->bytes, quint8(answer->bytes.at(2))};
    return {};
}

bool holdsCompleteReply(const QByteArray& request, const QByteArray& received,
                        const Sources& sources) {
    if (received == request)
        return false;
    const Match found = match(request, received, sources);
    return (found.kind == Match::Answer || found.kind == Match::Exception) &&
           received.endsWith(found.frame);
}

std::optional<quint16> stationAddressIn(const QByteArray& request, const QByteArray& answer) {
    if (request.size() < kRequestHeadLength + 2 || wordAt(request, 2) != kStationAddressRegister)
        return std::nullopt;
    switch (quint8(request.at(1))) {
    case kReadHolding:
        if (wordAt(request, 4) != 1 || answer.size() != 7 || quint8(answer.at(1)) != kReadHolding ||
            quint8(answer.at(2)) != 2)
            return std::nullopt;
        return quint16(wordAt(answer, 3));
    case kWriteSingle:
        if (answer.size() != kFixedFrameLength || quint8(answer.at(1)) != kWriteSingle)
            return std::nullopt;
        return quint16(wordAt(request, 4));
    default:
        return std::nullopt;
    }
}

QString exceptionText(quint8 code) {
    const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    switch (code) {
    case 0x01:
        return QCoreApplication::translate("ReplyMatch", "%1 非法功能").arg(hex);
    case 0x02:
        return QCoreApplication::translate("ReplyMatch", "%1 非法数据地址").arg(hex);
    case 0x03:
        return QCoreApplication::translate("ReplyMatch", "%1 非法数据值").arg(hex);
    case 0x04:
        return QCoreApplication::translate("ReplyMatch", "%1 从站设备故障").arg(hex);
    default:
        return QCoreApplication::translate("ReplyMatch", "%1 未知异常").arg(hex);
    }
}

} // namespace ReplyMatch
