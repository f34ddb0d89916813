#include "garage/cars/vehicles_info.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/vehicle_info.h"

namespace holdvane {

using namespace Velmoran;

void VehiclesInfo::Describe(engine::TypeBuilder<VehiclesInfo>& type) {
    type.Name("Holdvane.VehiclesInfo");
    type.Base<CoreService>();
}

void VehiclesInfo::OnInitialize() {
    config =
        Core::Config ? Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey) : nullptr;
    if (!config) {
        Log::Info("Deserialization error");
        return;
    }
    // TODO(loot): enter the records into the item registry of vehicles (ItemsGroup<VehicleInfo>.LoadItems).
}

} // namespace holdvane
