#include "panels/devicepanels.h"

#include "panels/acquisitionpanel.h"
#include "panels/baudratepanel.h"
#include "panels/moduletemperaturepanel.h"
#include "panels/offsetpanel.h"
#include "panels/sensortypepanel.h"
#include "panels/stationaddresspanel.h"
#include "panels/temperaturepanel.h"

#include <type_traits>

namespace {

// A panel that needs more of the window than the road of its requests is given all of it.
template <class P>
DevicePanel* make(const PanelFrame& frame, const PanelContext& context, QObject* parent) {
    if constexpr (std::is_constructible_v<P, const PanelFrame&, const PanelContext&, QObject*>)
        return new P(frame, context, parent);
    else
        return new P(frame, context.window, context.cycle, context.messenger, parent);
}

constexpr DevicePanelEntry kPanels[] = {
    {{"Frame3", "实时温度(℃)", 225, 2025, 2895, 4500, 10.5}, make<TemperaturePanel>},
    {{"Frame2", "偏移值设置", 3240, 2025, 3135, 4500, 10.5}, make<OffsetPanel>},
    {{"Frame4", "传感器类型设置", 6480, 1980, 3630, 4545, 10.5}, make<SensorTypePanel>},
    {{"Frame5", "站地址设置", 225, 6615, 2910, 855, 10.5}, make<StationAddressPanel>},
    {{"Frame7", "波特率", 3240, 6615, 3135, 855, 10.5}, make<BaudRatePanel>},
    {{"Frame6", "模块温度", 6435, 6615, 3135, 855, 10.5}, make<ModuleTemperaturePanel>},
    {{"Frame8", "连续读取", 4290, 840, 2880, 1095, 9}, make<AcquisitionPanel>},
};

} // namespace

std::span<const DevicePanelEntry> devicePanelTable() {
    return kPanels;
}

std::vector<DevicePanel*> makeDevicePanels(const PanelContext& context, QObject* parent) {
    std::vector<DevicePanel*> panels;
    for (const DevicePanelEntry& entry : kPanels)
        panels.push_back(entry.make(entry.frame, context, parent));
    return panels;
}
