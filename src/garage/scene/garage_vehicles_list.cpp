/*
 * Keeps one live display car per id, made from its template on first request, and decides which of
 * them the garage shows. LoadVehicle fills garageVehicles, SetCurrentIndex records the choice and
 * tells the garage manager, and TryShowSpecificVehicle joins the two with the hiding and showing
 * of the cars. Stepping, window events and the turntable all end in that path or in a plain Show
 * of the current car. During gameplay GetGarageVehicle uses a separate cache, gameplayCache, which
 * RemoveInstantiatedVehicles empties.
 */
#include "garage/scene/garage_vehicles_list.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/garage_config.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/screens/car_upgrade_ui.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/current_hierarchy.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane {

using engine::Ref;

namespace {

constexpr std::string_view GarageWindowKey = "PlayGarage";
constexpr std::string_view MainMenuWindowKey = "MainMenu";

/// A live copy of the car's template, or null when there is no template or no display car on it.
Ref<GarageVehicle> CreateFromTemplate(const std::string& vehicleType) {
    const std::string path = std::string(GarageVehiclesList::VehiclesResourcesPath) + vehicleType;
    const Ref<engine::SceneObject> original = engine::Resources::LoadTemplate(path);
    if (!original)
        return {};
    engine::SceneObject& copy = engine::Instantiate(*original);
    Ref<GarageVehicle> vehicle = copy.GetComponent<GarageVehicle>();
    // A copy without the display component is of no use to the callers, so it is destroyed rather
    // than left in the scene; the returned reference is then null.
    if (!vehicle)
        engine::Destroy(Ref<engine::SceneObject>(copy));
    return vehicle;
}

} // namespace

// A caller may ask before OnCreate has run, so the list is looked up in the scene and initialized
// here. Null when the scene has none, in which case the next call searches again.
Ref<GarageVehiclesList> GarageVehiclesList::Instance() {
    if (!instance) {
        instance = engine::Scenes::FindComponent<GarageVehiclesList>();
        if (instance)
            instance->InitParams();
    }
    return instance;
}

// Reached from both Instance and OnCreate, in either order. The flag lets the body run once; a
// second pass would drop the loaded cars and subscribe the handlers twice.
void GarageVehiclesList::InitParams() {
    if (initialized)
        return;
    initialized = true;
    garageVehicles.clear();
    if (Velmoran::UI::Hierarchy* hierarchy = Velmoran::UI::CurrentHierarchy())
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
    if (Velmoran::UI::Hierarchy* hierarchy = Velmoran::UI::CurrentHierarchy())
        hierarchy->WindowShown.RemoveAll(this);
    CarUpgradeUI::OnWheelView.RemoveAll(this);
    CarUpgradeUI::OnCarView.RemoveAll(this);
    // Another list may hold the instance, since OnCreate does not replace one already set; only
    // the holder clears it.
    if (instance.Get() == this)
        instance = {};
}

// The index changes even when the car has no template, and the manager is then handed null.
// Choosing "b" after "a" leaves "a" in PreviousIndex; choosing "b" once more makes both "b".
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

// A failed load is not stored, so a later request tries the template again. An entry whose
// reference is empty counts as not loaded, and insert_or_assign then replaces it.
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
    // Parked until shown: only the shown car stands on the platform, so that a car loaded for a look at its
    // sprite, its chunks or a comparison is not drawn over it.
    vehicle->Object().SetActive(false);
    garageVehicles.insert_or_assign(vehicleType, vehicle);
    return vehicle;
}

Ref<GarageVehicle> GarageVehiclesList::GetGarageVehicle(const std::string& vehicleType) {
    if (!LevelLoader::IsGameplayState()) {
        const Ref<GarageVehiclesList> list = Instance();
        return list ? list->LoadVehicle(vehicleType) : Ref<GarageVehicle>{};
    }
    // Cars of a match are matched by the id on the component, not by the id requested, and empty
    // entries are passed over. Unlike LoadVehicle, this path neither places the car on the
    // platform nor switches it off.
    for (const Ref<GarageVehicle>& cached : gameplayCache)
        if (cached && cached->vehicleType == vehicleType)
            return cached;
    Ref<GarageVehicle> vehicle = CreateFromTemplate(vehicleType);
    gameplayCache.push_back(vehicle);
    return vehicle;
}

// With force the car is created if needed; without it the answer comes from the loaded cars alone,
// and null means not loaded yet.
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
        // The id is copied because key refers into garageVehicles, and the calls below can insert
        // there. The outgoing car is hidden before SetCurrentIndex, as CurrentGarageVehicle would
        // otherwise already give the new one.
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
    // The keys are gathered first, since SetCurrentIndex can insert into the map being walked.
    // With no loaded match the index stays as it was and is returned unchanged.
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
    const std::vector<std::string> order = BrowseOrder();
    int position = 0;
    for (const std::string& id : order) {
        // Cars not loaded take no position: for the order A, B, C with B missing, A gets sibling
        // index 0 and C gets 1. The current car is switched off like the others, so it has to be
        // shown again afterwards.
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

std::vector<std::string> GarageVehiclesList::BrowseOrder() {
    // Before the first sort the configured order of the car states stands in for it.
    if (const auto& sorted = CarSettingsHandler::SortedCarsList())
        return *sorted;
    std::vector<std::string> order;
    for (const auto& state : CarSettingsHandler::CarStates())
        if (state)
            order.push_back(state->ID());
    return order;
}

void GarageVehiclesList::ShowNeighbour(int step) {
    const std::vector<std::string> order = BrowseOrder();
    const int count = static_cast<int>(order.size());
    if (count == 0)
        return;
    const Ref<GarageVehicle> current = CurrentGarageVehicle();
    const auto at = current ? std::ranges::find(order, current->vehicleType) : order.end();
    // From no current car, or one outside the order, the first step lands on the first car.
    int index = at == order.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - order.begin());
    // Cars without a display model are passed over; a full turn back to the start shows nothing new.
    for (int tried = 0; tried < count; ++tried) {
        // The second remainder keeps the index in range for negative steps, as % keeps the sign in
        // C++. With five cars, stepping back from 0 gives -1, then 4; stepping forward from 4
        // gives 0.
        index = ((index + step) % count + count) % count;
        const std::string& id = order[static_cast<std::size_t>(index)];
        if (current && id == current->vehicleType)
            return;
        if (TryShowSpecificVehicle(id)) {
            // The garage's screens follow the car on show through the garage document, as they do for the car row.
            GarageConfigDataManager::Instance().Config().SetCurrentVehicleType(id);
            return;
        }
    }
}

std::string GarageVehiclesList::NextMatchCar() {
    if (const auto sequence = CarSettingsHandler::GetCarSequence(GameRules::DefaultSequenceID))
        if (!sequence->Cars.empty() && !sequence->Cars.front().empty())
            return sequence->Cars.front();
    return GameplaySettings::VehicleType.Value();
}

// A visible garage window keeps the browsed car; otherwise the car of the next match is shown. The
// garage document is not changed here, so the player's selection there survives a visit to the
// main menu.
void GarageVehiclesList::ShowTurntableCar() {
    const Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    const Velmoran::UI::Window* garage = ui ? ui->GetWindow(GarageWindowKey) : nullptr;
    std::string car = NextMatchCar();
    if (garage && garage->IsVisible())
        car = currentIndex;
    if (car.empty() || ShownCar() == car)
        return;
    // The car is already current but switched off, so showing it is enough; going through
    // SetCurrentIndex would overwrite PreviousIndex with the same id.
    if (currentIndex == car) {
        if (const Ref<GarageVehicle> current = CurrentGarageVehicle())
            current->Show();
        return;
    }
    TryShowSpecificVehicle(car);
}

std::string GarageVehiclesList::ShownCar() {
    const Ref<GarageVehicle> current = CurrentGarageVehicle();
    return current && current->Object().ActiveInHierarchy() ? current->vehicleType : std::string();
}

void GarageVehiclesList::ShowNext() {
    ShowNeighbour(1);
}

void GarageVehiclesList::ShowPrevious() {
    ShowNeighbour(-1);
}

void GarageVehiclesList::OnWindowShown(Velmoran::UI::Window& window) {
    if (window.Key() == MainMenuWindowKey) {
        ShowTurntableCar();
        return;
    }
    if (window.Key() != GarageWindowKey)
        return;
    RefreshVisuals();
    if (const std::string shown = GarageConfigDataManager::Instance().Config().CurrentVehicleType(); !shown.empty())
        TryShowSpecificVehicle(shown);
    // Runs whether or not the document's car could be shown, so an empty id or a missing template
    // still leaves the current car on show.
    if (const Ref<GarageVehicle> current = CurrentGarageVehicle())
        current->Show();
}

void GarageVehiclesList::OnCarView() {
    UseCameraAnchors(false);
}

void GarageVehiclesList::OnWheelView() {
    UseCameraAnchors(true);
}

// The anchor and its start position change as a pair, on the loaded cars that are not current as
// well, so browsing to one of them keeps the chosen view. The closing Show moves the camera to
// suit.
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
    type.Command("ShownCar", &GarageVehiclesList::ShownCar);
    type.Command("NextMatchCar", &GarageVehiclesList::NextMatchCar);
    type.Command("ShowNext", &GarageVehiclesList::ShowNext);
    type.Command("ShowPrevious", &GarageVehiclesList::ShowPrevious);
}

} // namespace holdvane
