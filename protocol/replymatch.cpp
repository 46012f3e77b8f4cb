#include "protocol/replymatch.h"

#include "protocol/codec.h"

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

// What an answer to one request looks like.
struct Shape {
    quint8 function = 0;
    // 0 when only an exception can answer.
    int answerLength = 0;
    // A read answer's byte count; a write answer echoes the request's bytes 2 to 5 instead.
    bool isRead = false;
    QByteArray echoedHead;
};

Shape shapeOf(const QByteArray& request) {
    Shape shape;
    if (request.size() < 2)
        return shape;
    shape.function = quint8(request.at(1));
    // Request frames of these functions carry at least their head and a CRC.
    if (request.size() < kRequestHeadLength + 2)
        return shape;
    const int count = (quint8(request.at(4)) << 8) | quint8(request.at(5));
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
bool isAnswer(const Shape& shape, const char* bytes, qsizetype size) {
    if (shape.answerLength == 0 || size != shape.answerLength)
        return false;
    if (quint8(bytes[1]) != shape.function)
        return false;
    if (shape.isRead) {
        if (quint8(bytes[2]) != size - 5)
            return false;
    } else if (std::memcmp(bytes + 2, shape.echoedHead.constData(), 4) != 0) {
        return false;
    }
    return passesCRC(bytes, size);
}

bool isException(const Shape& shape, const char* bytes, qsizetype size) {
    if (size != kExceptionLength || quint8(bytes[1]) != (shape.function | kExceptionBit))
        return false;
    return passesCRC(bytes, size);
}

// The frame of `length` bytes at `at`, when it answers.
std::optional<Match> matchAt(const Shape& shape, const QByteArray& bytes, qsizetype at,
                             qsizetype length) {
    if (length < 3 || at + length > bytes.size())
        return std::nullopt;
    const char* start = bytes.constData() + at;
    if (isAnswer(shape, start, length))
        return Match{Match::Answer, bytes.mid(at, length), 0};
    if (isException(shape, start, length))
        return Match{Match::Exception, bytes.mid(at, length), quint8(start[2])};
    return std::nullopt;
}

std::optional<Match> matchWhole(const Shape& shape, const QByteArray& bytes) {
    return matchAt(shape, bytes, 0, bytes.size());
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

Match match(const QByteArray& request, const QByteArray& received) {
    if (request.size() < 2)
        return {};
    const Shape shape = shapeOf(request);
    const QByteArray rest = withoutEcho(received, request);
    if (const auto whole = matchWhole(shape, rest))
        return *whole;
    if (const auto whole = matchWhole(shape, received))
        return *whole;
    for (qsizetype at = rest.size() - kExceptionLength; at >= 0; --at) {
        if (const auto answer = matchAt(shape, rest, at, shape.answerLength))
            return *answer;
        if (const auto exception = matchAt(shape, rest, at, kExceptionLength))
            return *exception;
    }
    return {};
}

bool holdsCompleteReply(const QByteArray& request, const QByteArray& received) {
    if (received == request)
        return false;
    const Match found = match(request, received);
    return found.kind != Match::Invalid && received.endsWith(found.frame);
}

QString exceptionText(quint8 code) {
    const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    switch (code) {
    case 0x01:
        return hex + QStringLiteral(" 非法功能");
    case 0x02:
        return hex + QStringLiteral(" 非法数据地址");
    case 0x03:
        return hex + QStringLiteral(" 非法数据值");
    case 0x04:
        return hex + QStringLiteral(" 从站设备故障");
    default:
        return hex + QStringLiteral(" 未知异常");
    }
}

} // namespace ReplyMatch
