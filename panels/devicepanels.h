#pragma once

#include "panels/devicepanel.h"

#include <span>
#include <vector>

// A device panel of the main window: its frame and how it is made.
struct DevicePanelEntry {
    PanelFrame frame;
    DevicePanel* (*make)(const PanelFrame& frame, const PanelContext& context);
};

// Every device panel, in building order.
std::span<const DevicePanelEntry> devicePanelTable();

// Builds every device panel of the table in the context's window.
std::vector<DevicePanel*> makeDevicePanels(const PanelContext& context);
