#include "app/states/gameplay_state.h"

#include "ads/policy/banner_behaviour.h"
#include "app/states/load_failure.h"
#include "app/states/menu_state.h"
#include "app/states/state_commands.h"
#include "combat/bots/path_ai.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/weapons/weapons_module.h"
#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/core/match_memory.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "foundation/util/object_reference.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "garage/scene/garage_vehicles_list.h"
#include "hud/minimap/minimap.h"
#include "hud/start_lights.h"
#include "hud/windows/pause_window.h"
#include "level/hazards/gravity_handler.h"
#include "match/game_manager.h"
#include "match/level_data_manager.h"
#include "match/level_loader.h"
#include "match/rules/collection_object.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "multiplayer/single_view.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/audio/dynamic_audio_listener_service.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/performance/frame_rate_meters.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/live/level_sequences_handler.h"
#include "services/analytics/exponea_in_game_tracker.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_handler.h"
#include "ui/input/input_controll.h"
#include "ui/service/ui_service.h"
#include "vehicle/sound/sound_controller.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "voxel/scheduling/voxel_collector.h"

#include <limits>

namespace holdvane {

using Velmoran::Core;
using Velmoran::Log;

void GameplayState::SetBannersLocked(bool locked) {
    if (locked == bannersLocked)
        return;
    bannersLocked = locked;
    if (locked)
        BannerBehaviour::DisplayRestrictions().Raise();
    else
        BannerBehaviour::DisplayRestrictions().Release();
}

bool GameplayState::BannersWanted() {
    if (MenuState::IsNarrow() || !RemoteParametersUtility::BannersInGameplay())
        return true;
    return !TutorialHandler::TutorialCompleted();
}

void GameplayState::OnLoaded() {
    // The voxel work paused when the last match was left starts again for this one.
    while (VoxelCollector::PauseChunkProcessingCount() > 0)
        VoxelCollector::LowerPauseChunkProcessing();
    State::OnLoaded();
    if (Core::EngineHost)
        Core::EngineHost->ApplicationPause.Add(this, &GameplayState::OnApplicationPause);
    MultiplayerInitVoxel::ResetConnectionFlags();
    MenuState::wasInMenu = false;
    isInGame = true;
    wasInGame = true;
    Velmoran::InputControll::InputEnabledGlobal = true;
    SingleView::Reset();
    PathAI::nitroEnabled = true;

    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.Add(this, &GameplayState::GameManager_Instance_LevelLoaded);
        manager->GameFinished.Add(this, &GameplayState::GameManager_Instance_GameFinished);
    }
    // A new level loading in the same match ends the music just as a finished game does.
    LevelDataManager::Instance().LevelLoadingStarted.Add(this, &GameplayState::GameManager_Instance_GameFinished);
    StartLights::OnGreenLights.Add(this, &GameplayState::StartLights_OnGreenLights);
    GameplayVisualSettings::PrewarmSceneObjectReferences();
    if (WeaponsModule::Instance)
        WeaponsModule::Instance->CreateProjectileSpawners();
    PowerUpDataHandler::PrewarmAllPowerUps();
    CollectionObject::Init();

    if (const auto scene = engine::Scenes::Find(MatchScene)) {
        engine::Scenes::SetActive(*scene);
    } else {
        // Its file could not be read (the log names the place): no match would ever start.
        LoadFailure::ReturnToMenu(LoadFailure::MatchSceneNotice(),
                                  fmt::format("the match scene Scenes/{}.scene is missing or damaged", MatchScene));
        return;
    }
    // A level chosen meanwhile replaced the one the sequence launched: the sequence ends and the menu returns.
    const bool aborted = LevelSequenceSettings::AbortExecution();
    LevelSequenceSettings::ClearTrigger();
    if (aborted && Core::EngineHost)
        Core::EngineHost->StartRoutine(ReloadMenuAfterDelay());
    SetBannersLocked(BannersWanted());
    // The match's own window takes the back key, which opens the pause.
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Window* window = ui->GetWindow(GameplayWindow::Key)) {
            window->Show();
            // The minimap stands over the match until the player hides it.
            if (Velmoran::UI::Window* minimap = ui->GetWindow("MinimapHud"))
                minimap->Show();
        }
}

void GameplayState::GameManager_Instance_LevelLoaded() {
    if (audio && Core::Audio)
        Core::Audio->DeleteCoreAudioSource(audio);
    if (!Core::Audio)
        return;
    audio = Core::Audio->GetAudioSource(std::string(MusicPrefix) + std::to_string(cnt));
    if (audio)
        audio->SetPitch(1);
    cnt = (cnt + 1) % MusicTracks;
}

void GameplayState::StartLights_OnGreenLights() {
    if (audio)
        audio->Play();
    // The frame-rate watchdog judges the frames of play, which the loading and the countdown before them are not.
    // The match scene's one sleeps until now; a match started again in the same scene arms it once more.
    if (const auto watchdog = engine::Scenes::FindComponent<HUDFPS>(engine::Inactive::Include)) {
        if (watchdog->Object().ActiveSelf())
            watchdog->StartCounter();
        else
            watchdog->Object().SetActive(true);
    }
}

void GameplayState::GameManager_Instance_GameFinished() {
    if (audio)
        audio->FadeOut(MusicFadeOut);
}

void GameplayState::OnApplicationPause(bool paused) {
    if (!paused)
        return;
    // Going to the background must never fail: whatever goes wrong here is dropped.
    try {
        // A battle against bots runs in a session of its own, in single mode: nobody else plays on in it, so it
        // waits for the player as an offline match does.
        if (!Networking::OfflineOrSingle())
            return;
        const auto manager = GameManager::Instance();
        if (!manager)
            return;
        const bool alreadyPaused = engine::Time::Scale() < std::numeric_limits<float>::min();
        const GameState state = manager->State();
        if (alreadyPaused || (state != GameState::StartLights && state != GameState::Playing))
            return;
        if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
            if (auto* window = ui->GetWindow<holdvane::PauseWindow>(PauseWindow))
                window->ShowPause();
    } catch (...) {
    }
}

engine::Routine GameplayState::ReloadMenuAfterDelay() {
    co_await engine::Seconds(AbortedLevelReturn);
    if (const auto states = Velmoran::States::StateService::Current())
        states->SwitchState("menu");
}

engine::Routine GameplayState::ProcessUnload(Velmoran::States::State* loadedState) {
    SetBannersLocked(false);
    isInGame = false;
    GameManager::GameplayActive = false;
    VoxelCollector::SetRebuildGameplaySettings(false);
    Networking::Disconnect();
    GravityHandler::Dispose();
    // Held until the next match scene has loaded.
    VoxelCollector::RaisePauseChunkProcessing();
    PowerUpSync::ClearAllActivePowerUps();
    LevelLoader::SetLevelLoading(false);
    ExponeaImplementation::ExponeaInGameTracker::WillUnloadGame();
    CollectionObject::Clear();
    SoundController::UnloadClips();
    // A match left while its tutorial held the cars silent must not take the silence to the next one.
    SoundController::UnmuteCarSounds();
    if (Core::EngineHost)
        Core::EngineHost->ApplicationPause.Remove(this, &GameplayState::OnApplicationPause);
    GameplayVisualSettings::KillSnow();
    if (const auto listener = Velmoran::Core::GetModule<Velmoran::DynamicAudioListener>())
        listener->Reset();
    Velmoran::ObjectReferenceBase::UnloadAll();
    MinimapObject::ClearStack();
    VoxelCollector::CallGC();
    Unsubscribe();
    if (LevelDataManager::Exists())
        LevelDataManager::Instance().ClearLevel();
    engine::Routine base = State::ProcessUnload(loadedState);
    co_await base;
}

void GameplayState::Unsubscribe() {
    StartLights::OnGreenLights.RemoveAll(this);
    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.RemoveAll(this);
        manager->GameFinished.RemoveAll(this);
    }
    if (LevelDataManager::Exists())
        LevelDataManager::Instance().LevelLoadingStarted.RemoveAll(this);
}

void GameplayState::OnUnloaded() {
    // The match's music is a source of its own, which the audio service keeps until it is deleted: it goes with
    // the match, or every match would leave one behind.
    if (audio && Core::Audio)
        Core::Audio->DeleteCoreAudioSource(audio);
    audio.reset();
    State::OnUnloaded();
    VoxelDecorationProcessor::DisableAffectors();
    GarageVehiclesList::RemoveInstantiatedVehicles();
    MultiplayerInitVoxel::ClearData();
    if (const auto settings = DevicePerformanceSettings::Instance())
        settings->SetUIPostProcess(true);
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Window* window = ui->GetWindow(BackgroundWindow))
            window->HideWithoutTransition();
}

void GameplayState::ResetForRestart() {
    audio.reset();
    isInGame = wasInGame = false;
    bannersLocked = false;
    cnt = 0;
}

void GameplayState::FollowStateChanges(Velmoran::States::StateService& states) {
    // The level's elements and cars, and the match's scenes, are read anew for each match.
    engine::Resources::KeepInMatchMemory(LevelDataManager::TemplatesFolder);
    engine::Resources::KeepInMatchMemory(fmt::format("Scenes/{}", MatchScene));
    states.ActiveStateWillChange.AddStatic(+[](Velmoran::States::State*, Velmoran::States::State* next) {
        // An overlay such as the pause changes nothing; any other state ends the match's memory.
        if (next && !dynamic_cast<Velmoran::States::SubState*>(next))
            engine::MatchMemory::Route(dynamic_cast<GameplayState*>(next) != nullptr);
    });
}

void GameplayState::Describe(engine::TypeBuilder<GameplayState>& type) {
    type.Base<Velmoran::States::State>();
}

void EmptyState::Describe(engine::TypeBuilder<EmptyState>& type) {
    type.Base<Velmoran::States::State>();
}

} // namespace holdvane

namespace holdvane::States {

void StateCommands::LoadGameStateIfCalledFirstTime() {
    if (!Core::Data)
        return;
    const auto entered = Core::Data->GetProperty<bool>(std::string(wasGameStateEnteredKey), false,
                                                       Core::Data->CloudOrDefaultContainer());
    if (!entered || entered->Value())
        return;
    entered->SetValue(true);
    if (const auto states = Velmoran::States::StateService::Current())
        states->SwitchState(gameStateName);
}

void StateCommands::Describe(engine::TypeBuilder<StateCommands>& type) {
    type.Command("LoadGameStateIfCalledFirstTime", &StateCommands::LoadGameStateIfCalledFirstTime);
}

} // namespace holdvane::States
