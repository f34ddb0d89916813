/*
 * Applies the component's chosen debris class to the device settings each time it is enabled; if
 * no settings instance exists at that moment, nothing is changed or retried.
 */
#include "voxel/objects/debris/set_debris_settings.h"

#include "engine/reflect/type_builder.h"
#include "presentation/performance/device_performance_settings.h"

namespace holdvane {

void SetDebrisSettings::OnEnable() {
    if (const engine::Ref<DevicePerformanceSettings> settings = DevicePerformanceSettings::Instance())
        settings->SetDebrisSettings(performance);
}

void SetDebrisSettings::Describe(engine::TypeBuilder<SetDebrisSettings>& type) {
    type.Base<engine::Component>();
    type.Field("performance", &SetDebrisSettings::performance);
}

} // namespace holdvane
