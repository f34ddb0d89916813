/*
 * Keeps the car on show, the selected vehicle type and the saved garage configuration in step.
 * Creation subscribes to window, selection and configuration changes, then waits until the
 * application is initialized before it settles on a car; destruction removes the same
 * subscriptions. A change of selection or configuration asks the vehicle list to show that car,
 * and OnGarageVehicleChanged records the car's settings, tells the listeners and passes its wheels
 * on. The current car, the previewed item and the camera's start position are static, so they
 * outlast a single manager.
 */
#include "garage/scene/garage_manager.h"

#include "app/agents/application_initialization.h"
#include "app/states/menu_state.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/logging/log.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/garage_config.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/car_sequence_ui.h"
#include "match/gameplay_settings.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/wheels_handler.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/current_hierarchy.h"
#include "ui/service/ui_service.h"

namespace holdvane {

using Velmoran::Log;

namespace {

constexpr std::string_view GarageWindowKey = "PlayGarage";
constexpr std::string_view MainMenuWindowKey = "MainMenu";

} // namespace

// The scene search serves calls made before OnCreate has set the instance. When it finds nothing
// the result is empty, and the next call searches again.
engine::Ref<GarageManager> GarageManager::Instance() {
    if (!instance)
        instance = engine::Scenes::FindComponent<GarageManager>();
    return instance;
}

// Once set, the reference stays on its car until OnGarageVehicleChanged replaces it; a new
// selection alone does not move it. The result is null when no car is selected either.
CarSettingsState* GarageManager::CurrentCar() {
    if (!currentCar)
        currentCar = CarSettingsHandler::CurrentCar();
    return currentCar.Get();
}

// The fallback is stored, so a later change of car does not replace it. Without a selected car
// nothing is stored and the next call tries again.
std::shared_ptr<RandomizedItemData> GarageManager::CurrentPrevieItem() {
    if (!previewItem)
        if (CarSettingsState* car = CarSettingsHandler::CurrentCar())
            previewItem = car->GetCarModsItem();
    return previewItem;
}

int GarageManager::ShownWheelsTier() {
    const engine::Ref<GarageVehicle> shown = CarSettingsHandler::CurrentGarageVehicle();
    return shown ? shown->ShownWheelsTier() : -1;
}

// Stored before the event, so a handler that asks for CurrentPrevieItem gets the new item.
// SetCurrentPrevieItem stores without telling anyone. After a null item the next query falls back
// to the selected car's item.
void GarageManager::OnPreviewItemChanged(std::shared_ptr<RandomizedItemData> item) {
    previewItem = item;
    PreviewItemChanged.Raise(std::move(item));
}

void GarageManager::OnGarageEntered() {
    const auto& sequences = CarSettingsHandler::CarSequences();
    if (!sequences.empty() && sequences.front() && !sequences.front()->Cars.empty())
        CarSettingsHandler::SetCurrent(sequences.front()->Cars.front());
    if (const engine::Ref<CarSequenceUI> editor = CarSequenceUI::Instance())
        if (!editor->slots.empty() && editor->slots.front())
            editor->slots.front()->SetToCar();
    // Raised even when there was no sequence, car or editor slot to act on, and last, so handlers
    // find the selection already made.
    GarageEntered.Raise();
}

void GarageManager::OnGarageVehicleChanged(GarageVehicle* garageVehicle) {
    if (!garageVehicle)
        return;
    // A car without settings empties the reference, so CurrentCar falls back to the selected car.
    // The event is still raised then, but the wheel handlers below are not called.
    currentCar = CarSettingsHandler::GetState(garageVehicle->vehicleType);
    GarageVehicleChanged.Raise(*garageVehicle);
    // The screens' wheel preview starts from what the car wears.
    if (CarSettingsState* state = CarSettingsHandler::GetState(garageVehicle->vehicleType)) {
        WheelsHandler::OnGarageWheelsChanged(state->GetWheelsID(), state);
        WheelsHandler::OnGarageWheelHubsChagned(state->GetWheelHubsID(), state);
    }
}

void GarageManager::OnCreate() {
    // Set before anything else, because Initialized may run within this very call and its
    // listeners ask for Instance.
    instance = *this;
    if (Velmoran::UI::Hierarchy* hierarchy = Velmoran::UI::CurrentHierarchy()) {
        hierarchy->WindowWillShow.Add(this, &GarageManager::OnWindowWillShow);
        hierarchy->WindowWillHide.Add(this, &GarageManager::OnWindowWillHide);
    }
    GameplaySettings::VehicleType.ValueChanged.Add(this, &GarageManager::OnVehicleTypeChanged);
    GarageConfigDataManager::Instance().Config().CurrentGarageVehicleTypeChanged.Add(
        this, &GarageManager::OnDocumentVehicleChanged);
    // A menu opened on the garage leaves the scene's own menu buttons away.
    if (menuButons)
        menuButons->SetActive(!MenuState::showGarage);
    // Taken first: showing the current car glides the camera from here.
    if (garageCamera)
        garageCameraStartPosition = garageCamera->GetTransform().Position();
    // With the application already up there is no later event to wait for, so the work is done at
    // once. This stays the last step, since it can show a car straight away.
    if (ApplicationInitialization::IsInitialized())
        Initialized();
    else
        ApplicationInitialization::InitializedEvent.Add(this, &GarageManager::Initialized);
}

// Raises GarageManagerInitialized before choosing a car, so that owners registered through
// FollowShownCar have moved their handlers to this manager by the time the first car is announced.
void GarageManager::Initialized() {
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
    // The engine bakes no lightmaps, so slow devices have no directional lightmaps to give up here.
    GarageManagerInitialized.Raise();
    const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance();
    if (!list)
        return;
    // The list may have shown a car before those handlers were attached, so that car is announced
    // again here.
    if (engine::Ref<GarageVehicle> current = list->CurrentGarageVehicle()) {
        OnGarageVehicleChanged(current.Get());
        return;
    }
    // Until the world map exists to do so, the garage opens on the selected car, so that the menu never shows an
    // empty platform.
    std::string selected = GameplaySettings::VehicleType.Value();
    // Two fallbacks in turn: if the setting names a car that is not obtained, the handler's
    // current car is tried; if that one is not obtained either, DEFAULT_VEHICLE is shown without a
    // further check.
    if (selected.empty() || !CarSettingsHandler::IsCarObtained(selected))
        if (CarSettingsState* car = CarSettingsHandler::CurrentCar())
            selected = car->ID();
    if (selected.empty() || !CarSettingsHandler::IsCarObtained(selected))
        selected = std::string(CarSettingsHandler::DEFAULT_VEHICLE);
    list->TryShowSpecificVehicle(selected);
}

void GarageManager::OnDestroy() {
    if (Velmoran::UI::Hierarchy* hierarchy = Velmoran::UI::CurrentHierarchy()) {
        hierarchy->WindowWillShow.RemoveAll(this);
        hierarchy->WindowWillHide.RemoveAll(this);
    }
    GameplaySettings::VehicleType.ValueChanged.RemoveAll(this);
    GarageConfigDataManager::Instance().Config().CurrentGarageVehicleTypeChanged.RemoveAll(this);
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
    // A new manager may already have registered itself before the old one goes. If B has replaced
    // A, destroying A must leave B in place.
    if (instance.Get() == this)
        instance = {};
}

void GarageManager::OnWindowWillShow(Velmoran::UI::Window& window) {
    if (window.Key() == GarageWindowKey || window.Key() == MainMenuWindowKey)
        engine::RenderSettings::Current().skybox = skybox;
}

void GarageManager::OnWindowWillHide(Velmoran::UI::Window& window) {
    if (window.Key() != GarageWindowKey)
        return;
    const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance();
    const engine::Ref<GarageVehicle> current = list ? list->CurrentGarageVehicle() : engine::Ref<GarageVehicle>{};
    if (!current)
        return;
    GarageConfigDataManager& document = GarageConfigDataManager::Instance();
    // The type goes into the configuration before the save; the other way round, the previous car
    // would be written.
    document.Config().SetCurrentVehicleType(current->vehicleType);
    document.SaveGarageConfig();
}

void GarageManager::OnVehicleTypeChanged(std::string vehicleType) {
    const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance();
    if (!list)
        return;
    // Stops here when the car is already on show, so it is neither shown nor announced a second
    // time.
    if (const engine::Ref<GarageVehicle> current = list->CurrentGarageVehicle())
        if (current->vehicleType == vehicleType)
            return;
    if (list->TryShowSpecificVehicle(vehicleType)) {
        OnGarageVehicleChanged(list->CurrentGarageVehicle().Get());
        return;
    }
    Log::Warning("GarageManager: VehicleType was changed outside to \"" + vehicleType +
                 "\" - which is not present in GarageVehiclesList");
}

// Unlike OnVehicleTypeChanged, this makes no check for the same car, and it logs when there is no
// list at all, not just when the list lacks the car.
void GarageManager::OnDocumentVehicleChanged(const std::string& vehicleType) {
    const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance();
    if (list && list->TryShowSpecificVehicle(vehicleType))
        return;
    Log::Info("GarageManager: VehicleType was changed outside to \"" + vehicleType +
              "\" - which is not present in GarageVehiclesList");
}

void GarageManager::Describe(engine::TypeBuilder<GarageManager>& type) {
    type.Base<engine::Component>();
    type.Field("skybox", &GarageManager::skybox);
    // Registered as a command because the tier is worked out from the shown car on each call and
    // is not stored.
    type.Command("ShownWheelsTier", &GarageManager::ShownWheelsTier);
    type.Field("garageLight", &GarageManager::garageLight);
    type.Field("garageCamera", &GarageManager::garageCamera);
    type.Field("menuCamera", &GarageManager::menuCamera);
    type.Field("menuButons", &GarageManager::menuButons);
    type.Field("carPlatform", &GarageManager::carPlatform);
}

void GarageConfigNode::Describe(engine::TypeBuilder<GarageConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
}

} // namespace holdvane
