#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"
#include "garage/screens/car_upgrade_ui.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Image;
}

namespace holdvane {

class CarSettingsState;
class CarSequenceSlot;
class GarageVehicle;

/// A press-and-hold button of the garage's upgrade screen: while held, the compare view shows the item the car
/// wears against the one previewed. It shows only while there is something to compare.
class CompareButton : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler {
public:
    using View = CarUpgradeUI::View;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void SetButtonDownImage();
    void SetButtonUpImage();
    void Show();
    void Hide();

    void OnViewChanged(View view);
    void OnVehicleChanged();
    /// Shown while the picked sequence slot holds a car other than the one the garage shows.
    void OnCurrentChanged(const CarSequenceSlot* slot);
    void OnWheelsChanged();
    void OnWheelHubsChanged();

    engine::Ref<engine::Image> image;
    /// Run on press and on release: the compare view's `Show` and `Hide`.
    std::vector<engine::CommandBinding> Pressed, Released;
    engine::Color activeColor{1, 1, 1, 1};
    engine::Color inActiveColor{1, 1, 1, 1};
    View view = View::CarView;
    std::function<void()> OnItemChanged;
    std::function<void(bool)> pointerDown, pointerUp;

    static void Describe(engine::TypeBuilder<CompareButton>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane
