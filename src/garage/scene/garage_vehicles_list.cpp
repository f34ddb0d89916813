#include "garage/scene/garage_vehicles_list.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/garage_config.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/screens/car_upgrade_ui.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

namespace holdvane {

using engine::Ref;

namespace {

constexpr std::string_view GarageWindowKey = "PlayGarage";

Velmoran::UI::Hierarchy* WindowHierarchy() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetHierarchy() : nullptr;
}

/// A live copy of the car's template, or null when there is no template or no display car on it.
Ref<GarageVehicle> CreateFromTemplate(const std::string& vehicleType) {
    const std::string path = std::string(GarageVehiclesList::VehiclesResourcesPath) + vehicleType;
    const Ref<engine::SceneObject> original = engine::Resources::LoadTemplate(path);
    if (!original)
        return {};
    engine::SceneObject& copy = engine::Instantiate(*original);
    Ref<GarageVehicle> vehicle = copy.GetComponent<GarageVehicle>();
    if (!vehicle)
        engine::Destroy(Ref<engine::SceneObject>(copy));
    return vehicle;
}

} // namespace

Ref<GarageVehiclesList> GarageVehiclesList::Instance() {
    if (!instance) {
        instance = engine::Scenes::FindComponent<GarageVehiclesList>();
        if (instance)
            instance->InitParams();
    }
    return instance;
}

void GarageVehiclesList::InitParams() {
    if (initialized)
        return;
    initialized = true;
    garageVehicles.clear();
    if (Velmoran::UI::Hierarchy* hierarchy = WindowHierarchy())
        hierarchy->WindowShown.Add(this, &GarageVehiclesList::OnWindowShown);
    CarUpgradeUI::OnWheelView.Add(this, &GarageVehiclesList::OnWheelView);
    CarUpgradeUI::OnCarView.Add(this, &GarageVehiclesList::OnCarView);
}

void GarageVehiclesList::OnCreate() {
    if (!instance)
        instance = *this;
    InitParams();
}

void GarageVehiclesList::OnDestroy() {
    if (Velmoran::UI::Hierarchy* hierarchy = WindowHierarchy())
        hierarchy->WindowShown.RemoveAll(this);
    CarUpgradeUI::OnWheelView.RemoveAll(this);
    CarUpgradeUI::OnCarView.RemoveAll(this);
    if (instance.Get() == this)
        instance = {};
}

void GarageVehiclesList::SetCurrentIndex(const std::string& vehicleType) {
    LoadVehicle(vehicleType);
    PreviousIndex = std::exchange(currentIndex, vehicleType);
    if (const Ref<GarageManager> manager = GarageManager::Instance())
        manager->OnGarageVehicleChanged(GetGarageVehicle(vehicleType).Get());
}

Ref<GarageVehicle> GarageVehiclesList::CurrentGarageVehicle() {
    if (currentIndex.empty())
        return {};
    return LoadVehicle(currentIndex);
}

Ref<GarageVehicle> GarageVehiclesList::LoadVehicle(const std::string& vehicleType) {
    if (vehicleType.empty())
        return {};
    if (const Ref<GarageVehicle>* loaded = garageVehicles.TryGet(vehicleType))
        if (*loaded)
            return *loaded;
    Ref<GarageVehicle> vehicle = CreateFromTemplate(vehicleType);
    if (!vehicle)
        return {};
    vehicle->SetOnPlatform();
    vehicle->Object().SetActive(true);
    garageVehicles.insert_or_assign(vehicleType, vehicle);
    return vehicle;
}

Ref<GarageVehicle> GarageVehiclesList::GetGarageVehicle(const std::string& vehicleType) {
    if (!LevelLoader::IsGameplayState()) {
        const Ref<GarageVehiclesList> list = Instance();
        return list ? list->LoadVehicle(vehicleType) : Ref<GarageVehicle>{};
    }
    for (const Ref<GarageVehicle>& cached : gameplayCache)
        if (cached && cached->vehicleType == vehicleType)
            return cached;
    Ref<GarageVehicle> vehicle = CreateFromTemplate(vehicleType);
    gameplayCache.push_back(vehicle);
    return vehicle;
}

Ref<GarageVehicle> GarageVehiclesList::GetGarageVehicleOfVehicleType(const std::string& vehicleType, bool force) {
    return force ? LoadVehicle(vehicleType) : FindLoaded(vehicleType);
}

Ref<GarageVehicle> GarageVehiclesList::FindLoaded(const std::string& vehicleType) const {
    for (const auto& [key, vehicle] : garageVehicles)
        if (vehicle && vehicle->vehicleType == vehicleType)
            return vehicle;
    return {};
}

bool GarageVehiclesList::TryShowSpecificVehicle(const std::string& vehicleType) {
    LoadVehicle(vehicleType);
    for (const auto& [key, vehicle] : garageVehicles) {
        if (!vehicle || vehicle->vehicleType != vehicleType)
            continue;
        const std::string found = key;
        if (const Ref<GarageVehicle> current = CurrentGarageVehicle())
            current->Hide();
        SetCurrentIndex(found);
        if (const Ref<GarageVehicle> current = CurrentGarageVehicle())
            current->Show();
        return true;
    }
    return false;
}

std::string GarageVehiclesList::SetIndex(const std::string& vehicleType) {
    std::vector<std::string> keys;
    for (const auto& [key, vehicle] : garageVehicles)
        if (vehicle && vehicle->vehicleType == vehicleType)
            keys.push_back(key);
    for (const std::string& key : keys)
        SetCurrentIndex(key);
    return currentIndex;
}

void GarageVehiclesList::RefreshVisuals() {
    for (const auto& [key, vehicle] : garageVehicles)
        if (vehicle)
            vehicle->RefreshVisual(false);
}

void GarageVehiclesList::SortVehiclesOrder() {
    // Before the first sort the configured order of the car states stands in for it.
    std::vector<std::string> order;
    if (const auto& sorted = CarSettingsHandler::SortedCarsList())
        order = *sorted;
    else
        for (const auto& state : CarSettingsHandler::CarStates())
            order.push_back(state->ID());
    int position = 0;
    for (const std::string& id : order) {
        const Ref<GarageVehicle> vehicle = FindLoaded(id);
        if (!vehicle)
            continue;
        engine::Transform& transform = vehicle->GetTransform();
        transform.SetSiblingIndex(position++);
        transform.SetLocalPosition(GarageVehicle::defaultVehicleWorldPosition);
        vehicle->Object().SetActive(false);
    }
}

void GarageVehiclesList::RemoveInstantiatedVehicles() {
    for (const Ref<GarageVehicle>& cached : gameplayCache)
        if (cached)
            engine::DestroyImmediately(Ref<engine::SceneObject>(cached->Object()));
    gameplayCache.clear();
}

void GarageVehiclesList::ShowNext() {
    Velmoran::Log::Error("SHOW NEXT");
}

void GarageVehiclesList::ShowPrevious() {
    Velmoran::Log::Error("SHOW ShowPrevious");
}

void GarageVehiclesList::OnWindowShown(Velmoran::UI::Window& window) {
    if (window.Key() != GarageWindowKey)
        return;
    RefreshVisuals();
    if (const std::string shown = GarageConfigDataManager::Instance().Config().CurrentVehicleType(); !shown.empty())
        TryShowSpecificVehicle(shown);
    if (const Ref<GarageVehicle> current = CurrentGarageVehicle())
        current->Show();
}

void GarageVehiclesList::OnCarView() {
    UseCameraAnchors(false);
}

void GarageVehiclesList::OnWheelView() {
    UseCameraAnchors(true);
}

void GarageVehiclesList::UseCameraAnchors(bool wheelView) {
    for (const auto& [key, vehicle] : garageVehicles) {
        if (!vehicle)
            continue;
        vehicle->cameraAnchor = wheelView ? vehicle->wheelCameraAnchor : vehicle->carCameraAnchor;
        vehicle->anchorStartPos = wheelView ? vehicle->wheelAnchorStartPos : vehicle->carAnchorStartPos;
    }
    if (const Ref<GarageVehicle> current = CurrentGarageVehicle())
        current->Show();
}

void GarageVehiclesList::Describe(engine::TypeBuilder<GarageVehiclesList>& type) {
    type.Base<engine::Component>();
    type.Command("CurrentIndex", &GarageVehiclesList::CurrentIndex);
    type.Command("ShowNext", &GarageVehiclesList::ShowNext);
    type.Command("ShowPrevious", &GarageVehiclesList::ShowPrevious);
}

} // namespace holdvane
