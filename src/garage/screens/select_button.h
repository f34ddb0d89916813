#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/widgets/garage_item_identifiers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class CarSettingsState;
class CarSequenceSlot;
class GarageVehicle;
class RandomizedItemData;
class ScrollRectSnap;

/// The garage's main action of a view. The car kind puts the shown car into the current sequence slot ("Select"),
/// or, when the sequence holds it already, has it change places with that slot's car ("Swap"). The wheels and hubs
/// kinds fit the previewed item on the shown car; an item another car wears is exchanged with the shown car's. The
/// latter two also carry their view's tab, dimmed while the shown car cannot be fitted.
class SelectButton : public engine::Component {
public:
    void SetCar();
    void RemoveFromSlot();
    void SetWheels();
    void SetWheelHubs();
    void SetSelectedCar() { ChangeSelection(); }
    void ShowButton();
    void HideButton();
    void ChangeSelection();
    void SetButtons(GarageVehicle* vehicle);
    void FillSlots(const std::shared_ptr<RandomizedItemData>& item);
    void FillEmpty();
    static void OnEnchantmentsStateChanged(CarUpgradeUI::View type, std::shared_ptr<RandomizedItemData> item) {
        EnchantmentsStateChanged.Raise(type, std::move(item));
    }

    bool IsSwap() const { return swap; }

    /// The upgrade screen, fetched by the first button that finds none yet.
    static inline engine::Ref<CarUpgradeUI> window;
    static inline engine::Event<CarUpgradeUI::View> Show, Hide;
    static inline engine::Event<CarUpgradeUI::View, std::shared_ptr<RandomizedItemData>> EnchantmentsStateChanged;

    CarUpgradeUI::View type = CarUpgradeUI::View::CarView;
    engine::Ref<ScrollRectSnap> scrollRect;
    engine::Ref<engine::Image> mainIcon, tier;
    std::vector<GarageItemSlot> slots;
    engine::Ref<Velmoran::UI::Label> label;
    engine::Ref<engine::Button> viewButton;
    engine::Ref<engine::SceneObject> slotsAnchor;
    engine::Ref<engine::Image> leftPartIco, leftPartBck;
    std::vector<engine::Ref<engine::Image>> decors;
    engine::Color activeColor = engine::Color::white;
    engine::Color deactivatedColor = engine::Color::white;
    std::string localeSelect = "mButton_Select";
    std::string localeSwap = "mButton_Swap";

    static void Describe(engine::TypeBuilder<SelectButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnViewChanged(CarUpgradeUI::View view);
    void OnGarageVehicleChanged(GarageVehicle& vehicle);
    void OnFollowedCarChanged();
    void Follow(CarSettingsState* state);
    void SetSelectedWheels();
    void SetSelectedWheelHubs();
    bool ShownIsSelected() const;
    void SetLabel(const std::string& key);

    engine::Ref<CarSettingsState> car;
    bool swap = false;
    bool previousState = false;
    bool started = false;
};

/// Shown while its view's carousel has moved away from what is in use; pressed, it brings the carousel back to the
/// selected car, or to the wheels or hubs the shown car wears.
class CurrentButton : public engine::Component {
public:
    void GoToCurrent();
    void FollowSelectedCar();
    void FollowSelectedWheels();
    void FollowSelectedWheelHubs();

    CarUpgradeUI::View type = CarUpgradeUI::View::CarView;
    engine::Ref<ScrollRectSnap> rectSnap;

    static void Describe(engine::TypeBuilder<CurrentButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void SetVisible(bool visible);
    std::function<void()> followCurrent;
};

} // namespace holdvane
