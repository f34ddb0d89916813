#pragma once

#include "engine/core/ordered_map.h"
#include "engine/scene/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::UI {
class Window;
}

namespace holdvane {

class GarageVehicle;

/// The garage's display cars, one per car id, each loaded from its template the first time it is needed and kept
/// until the scene goes. It knows the current car and switches the shown one. In a match, where there is no garage,
/// it hands out unplaced copies from a cache of its own, for the loot crate.
class GarageVehiclesList : public engine::Component {
public:
    /// A car's template is this folder followed by its id.
    static constexpr std::string_view VehiclesResourcesPath = "Prefabs/GarageVehicles/";

    /// The list of the loaded garage scene, initialized when found; looked up again while there is none.
    static engine::Ref<GarageVehiclesList> Instance();

    /// Once per list: the empty table and the subscriptions to the window and view events.
    void InitParams();

    /// The key (car id) of the current car, or empty.
    std::string CurrentIndex() const { return currentIndex; }
    /// Loads that car, remembers the old key in `PreviousIndex` and tells the garage manager of the new car.
    void SetCurrentIndex(const std::string& vehicleType);
    /// Null while there is no current car.
    engine::Ref<GarageVehicle> CurrentGarageVehicle();

    /// The car of that id, loaded and placed on the platform on first use; null for an empty id or one without a
    /// template.
    engine::Ref<GarageVehicle> LoadVehicle(const std::string& vehicleType);
    /// In the garage the list's car; in a match a cached unplaced copy.
    static engine::Ref<GarageVehicle> GetGarageVehicle(const std::string& vehicleType);
    /// With `force` it is loaded when needed; without, only a loaded car is found.
    engine::Ref<GarageVehicle> GetGarageVehicleOfVehicleType(const std::string& vehicleType, bool force);
    /// Hides the current car and shows that one; false, changing nothing, when it cannot be loaded.
    bool TryShowSpecificVehicle(const std::string& vehicleType);
    /// Makes a loaded car the current one without loading, hiding or showing; gives the current key.
    std::string SetIndex(const std::string& vehicleType);
    /// Each loaded car shows itself whole or as its collected chunks.
    void RefreshVisuals();
    /// Puts the loaded cars into the order of the player's sorted car list, parked and inactive; `ShowTurntableCar`
    /// brings the shown one back.
    void SortVehiclesOrder();
    /// Destroys the match's cached copies.
    static void RemoveInstantiatedVehicles();
    /// The car that the next match starts with: the first of the player's line-up, or the chosen car while the
    /// line-up holds none.
    static std::string NextMatchCar();
    /// Puts a car back on the turntable where none or another stands: outside the garage window the next match's
    /// car, in it the car that the player browsed to.
    void ShowTurntableCar();
    /// The id of the car standing on the turntable, or empty while none does.
    std::string ShownCar();
    /// Shows the car after (or before) the current one in the player's car order, wrapping round and passing over
    /// cars that have no display model.
    void ShowNext();
    void ShowPrevious();

    /// The key before the last change; screens clear it when the garage opens or closes.
    std::string PreviousIndex;

    static void Describe(engine::TypeBuilder<GarageVehiclesList>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;

    void OnWindowShown(Velmoran::UI::Window& window);
    void OnCarView();
    void OnWheelView();
    void UseCameraAnchors(bool wheelView);
    engine::Ref<GarageVehicle> FindLoaded(const std::string& vehicleType) const;
    /// The player's sorted car list, or the configured order before the first sort.
    static std::vector<std::string> BrowseOrder();
    void ShowNeighbour(int step);

    engine::OrderedMap<std::string, engine::Ref<GarageVehicle>> garageVehicles;
    std::string currentIndex;
    bool initialized = false;

    static inline engine::Ref<GarageVehiclesList> instance;
    static inline std::vector<engine::Ref<GarageVehicle>> gameplayCache;
};

} // namespace holdvane
