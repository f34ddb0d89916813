#pragma once

#include "engine/math/color.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Image;
}

namespace Velmoran::UI {
class Label;
}

namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

/// Announces a car that a crate completed while it opens: the car's picture, its class in the class's colours and a
/// fanfare. The crate's presentation waits on it and goes on when the player confirms.
class PopupLootCarUnlocked : public Velmoran::UI::HudWindow, public Velmoran::UI::IBackRequestHandler {
public:
    static constexpr std::string_view SoundKey = "unlock_new_car";
    /// The highest class that has colours and a name.
    static constexpr int MaxClass = 4;

    /// Fills and shows the popup for the car `vehicle`; `okAction` runs when the player confirms. Without the popup
    /// or the car's state nothing shows, and `okAction` runs at once, so that whoever waits on it goes on.
    static void ShowPopup(const std::string& vehicle, std::function<void()> okAction);
    /// For tools and scenarios, which reach only static commands: the popup with nothing waiting on it.
    static void ShowPopupDebug(std::string vehicle) { ShowPopup(vehicle, {}); }
    /// The confirm button: runs the action once, then hides the popup.
    void OnOk();
    /// The back key confirms, as the button does.
    void ProcessBackRequest() override { OnOk(); }

    /// A car's class: its modifier item's slots less one, 0 to `MaxClass`; beyond that it is logged and clamped.
    static int CarClass(int modifierSlots);
    /// The popup shown now, if any.
    static PopupLootCarUnlocked* Shown();

    std::vector<engine::Ref<engine::Image>> bckRectangles; ///< light colour of the class
    std::vector<engine::Ref<engine::Image>> badges;        ///< dark colour of the class
    engine::Ref<engine::Image> tier;
    engine::Ref<engine::Image> glow; ///< light colour of the class
    engine::Ref<engine::Image> carIcon;
    engine::Ref<Velmoran::UI::Label> carClassLabel; ///< dark colour of the class
    engine::Ref<Velmoran::Effects::Effect> showEffect;
    /// The text key of each class's name, from class 0 on.
    std::vector<std::string> carClassLocales;
    std::vector<engine::Color> lightTier, darkTier;
    std::function<void()> OkAction;

    static void Describe(engine::TypeBuilder<PopupLootCarUnlocked>& type);

protected:
    void Initialize() override;

private:
    void Fill(const std::string& vehicle, int carClass);
};

} // namespace holdvane
