#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

// The module's quantities, one row each: what the profile file, qx40ctl's output, the panels,
// the record, the pending codes and the simulator say about a quantity is read from its row or
// checked against it when the program is compiled.
namespace ModuleMap {

inline constexpr int kChannels = 8;

// How a register's value reads as the quantity's value.
enum class Codec {
    // Signed tenths of a degree, -2048 for a faulty sensor.
    Temperature,
    // Signed tenths of a degree.
    Tenths,
    // An unsigned whole number, the register as it is.
    WholeNumber,
    // A type code, the position of the type's letter in SensorTypes::typeTexts().
    TypeLetter,
    // A position in the host rate list; the value is the rate in bits/s.
    BaudIndex,
};

// How the quantity is written; a writable quantity is a field of the module profile.
enum class Writing {
    ReadOnly,
    // One register at a time (function 06).
    Single,
    // All the quantity's registers in one request (function 10).
    Block,
};

// The device panel that shows the quantity and decodes the replies to its reads.
enum class Panel {
    None,
    Temperatures,
    ModuleTemperature,
    StationAddress,
    BaudRate,
    SensorTypes,
    Offsets,
};

struct Quantity {
    // The key in the profile file and in qx40ctl's JSON; a channel's field adds ".CH3".
    std::string_view key;
    // How the window names it, as written (the source of its translation in the context
    // "ModuleMap"); a channel quantity's label follows "CH3 ".
    std::string_view label;
    // The caption of its place in the commissioning record, as written (the source of its
    // translation in the context "ModuleMap").
    std::string_view recordLabel;
    int firstRegister;
    // 1, or one register per channel (kChannels), channel 1 first.
    int count;
    Codec codec;
    Writing writing;
    // None for a quantity only the profile and qx40ctl show.
    Panel panel;
    // A setting's value in a profile nothing has been given yet, each channel alike.
    int profileDefault = 0;
};

// In the order a module's settings are read and kept: the profile file's fields, the reads of the
// configuration and the record's rows and columns follow it.
inline constexpr Quantity kQuantities[] = {
    {"station_address", QT_TRANSLATE_NOOP("ModuleMap", "站地址"),
     QT_TRANSLATE_NOOP("ModuleMap", "站地址"), 0x0001, 1, Codec::WholeNumber, Writing::Single,
     Panel::StationAddress, 1},
    {"baud", QT_TRANSLATE_NOOP("ModuleMap", "波特率"), QT_TRANSLATE_NOOP("ModuleMap", "波特率设置"),
     0x0003, 1, Codec::BaudIndex, Writing::Single, Panel::BaudRate, 9600},
    {"types", QT_TRANSLATE_NOOP("ModuleMap", "传感器类型"),
     QT_TRANSLATE_NOOP("ModuleMap", "传感器类型"), 0x0258, kChannels, Codec::TypeLetter,
     Writing::Block, Panel::SensorTypes},
    {"offsets", QT_TRANSLATE_NOOP("ModuleMap", "偏移值"),
     QT_TRANSLATE_NOOP("ModuleMap", "偏移值(℃)"), 0x01F4, kChannels, Codec::Tenths, Writing::Block,
     Panel::Offsets},
    {"temps", QT_TRANSLATE_NOOP("ModuleMap", "温度"), QT_TRANSLATE_NOOP("ModuleMap", "温度(℃)"),
     0x0028, kChannels, Codec::Temperature, Writing::ReadOnly, Panel::Temperatures},
    {"module", QT_TRANSLATE_NOOP("ModuleMap", "模块温度"),
     QT_TRANSLATE_NOOP("ModuleMap", "模块温度(℃)"), 0x0005, 1, Codec::Temperature,
     Writing::ReadOnly, Panel::ModuleTemperature},
};

inline constexpr int kQuantityCount = int(std::size(kQuantities));
inline constexpr int kNotFound = -1;

// The row of a key, kNotFound for none.
constexpr int indexOf(std::string_view key) {
    for (int i = 0; i < kQuantityCount; ++i) {
        if (kQuantities[i].key == key)
            return i;
    }
    return kNotFound;
}

// The row a panel shows, kNotFound for none.
constexpr int indexOf(Panel panel) {
    for (int i = 0; i < kQuantityCount; ++i) {
        if (kQuantities[i].panel == panel)
            return i;
    }
    return kNotFound;
}

constexpr const Quantity& quantity(int index) {
    return kQuantities[index];
}

constexpr bool isWritable(int index) {
    return kQuantities[index].writing != Writing::ReadOnly;
}

constexpr bool isChannelQuantity(int index) {
    return kQuantities[index].count == kChannels;
}

// How many values the settings hold: one per register of every writable row.
constexpr int settingValueCount() {
    int values = 0;
    for (int i = 0; i < kQuantityCount; ++i)
        values += isWritable(i) ? kQuantities[i].count : 0;
    return values;
}

// Where a setting's value is kept among settingValueCount(): its row's registers follow those of
// the writable rows before it; `channel` is 1 to 8 for a channel quantity, 0 otherwise.
constexpr int settingValueIndex(int index, int channel) {
    int values = 0;
    for (int i = 0; i < index; ++i)
        values += isWritable(i) ? kQuantities[i].count : 0;
    return values + (channel == 0 ? 0 : channel - 1);
}

// The row holding `address`, kNotFound for none.
constexpr int indexOfRegister(int address) {
    for (int i = 0; i < kQuantityCount; ++i) {
        const Quantity& q = kQuantities[i];
        if (address >= q.firstRegister && address < q.firstRegister + q.count)
            return i;
    }
    return kNotFound;
}

constexpr bool rowsAreSound() {
    for (int i = 0; i < kQuantityCount; ++i) {
        const Quantity& q = kQuantities[i];
        if (q.key.empty() || q.label.empty() || q.recordLabel.empty())
            return false;
        if (q.count != 1 && q.count != kChannels)
            return false;
        if (indexOf(q.key) != i || (q.panel != Panel::None && indexOf(q.panel) != i))
            return false;
        // A block write needs a block; a setting of one register is written alone.
        if ((q.writing == Writing::Block) != (q.count == kChannels) &&
            q.writing != Writing::ReadOnly)
            return false;
        for (int address = q.firstRegister; address < q.firstRegister + q.count; ++address) {
            if (indexOfRegister(address) != i)
                return false;
        }
    }
    return true;
}
static_assert(rowsAreSound(),
              "a quantity has a doubled key, panel or register, or a block that does not fit it");

// The register value of a quantity's value, none when the module cannot be given it (no type, a
// rate it does not take, a number beyond 16 bits).
std::optional<quint16> registerOf(Codec codec, int value);
// The value a register shows, none when it is no value of the quantity (no type, beyond the
// rate list).
std::optional<int> valueOf(Codec codec, quint16 registerValue);

// A quantity's value as the profile file writes it: "1", "9600", "K", "-0.3", "23.5".
QString valueText(Codec codec, int value);

} // namespace ModuleMap

// A Modbus request of the module at device address 0, as the core builds it: a read of `count`
// registers from `firstRegister` (function 03), a write of one register (06, `values` holds
// one value), or a write of consecutive registers (10).
struct ModbusRequest {
    enum Function : quint8 { ReadHolding = 0x03, WriteSingle = 0x06, WriteMultiple = 0x10 };
    Function function = ReadHolding;
    quint16 firstRegister = 0;
    quint16 count = 0;
    QVector<quint16> values;

    static ModbusRequest read(int firstRegister, int count);
    static ModbusRequest writeSingle(int address, quint16 value);
    static ModbusRequest writeBlock(int firstRegister, const QVector<quint16>& values);

    // The frame without its CRC.
    QByteArray payload() const;
    // The payload as hex command text, "00 03 00 01 00 01", for the lines that name a request.
    QString text() const;
    friend bool operator==(const ModbusRequest&, const ModbusRequest&) = default;
};

namespace ModuleMap {

// The read of a whole quantity: every channel of a channel quantity.
ModbusRequest readRequest(int index);
// The write of a setting's values (one per register, as registerOf gives them) the way its row
// says it is written.
ModbusRequest writeRequest(int index, const QVector<quint16>& registerValues);

} // namespace ModuleMap
