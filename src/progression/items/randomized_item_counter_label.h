#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "garage/screens/car_upgrade_ui.h"
#include "progression/items/randomized_item_data.h"

#include <map>
#include <memory>
#include <string>

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace Velmoran::UI {
class Label;
class Window;
} // namespace Velmoran::UI

namespace holdvane {

struct VehicleInfo;

/// How many generated items of one kind the player holds against the limit: white, yellow from the near-limit
/// share, red at the limit. Entering the garage near the limit warns with a popup, which the player may switch off
/// per kind; at the limit the full popup warns whatever was chosen.
class RandomizedItemCounterLabel : public engine::Component {
public:
    static constexpr std::string_view DontShowAgainKey = "DONT_SHOW_GARAGE_POPUPS_AGAIN";
    using Choices = std::map<RandomizedItemTypes, bool>;

    /// The garage screen calls it for each counter it holds; a counter that starts first initializes itself. Only
    /// the first call counts.
    void Initialize();
    void CheckItemsCountOnEnter();
    void CheckItemsCountOnExit();
    void Refresh(const std::shared_ptr<RandomizedItemData>& item);
    void SetLabel();
    void HidePopupMax();
    void HideRuningOutOfSlotsHUD();
    /// The running-out popup's toggle: flips the stored choice of the kind last warned about.
    static void SetRadial();
    void SetRadialDisplay();
    /// The running-out popup's toggle, for a popup that is a window of its own: the stored choice and the check
    /// mark of the counter that showed it.
    static void ToggleShownChoice();
    int Count() const { return count; }
    static void Reset();

    int max = 50;
    RandomizedItemTypes type = RandomizedItemTypes::Wheel;
    engine::Ref<Velmoran::UI::Label> label;
    CarUpgradeUI::View view = CarUpgradeUI::View::CarView;
    engine::Color nearMaxColor{1, 235.f / 255, 4.f / 255, 1};
    engine::Color maxColor{1, 0, 0, 1};
    float nearMaxFactor = 0.75f;
    int count = 0;
    engine::Ref<Velmoran::UI::Window> hudMaxSlotsReached;
    engine::Ref<Velmoran::UI::Window> hudRuningOutOfSlots;
    engine::Ref<Velmoran::UI::Label> maxReachedLabel;
    engine::Ref<Velmoran::UI::Label> runningOutOfSlotsLabel;
    std::string runningOutOfSlotsText; ///< localization key, parameters count and limit
    std::string outOfSlotsText;        ///< localization key, parameters count and limit
    int delayFrames = 0;               ///< frames to wait after a garage entry
    engine::Ref<engine::Image> imageWarning1;
    engine::Ref<engine::Image> imageWarning2;
    std::string icon; ///< sprite id of the kind's picture
    engine::Ref<engine::Image> radial;
    /// The popups' window keys, when they are not given themselves; a popup's text is then "Window/Body", its
    /// picture "Window/Icon" and the running-out popup's check mark "Window/DontShow/Box/Check".
    std::string maxReachedKey, runningOutKey;
    std::shared_ptr<engine::Sprite> spr;

    static inline bool maxReachedPopupShown = false;
    static inline bool runningOutOfSlotsPopupShown = false;
    static inline RandomizedItemTypes currentType = RandomizedItemTypes::Wheel;
    static std::shared_ptr<Velmoran::SmartProperty<Choices>> DontShowAgain();

    static void Describe(engine::TypeBuilder<RandomizedItemCounterLabel>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void Recount();
    void ApplyView(CarUpgradeUI::View current);
    void ScheduleCheck(int delay);
    engine::Routine Check(int delay);

    engine::Routine pendingCheck;
    bool initialized = false;
    engine::Ref<Velmoran::UI::Window> subscribedFull, subscribedRunningOut;
    static inline std::shared_ptr<Velmoran::SmartProperty<Choices>> dontShowAgain;
    static inline engine::Ref<RandomizedItemCounterLabel> shownBy;
    void FindPopups();
};

/// The cars the player owns against the cars there are.
class VehiclesUnlockedCounterLabel : public engine::Component {
public:
    void Refresh(const VehicleInfo& vehicle);
    void SetLabel(int shown);

    int max = 35;
    int count = 0;
    engine::Ref<Velmoran::UI::Label> label;
    CarUpgradeUI::View view = CarUpgradeUI::View::CarView;

    static void Describe(engine::TypeBuilder<VehiclesUnlockedCounterLabel>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane
