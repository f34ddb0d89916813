#include "match/gameplay_settings.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"

namespace holdvane {

using namespace Velmoran;

namespace {

template <class T>
std::shared_ptr<SmartProperty<T>> Bind(std::shared_ptr<SmartProperty<T>>& held, const std::string& key,
                                       T defaultValue) {
    // A value made before the player's data was up is bound as soon as it is.
    const bool detached = !held || held.use_count() == 1;
    if (held && !detached)
        return held;
    if (Core::Data) {
        const std::string cloud = Core::Data->DefaultCloudContainerKey();
        const auto container = IDataService::ContainerKey(cloud.empty() ? Core::Data->DefaultContainerKey() : cloud);
        if (auto stored = Core::Data->GetProperty<T>(key, defaultValue, container))
            return held = stored;
    }
    if (!held)
        held = std::make_shared<SmartProperty<T>>(defaultValue);
    return held;
}

} // namespace

SmartProperty<std::string>& GameplaySettings::VehicleType() {
    return *Bind<std::string>(vehicleType, "vehicleType", "");
}

SmartProperty<GameplayType>& GameplaySettings::Gameplay() {
    return *Bind(gameplayType, "gameplayType", GameplayType::Singleplayer);
}

void GameplaySettings::Reset() {
    vehicleType.reset();
    gameplayType.reset();
}

} // namespace holdvane
