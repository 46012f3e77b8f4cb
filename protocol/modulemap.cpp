/*
 * Converts quantity values to and from 16-bit register words, and turns a quantity's row into a
 * request and the request into bytes. The codec picks the conversion, the row's writing kind picks
 * the Modbus function. For a write, values go through registerOf first, and the resulting words go
 * to writeRequest. The request stays plain data until payload() lays it out, high byte first.
 */
#include "protocol/modulemap.h"

#include "protocol/baudsetting.h"
#include "protocol/codec.h"
#include "protocol/filetexts.h"
#include "protocol/sensortypes.h"
#include "serial/rates.h"

#include <QtGlobal>

namespace ModuleMap {

namespace {

bool isType(int code) {
    return code >= 0 && code < SensorTypes::typeTexts().size();
}

} // namespace

std::optional<quint16> registerOf(Codec codec, int value) {
    switch (codec) {
    case Codec::Temperature:
    case Codec::Tenths:
        if (value < -32768 || value > 32767)
            return std::nullopt;
        // Keeps the two's complement bits: -15 becomes 0xFFF1, which valueOf turns back into -15.
        return quint16(qint16(value));
    case Codec::WholeNumber:
        if (value < 0 || value > 0xFFFF)
            return std::nullopt;
        return quint16(value);
    case Codec::TypeLetter:
        if (!isType(value))
            return std::nullopt;
        return quint16(value);
    case Codec::BaudIndex: {
        const std::optional<int> index = Rates::hostRateIndex(value);
        // A rate can have a position in the host list and still be refused, because one position
        // has no setting in the module.
        if (!index || *index == BaudSetting::kUnsupportedIndex)
            return std::nullopt;
        return quint16(*index);
    }
    }
    // Each case above returns. A codec added to the enum needs its own case, since reaching this
    // line is undefined behaviour.
    Q_UNREACHABLE();
}

std::optional<int> valueOf(Codec codec, quint16 registerValue) {
    switch (codec) {
    case Codec::Temperature:
    case Codec::Tenths:
        // 0xF800 comes back as -2048, so the faulty-sensor value passes through as an ordinary
        // number and callers have to tell it apart.
        return qint16(registerValue);
    case Codec::WholeNumber:
        return int(registerValue);
    // Both settings take the register's low byte only, as the panels' read-all does.
    case Codec::TypeLetter:
        if (!isType(registerValue & 0xFF))
            return std::nullopt;
        return int(registerValue & 0xFF);
    case Codec::BaudIndex:
        if ((registerValue & 0xFF) >= int(Rates::kHostRates.size()))
            return std::nullopt;
        // The register's low byte is the position in the list, so reordering kHostRates would
        // change which rate a register means.
        return Rates::kHostRates[registerValue & 0xFF];
    }
    Q_UNREACHABLE();
}

QString valueText(Codec codec, int value) {
    switch (codec) {
    case Codec::WholeNumber:
    case Codec::BaudIndex:
        return QString::number(value);
    case Codec::TypeLetter:
        return isType(value) ? SensorTypes::typeTexts().at(value) : QString::number(value);
    case Codec::Temperature:
    case Codec::Tenths:
        return fileTenthsText(value);
    }
    Q_UNREACHABLE();
}

ModbusRequest readRequest(int index) {
    return ModbusRequest::read(quantity(index).firstRegister, quantity(index).count);
}

ModbusRequest writeRequest(int index, const QVector<quint16>& registerValues) {
    const Quantity& q = quantity(index);
    // The block's register count is taken from the vector, not the row, so the sizes must agree.
    Q_ASSERT(q.writing != Writing::ReadOnly && registerValues.size() == q.count);
    if (q.writing == Writing::Single)
        return ModbusRequest::writeSingle(q.firstRegister, registerValues.first());
    return ModbusRequest::writeBlock(q.firstRegister, registerValues);
}

} // namespace ModuleMap

ModbusRequest ModbusRequest::read(int firstRegister, int count) {
    return {ReadHolding, quint16(firstRegister), quint16(count), {}};
}

ModbusRequest ModbusRequest::writeSingle(int address, quint16 value) {
    // The count of 1 is not sent: payload() puts the value where the other functions carry their
    // count.
    return {WriteSingle, quint16(address), 1, {value}};
}

ModbusRequest ModbusRequest::writeBlock(int firstRegister, const QVector<quint16>& values) {
    return {WriteMultiple, quint16(firstRegister), quint16(values.size()), values};
}

QByteArray ModbusRequest::payload() const {
    QByteArray bytes;
    const auto appendWord = [&bytes](quint16 word) {
        bytes.append(char(word >> 8));
        bytes.append(char(word & 0xFF));
    };
    bytes.append(char(0x00));
    bytes.append(char(function));
    appendWord(firstRegister);
    switch (function) {
    case ReadHolding:
        appendWord(count);
        break;
    case WriteSingle:
        appendWord(values.value(0));
        break;
    case WriteMultiple:
        appendWord(count);
        // The byte count is a single byte at two per register: eight channels give 0x10, and 127
        // registers are the most it can express.
        bytes.append(char(2 * values.size()));
        for (quint16 value : values)
            appendWord(value);
        break;
    }
    return bytes;
}

QString ModbusRequest::text() const {
    return Module1::GetHEXString(payload());
}
