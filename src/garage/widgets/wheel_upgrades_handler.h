#pragma once

#include "foundation/modules/delayed_core_module.h"

#include <memory>
#include <string>
#include <string_view>

namespace holdvane {

class CarSettingsState;
class WheelUpgradesSettings;
enum class WheelUpgradeType;

/// Follows the wheels of the garage's car, so that the tyre screens know whose stages they show, and finds the
/// upgrade stages of the player's wheel items.
class WheelUpgradesHandler : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view GripCurrencyID = "WheelUpgrades_Grip";
    static constexpr std::string_view HealCurrencyID = "WheelUpgrades_Healing";
    static constexpr std::string_view JumpCurrencyID = "WheelUpgrades_Jumping";

    void Initialize() override;
    void Deinitialize() override;

    /// "" for a type outside the three.
    static std::string GetStatCurrencyID(WheelUpgradeType type);
    /// The stages of the player's wheel item of that unique id; none when the player holds no such wheel item.
    static std::shared_ptr<WheelUpgradesSettings> GetState(const std::string& ID);
    /// The stages of the wheels previewed on the garage's car.
    static std::shared_ptr<WheelUpgradesSettings> CurrentGarageWheels();
    /// The stages of the wheels worn by the garage's car, as of its last wheel change.
    static std::shared_ptr<WheelUpgradesSettings> CurrentWheels() { return currentWheels; }

    static void Describe(engine::TypeBuilder<WheelUpgradesHandler>& type);

private:
    static CarSettingsState* GarageCar();
    void OnWheelsChanged();
    void OnSelectedCarChanged(CarSettingsState* car);

    static inline std::shared_ptr<WheelUpgradesSettings> currentWheels;
    engine::Ref<CarSettingsState> lastCar;
};

} // namespace holdvane
