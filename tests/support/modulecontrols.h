#pragma once

#include "sim/modulemodel.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The window's controls that a read fills, with the module register each shows, and the buttons
// that read them: what the crediting tests check every shown text against.
struct ModuleControl {
    QString name;
    int address;
    enum Rule { Tenths, Whole, ListIndex } rule;

    // Whether `shown` is what the control shows for `value`, the register's, or a text that
    // shows nothing (a blank box, a list without a selection).
    bool shows(const QString& shown, quint16 value) const {
        const int held = qint16(value);
        switch (rule) {
        case Tenths:
            return shown.isEmpty() || shown == QStringLiteral(" ") ||
                   qRound(shown.toDouble() * 10) == held;
        case Whole:
            return shown.isEmpty() || shown == QStringLiteral(" ") || shown.toInt() == int(value);
        case ListIndex:
            return shown.toInt() < 0 || shown.toInt() == held;
        }
        return false;
    }
};

inline QVector<ModuleControl> moduleControls() {
    QVector<ModuleControl> list;
    for (int ch = 1; ch <= ModuleModel::kChannels; ++ch) {
        list.append({QStringLiteral("CH%1").arg(ch), ModuleModel::kChannelTemperature + ch - 1,
                     ModuleControl::Tenths});
        list.append({QStringLiteral("just%1").arg(ch), ModuleModel::kOffset + ch - 1,
                     ModuleControl::Tenths});
        list.append({QStringLiteral("Array_type_CH%1").arg(ch), ModuleModel::kSensorType + ch - 1,
                     ModuleControl::ListIndex});
    }
    list.append(
        {QStringLiteral("NtcTemp"), ModuleModel::kModuleTemperature, ModuleControl::Tenths});
    list.append({QStringLiteral("fhGPRSaddr"), ModuleModel::kStationAddress, ModuleControl::Whole});
    list.append({QStringLiteral("bt"), ModuleModel::kBaudIndex, ModuleControl::ListIndex});
    return list;
}

// One read of each panel that fills all its controls.
inline const QStringList kPanelReads{"Command12", "Command22", "Command54",
                                     "Command20", "Command7",  "Command25"};

// Every read button of the panels.
inline QStringList readButtons() {
    QStringList buttons = kPanelReads;
    for (const char* name : {"Command8", "Command9", "Command10", "Command11", "Command31",
                             "Command30", "Command29", "Command28"})
        buttons << name; // CH1 to CH8
    for (const char* name : {"Command2", "Command14", "Command16", "Command18", "Command39",
                             "Command36", "Command34", "Command32"})
        buttons << name; // offsets of CH1 to CH8
    for (const char* name : {"Command27", "Command40", "Command42", "Command44", "Command46",
                             "Command48", "Command50", "Command52"})
        buttons << name; // types of CH1 to CH8
    return buttons;
}

// The offset write of channel 1, from its box.
inline const QString kOffsetWriteButton = QStringLiteral("Command3");
