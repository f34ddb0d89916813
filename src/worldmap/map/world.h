#pragma once

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/render/render_settings.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Light;
class Material;
class SceneObject;
} // namespace engine

namespace holdvane {
class GarageVehicle;
namespace SlidingWindows {
class SlidingWindow;
}
} // namespace holdvane

namespace holdvane::VoxelLevel {

class WorldCarAnimation;

/// The root of the 3D world map behind the menu's challenges page: it shows the map's camera picture, light and
/// sky while the page is selected, and puts a copy of the player's current car on the map for the map car to drive.
class World : public engine::Component {
public:
    static inline engine::Ref<World> Instance;
    /// From `Show` until the hide has completed.
    static bool Shown() { return shown; }
    static void SetShown(bool value);
    /// Raised when hiding starts.
    static inline engine::Event<> WorldBeginHide;
    /// Whether the map shows and hides with its fade; the screens that take its place switch it off.
    static inline bool ShowFade = true;

    /// Shows the map once the challenges page is selected; nothing while already shown.
    static void Show();
    /// Shows it now-ish: when the challenges page is selected while the map counts as shown.
    static void ForceShow();
    /// Hides it once the challenges page is deselected.
    static void Hide();
    /// Claims the finished battle event's crate.
    static void ClaimPVPReward();

    /// Puts a new copy of the current sequence's first car on the map; the old copy goes.
    void InitCar();
    void CarDispose();
    void CamStartCoordinates();
    bool FirstRunEnded() const { return firstRunEnded; }
    const engine::Ref<engine::SceneObject>& CurrentCar() const { return currentCar; }
    /// The kind of the car on the map, empty while none stands there.
    std::string ShownCar() const;

    /// Layers that the map's camera draws while shown.
    engine::LayerMask onEnable = engine::LayerMask::All();
    /// The map's own sky, fog and ambient light, in force while the map is shown.
    engine::RenderSettings look;
    /// Holder of the car copy; it carries the `WorldCarAnimation`.
    engine::Ref<engine::SceneObject> model;
    /// The template of the map pieces' dissolve material.
    std::shared_ptr<engine::Material> dissolvetMaterial;
    engine::Ref<SlidingWindows::SlidingWindow> worldWindow;
    /// The last group that has a page and a stop on the map.
    int lastPlayableGroupIndex = 10;
    engine::Ref<engine::Button> challengesButton;
    engine::Ref<engine::Light> worldLight;

    static void Describe(engine::TypeBuilder<World>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnLateFrame() override;

private:
    engine::Routine StartUp();
    void FindWorldWindow();
    void ShowWorld();
    void ContinueShowing();
    void ContinueHiding();
    void RestoreLook();

    engine::Ref<engine::SceneObject> currentCar;
    engine::Ref<GarageVehicle> vehicle;
    engine::Ref<WorldCarAnimation> carAnimation;
    engine::Vector3 camStartPosition{0}, camTargetStartPosition{0};
    std::optional<engine::RenderSettings> lookBefore;
    std::vector<engine::Ref<engine::Light>> lightsSwitchedOff;
    bool firstRunEnded = false;
    /// Counts the times the map came in, so that a hiding that ends after it came back again leaves it shown.
    int showings = 0;

    static inline bool shown = false;
};

} // namespace holdvane::VoxelLevel
