#pragma once

#include "engine/core/event.h"
#include "garage/widgets/wheel_data.h"
#include "progression/items/item_data_config_container.h"

#include <memory>
#include <string>

namespace holdvane {

class CarSettingsState;
class RandomizedItemData;
class WheelDataConfigNode;

/// The configurations of wheel models, under "holdvane_wheelDataConfigContainer".
class WheelsContainer : public ItemDataConfigContainer<WheelDataConfig, WheelResourceData> {
public:
    static constexpr std::string_view ConfigKey = "holdvane_wheelDataConfigContainer";
    std::string Key() const override { return std::string(ConfigKey); }
    static void Describe(engine::TypeBuilder<WheelsContainer>& type);
};

/// The configurations of hub models, under "holdvane_wheelHubDataConfigContainer".
class WheelHubsContainer : public ItemDataConfigContainer<WheelHubDataConfig, WheelHubResourceData> {
public:
    static constexpr std::string_view ConfigKey = "holdvane_wheelHubDataConfigContainer";
    std::string Key() const override { return std::string(ConfigKey); }
    static void Describe(engine::TypeBuilder<WheelHubsContainer>& type);
};

/// Where the game reaches the wheel and hub configurations and the wheel and hub items that cars wear. Cars store
/// the unique ids of their worn items; this turns them into the player's items, makes sure the default wheel and
/// hub exist in the player's inventory, and passes on the changes of worn and previewed wheels and hubs. All
/// static; the nodes are read on first use and kept for the run.
class WheelsHandler {
public:
    static WheelDataConfigNode& WheelConfig();
    static WheelsContainer& WheelContainer();
    static holdvane::WheelHubsContainer& WheelHubsContainer();

    /// Called once by the loot module as it starts; links every wheel kind to its model.
    void Init();
    static WheelsHandler* Instance() { return instance; }
    /// Forgets the nodes and the default items, for a restart of the framework.
    static void Reset();

    /// The first wheel kind of that id; null after logging.
    static std::shared_ptr<WheelData> GetWheels(const std::string& id);
    /// The unique id of the default wheel item, made in the player's inventory on the first call; "" while the
    /// container names no default model.
    static const std::string& DefaultWheelsItem();
    static const std::string& DefaultWheelHubItem();

    /// The player's item of the wheels worn by the selected car.
    static std::shared_ptr<RandomizedItemData> CurrentWheels();
    /// None when the selected car wears no hub.
    static std::shared_ptr<RandomizedItemData> CurrentWheelHubs();
    /// The player's item of the wheels previewed on the garage's car.
    static std::shared_ptr<RandomizedItemData> CurrentGarageWheels();
    static std::shared_ptr<RandomizedItemData> CurrentGarageWheelHubs();

    static void OnWheelsChanged(const std::string& wheelsID, CarSettingsState* carState) {
        WheelsChanged.Raise(wheelsID, carState);
    }
    static void OnWheelHubsChanged(const std::string& hubsID, CarSettingsState* carState) {
        WheelHubsChanged.Raise(hubsID, carState);
    }
    static void OnGarageWheelsChanged(const std::string& wheelsID, CarSettingsState* state) {
        GarageWheelsChanged.Raise(wheelsID, state);
    }
    static void OnGarageWheelHubsChagned(const std::string& hubsID, CarSettingsState* state) {
        GarageWHeelHubsChanged.Raise(hubsID, state);
    }

    /// The worn wheels of the garage's car changed, or the garage shows another car.
    static inline engine::Event<const std::string&, CarSettingsState*> GarageWheelsChanged;
    static inline engine::Event<const std::string&, CarSettingsState*> GarageWHeelHubsChanged;
    /// A car's worn or previewed wheels changed.
    static inline engine::Event<const std::string&, CarSettingsState*> WheelsChanged;
    static inline engine::Event<const std::string&, CarSettingsState*> WheelHubsChanged;

private:
    static void LinkWheelModels();
    static void ForgetAtDeinitialize();

    static inline WheelsHandler* instance = nullptr;
    static inline engine::Tracked lifetime;
    static inline std::shared_ptr<WheelDataConfigNode> wheelConfig;
    static inline std::shared_ptr<WheelsContainer> wheelContainer;
    static inline std::shared_ptr<holdvane::WheelHubsContainer> wheelHubsContainer;
    static inline std::string defaultWheels;
    static inline std::string defaultWheelHubs;
};

} // namespace holdvane
