#pragma once

#include "engine/core/event.h"
#include "ui/core/window.h"

#include <cstdint>
#include <memory>

namespace holdvane {

class HubsRectSnap;
class RandomizedItemData;
class VehicleScrollRectSnap;
class WheelsScrollRectSnap;

/// The garage's upgrade screen. Its current view (the car, its wheels or its hubs) is kept for the whole class, since
/// the garage car, the car list and the carousels follow it.
class CarUpgradeUI : public Velmoran::UI::HudWindow {
public:
    enum class View : std::int32_t { CarView = 0, WheelsView = 1, WheelHubsView = 2 };

    /// The screen made last; null when there is none.
    static engine::Ref<CarUpgradeUI> Instance() { return instance; }

    static View CurrentView() { return currentView; }
    static View PreviousView() { return previousView; }

    /// The item last selected in a garage carousel; before any, the modifier item of the selected car.
    static std::shared_ptr<RandomizedItemData> CurrentSelectedItem();
    /// The carousels report the item of the cell now in front.
    static void OnItemSelected(std::shared_ptr<RandomizedItemData> item);
    /// Closes every open upgrade option, as touching the garage car does.
    static void OnCloseAll() { CloseAll.Raise(); }

    static inline engine::Event<View> ViewChanged;
    static inline engine::Event<> OnCarView;
    static inline engine::Event<> OnWheelView;
    static inline engine::Event<> CloseAll;
    static inline engine::Event<const std::shared_ptr<RandomizedItemData>&> SelectedItemChanged;

    /// The three carousels, one per view.
    engine::Ref<VehicleScrollRectSnap> vehicleRectSnap;
    engine::Ref<WheelsScrollRectSnap> wheelsRectSnap;
    engine::Ref<HubsRectSnap> hubsRectSnap;

    static void Describe(engine::TypeBuilder<CarUpgradeUI>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<CarUpgradeUI> instance;
    static inline View currentView = View::CarView;
    static inline View previousView = View::CarView;
    static inline std::shared_ptr<RandomizedItemData> currentSelected;
};

} // namespace holdvane
