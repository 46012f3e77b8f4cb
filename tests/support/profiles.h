#pragma once

#include "profiles/moduleprofile.h"

#include <initializer_list>
#include <iterator>

// Gives a row of the module map its values, CH1 first for a channel quantity.
inline void setRow(ModuleProfile& profile, ProfileField::Kind kind,
                   std::initializer_list<int> values) {
    const QVector<ProfileField> fields = channelFields(kind);
    Q_ASSERT(qsizetype(values.size()) == fields.size());
    for (qsizetype k = 0; k < fields.size(); ++k)
        setFieldValue(profile, fields.at(k), std::data(values)[k]);
}

// A row's values in the profile, CH1 first.
inline QVector<int> rowValues(const ModuleProfile& profile, ProfileField::Kind kind) {
    QVector<int> values;
    for (ProfileField field : channelFields(kind))
        values.append(fieldValue(profile, field));
    return values;
}

// The profile the tests apply to the scripted module: types K K J K N K K K, offsets 1.5 0 -0.3
// 0 0 0 0 12.7, address 7 at 19200.
inline ModuleProfile cabinetProfile() {
    ModuleProfile profile;
    setFieldValue(profile, {ProfileField::StationAddress}, 7);
    setFieldValue(profile, {ProfileField::Baud}, 19200);
    setRow(profile, ProfileField::Type, {0, 0, 1, 0, 7, 0, 0, 0});
    setRow(profile, ProfileField::Offset, {15, 0, -3, 0, 0, 0, 0, 127});
    return profile;
}

// What a module that holds `profile` gives when it is read whole.
inline ModuleReading readingOf(const ModuleProfile& profile) {
    ModuleReading reading;
    for (ProfileField field : profileFields())
        setFieldValue(reading, field, fieldValue(profile, field));
    return reading;
}
