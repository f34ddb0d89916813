/*
 * Fetches the car configuration when the service starts, keeps it in a static pointer for
 * Config(), and loads its records into the group of vehicle items. Without a configuration node it
 * logs a message and leaves that group unloaded.
 */
#include "garage/cars/vehicles_info.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/vehicle_info.h"
#include "progression/items/items_group.h"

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
    // The registry shares the node's records, so a car found by id is the configured one.
    std::vector<std::shared_ptr<VehicleInfo>> records;
    records.reserve(config->items.size());
    // Each pointer aims at one element but shares ownership of the whole node, so a held record
    // keeps the node alive. Adding to or removing from items afterwards could leave these pointers
    // dangling.
    for (VehicleInfo& vehicle : config->items)
        records.emplace_back(config, &vehicle);
    Velmoran::Items::ItemsGroup<VehicleInfo>::LoadItems(records);
}

} // namespace holdvane
