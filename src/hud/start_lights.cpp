/*
 * Runs the start countdown of a match as a routine and announces its stages through static events
 * and flags. The ready signal calls Init, which resets everything, waits for a playing intro if
 * there is one, and then starts StartRaceTimer; that routine lights the lamps, hands over the
 * controls and sets the match to Playing. Loading a level resets the lights, while a preload or
 * restart only stops the routine. The span and the flags are static, so they outlive the component
 * and carry over to the next scene unless they are reset.
 */
#include "hud/start_lights.h"

#include "engine/audio/audio_source.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "level/voxel_level_element_container.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/audio/audio_config_node.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "tutorial/tutorial_handler.h"

namespace holdvane {

namespace {

// Shares of the span that make one step. In a tutorial, a span of 0.1 s offline gives steps of
// 0.0425 s, so three lights reach green after 8 steps, or 0.34 s.
constexpr float OnlineStepFactor = 0.3f;
constexpr float OfflineStepFactor = 0.425f;
// A tutorial match counts down almost at once.
constexpr float TutorialTimeSpan = 0.1f;

bool SoundEffectsMuted() {
    return Velmoran::Core::Audio && Velmoran::Core::Audio->IsMuted(Velmoran::Audio::SoundType::Sfx);
}

} // namespace

void StartLights::SetLightsSequenceSpeed(float span) {
    timeSpan = span;
    timeModified = true;
}

void StartLights::ResetLightsSequenceSpeed() {
    timeSpan = DefaultTimeSpan;
    timeModified = false;
}

void StartLights::OnCreate() {
    // Set at creation, so that Instance() already answers when other objects reach their OnStart.
    instance = this;
    audioSource = Object().GetComponent<engine::AudioSource>();
    const bool tutorial = !TutorialHandler::TutorialCompleted() || TutorialHandler::ReplayTutorial;
    const bool shown = !tutorial && lightsVisible;
    // A light comes on only at its turn.
    for (const auto& light : lights)
        if (light)
            light->SetEnabled(false);
    if (lightsParent)
        lightsParent->SetActive(shown);
    if (audioSource)
        audioSource->SetEnabled(shown);
    // A span fixed from outside wins over both branches. Otherwise an ordinary match with visible
    // lights goes back to 1 s, which also clears the 0.1 s a tutorial left in the static. With
    // hidden lights and no tutorial neither branch runs and the span keeps its last value.
    if (tutorial && !timeModified)
        timeSpan = TutorialTimeSpan;
    else if (shown && !timeModified)
        ResetLightsSequenceSpeed();
}

void StartLights::OnStart() {
    if (effect)
        effect->ResetEffect();
    MultiplayerInitVoxel::MultiplayerGameReady.Add(this, &StartLights::Init);
    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.Add(this, &StartLights::ResetGreenLight);
        manager->LevelPreload.Add(this, &StartLights::Instance_RestartLevel);
        manager->GameRestart.Add(this, &StartLights::Instance_RestartLevel);
    }
}

void StartLights::OnDestroy() {
    // Being static, these flags would otherwise tell the next match that its lights had already
    // run.
    onGreenLights = false;
    onBeforeFirstLight = false;
    MultiplayerInitVoxel::MultiplayerGameReady.RemoveAll(this);
    TimelineDirectorController::IntroFinished.RemoveAll(this);
    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.RemoveAll(this);
        manager->LevelPreload.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
    }
    // Another StartLights may have registered itself since; its entry must not be cleared.
    if (instance.Get() == this)
        instance = {};
}

void StartLights::ResetGreenLight() {
    // The flags are cleared and the routine stopped before Reset is raised, so its listeners
    // already see the state before a countdown.
    onBeforeFirstLight = false;
    onGreenLights = false;
    StopAllRoutines();
    sequence = {};
    for (const auto& light : lights)
        if (light)
            light->SetEnabled(false);
    Reset.Raise();
}

void StartLights::Init() {
    // Stopping the old routine first keeps a repeated ready signal from running two countdowns
    // side by side.
    ResetGreenLight();
    // A playing level intro holds the countdown back; it starts again once the intro has finished.
    if (TimelineDirectorController::IsIntroPlaying()) {
        // Removed before it is added, so that several calls during one intro leave a single
        // subscription and Init runs once when it ends.
        TimelineDirectorController::IntroFinished.Remove(this, &StartLights::Init);
        TimelineDirectorController::IntroFinished.Add(this, &StartLights::Init);
        return;
    }
    if (effect)
        effect->Play();
    Object().GetTransform().SetLocalPosition(startpos);
    audioSource = Object().GetComponent<engine::AudioSource>();
    sequence = StartRoutine(StartRaceTimer());
}

// Unlike ResetGreenLight, this leaves lights and flags as they are and does not raise Reset.
void StartLights::Instance_RestartLevel() {
    if (sequence)
        StopRoutine(sequence);
    sequence = {};
}

void StartLights::PlayClip(std::size_t index) {
    if (!audioSource || index >= audios.size())
        return;
    // The clip is assigned even when sound effects are muted; only playing it depends on the
    // setting.
    audioSource->clip = audios[index];
    if (!SoundEffectsMuted() && audioSource->clip)
        audioSource->Play();
}

engine::Routine StartLights::StartRaceTimer() {
    const float step = timeSpan * (MultiplayerInitVoxel::UseMultiplayer() ? OnlineStepFactor : OfflineStepFactor);
    // Each step is measured from the start of the sequence, so that a frame's overshoot does not add up over the
    // steps and green comes on time.
    double due = engine::Time::PreciseNow();
    const auto nextStep = [&] {
        // With a step of 0.425 s, a first wait that ends at 0.445 s is followed by one of 0.405 s,
        // which brings the second step back to 0.85 s.
        due += step;
        return engine::Seconds(static_cast<float>(due - engine::Time::PreciseNow()));
    };
    if (audioSource && !audios.empty())
        audioSource->clip = audios[0];
    Appeared.Raise();
    for (std::size_t i = 0; i < lights.size(); ++i) {
        co_await nextStep();
        // Raised before its flag is set, as is OnFirstLight below: a handler that reads the flag
        // during the first raise still finds it false.
        BeforeFirstLight.Raise();
        onBeforeFirstLight = true;
        co_await nextStep();
        if (i == 0) {
            OnFirstLight.Raise();
            onFirstLight = true;
        }
        // An empty entry in lights still takes its two steps and its beep, so the timing depends
        // on the length of the list alone.
        if (const auto& light = lights[i]) {
            light->SetEnabled(true);
            light->SetSprite(redLight);
        }
        PlayClip(0);
    }
    co_await nextStep();
    co_await nextStep();

    PlayClip(1);
    for (const auto& light : lights)
        if (light)
            light->SetSprite(greenLight);
    MultiplayerInitVoxel::EnableAllPlayersControls();
    if (const auto manager = GameManager::Instance()) {
        manager->SetState(GameState::Playing);
        manager->MarkNetworkingTimeStart();
    }
    // Controls, match state and both flags are set before OnGreenLights is raised, so its handlers
    // find the match already running.
    GameManager::GameplayActive = true;
    onGreenLights = true;
    // The level's elements hear of green only together with the match's own listeners: a countdown that nobody
    // follows starts nothing in the level either.
    if (OnGreenLights.HasHandlers()) {
        OnGreenLights.Raise();
        VoxelLevelElementContainer::OnGreenLights();
    }

    // The green lights stay for one more span, counted from here. A reset or restart in that time
    // ends the routine before the panel's reverse run starts.
    co_await engine::Seconds(timeSpan);
    if (effect)
        effect->PlayReverse();
    co_await engine::NextFrame();
}

void StartLights::Describe(engine::TypeBuilder<StartLights>& type) {
    type.Base<engine::Component>();
    type.Field("lightsParent", &StartLights::lightsParent);
    type.Field("lights", &StartLights::lights);
    type.Field("redLight", &StartLights::redLight);
    type.Field("greenLight", &StartLights::greenLight);
    type.Field("effect", &StartLights::effect);
    type.Field("audios", &StartLights::audios);
    type.Field("startpos", &StartLights::startpos);
    // The span is not a field, as it is static and shared; the two speed commands below change it.
    type.Command("Appear", &StartLights::Appear);
    type.Command("ResetGreenLight", &StartLights::ResetGreenLight);
    type.Command("SetLightsSequenceSpeed", &StartLights::SetLightsSequenceSpeed);
    type.Command("ResetLightsSequenceSpeed", &StartLights::ResetLightsSequenceSpeed);
}

} // namespace holdvane
