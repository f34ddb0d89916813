/*
 * Ties HUD objects to the match's time rewind: a window that is shown and hidden, and panels whose
 * effects run forward and back. Each component fetches the recorder once, in OnStart, subscribes
 * to its events and drops the subscriptions in OnDestroy. Where no recorder is recording at that
 * moment, its reference stays empty and the component reacts to nothing. The two animated
 * components share Restart and Retract, so an effect still running is stopped before it gets a new
 * direction.
 */
#include "hud/rewind/rewind_panels.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/effects/effect.h"
#include "match/game_manager.h"
#include "ui/core/window.h"

namespace holdvane {

namespace {

using State = GameStateRecorder::RecorderState;

/// The time rewind, when the match has one that records.
engine::Ref<GameStateRecorder> RecordingRecorder() {
    if (!GameStateRecorder::Exists() || !GameStateRecorder::RecordingEnabled())
        return {};
    return GameStateRecorder::Instance();
}

/// While the match is under way a panel slides out; otherwise it simply goes to its hidden end.
bool MatchUnderWay() {
    // Without a match manager this answers false, so Retract jumps to the hidden end instead of
    // animating.
    const auto manager = GameManager::Instance();
    if (!manager)
        return false;
    const GameState state = manager->State();
    return state == GameState::Playing || state == GameState::EndGameAnimation;
}

void Restart(Velmoran::Effects::Effect& effect) {
    if (effect.IsPlaying())
        effect.Stop();
    effect.Play();
}

// Progress 0 is the hidden end. The reverse run is played only in Playing and EndGameAnimation; in
// any other state the panel is put at 0 at once.
void Retract(Velmoran::Effects::Effect& effect) {
    if (effect.IsPlaying())
        effect.Stop();
    if (MatchUnderWay())
        effect.PlayReverse();
    else
        effect.SetProgress(0);
}

} // namespace

// The rewind window.

// Looked up once the scene stands, as the match's recorder may be created after it.
void RewindMenuController::OnStart() {
    recorder = RecordingRecorder();
    if (recorder)
        recorder->StateChanged.Add(this, &RewindMenuController::HandleStateChanged);
}

void RewindMenuController::OnDestroy() {
    if (recorder)
        recorder->StateChanged.RemoveAll(this);
}

void RewindMenuController::HandleStateChanged(State state) {
    // Looked up at each change and not kept, so a missing UI service or window merely makes that
    // change do nothing.
    Velmoran::UI::Window* window = Velmoran::Core::UI ? Velmoran::Core::UI->GetWindow(menuName) : nullptr;
    if (state == enabledState) {
        if (window)
            window->Show();
        // The window should open at once, without its transition.
        engine::LogError("Rewrite this to skip transition when it's possible");
    } else if (window) {
        window->Hide();
    }
}

// The rewind-on-demand offer.

void RewindOnDemandAnimationController::OnStart() {
    recorder = RecordingRecorder();
    if (!recorder)
        return;
    recorder->RewindOnDemandStateChanged.Add(this, &RewindOnDemandAnimationController::HandleRewindOnDemandChanged);
    if (!effect)
        effect = GetComponent<Velmoran::Effects::Effect>();
    if (effect)
        effect->SetProgress(0);
    // Only a controller that waits for an active offer catches up here. With
    // stateWithRewindOnDemand false and no offer active the two values match as well, but the
    // effect stays at 0 until the first change event.
    if (recorder->RewindOnDemandActive() == stateWithRewindOnDemand && stateWithRewindOnDemand)
        HandleRewindOnDemandChanged(stateWithRewindOnDemand);
}

void RewindOnDemandAnimationController::OnDestroy() {
    if (recorder)
        recorder->RewindOnDemandStateChanged.RemoveAll(this);
}

void RewindOnDemandAnimationController::HandleRewindOnDemandChanged(bool active) {
    if (!effect)
        return;
    // The chosen state may be either value: with stateWithRewindOnDemand false, active == false
    // plays the effect forward and active == true takes it back.
    if (active == stateWithRewindOnDemand)
        Restart(*effect);
    else
        Retract(*effect);
}

// The rewind panels.

void RewindPanelAnimationController::OnStart() {
    recorder = RecordingRecorder();
    if (!recorder)
        return;
    recorder->StateChanged.Add(this, &RewindPanelAnimationController::HandleStateChanged);
    recorder->TimeSet.Add(this, &RewindPanelAnimationController::HandleTimeSet);
    if (!effect)
        effect = GetComponent<Velmoran::Effects::Effect>();
    if (effect)
        effect->SetProgress(0);
    // The play button stays inactive until HandleTimeSet reports a moment before the end of the
    // recording.
    if (playButtonEffect) {
        playButtonEffect->SetProgress(0);
        playButtonEffect->Object().SetActive(false);
    }
    // A panel in a window starts with the window's first showing, after the state that showed it.
    if (recorder->State() == shownState)
        HandleStateChanged(shownState);
}

void RewindPanelAnimationController::OnDestroy() {
    if (recorder) {
        recorder->StateChanged.RemoveAll(this);
        recorder->TimeSet.RemoveAll(this);
    }
}

void RewindPanelAnimationController::HandleTimeSet(float time) {
    // Once per rewind, and only once the player has really gone back.
    if (valueChanged || !recorder || time >= recorder->RecordingEndTime())
        return;
    // With a recording that ends at 90 s, a time of 90 is ignored and 88.5 shows the button; a
    // following 80 returns early, so the effect is not started again.
    valueChanged = true;
    if (playButtonEffect) {
        playButtonEffect->Object().SetActive(true);
        playButtonEffect->Play();
    }
}

// Runs both on entering and on leaving shownState, so a rewind never begins with the button left
// over from the one before.
void RewindPanelAnimationController::HidePlayButton() {
    if (!playButtonEffect)
        return;
    if (playButtonEffect->IsPlaying())
        playButtonEffect->Stop();
    playButtonEffect->SetProgress(0);
    playButtonEffect->Object().SetActive(false);
}

void RewindPanelAnimationController::HandleStateChanged(State state) {
    if (state == shownState) {
        if (effect)
            Restart(*effect);
        HidePlayButton();
        // Arms HandleTimeSet again for the rewind that begins now. Leaving the state does not
        // clear the flag.
        valueChanged = false;
        return;
    }
    if (effect && effect->IsPlaying())
        effect->Stop();
    HidePlayButton();
    if (effect)
        Retract(*effect);
}

// Descriptions.

void RewindMenuController::Describe(engine::TypeBuilder<RewindMenuController>& type) {
    type.Name("Holdvane.UI.RewindMenuController");
    type.Base<engine::Component>();
    type.Field("enabledState", &RewindMenuController::enabledState);
    type.Field("menuName", &RewindMenuController::menuName);
}

void RewindOnDemandAnimationController::Describe(engine::TypeBuilder<RewindOnDemandAnimationController>& type) {
    type.Name("Holdvane.UI.RewindOnDemandAnimationController");
    type.Base<engine::Component>();
    type.Field("effect", &RewindOnDemandAnimationController::effect);
    type.Field("stateWithRewindOnDemand", &RewindOnDemandAnimationController::stateWithRewindOnDemand);
}

void RewindPanelAnimationController::Describe(engine::TypeBuilder<RewindPanelAnimationController>& type) {
    type.Name("Holdvane.UI.RewindPanelAnimationController");
    type.Base<engine::Component>();
    // Only the set-up values are registered. The recorder is found in OnStart, and valueChanged,
    // though public, is progress within one rewind.
    type.Field("effect", &RewindPanelAnimationController::effect);
    type.Field("playButtonEffect", &RewindPanelAnimationController::playButtonEffect);
    type.Field("shownState", &RewindPanelAnimationController::shownState);
}

} // namespace holdvane
