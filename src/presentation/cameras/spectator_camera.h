#pragma once

#include "engine/scene/component.h"
#include "match/level_element.h"

#include <functional>
#include <vector>

namespace engine {
class CanvasGroup;
class VirtualCamera;
} // namespace engine

namespace holdvane {

/// The second camera rig of a match. While the local player is out it films the match on its own: another
/// participant's car (a spawn point before an online match is ready) from a high side view or from the roof, a new
/// target every 4 or 5 seconds behind the switcher's fade, and back to the car view as soon as the local car lives
/// again. A level may replace those views by fixed anchors. For a cut-scene it looks at and follows the clip's two
/// points instead, and can glide them into the car view's place before handing back. It also owns the HUD's canvas
/// groups, whose visibility the switcher sets through it. Disabled while not in use.
class SpectatorCamera : public engine::Component {
public:
    static engine::Ref<SpectatorCamera> Instance() { return instance; }
    /// Makes the current view none, so that nothing more is filmed on its own.
    static void StopSpectatorView();
    static void Override(std::vector<engine::Ref<engine::Transform>> anchors);
    static void ClearOverride() { overriden = false; }
    static bool Overriden() { return overriden; }
    /// The rig's virtual camera, or null without a rig.
    static engine::Ref<engine::VirtualCamera> GetCamera();

    /// Called by the switcher: automated for the spectator kind, with the clip's points for a timeline.
    void Activate(bool automated, engine::Ref<engine::Transform> target = {},
                  engine::Ref<engine::Transform> follow = {});
    /// Shows a new target now; without one, the next living participant's car or the next spawn point.
    void ChangeTargetWithFade(engine::Ref<engine::Transform> target, engine::Ref<engine::Transform> follow);
    void EnableHud(bool visible);
    /// Keeps the camera out of geometry; the tutorial switches it off while its intro flies through walls.
    void SetCameraCollider(bool on);
    /// Glides the clip's points into the car view's place over `duration` s, then hands back to the car view.
    void StartTransitionTimelineToCabinView(float duration);
    engine::Routine TransitionTimelineAnchorsToCabinView(float duration);

    /// Seconds left in the current view.
    float TimeLeft() const { return time; }
    bool HasView() const { return static_cast<bool>(body); }
    /// The participant cycle's step: the next living participant's car, or null after ten tries.
    engine::Ref<engine::Transform> NextParticipant();

    engine::Ref<engine::VirtualCamera> spectatorCamera;
    /// The point the camera follows, placed by the views.
    engine::Ref<engine::Transform> sensor;
    engine::Ref<engine::Transform> spectatorTarget;
    std::vector<engine::Ref<engine::CanvasGroup>> hudCanvas;

    static constexpr float topMinAbove = 10;   ///< m above the target, lowest camera height
    static constexpr float topMaxHeight = 500; ///< m, highest camera height

    static void Describe(engine::TypeBuilder<SpectatorCamera>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;

private:
    void SelectView();
    void DefaultView();
    void AnchorView();
    void NextAnchor();
    engine::Ref<engine::Transform> NextSpawnPoint();
    engine::Ref<engine::Transform> TopView(engine::Transform& target);
    engine::Ref<engine::Transform> RoofView(engine::Ref<engine::Transform> target,
                                            engine::Ref<engine::Transform> follow);
    engine::Routine RoofFollow(engine::Ref<engine::Transform> target, engine::Ref<engine::Transform> follow);
    bool LocalCarAlive() const;
    static float ClampHeight(float y, float targetY);

    static inline engine::Ref<SpectatorCamera> instance;
    static inline bool overriden = false;
    static inline std::vector<engine::Ref<engine::Transform>> views;

    std::function<void()> body;
    engine::Ref<engine::Transform> timelineTarget;
    engine::Ref<engine::Transform> timelineFollow;
    engine::Vector3 pos;
    float time = 3;
    int counter = 0;
    engine::Routine spectatorUpdate;
};

/// Fixed views of a level for the spectator rig, in place of its own.
class SpectatorOverrideView : public LevelElement {
public:
    std::vector<engine::Ref<engine::Transform>> anchors;

    static void Describe(engine::TypeBuilder<SpectatorOverrideView>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane
