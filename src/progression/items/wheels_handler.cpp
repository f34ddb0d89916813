/*
 * Loads the wheel and hub configuration on first use and turns the item ids stored by cars into
 * the player's items. Each getter reads its node once and keeps it in a static until Reset, which
 * the framework's stop or the engine's closing triggers. Loading a node also books that Reset, so
 * whatever is cached has a way to be dropped. The two default items follow the same pattern, with
 * an empty id meaning that none has been made yet.
 */
#include "progression/items/wheels_handler.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/item_usage_manager.h"
#include "garage/cars/wheel_data_config_node.h"
#include "garage/scene/garage_manager.h"
#include "progression/items/randomized_item_data_base.h"

namespace holdvane {

namespace {

// Falls back to an empty node when the configuration service or the node is missing, so the
// getters can return references without a null case. The fallback is cached like a real node and
// stays until Reset.
template <class Node>
std::shared_ptr<Node> ReadNode(std::string_view key) {
    auto node = Velmoran::Core::Config ? Velmoran::Core::Config->GetConfigNode<Node>(key) : nullptr;
    return node ? node : std::make_shared<Node>();
}

/// The unique id of a default item: that model, tier 0, no entries; made in the player's inventory.
std::string MakeDefaultItem(RandomizedItemTypes type, const std::string& modelID) {
    const std::string uniqueID = RandomizedItemDataBase::GenerateItemUniqueID(type, modelID, 0, {});
    const auto item = RandomizedItemDataBase::GetItem(uniqueID, true);
    // The id is taken from the item that was actually made; a failure gives "", which the callers
    // read as not made yet.
    return item ? item->ItemUniqueID() : std::string();
}

std::shared_ptr<RandomizedItemData> PlayerItem(const std::string& uniqueID) {
    return RandomizedItemDataBase::GetItem(uniqueID, false);
}

} // namespace

void WheelsContainer::Describe(engine::TypeBuilder<WheelsContainer>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("DefaultConfig", &WheelsContainer::DefaultConfig);
    type.Field("DefaultItem", &WheelsContainer::DefaultItem);
    type.Field("references", &WheelsContainer::references);
}

void WheelHubsContainer::Describe(engine::TypeBuilder<holdvane::WheelHubsContainer>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("DefaultConfig", &holdvane::WheelHubsContainer::DefaultConfig);
    type.Field("DefaultItem", &holdvane::WheelHubsContainer::DefaultItem);
    type.Field("references", &holdvane::WheelHubsContainer::references);
}

void WheelsHandler::ForgetAtDeinitialize() {
    // The nodes and the default items belong to this run of the framework, which also ends when the engine closes
    // and the services are forgotten without a stop (`Core::Reset`): a default item remembered past it would never
    // be made for the next run's player.
    Velmoran::Core::WillDeinitialize.RemoveAll(&lifetime);
    // Three getters come through here, so the old subscription is removed first and one remains
    // however many nodes are loaded.
    Velmoran::Core::WillDeinitialize.Add(&lifetime, [] { Reset(); });
    // A function-local static is initialized once, so the closing handler is added a single time
    // for the whole process, across restarts of the framework.
    static const bool followsClosing = (engine::Engine::Closing.AddStatic(&Reset), true);
    (void)followsClosing;
}

WheelDataConfigNode& WheelsHandler::WheelConfig() {
    if (!wheelConfig) {
        ForgetAtDeinitialize();
        // The node must be stored before the linking, because LinkWheelModels works on the static
        // pointer.
        wheelConfig = ReadNode<WheelDataConfigNode>(WheelDataConfigNode::ConfigKey);
        LinkWheelModels();
    }
    return *wheelConfig;
}

WheelsContainer& WheelsHandler::WheelContainer() {
    if (!wheelContainer) {
        ForgetAtDeinitialize();
        wheelContainer = ReadNode<WheelsContainer>(WheelsContainer::ConfigKey);
    }
    return *wheelContainer;
}

holdvane::WheelHubsContainer& WheelsHandler::WheelHubsContainer() {
    if (!wheelHubsContainer) {
        ForgetAtDeinitialize();
        // Inside this class the plain name means the member function, so the type needs its
        // namespace.
        wheelHubsContainer = ReadNode<holdvane::WheelHubsContainer>(holdvane::WheelHubsContainer::ConfigKey);
    }
    return *wheelHubsContainer;
}

void WheelsHandler::Init() {
    instance = this;
    WheelConfig();
}

// Clearing the default ids matters as much as dropping the nodes: a non-empty id would keep the
// getters from making the item again.
void WheelsHandler::Reset() {
    instance = nullptr;
    wheelConfig.reset();
    wheelContainer.reset();
    wheelHubsContainer.reset();
    defaultWheels.clear();
    defaultWheelHubs.clear();
}

void WheelsHandler::LinkWheelModels() {
    // Goes through WheelContainer(), which loads the models' node if nobody has asked for it yet.
    for (const auto& wheel : wheelConfig->wheelData)
        if (wheel)
            wheel->modelData = WheelContainer().GetFirstItemWithIDFromAnyContainer(wheel->MeshID);
}

std::shared_ptr<WheelData> WheelsHandler::GetWheels(const std::string& id) {
    for (const auto& wheel : WheelConfig().wheelData)
        if (wheel && wheel->ID == id)
            return wheel;
    engine::LogError("Wheels not found, ID: {}", id);
    return nullptr;
}

// Returns a reference to the cached id, which Reset empties; a caller that needs it longer must
// copy it. While no default model is configured or the item could not be made, the id stays empty
// and the next call tries again.
const std::string& WheelsHandler::DefaultWheelsItem() {
    if (defaultWheels.empty())
        if (const auto model = WheelContainer().GetDefaultItem(); model && !model->ID.empty()) {
            defaultWheels = MakeDefaultItem(RandomizedItemTypes::Wheel, model->ID);
            // Any number of cars wear the default items at once.
            ItemUsageManager::SetDefaults(defaultWheels, defaultWheelHubs);
        }
    return defaultWheels;
}

const std::string& WheelsHandler::DefaultWheelHubItem() {
    if (defaultWheelHubs.empty())
        if (const auto model = WheelHubsContainer().GetDefaultItem(); model && !model->ID.empty()) {
            defaultWheelHubs = MakeDefaultItem(RandomizedItemTypes::WheelHub, model->ID);
            // Both ids are passed each time, as either may be made first. If the wheels came
            // first, the earlier call passed their id with an empty hub id, and this one completes
            // the pair.
            ItemUsageManager::SetDefaults(defaultWheels, defaultWheelHubs);
        }
    return defaultWheelHubs;
}

std::shared_ptr<RandomizedItemData> WheelsHandler::CurrentWheels() {
    const CarSettingsState* car = CarSettingsHandler::CurrentCar();
    return car ? PlayerItem(car->GetWheelsID()) : nullptr;
}

std::shared_ptr<RandomizedItemData> WheelsHandler::CurrentWheelHubs() {
    const CarSettingsState* car = CarSettingsHandler::CurrentCar();
    // A car may go without a hub, so an empty id means none and is not looked up.
    return car && !car->GetWheelHubsID().empty() ? PlayerItem(car->GetWheelHubsID()) : nullptr;
}

// Reads the preview id of the garage's car, whereas CurrentWheels reads the worn id of the
// selected car.
std::shared_ptr<RandomizedItemData> WheelsHandler::CurrentGarageWheels() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    return car ? PlayerItem(car->GetPreviewWheelsID()) : nullptr;
}

std::shared_ptr<RandomizedItemData> WheelsHandler::CurrentGarageWheelHubs() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    return car && !car->GetPreviewWheelHubsID().empty() ? PlayerItem(car->GetPreviewWheelHubsID()) : nullptr;
}

} // namespace holdvane
