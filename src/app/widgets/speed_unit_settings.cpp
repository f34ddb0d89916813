/*
 * Keeps the choice of speed unit in a data service property, and serves a remote factor and a
 * table of speed limits, both held in function statics.
 */
#include "app/widgets/speed_unit_settings.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "services/remoteconfig/plugin_manager_util.h"

#include <memory>

namespace holdvane {

std::shared_ptr<Velmoran::SmartProperty<bool>> SpeedUnitSettings::MphProperty() {
    using Velmoran::Core;
    if (!Core::Data)
        return nullptr;
    return Core::Data->GetProperty<bool>(std::string(mphPropertyKey), true, Core::Data->CloudOrDefaultContainer());
}

bool SpeedUnitSettings::IsMphUnit() {
    // Without the data service the unit counts as mph, and SetMphUnit drops the new choice.
    const auto property = MphProperty();
    return !property || property->Value();
}

void SpeedUnitSettings::SetMphUnit(bool mph) {
    if (const auto property = MphProperty())
        property->SetValue(mph);
}

float SpeedUnitSettings::UnitToKm() {
    // The first call fixes the value for the rest of the run.
    static const float value = PluginManagerUtil::GetRemoteParameterFloat(RemoteParamName::UNIT_TO_KM, 2);
    return value;
}

const std::map<std::int32_t, std::int32_t>& SpeedUnitSettings::SpeedLimitConversionTable() {
    // The values are rounded to signs, not exact: 50 km/h is about 31 mph and maps to 30. Other
    // speeds, such as 55, have no entry.
    static const std::map<std::int32_t, std::int32_t> table{{0, 0},   {10, 5},  {20, 10}, {30, 20}, {40, 25}, {50, 30},
                                                            {60, 35}, {70, 45}, {80, 50}, {90, 55}, {100, 60}};
    return table;
}

} // namespace holdvane
