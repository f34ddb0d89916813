#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class CarSequenceSlot;
class CarStatUpgradePanel;
class EnchantmentManager;
class GarageVehicle;
class HubsRectSnap;
class RandomizedItemCounterLabel;
class RandomizedItemData;
class TireStatUpgradePanel;
class TireUpgradeUI;
class VehicleScrollRectSnap;
class WheelsScrollRectSnap;

/// The garage's upgrade screen, "CarUpgrades": three views (the car with its stat panels, its wheels, its hubs), each
/// a carousel and a panel. Its current view is kept for the whole class, since the garage car, the car list and the
/// carousels follow it. Its chrome takes one colour while the shown car is the current sequence slot's, another
/// while the player only browses.
class CarUpgradeUI : public Velmoran::UI::HudWindow {
public:
    enum class View : std::int32_t { CarView = 0, WheelsView = 1, WheelHubsView = 2 };
    static constexpr std::string_view UpgradesWindowKey = "CarUpgrades";

    /// The screen made last; null when there is none.
    static engine::Ref<CarUpgradeUI> Instance() { return instance; }

    static View CurrentView() { return currentView; }
    static View PreviousView() { return previousView; }
    static void SetCurrentView(View view) { currentView = view; }

    /// The item last selected in a garage carousel; before any, the modifier item of the selected car.
    static std::shared_ptr<RandomizedItemData> CurrentSelectedItem();
    /// The carousels report the item of the cell now in front.
    static void OnItemSelected(std::shared_ptr<RandomizedItemData> item);
    /// Closes every open upgrade option, as touching the garage car does.
    static void OnCloseAll() { CloseAll.Raise(); }

    void CarlView();
    void WheelView();
    void OnHubView();
    void ShowCarUpgrades();
    /// Nothing while the current sequence slot is empty.
    void ShowWheels();
    void ShowWheelHubs();
    /// Back to the car view, as its button does.
    void ShowVehiclesRect();
    /// Moves the car carousel to the car and selects it.
    void SetToVehicle(const std::string& vehicleType);
    void UpdateColors(engine::Color color);
    void UpdateColorsToSelected() { UpdateColors(currentSelectedColor); }
    void UpdatePanelsContentWhileHidden();
    void UpdateStats();
    void UpdatePanelButtonStates();
    void CloseAllPanels();
    void PlayEffect(bool forward, int startIndex);
    void HighlightButton(int index);
    void SetViewInteractable(engine::SceneObject* carousel);

    engine::Color CurrentSelectionColor() const { return currentSelectionColor; }
    bool ShowsCurrentSlotColor() const;

    static inline engine::Event<View> ViewChanged;
    static inline engine::Event<> OnCarView;
    static inline engine::Event<> OnWheelView;
    static inline engine::Event<> HubView;
    static inline engine::Event<> CloseAll;
    static inline engine::Event<const std::shared_ptr<RandomizedItemData>&> SelectedItemChanged;
    engine::Event<> CarUpgradesShown, WheelsUpgradesShown, WheelHubsUpgradesShown;

    engine::Ref<Velmoran::Effects::Effect> slideInEffect;
    /// The three carousels, one per view; each object carries a `CanvasGroup`.
    engine::Ref<VehicleScrollRectSnap> vehicleRectSnap;
    engine::Ref<WheelsScrollRectSnap> wheelsRectSnap;
    engine::Ref<HubsRectSnap> hubsRectSnap;
    engine::Color currentSelectedColor{1, 0.62f, 0.18f, 1};
    engine::Color garageSeletedColor{0.55f, 0.62f, 0.75f, 1};
    engine::Ref<engine::Image> topBar;
    engine::Ref<engine::Image> currentSelectedEnchantmentImage;
    /// The car's modifier slots; their highlights take the chrome's colour.
    engine::Ref<EnchantmentManager> enchantmentManager;
    /// One per view, in view order; only the shown view's is enabled.
    std::vector<engine::Ref<engine::Image>> viewButtons;
    engine::Ref<engine::SceneObject> leftSlotLabel, slotFrames;
    engine::Ref<Velmoran::Effects::Effect> viewButtonsPanelEffect, carSequenceSlideInEffect;
    engine::Ref<engine::Button> carButtonCollider;
    /// Initialized when the screen first runs.
    std::vector<engine::Ref<RandomizedItemCounterLabel>> randomizedItemCounterLabels;
    std::vector<engine::Ref<CarStatUpgradePanel>> statPanels;
    engine::Ref<engine::SceneObject> tiresUpgradeUI, carUpgradeUI, wheelHubs;

    static void Describe(engine::TypeBuilder<CarUpgradeUI>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Initialize() override;
    void OnWillShow() override;

private:
    void SwitchView(engine::SceneObject* carousel, View view, int button, engine::Event<>& entered, bool always);
    void OnViewChanged();
    void CarSettingsHandler_SelectedCarChanged(GarageVehicle* vehicle);
    void OnCurrentChanged(CarSequenceSlot* slot);
    engine::SceneObject* CarouselObject(View view) const;

    engine::Ref<TireUpgradeUI> tireUI;
    engine::Color currentSelectionColor{1, 1, 1, 1};

    static inline engine::Ref<CarUpgradeUI> instance;
    static inline View currentView = View::CarView;
    static inline View previousView = View::CarView;
    static inline std::shared_ptr<RandomizedItemData> currentSelected;
};

void Describe(engine::TypeBuilder<CarUpgradeUI::View>& type);

/// The wheels view's panel: one stat panel per wheel stat of the wheels previewed on the shown car. A wheel preview
/// never outlives the view: leaving it puts back the wheels the car wears.
class TireUpgradeUI : public engine::Component {
public:
    void UpdatePanelsContentWhileHidden();
    void CloseAllPanels();
    void UpdatePanelButtonStates();
    /// Closes the first open panel and those after it.
    void CheckIfOnesOpen();
    void PlayEffect(bool forward, int startIndex);

    engine::Ref<CarUpgradeUI> carUpgradeUI;
    std::vector<engine::Ref<TireStatUpgradePanel>> statPanels;
    engine::Ref<engine::Image> topBar;
    /// The wheels' modifier slots; their highlights say whether the previewed wheels are those worn.
    engine::Ref<EnchantmentManager> enchantmentManager;

    static void Describe(engine::TypeBuilder<TireUpgradeUI>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnWheelsChanged();
    void OnCarChanged(GarageVehicle& vehicle);
    void Follow(class CarSettingsState* car);

    bool isInitialized = false;
    engine::Color currentColor{1, 1, 1, 1};
    engine::Ref<class CarSettingsState> lastCar;
};

/// The hubs view's panel: its chrome says whether the previewed hubs are those the selected car wears.
class HubsUpgradeUI : public engine::Component {
public:
    void UpdatePanelsContentWhileHidden();

    engine::Ref<engine::Image> topBar;
    /// The hubs' modifier slots; without them, or without the bar, the panel paints nothing.
    engine::Ref<EnchantmentManager> enchantmentManager;

    static void Describe(engine::TypeBuilder<HubsUpgradeUI>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Color currentColor{1, 1, 1, 1};
};

} // namespace holdvane
