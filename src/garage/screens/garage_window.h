#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmoran {
template <class T>
class SmartProperty;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class GarageVehicleSelectionButton;
class VehicleScrollRectSnap;

/// The garage's full screen, "PlayGarage", over the 3D garage: while it shows, the garage is lit and filmed, banners
/// are held back and the upgrade screen "CarUpgrades" lies beside it. Closing it saves the player's data and, after a
/// long enough visit, may ask for an interstitial. The back key leaves through the back button's exit.
class GarageWindow : public Velmoran::UI::StandardWindow, public Velmoran::UI::IBackRequestHandler {
public:
    static constexpr std::string_view UpgradesKey = "CarUpgrades";

    void ProcessBackRequest() override;
    /// Takes the garage camera off screen, then goes back.
    void BackToMainMenu();
    void GoBack();
    void SetLockBanners(bool value);
    bool LockBanners() const { return lockBanners; }
    /// Whether a post-garage interstitial is due now; advances the stored cooldown.
    bool ShowPostGarageInterstitial();
    std::int32_t InterstitialCooldown();
    static bool IsSelectedCarBought(const std::string& carID);

    engine::Ref<Velmoran::Effects::Effect> backButtonEffect, infoButtonEffect, rectsParentEffect;
    engine::Ref<VehicleScrollRectSnap> list;
    engine::Ref<GarageVehicleSelectionButton> selectionButton;

    static void Describe(engine::TypeBuilder<GarageWindow>& type);

protected:
    void Initialize() override;
    void Deinitialize() override;
    void OnWillShow() override;
    void OnShown() override;
    void OnWillHide() override;
    void OnHidden() override;

private:
    void ShowGarageCamera(bool show, std::function<void()> onComplete);
    Velmoran::SmartProperty<std::int32_t>* CooldownProperty();

    bool lockBanners = false;
    bool selectionButtonStarted = false;
    float shownTime = 0;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> cooldown;
};

/// Moves a rectangle's edges on screens wider than 2:1, where the garage's side panels would crowd the car.
class AspectFitter : public engine::Component {
public:
    engine::Vector2 offsetMin{0, 0}, offsetMax{0, 0};

    static void Describe(engine::TypeBuilder<AspectFitter>& type);

protected:
    void OnStart() override;
};

} // namespace holdvane
