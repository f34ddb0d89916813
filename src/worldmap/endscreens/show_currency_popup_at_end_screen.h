#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine
namespace Velmoran::UI {
class Window;
}

namespace holdvane {

class VehicleParam;

/// Ties the older result window to the menus that offer a garage car for coins: while the result shows, buying the
/// offered car opens a congratulation window with that car, and when the result hides every such menu closes. It
/// also keeps the game's vehicle order, the configured vehicles in configuration order.
class ShowCurrencyPopupAtEndScreen : public engine::Component {
public:
    static constexpr std::string_view EndScreenKey = "VoxelEndScreenWindow";

    /// Built on first read and kept for the run.
    static const std::vector<std::string>& VehicleTypesOrder();
    /// The vehicle after `currentVehicle` in the order; false for the last one or one outside the order.
    static bool TryGetNextVehicle(const std::string& currentVehicle, std::string& nextVehicle);
    static bool TryGetNextVehicle(const std::vector<std::string>& order, const std::string& currentVehicle,
                                  std::string& nextVehicle);
    /// The last position whose vehicle is bought; 0 when none is.
    static int LatestUnlockedVehicleIndex();
    static int LatestUnlockedVehicleIndex(const std::vector<std::string>& order);

    /// The garage takes the vehicle that the player's data names.
    void Continue();
    /// Shows the congratulation window with the bought car's picture.
    void Congratulate(const std::string& vehicle);
    bool ResultOpen() const { return resultOpen; }

    engine::Ref<Velmoran::UI::Window> congratulationsCurrencyPurchase;
    engine::Ref<engine::SceneObject> congratulationsCurrencyPurchaseImagesParent;
    engine::Ref<VehicleParam> congratulationsCurrencyPurchaseSetGarageVehicleType;

    static void Describe(engine::TypeBuilder<ShowCurrencyPopupAtEndScreen>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void Opening();
    void Closing();
    void SpecificGarageVehicleBought();

    engine::Ref<Velmoran::UI::Window> endScreenWindow;
    bool resultOpen = false;
    static inline std::vector<std::string> vehicleTypesOrder;
    static inline bool orderBuilt = false;
};

} // namespace holdvane
