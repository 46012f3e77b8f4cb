/*
 * Describes the main window's device panels as a table and builds them from it. Each entry pairs a
 * frame with a pointer to one of two function templates, chosen by the constructor the panel class
 * has. makeDevicePanels runs through the table and calls those pointers, so it names no panel
 * class itself.
 */
#include "panels/devicepanels.h"

#include "panels/acquisitionpanel.h"
#include "panels/baudratepanel.h"
#include "panels/moduletemperaturepanel.h"
#include "panels/offsetpanel.h"
#include "panels/profilepanel.h"
#include "panels/sensortypepanel.h"
#include "panels/stationaddresspanel.h"
#include "panels/temperaturepanel.h"

#include <QtGlobal>

namespace {

// A panel that needs no more of the window than its requests and message boxes.
template <class P> DevicePanel* make(const PanelFrame& frame, const PanelContext& context) {
    return new P(frame, context.window, context.cycle, context.messenger, context.parent);
}

// A panel that asks the window for more: the port, dialogs, the request lock.
template <class P>
DevicePanel* makeInContext(const PanelFrame& frame, const PanelContext& context) {
    return new P(frame, context);
}

// The captions are only marked for translation here, under the context "DevicePanel"; the table
// keeps the source text, and a lookup has to use that same context to find the translation.
constexpr DevicePanelEntry kPanels[] = {
    {{"Frame3", QT_TRANSLATE_NOOP("DevicePanel", "实时温度(℃)"), 225, 2025, 2895, 4500, 10.5},
     makeInContext<TemperaturePanel>},
    {{"Frame2", QT_TRANSLATE_NOOP("DevicePanel", "偏移值设置"), 3240, 2025, 3135, 4500, 10.5},
     make<OffsetPanel>},
    {{"Frame4", QT_TRANSLATE_NOOP("DevicePanel", "传感器类型设置"), 6480, 1980, 3630, 4545, 10.5},
     make<SensorTypePanel>},
    {{"Frame5", QT_TRANSLATE_NOOP("DevicePanel", "站地址设置"), 225, 6615, 2910, 855, 10.5},
     make<StationAddressPanel>},
    {{"Frame7", QT_TRANSLATE_NOOP("DevicePanel", "波特率"), 3240, 6615, 3135, 855, 10.5},
     make<BaudRatePanel>},
    {{"Frame6", QT_TRANSLATE_NOOP("DevicePanel", "模块温度"), 6435, 6615, 3135, 855, 10.5},
     make<ModuleTemperaturePanel>},
    {{"Frame8", QT_TRANSLATE_NOOP("DevicePanel", "连续读取"), 4290, 840, 2880, 1095, 9},
     makeInContext<AcquisitionPanel>},
    {{"Frame9", QT_TRANSLATE_NOOP("DevicePanel", "模块配置"), 7290, 840, 2820, 1095, 9},
     makeInContext<ProfilePanel>},
};

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const DevicePanelEntry> devicePanelTable() {
    return kPanels;
}

std::vector<DevicePanel*> makeDevicePanels(const PanelContext& context) {
    std::vector<DevicePanel*> panels;
    // Nothing is skipped or reordered: the panel at index i belongs to entry i of the table.
    for (const DevicePanelEntry& entry : kPanels)
        panels.push_back(entry.make(entry.frame, context));
    return panels;
}
