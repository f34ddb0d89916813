/*
 * Keeps the state the local players share and decides when sound and menu focus give way to play.
 * PlayerEntities is a persistent single object that sets the focus rules of the event systems each
 * frame, beside a static list of player slots that its static methods search and reset.
 * LocalPlayerData reads the trophies through one property, bound on first use.
 * FocusSoundController gathers several reasons to pause and applies them to sound and, in a
 * tutorial, to the game clock, whose zero scale PlayerEntities in turn reads as a pause.
 */
#include "ui/input/player_entities.h"

#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/canvas/event_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/player_input.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/states/state.h"
#include "hud/windows/pause_window.h"
#include "match/game_manager.h"
#include "tutorial/tutorial_manager.h"
#include "ui/input/gamepad_icon_config.h"
#include "ui/input/input_manager.h"
#include "ui/input/player_controller.h"

#include <fmt/ranges.h>

#include <cmath>
#include <limits>

namespace Velmoran {

// The result wraps round rather than being clamped: 0 gives 128, 0.5 gives 64 + 128 = 192, and 1
// gives 256, which wraps to 0. The second modulo brings negative remainders back into 0 to 255
// before the cast.
std::uint8_t NintendoColor::Byte(float component) {
    const int scaled = engine::RoundToInt(component * 128.0) + 128;
    return static_cast<std::uint8_t>(((scaled % 256) + 256) % 256);
}

// The player ID is the index into the shared colours, so the check covers negative IDs as well as
// an empty or short list.
engine::Color EntityNpadBinding::Color() const {
    if (playerID >= 0 && playerID < static_cast<int>(PlayerEntities::Colors.size()))
        return PlayerEntities::Colors[static_cast<std::size_t>(playerID)].color;
    return {1, 1, 1, 1};
}

void PlayerEntities::OnCreate() {
    if (instance && instance.Get() != this) {
        // The object goes at once, and this component with it, so nothing may touch members after
        // this call. The first instance stays registered.
        engine::DestroyImmediately(Object());
        return;
    }
    instance = this;
    engine::Scenes::KeepAcrossLoads(Object());
    // The controllers' device layer lives as long as the players do, from the start on.
    InputManager::Instance();
}

void PlayerEntities::OnDestroy() {
    // A duplicate being removed must not clear the reference to the instance that stays.
    if (instance.Get() == this)
        instance = {};
}

void PlayerEntities::OnFrame() {
    const bool inPlay = PlayerController::InPlay();
    // A match from its loading to its end (before the tutorial is done its keys still reach the controls) keeps its
    // HUD's buttons out of the focus; its pause and its end windows have the focus as the menus do.
    const bool paused = engine::Time::Scale() < std::numeric_limits<float>::epsilon();
    const auto match = holdvane::GameManager::Instance();
    // This relies on the order of GameState: each state placed before CheckingContinue counts as a
    // running match, so a new state's position matters here.
    const bool matchRuns = match && match->State() < holdvane::GameState::CheckingContinue && !paused;
    for (engine::EventSystem* system : engine::EventSystem::All()) {
        // Written every frame to all event systems, so one that appears later is covered too, and
        // a value set elsewhere does not last. Keys depend on play alone, while focus also has to
        // wait for the match to end or pause.
        system->keysReachControls = !inPlay;
        system->keepFocus = !inPlay && !matchRuns;
    }
}

engine::Ref<engine::EventSystem> PlayerEntities::EventSystem() const {
    if (eventSystem)
        return eventSystem;
    return Core::Input ? Core::Input->EventSystem() : engine::Ref<engine::EventSystem>();
}

engine::Ref<engine::PlayerInputManager> PlayerEntities::Manager() const {
    return GetComponent<engine::PlayerInputManager>();
}

engine::Color PlayerEntities::GetColor(int i) const {
    const int count = static_cast<int>(baseColors.size());
    // Any index is valid, negative ones included: with four colours, 5 gives entry 1, and -1 gives
    // (-1 + 4) % 4 = 3.
    return baseColors[static_cast<std::size_t>(((i % count) + count) % count)];
}

void PlayerEntities::Activate() {
    if (const auto manager = Manager())
        manager->SetEnabled(true);
}

void PlayerEntities::StateChanged(States::State*, States::State* current) {
    // Only entering the state with the key "game" clears the mark; leaving it or entering another
    // state changes nothing.
    if (current && current->Key() == "game")
        MarkedInvalid = false;
}

void PlayerEntities::ResolveControllerSupport(bool) {
    engine::LogError("ResolveControllerSupport");
    // Further calls in the same frame stop here, having logged only the first line.
    if (lastResolveFrame == engine::Time::FrameCount())
        return;
    lastResolveFrame = engine::Time::FrameCount();
    if (MarkedInvalid)
        engine::LogError("MarkedInvalid");
}

int PlayerEntities::ShowControllerSupportForMulti(int, bool) {
    return EntityCount();
}

// The pointer is null for an unknown ID and holds only until its slot is removed, which the reset
// methods and GetDefaultEntity do.
EntityNpadBinding* PlayerEntities::GetEntity(int playerID) {
    for (EntityNpadBinding& entity : playerEntities)
        if (entity.playerID == playerID)
            return &entity;
    return nullptr;
}

// More than a getter: it drops all slots, so pointers to them become invalid, and returns a new
// one with player ID 0 and no controllers.
EntityNpadBinding& PlayerEntities::GetDefaultEntity() {
    playerEntities.clear();
    return playerEntities.emplace_back();
}

// Existing slots survive this call, because GetDefaultEntity is reached only when there are none
// to lose.
EntityNpadBinding& PlayerEntities::GetFirstOrDefaultEntity() {
    return playerEntities.empty() ? GetDefaultEntity() : playerEntities.front();
}

void PlayerEntities::ResetEntitiesToDefault() {
    if (playerEntities.empty())
        return;
    // The first slot keeps its controllers and its address, since shrinking a list removes
    // elements from the end. An empty list stays empty.
    playerEntities.resize(1);
    playerEntities.front().playerID = 0;
}

void PlayerEntities::Describe(engine::TypeBuilder<PlayerEntities>& type) {
    type.Base<engine::Component>();
    type.Attribute(engine::ExecutionPriority{-100});
    type.Field("IconsConfig", &PlayerEntities::IconsConfig);
    type.Field("audioMixer", &PlayerEntities::audioMixer);
    type.Field("EventSystem", &PlayerEntities::eventSystem);
    type.Field("baseColors", &PlayerEntities::baseColors);
    type.Command("Activate", &PlayerEntities::Activate);
}

SmartProperty<LocalPlayerData::Trophies>& LocalPlayerData::ArenaTrophies() {
    // Binds to the stored property once the data service is there. If that yields nothing, an
    // unstored, empty property takes its place, so the returned reference is always valid.
    // Whichever came first is kept until Reset.
    if (!arenaTrophies && Core::Data)
        if ((arenaTrophies = Core::Data->GetProperty<Trophies>("LocalArenaTrophies", Trophies{})))
            arenaTrophies->ValueChanged.Add(arenaTrophies.get(), [](const Trophies& trophies) {
                engine::LogError("trop {}", fmt::join(trophies, ", "));
            });
    if (!arenaTrophies)
        arenaTrophies = std::make_shared<SmartProperty<Trophies>>();
    return *arenaTrophies;
}

void LocalPlayerData::Reset() {
    arenaTrophies.reset();
}

int LocalPlayerData::GetTrophiesForArena(int id) {
    const Trophies& trophies = ArenaTrophies().Value();
    const auto found = trophies.find(id);
    return found == trophies.end() ? 0 : found->second;
}

int LocalPlayerData::Score() {
    // Summed afresh at each call, so the static total must start from zero. Arenas with 30 and 12
    // trophies give 42.
    score = 0;
    for (const auto& [arena, count] : ArenaTrophies().Value())
        score += count;
    return score;
}

void FocusSoundController::OnCreate() {
    engine::Scenes::KeepAcrossLoads(Object());
}

// Each cause of a pause has its own flag, so the end of one does not lift another: if focus is
// lost and regained while the settings are open, the sound stays off.
void FocusSoundController::OnFocus(bool focused) {
    applicationFocus = focused;
    Apply();
}

void FocusSoundController::OnPause(bool paused) {
    applicationPause = paused;
    Apply();
}

void FocusSoundController::OnPauseGame(bool paused) {
    GAPaused = paused;
    Apply();
}

void FocusSoundController::SettingsShown(bool shown) {
    settingsShown = shown;
    Apply();
}

void FocusSoundController::Apply() {
    // One cause is enough to pause, and all four must be clear to resume. The steps below depend
    // only on this result, so Apply can be repeated without harm to the flags.
    Paused = GAPaused || !applicationFocus || applicationPause || settingsShown;
    // A mute of its own, which leaves the player's stored mute choice alone.
    if (Core::IsInitialized() && Core::Audio)
        Core::Audio->SetTemporaryMute(Paused);
    engine::AudioListener::SetVolume(Paused ? 0.f : 1.f);
    engine::AudioListener::SetPause(Paused);
    // A tutorial may not run on behind the player's back; the pause window keeps the clock of its own.
    if (holdvane::TutorialManager::TutorialStarted && !holdvane::PauseWindow::PauseShown())
        engine::Time::SetScale(Paused ? 0.f : 1.f);
    // The menu music starts again when the player is back and has the sound on; outside the menu it does nothing.
    if (!Paused && Core::Audio && !Core::Audio->IsMuted())
        holdvane::MenuState::PlayMusic();
}

void FocusSoundController::Describe(engine::TypeBuilder<FocusSoundController>& type) {
    type.Base<engine::Component>();
    // OnPauseGame is overloaded, so the cast is needed to pick the version without arguments for
    // the command.
    type.Command("OnPauseGame", static_cast<void (FocusSoundController::*)()>(&FocusSoundController::OnPauseGame));
    type.Command("OnResumeGame", &FocusSoundController::OnResumeGame);
    type.Command("SettingsShown", &FocusSoundController::SettingsShown);
}

} // namespace Velmoran
