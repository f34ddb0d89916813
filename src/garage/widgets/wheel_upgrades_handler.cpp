/*
 * Resolves wheel item ids to their upgrade settings and remembers those of the garage car's worn
 * wheels. Initialize reads them once and subscribes to the car's WheelsChanged, which reads them
 * again, and to SelectedCarChanged, which moves the first subscription to the new car. lastCar
 * records which car carries that subscription, so it has to change together with it.
 */
#include "garage/widgets/wheel_upgrades_handler.h"

#include "engine/reflect/type_builder.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/widgets/wheel_upgrades_settings.h"
#include "progression/items/randomized_item_data_base.h"

namespace holdvane {

void WheelUpgradesHandler::Describe(engine::TypeBuilder<WheelUpgradesHandler>& type) {
    type.Name("Holdvane.WheelUpgradesHandler");
    type.Base<Velmoran::DelayedCoreModule>();
    type.Attribute(Velmoran::InitializeAfterServices{{"Holdvane.CarSettingsHandler"}});
}

CarSettingsState* WheelUpgradesHandler::GarageCar() {
    return GarageManager::CurrentCar();
}

void WheelUpgradesHandler::Initialize() {
    // While DelayInit() returns true nothing is read or subscribed.
    if (DelayInit())
        return;
    CarSettingsState* car = GarageCar();
    currentWheels = car ? GetState(car->GetWheelsID()) : nullptr;
    lastCar = car;
    if (car)
        car->WheelsChanged.Add(this, &WheelUpgradesHandler::OnWheelsChanged);
    CarSettingsHandler::SelectedCarChanged.Add(this, &WheelUpgradesHandler::OnSelectedCarChanged);
    SetIsInitialized(true);
}

void WheelUpgradesHandler::Deinitialize() {
    // The subscription is removed through lastCar, not GarageCar(), because the garage may show
    // another car by now.
    if (lastCar)
        lastCar->WheelsChanged.RemoveAll(this);
    CarSettingsHandler::SelectedCarChanged.RemoveAll(this);
    lastCar = nullptr;
    currentWheels.reset();
    SetIsInitialized(false);
}

void WheelUpgradesHandler::OnWheelsChanged() {
    CarSettingsState* car = GarageCar();
    currentWheels = car ? GetState(car->GetWheelsID()) : nullptr;
}

void WheelUpgradesHandler::OnSelectedCarChanged(CarSettingsState* car) {
    // Leaving the old car first keeps its later wheel changes from reaching OnWheelsChanged.
    if (lastCar)
        lastCar->WheelsChanged.RemoveAll(this);
    lastCar = car;
    if (car)
        car->WheelsChanged.Add(this, &WheelUpgradesHandler::OnWheelsChanged);
}

std::string WheelUpgradesHandler::GetStatCurrencyID(WheelUpgradeType type) {
    switch (type) {
    case WheelUpgradeType::Grip: return std::string(GripCurrencyID);
    case WheelUpgradeType::Heal: return std::string(HealCurrencyID);
    case WheelUpgradeType::Jump: return std::string(JumpCurrencyID);
    }
    return {};
}

std::shared_ptr<WheelUpgradesSettings> WheelUpgradesHandler::GetState(const std::string& ID) {
    if (ID.empty())
        return nullptr;
    // An id that belongs to another kind of item fails the cast and gives null, just like an
    // unknown one.
    const auto wheels = std::dynamic_pointer_cast<RandomizedWheelData>(RandomizedItemDataBase::GetItem(ID, false));
    return wheels ? wheels->UpgradeSettings() : nullptr;
}

std::shared_ptr<WheelUpgradesSettings> WheelUpgradesHandler::CurrentGarageWheels() {
    const CarSettingsState* car = GarageCar();
    // Looked up anew at each call, from the previewed id instead of the worn one.
    return car ? GetState(car->GetPreviewWheelsID()) : nullptr;
}

} // namespace holdvane
