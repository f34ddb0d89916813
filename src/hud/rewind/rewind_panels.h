#pragma once

#include "engine/scene/component.h"
#include "match/rewind/game_state_recorder.h"

#include <string>

namespace engine {
class SceneObject;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

/// Shows the rewind window while the match's time rewind is in `enabledState`, and hides it otherwise.
class RewindMenuController : public engine::Component {
public:
    void HandleStateChanged(GameStateRecorder::RecorderState state);

    GameStateRecorder::RecorderState enabledState = GameStateRecorder::RecorderState::Rewinding;
    std::string menuName = "TimeRewind";

    static void Describe(engine::TypeBuilder<RewindMenuController>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Ref<GameStateRecorder> recorder;
};

/// Plays its effect forward while the rewind-on-demand offer is in the chosen state, and back otherwise.
class RewindOnDemandAnimationController : public engine::Component {
public:
    void HandleRewindOnDemandChanged(bool active);

    engine::Ref<Velmoran::Effects::Effect> effect; ///< the object's own when not set
    bool stateWithRewindOnDemand = false;

    static void Describe(engine::TypeBuilder<RewindOnDemandAnimationController>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Ref<GameStateRecorder> recorder;
};

/// Slides a rewind panel in while the time rewind is in `shownState`, and shows its play button once the player has
/// moved back from the newest recorded moment.
class RewindPanelAnimationController : public engine::Component {
public:
    void HandleStateChanged(GameStateRecorder::RecorderState state);
    void HandleTimeSet(float time);

    engine::Ref<Velmoran::Effects::Effect> effect; ///< the object's own when not set
    engine::Ref<Velmoran::Effects::Effect> playButtonEffect;
    GameStateRecorder::RecorderState shownState = GameStateRecorder::RecorderState::Rewinding;
    bool valueChanged = false;

    static void Describe(engine::TypeBuilder<RewindPanelAnimationController>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void HidePlayButton();
    engine::Ref<GameStateRecorder> recorder;
};

} // namespace holdvane
