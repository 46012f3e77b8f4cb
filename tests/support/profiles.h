#pragma once

#include "profiles/moduleprofile.h"

// The profile the tests apply to the scripted module: types K K J K N K K K, offsets 1.5 0 -0.3
// 0 0 0 0 12.7, address 7 at 19200.
inline ModuleProfile cabinetProfile() {
    ModuleProfile profile;
    profile.stationAddress = 7;
    profile.baud = 19200;
    profile.typeCodes = {0, 0, 1, 0, 7, 0, 0, 0};
    profile.offsetTenths = {15, 0, -3, 0, 0, 0, 0, 127};
    return profile;
}

// What a module that holds `profile` gives when it is read whole.
inline ModuleReading readingOf(const ModuleProfile& profile) {
    ModuleReading reading;
    reading.stationAddress = profile.stationAddress;
    reading.baud = profile.baud;
    for (int i = 0; i < kChannelCount; ++i) {
        reading.typeCodes[i] = profile.typeCodes[i];
        reading.offsetTenths[i] = profile.offsetTenths[i];
    }
    return reading;
}
