#pragma once

#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class Button;
class CanvasGroup;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class VehicleParam;

/// The garage window's unlock panel: for a car the store still sells it slides in a padlock with the count of chunks
/// collected and an unlock button that can be used when the missing chunks have a price; for an owned car it slides
/// away. It slides only when the lock changes, so browsing several locked cars keeps it in place.
class GarageVehicleSelectionButton : public engine::Component {
public:
    /// The garage window starts it when it initializes.
    engine::Routine Initialize();
    /// The panel is away at once, without its slide.
    void HideOnGarageEnter();
    /// Shows the panel for that car.
    void SetState(const std::string& vehicleType);

    /// Whether the last car shown was owned, so that the panel is away.
    bool LastWasUnlocked() const { return lastWasUnlocked; }
    bool Shown() const { return shown; }

    /// Takes the id of the car shown, for the select action bound in the window.
    engine::Ref<VehicleParam> selectButtonVehicleParam;
    engine::Ref<Velmoran::UI::Label> missingPartsCount;
    engine::Ref<Velmoran::Effects::Effect> slideTop;
    /// Its object carries the canvas group that makes the slide usable while in view.
    engine::Ref<Velmoran::Effects::Effect> slideLeft;
    engine::Ref<Velmoran::Effects::Effect> padlockSlide;
    engine::Ref<engine::Button> unlockButton;
    /// The unlock action's look and reach.
    engine::Ref<engine::CanvasGroup> canvasGroup;

    static void Describe(engine::TypeBuilder<GarageVehicleSelectionButton>& type);

private:
    void OnDestroy() override;
    void OnViewChanged(int view);
    void RefreshDocumentVehicle();
    void SetSlideInteractable(bool interactable);
    void PlayAll(bool forward);

    bool lastWasUnlocked = true;
    bool shown = false;
};

} // namespace holdvane
