#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "ui/core/window.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Button;
class Light;
class RawImage;
class RectTransform;
class Scene;
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class Grid3D;
class LootCrate;
struct VehicleInfo;

/// The full-screen window in which a crate is opened. It shows the crate opening stage through its texture, takes
/// the scene over for it (active scene, lights, time scale) and gives everything back when it closes; a tap speeds
/// the reward on show up, a vertical drag scrolls the card grid, and the skip button runs the rest fast.
///
/// It grants nothing itself: each reward is granted as it shows, and closing the window early grants the rest.
class LootCrateWindow : public Velmoran::UI::HudWindow,
                        public engine::IPointerDownHandler,
                        public engine::IDragHandler,
                        public engine::IPointerUpHandler {
public:
    static constexpr std::string_view WindowKey = "LootCrateWindow";

    static inline engine::Ref<LootCrateWindow> Instance;
    /// Set by the skip button for one showing: every reward then displays at the skip speed.
    static inline bool Skip = false;

    /// Opens `crate` in the window: shows it, when it is not in use already, and starts the stage. False when
    /// there is no window or stage, or an opening runs; the caller then grants the crate itself.
    static bool TryOpen(std::shared_ptr<LootCrate> crate);
    /// The skip button's click.
    void OnSkip();
    /// Records a car that a reward unlocked; the display pauses on it until the player has confirmed it.
    void CarUnlocked(const VehicleInfo& vehicle);
    /// Shows the skip button, when the window has one.
    static void ShowSkipButton(bool shown);
    /// Shows the "tap to hurry" hint, when the window has one.
    static void ShowSpeedUpHint(bool shown);
    /// The car-unlocked popup of `lastUnlockedCar`, once per report; its confirmation lets the display go on.
    void ShowCarUnlockedPopup();

    void OnPointerDown(engine::PointerEventData& event) override;
    void OnDrag(engine::PointerEventData& event) override;
    void OnPointerUp(engine::PointerEventData&) override {}

    engine::Ref<engine::RawImage> renderedImage;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> skipButton;
    engine::Ref<engine::RectTransform> cardsAnchor;
    engine::Ref<engine::RectTransform> cardAnimationAnchor;
    engine::Ref<engine::RectTransform> buttonsContainer;
    engine::Ref<engine::SceneObject> speedUp;

    /// The display waits while set.
    bool paused = false;
    /// A car was unlocked and its popup is still to come.
    bool carUnlocked = false;
    std::optional<std::string> lastUnlockedCar;

    static void Describe(engine::TypeBuilder<LootCrateWindow>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnShown() override;
    void OnWillHide() override;
    void OnHidden() override;
    void OnDestroy() override;

private:
    void OnCarUnlockedEvent(const VehicleInfo& vehicle);
    void RestoreScene();

    bool subscribed = false;
    engine::Ref<engine::Scene> activeScene;
    float timeScaleOnShow = 1;
    std::optional<bool> worldLightWas;
    std::optional<bool> garageLightWas;
    engine::Vector2 startPos{0};
    engine::Ref<Grid3D> grid;
};

} // namespace holdvane
