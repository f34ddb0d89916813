#include "match/game_manager.h"

#include "app/states/gameplay_state.h"
#include "app/states/load_failure.h"
#include "combat/bots/ai_spawner.h"
#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/states/state_commands.h"
#include "garage/cars/garage_config.h"
#include "hud/minimap/minimap.h"
#include "hud/start_lights.h"
#include "match/difficulty.h"
#include "match/game_config.h"
#include "match/game_rules_commands.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_element.h"
#include "match/level_groups.h"
#include "match/level_loader.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "match/scenery_data_manager.h"
#include "match/vehicle_settings_manager.h"
#include "match/waiting_cars_report.h"
#include "menus/settings/settings_window.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/session_manager.h"
#include "multiplayer/single_view.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/cameras/spectator_camera.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/effects/power_up_processor.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "progression/loot/custom_random.h"
#include "progression/records/level_score.h"
#include "progression/records/level_score_data_manager.h"
#include "services/analytics/exponea_in_game_tracker.h"
#include "services/gameservices/leaderboard_manager.h"
#include "services/loading/loading_utility.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_v2.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"
#include "vehicle/sound/sound_controller.h"
#include "vehicle/vehicle.h"
#include "voxel/navigation/voxel_map_nav_mesh_builder.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "worldmap/endscreens/end_game_animation.h"
#include "worldmap/levels/level_list_flow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace holdvane {

namespace {

constexpr std::string_view MatchScene = "game";
constexpr std::string_view SceneryScenePrefix = "game_";
constexpr std::string_view TotalLevelsPlayedKey = "TotalLevelsPlayed";

engine::Routine WaitFrames(int count) {
    for (int frame = 0; frame < count; ++frame)
        co_await engine::NextFrame();
}

bool ValidateConnectionState() {
    return MultiplayerInitVoxel::ValidateConnectionState();
}

/// How the match ended for the local player. The level's score counts the time it took, so a match that ran to the
/// end of its clock would score about the level's target time whatever was played: a player who lost his last car
/// has failed the level, and so has one who left undone the task of his mode (a hunt's coins). A level from the lists
/// is decided from the referee's settled results, as its result screen shows them.
GameResult LocalPlayersResult() {
    const engine::Ref<GameplayMonitor> monitor = GameplayMonitor::Exists() ? GameplayMonitor::Instance() : nullptr;
    if (monitor && LevelListFlow::Active())
        monitor->SettleLevelResults();
    const GameModeResult* local = monitor ? monitor->GetResult(GameplayMonitor::LocalEntity) : nullptr;
    if (local && (local->Summary == ResultSummary::Failed || local->LeftItsTaskUndone()))
        return GameResult::Failed;
    return GameResult::Finished;
}

/// A load goes on while the connection holds and the match is not being left. Left while it loads, the match's
/// scene lingers for some frames while another scene is the active one, and cars made then would stay there.
bool KeepLoading() {
    return ValidateConnectionState() && LevelLoader::IsLevelLoading();
}

/// How long a match waits for the single-mode session that it opens itself, s of real time.
constexpr double SingleSessionWait = 10;

Velmoran::UI::ILoadingWindow* LoadingWindow() {
    return Velmoran::Core::UI ? Velmoran::Core::UI->PredefinedWindows().LoadingWindow() : nullptr;
}

} // namespace

engine::Ref<GameManager> GameManager::Instance() {
    if (!instance)
        if (engine::Ref<GameManager> found = engine::Scenes::FindComponent<GameManager>()) {
            instance = found;
            InstanceInit.Raise(*found);
        }
    return instance;
}

void GameManager::SetState(GameState state) {
    if (state == gameState)
        return;
    gameState = state;
    GameStateChanged.Raise(state);
    GameStateChangedGlobal.Raise(state);
}

// Loading.

void GameManager::LoadLevel() {
    // A match scene opened before any level was chosen plays the fallback arena.
    if (GameplaySettings::LevelName.Value().empty()) {
        GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
        GameplaySettings::LevelName.SetValue(GameRulesCommands::FallbackLevel);
    }
    LoadLevel(GameplaySettings::LevelName.Value(), GameplaySettings::SceneryName.Value(),
              GameplaySettings::LevelGroup.Value(), GameplaySettings::Difficulty.Value(),
              GameplaySettings::VehicleType.Value());
}

void GameManager::NewGameplaySeed() {
    if (GameplaySettings::GameplayType.Value() != GameplayType::Multiplayer)
        CustomRandom::GameplaySeed(static_cast<std::int32_t>(CustomRandom::Float() * 10000));
}

void GameManager::HoldGravity() {
    auto& physics = engine::Physics::Instance();
    if (!heldGravity)
        heldGravity = physics.Gravity();
    physics.SetGravity(engine::Vector3(0));
}

void GameManager::ReleaseGravity() {
    // The environment's gravity follows when the visuals module runs; without it the match keeps what it had.
    if (heldGravity)
        engine::Physics::Instance().SetGravity(*heldGravity);
    heldGravity.reset();
}

void GameManager::LoadLevel(const std::string& levelName, const std::string& sceneryName, const std::string& levelGroup,
                            const std::string& gameDifficulty, const std::string& vehicleType) {
    engine::LogError("Trying {}, Level Group:{}, Difficulty{}, Vehicle:{}, Scenery: {}", levelName, levelGroup,
                     gameDifficulty, vehicleType, sceneryName);
    // A refused load must leave the running one alone: its seed and counters are already in use.
    if (isLoadingLevel) {
        engine::LogWarning("Loading of level already in progress. Wait for it to finish to load again");
        return;
    }
    isLevelLoaded = false;
    LevelLoader::SetLevelLoading(true);
    // A new match numbers its participants and cars from the start, and loads the clips of its own cars.
    SingleView::Reset();
    ExponeaImplementation::ExponeaInGameTracker::WillUnloadLevel();
    SoundController::UnloadClips();
    SoundController::UnmuteCarSounds();
    HoldGravity();
    NewGameplaySeed();
    std::string configuredVehicle;
    GameConfigDataManager::Instance().Config().TryGetVehicleType(levelGroup, levelName, configuredVehicle);
    engine::LogInfo("Scenery {}", sceneryName);

    engine::Time::SetScale(1);
    ReloadCurrentLevelsData();
    SetState(GameState::LoadingLevel);
    GameplaySettings::Difficulty.SetValue(gameDifficulty);
    GameplaySettings::LevelGroup.SetValue(levelGroup);
    GameplaySettings::LevelName.SetValue(levelName);
    GameplaySettings::VehicleType.SetValue(vehicleType);
    GarageConfigDataManager::Instance().Config().SetCurrentVehicleType(vehicleType);
    // The session took the rules of the level it was opened for; a level that follows in the same match brings its
    // own, the mode's defaults first so that the level's lives and car sequence win.
    if (currentLevelSettings && SessionManager::Instance() && Networking::OfflineOrSingle())
        if (const auto rulesManager = GameRulesManager::Instance(); rulesManager && rulesManager->CurrentRules) {
            rulesManager->CurrentRules->SetRelatedSettings();
            rulesManager->CurrentRules->ApplyLevelOverrides(levelGroup, levelName);
        }

    isLoadingLevel = true;
    StartRoutine(LoadingSequence(levelName, levelGroup, gameDifficulty,
                                 configuredVehicle.empty() ? vehicleType : configuredVehicle));
}

void GameManager::SetLoadingProgress(float progress) {
    LoadingUtility::SetLoadingValue(static_cast<std::int32_t>(progress));
    // The value may stand where it is, as it does at the end of a load that follows another.
    ShowLoadingProgress(LoadingUtility::LoadingValue());
}

void GameManager::ShowLoadingProgress(std::int32_t value) {
    loadingProgress = static_cast<float>(value);
    if (Velmoran::UI::ILoadingWindow* window = LoadingWindow())
        window->SetLoadingProgress(loadingProgress / 100.f);
}

engine::Routine GameManager::LoadingSequence(std::string levelName, std::string levelGroup, std::string difficulty,
                                             std::string vehicleType) {
    if (const auto pickups = PowerUpProcessor::Instance())
        pickups->Reset();
    // A match opened without a session plays in one of single mode, as a battle from the lobby does.
    if (Networking::Instance() && Networking::OfflineOrSingle() && !SessionManager::Instance()) {
        Networking::InitSingle();
        const double until = engine::Time::Realtime() + SingleSessionWait;
        while (!SessionManager::Instance() && engine::Time::Realtime() < until)
            co_await engine::NextFrame();
        if (!SessionManager::Instance())
            engine::LogError("The match goes on without a session: none started in {} s", SingleSessionWait);
    }
    GameVisible = false;
    if (!KeepLoading())
        co_return;
    LoadingUtility::Reset();
    SetLoadingProgress(5);
    LevelPreload.Raise();
    if (GameCamera)
        GameCamera->SetEnabled(false);
    DevicePerformanceSettings::ApplyProcessingSettings(false);
    LoadScenery();
    SceneryDataManager::Instance().ClearElementsOfAllTypes();
    co_await WaitFrames(2);

    if (!KeepLoading())
        co_return;
    // The last level's cars are gone by now; online the other peers' cars may already have their probes.
    if (GameplaySettings::GameplayType.Value() != GameplayType::Multiplayer)
        if (SpherecastProcessor* casts = SpherecastProcessor::Instance())
            casts->Reset();
    SetLoadingProgress(10);
    GameConfigDataManager::Instance().Config().TryGetCustomParameter(levelGroup, levelName, "SceneryVariant",
                                                                     sceneryVariant);
    SceneryDataManager::Instance().LoadScenery(lastLoadedScenery, sceneryVariant);
    co_await WaitFrames(5);

    if (!KeepLoading())
        co_return;
    SetLoadingProgress(20);
    if (!LevelDataManager::Instance().LoadLevel(levelName, levelGroup, vehicleType, difficulty)) {
        // Without its level the match would be one car on an empty floor: the file is named in the log already.
        isLoadingLevel = false;
        LoadFailure::ReturnToMenu(LoadFailure::LevelNotice(),
                                  fmt::format("the level {} of {} cannot be played", levelName, levelGroup));
        co_return;
    }
    VehicleSettingsManager::Instance().LoadVehicleSettings(difficulty, vehicleType);
    ResetStateParams();
    SetLoadingProgress(30);
    co_await WaitFrames(3);

    if (!KeepLoading())
        co_return;
    // The decorations of the new level get one visibility pass while it is still hidden.
    VoxelDecorationProcessor::PostLoadingState = true;
    MultiplayerInitVoxel::SpawnPlayerCar();
    co_await WaitFrames(3);

    // The arena's voxel work takes most of the load: the bar moves on from half way as its queue drains.
    LoadingUtility::StartRebuildCountdown(VoxelCollector::GetQueuedActionsCount());
    co_await VoxelCollector::WaitForRebuilds(3, false);
    if (!KeepLoading())
        co_return;
    co_await WaitForAwakesAndSignalLevelLoaded();
}

engine::Routine GameManager::WaitForAwakesAndSignalLevelLoaded() {
    co_await WaitFrames(3);
    // A match that someone else declared loaded in the meantime needs no second start.
    if (!loadOnCreate && !isLoadingLevel && isLevelLoaded && gameState != GameState::RestartingLevel)
        co_return;
    if (!ValidateConnectionState())
        co_return;
    const bool multiplayer = GameplaySettings::GameplayType.Value() == GameplayType::Multiplayer;
    if (multiplayer && !AISpawner::Instance() && Networking::IsMaster())
        if (const auto session = SessionManager::Instance())
            session->RpcSetBotCount(0, true);
    if (multiplayer) {
        // The master's bots come over the session; a master that left before reporting them would hold the match
        // for good, so the wait gives up after a while and the car scan below decides.
        const double until = engine::Time::Realtime() + botWaitLimit;
        while (Networking::BotPlayerCount() < SessionManager::BotsCount) {
            // A peer that lost the relay is its own master: it would spawn bots of its own every frame.
            if (!ValidateConnectionState())
                co_return;
            if (engine::Time::Realtime() > until) {
                engine::LogError("Only {} of {} bots arrived; loading goes on", Networking::BotPlayerCount(),
                                 SessionManager::BotsCount);
                break;
            }
            if (Networking::IsMaster() && !SessionManager::BotsSpawned)
                MultiplayerInitVoxel::SpawnBots();
            co_await engine::NextFrame();
        }
    }
    // A car whose player has left will never be set up, and need not be. Nor is a car of another peer waited for
    // past a limit: a peer that never sends its car's records, or sends them damaged, would otherwise hold every
    // other player at the loading screen for good.
    const double carsUntil = engine::Time::Realtime() + carWaitLimit;
    bool gaveUp = false;
    const auto ready = [&] {
        const auto cars = MultiplayerCarControllerVoxel::AllCars();
        const bool late = engine::Time::Realtime() > carsUntil;
        return std::all_of(cars.begin(), cars.end(), [&](const auto& car) {
            if (!car || car->IsCarInitialized())
                return true;
            const engine::Ref<NetworkPlayer> player = car->networkCar ? car->networkCar->Player() : nullptr;
            if (player && player->isDisconnected.Get())
                return true;
            if (late && !car->IsLocalCar()) {
                if (!gaveUp)
                    engine::LogError("A car of another player was not set up within {} s; loading goes on without it",
                                     carWaitLimit);
                gaveUp = true;
                return true;
            }
            return false;
        });
    };
    bool setupsRequested = false;
    float nextReport = 0;
    WaitingCarsReport reported;
    while (!ready()) {
        // The cars of a session that is gone are never set up; the lost session's window takes the player back.
        if (!ValidateConnectionState())
            co_return;
        if (engine::Time::Realtime() > nextReport) {
            for (const auto& car : MultiplayerCarControllerVoxel::AllCars()) {
                if (!car || car->IsCarInitialized())
                    continue;
                const std::string name = car->networkCar && car->networkCar->NetworkObject()
                                             ? std::to_string(car->networkCar->NetworkObject()->Id())
                                             : car->Object().Name();
                reported.Tell(name, car->InitState());
            }
            nextReport = static_cast<float>(engine::Time::Realtime()) + 2;
        }
        if (!setupsRequested) {
            engine::LogInfo("#### REQUESTED SETUPS");
            Networking::ResendSetups();
            setupsRequested = true;
        }
        co_await engine::RealSeconds(0.5f);
    }
    engine::LogInfo("ALL CARS INITIALIZED, START WAITING FOR BUILDS ");
    co_await VoxelCollector::WaitForRebuilds(3, true);
    if (!ValidateConnectionState())
        co_return;
    if (MultiplayerInitVoxel::ShouldBuildNavMesh())
        VoxelMapNavMeshBuilder::EnableNavMesh();
    GameVisible = true;
    DevicePerformanceSettings::ApplyProcessingSettings(true);
    PauseLevel(false);
    SignalLoadingFinished();
}

void GameManager::SignalLoadingFinished() {
    SetLoadingProgress(100);
    SetState(GameState::StartLights);
    isLoadingLevel = false;
    MultiplayerInitVoxel::ActivateAllLocalCars();
    NotifyLevelLoaded();
    VolumeCache::UnloadUnusedData();
    if (const engine::Ref<engine::Scene> scenery =
            engine::Scenes::Find(std::string(SceneryScenePrefix) + lastLoadedScenery))
        engine::Scenes::SetActive(*scenery);
    if (Velmoran::Core::UI)
        if (Velmoran::UI::Window* leaveEarly = Velmoran::Core::UI->GetWindow("LeaveEarly"))
            leaveEarly->HideWithoutTransition();
    ReleaseGravity();
    GameplayVisualSettings::ApplySettings();
    if (const auto cameras = VirtualCameraActivator::Instance(); cameras && vehicle)
        cameras->ChangeTarget(*vehicle);
    // A fade left over from the match before (a restart asked for behind it) does not cover the new one.
    VirtualCameraActivator::HideFadeImmediately();
    if (GameCamera)
        GameCamera->SetEnabled(true);
    LevelLoader::SetLevelLoading(false);
    VoxelCollector::MarkGameStartTime(ElapsedTime);
    engine::LogInfo("SignalLoadingFinished");
    if (Networking::OfflineOrSingle()) {
        StartWaitingForPlayer();
        MultiplayerInitVoxel::OnMultiplayerGameReady();
        engine::LogInfo("SignalLoadingFinished 2");
        // The intro flies in behind the loading screen's fade.
        if (TimelineDirectorController::TryPlayLevelDefaultIntro())
            StartRoutine(HideLoadingAfter(0.5f));
        else
            HideLoading();
    } else {
        // Online the match starts once every peer has loaded, or the master stops waiting.
        MultiplayerInitVoxel::SignalGameSceneLoaded();
    }
    engine::LogInfo("Core.UI.DefinedWindows.LoadingWindow.Hide()");
}

engine::Routine GameManager::HideLoadingAfter(float seconds) {
    co_await engine::Seconds(seconds);
    HideLoading();
}

void GameManager::NotifyLevelLoaded() {
    isLevelLoaded = true;
    MultiplayerInitVoxel::OnLevelLoaded();
    LevelLoaded.Raise();
}

void GameManager::LoadScenery() {
    std::string scenery;
    GameConfigDataManager::Instance().Config().TryGetSceneryName(GameplaySettings::LevelGroup.Value(),
                                                                 GameplaySettings::LevelName.Value(), scenery);
    if (scenery == lastLoadedScenery)
        return;
    if (!lastLoadedScenery.empty()) {
        // The last map's navigation mesh goes with its scenery.
        if (VoxelMapNavMeshBuilder::Exists())
            VoxelMapNavMeshBuilder::DisableNavMesh();
        if (const auto old = engine::Scenes::Find(std::string(SceneryScenePrefix) + lastLoadedScenery))
            engine::Scenes::UnloadAsync(old);
        ScenryUnloaded.Raise();
    }
    lastLoadedScenery = scenery;
    const std::string sceneName = std::string(SceneryScenePrefix) + scenery;
    // A level without configured scenery plays in the match scene alone rather than asking for a scene that is
    // not there.
    if (scenery.empty() || !engine::Resources::FindFile("Scenes/" + sceneName, ".scene")) {
        engine::LogError("No scenery scene \"{}\" for level {} of {}", sceneName, GameplaySettings::LevelName.Value(),
                         GameplaySettings::LevelGroup.Value());
        return;
    }
    engine::Scenes::LoadAsync(sceneName, engine::LoadMode::Additive);
}

void GameManager::StartWaitingForPlayer() {
    SetState(GameState::StartLights);
    isGameStarted = true;
    GameStarted.Raise();
}

void GameManager::RestartLevel() {
    isLevelLoaded = false;
    LevelLoader::SetLevelLoading(true);
    engine::Time::SetScale(1);
    GameVisible = false;
    ExponeaImplementation::ExponeaInGameTracker::WillUnloadLevel();
    // The cars come again from the start: their ids, their sound clips and their volume.
    SoundController::UnloadClips();
    SingleView::Reset();
    SoundController::UnmuteCarSounds();
    HoldGravity();
    if (GameplayMonitor::Exists())
        GameplayMonitor::Instance()->LevelInterruptedByPlayer();
    NewGameplaySeed();
    if (const engine::Ref<engine::Scene> match = engine::Scenes::Find(MatchScene))
        engine::Scenes::SetActive(*match);
    MultiplayerInitVoxel::OnGameRestart();
    GameRestart.Raise();
    SetState(GameState::RestartingLevel);
    StopRoutine("EndGameAnimation");
    if (endGameAnimation && endGameAnimation->IsPlaying())
        endGameAnimation->Stop();
    if (!LevelDataManager::Instance().LastLoadedLevelData()) {
        engine::LogError("Cannot restart. Level was not loaded");
        ReleaseGravity();
        return;
    }
    ResetStateParams();
    StartRoutine(WaitAndResetElements());
}

engine::Routine GameManager::WaitAndResetElements() {
    // The loading bar goes through the same steps as the first load's, from empty, rather than standing empty until
    // the restart is over.
    LoadingUtility::Reset();
    SetLoadingProgress(5);
    DevicePerformanceSettings::ApplyProcessingSettings(false);
    // Clearing the elements also takes every car of the last attempt and its participants away.
    SceneryDataManager::Instance().ClearElementsOfAllTypes();
    if (SpherecastProcessor* casts = SpherecastProcessor::Instance())
        casts->Reset();
    if (const auto pickups = PowerUpProcessor::Instance())
        pickups->Reset();
    if (VoxelMapNavMeshBuilder::Exists())
        VoxelMapNavMeshBuilder::DisableNavMesh();
    co_await WaitFrames(2);
    SetLoadingProgress(10);
    SceneryDataManager::Instance().LoadScenery(lastLoadedScenery, sceneryVariant);
    LevelDataManager::Instance().LoadLevel();
    SetLoadingProgress(20);
    co_await WaitFrames(3);
    co_await WaitForLocalCarSetups();
    if (!KeepLoading())
        co_return;
    SetLoadingProgress(30);
    MultiplayerInitVoxel::SpawnPlayerCar();
    co_await WaitForAwakesAndSignalLevelLoaded();
}

engine::Routine GameManager::WaitForLocalCarSetups() {
    // Without a session there are no records to wait for: the cars are built from the garage at once.
    while (true) {
        const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local;
        if (!local || !local->IsSpawned() || local->SetupsInitialized())
            co_return;
        co_await engine::NextFrame();
    }
}

void GameManager::Exit() {
    Networking::Disconnect();
    // The menu is switched to behind the loading window, once it covers the level; a loading window that is up
    // already covers it. Without one that can be shown the match stays.
    auto* loading = dynamic_cast<Velmoran::UI::Window*>(LoadingWindow());
    if (!loading)
        return;
    const auto leave = [] {
        GameVisible = false;
        Velmoran::States::StateCommands::SwitchState("menu");
    };
    if (loading->IsVisible())
        leave();
    else
        loading->Show(leave, {});
}

engine::Ref<engine::Transform> GameManager::GetLevelElementRoot(const engine::Transform& child) {
    for (engine::Ref<engine::Transform> parent = child.Parent(); parent; parent = parent->Parent())
        if (parent->Object().GetComponent<LevelElement>())
            return parent;
    return {};
}

void GameManager::ExitGame() {
    if (const auto manager = Instance())
        manager->Exit();
}

void GameManager::HideLoading() {
    if (!Velmoran::Core::UI)
        return;
    if (auto* window = dynamic_cast<Velmoran::UI::Window*>(LoadingWindow()))
        window->Hide();
}

// Clock.

void GameManager::ResetStateParams() {
    engine::LogError("######## ResetStateParams ");
    if (Networking::OfflineOrSingle())
        ResetPlayers();
    // A step tutorial of the match before must not go on holding the player in this one.
    if (TutorialV2::Instance)
        TutorialV2::Instance->Interrupt();
    const auto& data = LevelDataManager::Instance().LastLoadedLevelData();
    currentLevelSettings =
        data ? std::make_shared<const LevelSettings>(LevelSettingsModifierManager::Instance().ModifySettings(
                   data->Settings, GameplaySettings::Difficulty.Value()))
             : nullptr;
    if (currentLevelSettings) {
        const float multiplier =
            RemoteParametersUtility::Float("GAME_CONFIG_TIME_LIMIT_MULTIPLAYER",
                                           GameConfigDataManager::Instance().Config().TimeSettings.TimeLimitMultiplier);
        float target = currentLevelSettings->TargetTime;
        if (GameRules::GetGameModeType() == GameModeType::DeathMatch) {
            target = RemoteParametersUtility::GameMatchDuration(100);
            // Online every peer plays to the limit that the master wrote into the session when it launched the
            // match, whatever this device's remote parameters say.
            if (const auto session = SessionManager::Instance(); session && !Networking::OfflineOrSingle())
                target = session->TimeLimit.Get();
        }
        IsInfiniteTime = target < 0;
        TimeLimit = BestTime = std::abs(target);
        if (const auto reference = currentLevelSettings->DefaultTimeLimit()) {
            TimeLimitDefault = multiplier * *reference;
            BestTimeDefault = *reference;
        } else {
            BestTimeDefault = BestTime;
            TimeLimitDefault = TimeLimit;
        }
        wasFinished = false;
        ElapsedTime = 0;
        PenaltyTime = 0;
    }
    NextWasUnlocked = false;
    NextUnlocked = false;
    isGameStarted = false;
    switch (GameConfigDataManager::Instance().Config().ScoringMode) {
    case ScoringMode::ReversedTime: Score = std::make_shared<Scoring::ReverseTimeScore>(); break;
    case ScoringMode::Drift: Score = std::make_shared<Scoring::DriftLevelScore>(); break;
    default: Score = std::make_shared<Scoring::LevelScore>(); break;
    }
}

void GameManager::ResetPlayers() {
    PlayerManager* players = PlayerManager::Instance();
    if (!players)
        return;
    engine::LogInfo("ResetPlayers");
    const auto clearFlags = [](NetworkPlayer& player) {
        if (!player.HasStateAuthority())
            return;
        player.isFinished = false;
        player.isDisconnected = false;
    };
    // Walked from the end, as the bots' objects go on the way; the spawner makes new ones with the new cars.
    const std::vector<PlayerManager::PlayerRef> listed = players->AllPlayers();
    for (auto player = listed.rbegin(); player != listed.rend(); ++player) {
        if (!*player)
            continue;
        clearFlags(**player);
        if ((*player)->AI)
            engine::DestroyImmediately((*player)->Object());
    }
    players->Maintenance();
    const std::vector<PlayerManager::PlayerRef> kept = players->AllPlayers();
    for (auto player = kept.rbegin(); player != kept.rend(); ++player) {
        if (!*player)
            continue;
        engine::LogInfo("Reset Network Sequence {}", (*player)->Object().Name());
        if (const auto& sequence = (*player)->Sequence())
            sequence->Reset();
        clearFlags(**player);
    }
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        if (entity && entity->carSequence)
            entity->carSequence->Reset();
}

float GameManager::TimeLeft() {
    float left = TimeLimit - (ElapsedTime + PenaltyTime);
    if (TimeLimit > 0 && left <= 0 && gameState == GameState::Playing) {
        TimeUp.Raise();
        left = TimeLimit - (ElapsedTime + PenaltyTime);
    }
    return TimeLimit == 0 ? 0.f : std::max(left, 0.f);
}

void GameManager::ApplyTimePenalty(float penalty) {
    if (IsInfiniteTime)
        return;
    PenaltyTime += penalty;
    TimePenaltyApplied.Raise(penalty);
}

void GameManager::PauseLevel(bool pause) {
    GamePaused.Raise(pause);
    engine::Time::SetScale(pause ? 0.f : 1.f);
}

void GameManager::PauseLevel(bool pauseGameplay, bool /*pauseAudio*/) {
    PauseLevel(pauseGameplay);
}

void GameManager::PauseLevelImmediate() {
    PauseLevel(true);
}

bool GameManager::IsPaused() const {
    return engine::Time::Scale() < std::numeric_limits<float>::min();
}

void GameManager::OnFrame() {
    // The other peers read from the player's object which of them hosts the session.
    if (const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local; local && local->IsSpawned())
        local->isMaster.Set(Networking::IsMaster());
    if (!isGameStarted && gameState != GameState::EndGameAnimation)
        return;
    // With start lights in the match, the clock runs from their green on.
    if (StartLights::Exists() && !StartLights::onGreenLights)
        return;
    // Online every peer reads the session's clock, so that all of them run out of time together; a pause stops
    // only a clock of this device's own.
    if (Networking::OfflineOrSingle())
        ElapsedTime += engine::Time::Delta();
    else
        ElapsedTime = Networking::timestamp() - NetworkingStart;
    VoxelCollector::CallGCifNecessary(gameState == GameState::Playing, ElapsedTime);
}

void GameManager::MarkNetworkingTimeStart() {
    if (!Networking::OfflineOrSingle())
        NetworkingStart = Networking::timestamp();
}

void GameManager::FinishMultiplayerGame() {
    if (gameState == GameState::RestartingLevel || wasFinished)
        return;
    GameplayActive = false;
    wasFinished = true;
    // A session cut while the game was away in the background has no results to show.
    if (MultiplayerInitVoxel::LostConnectionInBG()) {
        MultiplayerInitVoxel::ShowDisconnectedWindow();
        return;
    }
    engine::LogError("GAME FINISHED, time: {}", ElapsedTime);
    if (Velmoran::Core::Audio)
        Velmoran::Core::Audio->Play("GameFinish");
    SettingsWindow::HideUIElementsSettings();
    if (const auto minimap = Minimap::Instance())
        minimap->HideMap();
    SpectatorCamera::StopSpectatorView();
    if (Velmoran::Core::Data) {
        auto& data = *Velmoran::Core::Data;
        if (const auto played =
                data.GetProperty<int>(std::string(TotalLevelsPlayedKey), 0, data.CloudOrDefaultContainer())) {
            played->SetValue(played->Value() + 1);
            data.SaveProperty(std::string(TotalLevelsPlayedKey));
        }
    }
    MultiplayerInitVoxel::DeactivateAllCarsOnGameFinished();
    MultiplayerInitVoxel::OnGameFinished();
    // The level is scored by its clock as it ends, before anyone hears of the end: the statistics, result screens
    // and rewards read the score from here on. A level picked from the lists keeps its result in its record.
    Result = LocalPlayersResult();
    if (Score) {
        Score->CalculatePoints(Scoring::MatchTimes{.ElapsedTime = ElapsedTime,
                                                   .PenaltyTime = PenaltyTime,
                                                   .BestTime = BestTime,
                                                   .BestTimeDefault = BestTimeDefault,
                                                   .TimeLimitDefault = TimeLimitDefault,
                                                   .Failed = Result == GameResult::Failed});
        if (LevelListFlow::Active())
            SaveLevelScore();
    }
    GameFinished.Raise();
    // The end screens hear the animation's end before this, from the start of the match on, and must not read the
    // places in that same call.
    if (const auto animation = EndGameAnimation()) {
        animation->AnimationFinished.Remove(this, &GameManager::CalculateResults);
        animation->AnimationFinished.Add(this, &GameManager::CalculateResults);
    }
    PlayEndGameAnimation(Result);
    if (const auto settings = DevicePerformanceSettings::Instance())
        settings->SetUIPostProcess(true);
    if (Velmoran::Core::UI)
        Velmoran::Core::UI->HideWindow("LeaveEarly");
}

void GameManager::PlayEndGameAnimation(GameResult result) {
    Result = result;
    SetState(GameState::EndGameAnimation);
    isGameStarted = false;
    if (const auto animation = EndGameAnimation()) {
        animation->Play();
    } else {
        // A match scene without its closing move still reaches its end screen state, a frame later.
        engine::LogError("No EndGameAnimation in the match scene");
        CallAfter(
            0,
            [this] {
                EndGameAnimationFinished();
                if (wasFinished)
                    CalculateResults();
            },
            "EndGameAnimation");
    }
    EndGameAnimationStarted.Raise();
}

engine::Ref<EndGameAnimation> GameManager::EndGameAnimation() {
    if (!endGameAnimation)
        if ((endGameAnimation = engine::Scenes::FindComponent<holdvane::EndGameAnimation>())) {
            endGameAnimation->AnimationFinished.RemoveAll(this);
            endGameAnimation->AnimationFinished.Add(this, &GameManager::EndGameAnimationFinished);
        }
    return endGameAnimation;
}

void GameManager::EndGameAnimationFinished() {
    SetState(GameState::EndGameScreen);
    GameVisible = false;
}

void GameManager::CalculateResults() {
    engine::LogError("DelayedCalculateResults");
    if (GameplayMonitor::Exists())
        GameplayMonitor::Instance()->CalculateGameResults();
}

void GameManager::ReloadCurrentLevelsData() {
    const auto& levels = LevelDataManager::Instance().GetLevelList(GameplaySettings::LevelGroup.Value());
    const auto found = std::ranges::find(levels, GameplaySettings::LevelName.Value());
    LevelIndex = found == levels.end() ? -1 : static_cast<int>(found - levels.begin());
    CurrentModeScoreData = Scoring::LevelScoreDataManager::Instance().LoadModeScores(
        GameplaySettings::LevelGroup.Value(), GameplaySettings::Difficulty.Value(),
        GameplaySettings::VehicleType.Value());
    UnlockNextLevelCheck();
    LevelDataReloaded.Raise();
}

std::shared_ptr<Scoring::LevelScoreData> GameManager::CurrentScoreData() const {
    if (LevelIndex < 0 || static_cast<std::size_t>(LevelIndex) >= CurrentModeScoreData.size())
        return nullptr;
    return CurrentModeScoreData[static_cast<std::size_t>(LevelIndex)];
}

void GameManager::SaveLevelScore() {
    const std::shared_ptr<Scoring::LevelScoreData> record = CurrentScoreData();
    if (!Score || !record)
        return;
    if (Score->StarCount == 3)
        record->LevelState = Scoring::LevelState::Gold;
    if (record->ScoreBest == 0)
        Score->isFirst = true;
    if (Score->finalScore > record->ScoreBest) {
        record->ScoreBest = Score->finalScore;
        Score->isHighscore = true;
    }
    if (Result == GameResult::Finished && (Score->ScoredTime < record->TimeBest || record->TimeBest == 0))
        record->TimeBest = Score->ScoredTime;
    record->StarCount = std::max(record->StarCount, Score->StarCount);
    UnlockNextLevelCheck();
    Scoring::LevelScoreDataManager::Instance().SaveModeScores(
        CurrentModeScoreData, GameplaySettings::LevelGroup.Value(), GameplaySettings::Difficulty.Value(),
        GameplaySettings::VehicleType.Value());
    if (Result == GameResult::Finished)
        RegisterModeScore();
}

void GameManager::RegisterModeScore() {
    const std::string& difficulty = GameplaySettings::Difficulty.Value();
    const std::string& vehicle = GameplaySettings::VehicleType.Value();
    long long sum = 0;
    for (const std::string& group : LevelGroups::GetAllIDs())
        for (const auto& record : Scoring::LevelScoreDataManager::Instance().LoadModeScores(group, difficulty, vehicle))
            if (record)
                sum += record->ScoreBest;
    const int reported = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
    LeaderboardManager::Instance().RegisterScore(GameplaySettings::LevelGroup.Value(), difficulty, vehicle,
                                                 GameplaySettings::LevelName.Value(), reported);
}

void GameManager::UnlockNextLevelCheck() {
    if (!Score)
        return;
    const std::string& group = GameplaySettings::LevelGroup.Value();
    int blockSize = 1;
    std::string interval;
    // The group's own parameter: no level is named by the empty text.
    if (GameConfigDataManager::Instance().Config().TryGetCustomParameter(
            group, "", std::string(SimpleConfigurationParameters::LevelUnlockInterval), interval))
        if (const auto parsed = engine::ParseInt(interval))
            blockSize = std::max(1, *parsed);
    const auto& records = CurrentModeScoreData;
    const auto count = static_cast<int>(records.size());
    const auto played = [&](int at) {
        const auto& record = records[static_cast<std::size_t>(at)];
        return record && record->LevelState != Scoring::LevelState::Locked && record->StarCount >= 1;
    };
    // A level outside its group's list opens nothing.
    int block = LevelIndex < 0 ? 0 : LevelIndex / blockSize;
    int inBlock = 0;
    for (int at = block * blockSize; LevelIndex >= 0 && at < count && played(at); ++at)
        if (++inBlock == blockSize) {
            inBlock = 0;
            ++block;
        }
    if (inBlock == 0 && block >= 1)
        for (int at = block * blockSize; at < (block + 1) * blockSize && at < count; ++at)
            if (const auto& record = records[static_cast<std::size_t>(at)];
                record && record->LevelState == Scoring::LevelState::Locked) {
                record->LevelState = Scoring::LevelState::Unlocked;
                NextWasUnlocked = true;
            }
    if (LevelIndex >= 0 && LevelIndex + 1 < count) {
        const auto& next = records[static_cast<std::size_t>(LevelIndex) + 1];
        NextUnlocked = next && next->LevelState != Scoring::LevelState::Locked;
    } else if (const std::string nextGroup = GetNextLevelGroup(group); !nextGroup.empty()) {
        // The last level of a group leads into the next group, whose scenery the store then holds as unlocked.
        NextUnlocked = true;
        if (const auto item = LevelGroups::GetItem(nextGroup); item && Velmoran::Core::Store)
            Velmoran::Core::Store->UnlockStoreItem(item->sceneryStoreKey);
    } else {
        NextUnlocked = false;
    }
}

std::string GameManager::GetNextLevelName(std::string& levelGroup, int levelIndex) {
    const auto& levels = LevelDataManager::Instance().GetLevelList(GameplaySettings::LevelGroup.Value());
    if (levelIndex >= -1 && static_cast<std::size_t>(levelIndex) + 1 < levels.size())
        return levels[static_cast<std::size_t>(levelIndex) + 1];
    if (const std::string next = GetNextLevelGroup(GameplaySettings::LevelGroup.Value()); !next.empty())
        if (const auto& nextLevels = LevelDataManager::Instance().GetLevelList(next); !nextLevels.empty()) {
            levelGroup = next;
            return nextLevels.front();
        }
    GameRulesCommands::SwapLevelGroupWithChallenges(true);
    levelGroup = GameplaySettings::LevelGroup.Value();
    return GameplaySettings::LevelName.Value();
}

bool GameManager::HasNextLevelGroup() {
    const std::string next = GetNextLevelGroup(GameplaySettings::LevelGroup.Value());
    return !next.empty() && !LevelDataManager::Instance().GetLevelList(next).empty();
}

std::string GameManager::GetNextLevelGroup(const std::string& levelGroup) {
    const auto& order = GameConfigDataManager::Instance().Config().GameModeOrder;
    const auto found = std::ranges::find(order, levelGroup);
    if (found == order.end() || found + 1 == order.end())
        return {};
    const auto parts = [](const std::string& name) {
        std::vector<std::string> split;
        std::size_t start = 0;
        for (std::size_t at; (at = name.find('_', start)) != std::string::npos; start = at + 1)
            split.push_back(name.substr(start, at - start));
        split.push_back(name.substr(start));
        return split;
    };
    const auto mine = parts(levelGroup);
    const auto next = parts(*(found + 1));
    if (mine.size() != next.size() || (mine.size() >= 2 && mine[1] != next[1]))
        return {};
    return *(found + 1);
}

namespace {

/// The box round an object's meshes as it would stand with `frame` at the origin unturned; empty meshes are left
/// out, and none gives the empty box.
engine::Bounds BoundsInFrameOf(const engine::SceneObject& object, const engine::Transform& frame) {
    const engine::Quaternion unturn = engine::Inverse(frame.Rotation());
    const engine::Vector3 origin = frame.Position();
    std::optional<engine::Bounds> box;
    for (const auto& renderer : object.GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!renderer || !renderer->GetMesh())
            continue;
        const engine::Mesh& mesh = *renderer->GetMesh();
        if (mesh.BoundsMin() == mesh.BoundsMax())
            continue;
        const engine::Matrix4& world = renderer->GetTransform().LocalToWorld();
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vector3 local((corner & 1 ? mesh.BoundsMax() : mesh.BoundsMin()).x,
                                        (corner & 2 ? mesh.BoundsMax() : mesh.BoundsMin()).y,
                                        (corner & 4 ? mesh.BoundsMax() : mesh.BoundsMin()).z);
            const engine::Vector3 point = unturn * (engine::MultiplyPoint(world, local) - origin);
            if (box)
                box->Encapsulate(point);
            else
                box = engine::Bounds::FromMinMax(point, point);
        }
    }
    return box.value_or(engine::Bounds());
}

/// The frame a car is measured in: its parent, which carries the car and its wheels, or the car itself.
const engine::Transform& MeasuringFrame(const engine::Component& part) {
    const engine::Transform& own = part.GetTransform();
    return own.Parent() ? *own.Parent() : own;
}

} // namespace

GameplayActiveFlag& GameplayActiveFlag::operator=(bool active) {
    if (active == value)
        return *this;
    value = active;
    GameplayState::SetBannersLocked(active && GameplayState::BannersWanted());
    return *this;
}

void GameManager::Core_Ui_windowHidden(Velmoran::UI::Window& window) {
    if (window.Key() != "HelpModal")
        return;
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current(); ui && ui->GetHierarchy())
        ui->GetHierarchy()->WindowHidden.Remove(this, &GameManager::Core_Ui_windowHidden);
    GamePaused.Raise(false);
    engine::Time::SetScale(1);
}

void GameManager::HandleLookAtAnimationFinished() {
    const auto& chase = CameraSettingsManager::Instance().CarCamera();
    if (!chase)
        return;
    chase->LookAtAnimationFinished.Remove(this, &GameManager::HandleLookAtAnimationFinished);
    chase->StartLookFromAnimation();
}

void GameManager::SetVehicle(engine::Ref<holdvane::Vehicle> playerVehicle) {
    if (!playerVehicle)
        return;
    vehicle = playerVehicle;
    trailer = {};
    vehicleSize = {};
    vehicleSize.cabBounds = BoundsInFrameOf(vehicle->Object(), MeasuringFrame(*vehicle));
    vehicleSize.totalBounds = vehicleSize.cabBounds;
    VehicleLoaded.Raise();
}

const holdvane::VehicleSize& GameManager::VehicleSize() {
    // The car's voxel body is meshed on the workers, so at the moment the match takes the car over it may have no
    // mesh yet; an empty box then would give a gate or a trigger of no size.
    if (vehicle && vehicleSize.cabBounds.extents == engine::Vector3(0)) {
        vehicleSize.cabBounds = BoundsInFrameOf(vehicle->Object(), MeasuringFrame(*vehicle));
        vehicleSize.totalBounds = vehicleSize.cabBounds;
        for (const engine::Bounds& box : vehicleSize.trailersBounds)
            vehicleSize.totalBounds.Encapsulate(box);
    }
    return vehicleSize;
}

void GameManager::SetTrailer(engine::Ref<holdvane::Vehicle> hitched) {
    trailer = hitched;
    if (!trailer || !vehicle)
        return;
    // Measured in the car's frame, so that it lies where it trails behind the car.
    const engine::Bounds box = BoundsInFrameOf(trailer->Object(), MeasuringFrame(*vehicle));
    vehicleSize.trailersBounds.push_back(box);
    vehicleSize.totalBounds.Encapsulate(box);
}

// Lifetime.

void GameManager::OnCreate() {
    LoadingUtility::LoadingValueChanged.Add(this, &GameManager::ShowLoadingProgress);
    if (instance.Get() != this) {
        if (!instance) {
            instance = this;
            InstanceInit.Raise(*this);
        }
    }
    if (loadOnCreate)
        LoadLevel();
}

void GameManager::OnStart() {
    EndGameAnimation();
    // Levels opened elsewhere, from a purchase or a finished level, change what comes next.
    auto& scores = Scoring::LevelScoreDataManager::Instance();
    scores.LevelUnlocked.Add(
        this, [this](const std::string&, const std::string&, const std::string&, int) { ReloadCurrentLevelsData(); });
    scores.AllLevelsUnlocked.Add(this, [this] { ReloadCurrentLevelsData(); });
    if (!loadOnCreate && !isLoadingLevel && !isLevelLoaded)
        StartRoutine(WaitForAwakesAndSignalLevelLoaded());
}

void GameManager::OnQuit() {
    GamePaused.Raise(false);
    engine::Time::SetScale(1);
}

void GameManager::OnDestroy() {
    LoadingUtility::LoadingValueChanged.RemoveAll(this);
    if (endGameAnimation)
        endGameAnimation->AnimationFinished.RemoveAll(this);
    auto& scores = Scoring::LevelScoreDataManager::Instance();
    scores.LevelUnlocked.RemoveAll(this);
    scores.AllLevelsUnlocked.RemoveAll(this);
    GameVisible = false;
    engine::Time::SetScale(1);
    ReleaseGravity();
    if (!lastLoadedScenery.empty()) {
        if (VoxelMapNavMeshBuilder::Exists())
            VoxelMapNavMeshBuilder::DisableNavMesh();
        if (const auto scenery = engine::Scenes::Find(std::string(SceneryScenePrefix) + lastLoadedScenery))
            engine::Scenes::UnloadAsync(scenery);
        ScenryUnloaded.Raise();
    }
    Destroy.Raise();
    if (instance.Get() == this) {
        instance = {};
        GameplayActive = false;
        // The match's participants and its local car go with it, as they do when the gameplay state unloads it:
        // the next match starts with none.
        MultiplayerInitVoxel::ClearData();
    }
    GameVisible = true;
}

void GameManager::Describe(engine::TypeBuilder<GameManager>& type) {
    type.Base<engine::Component>();
    type.Field("GameCamera", &GameManager::GameCamera);
    type.Field("loadOnCreate", &GameManager::loadOnCreate);
    type.Field("lastLoadedScenery", &GameManager::lastLoadedScenery);
    type.Command("State", &GameManager::State);
    type.Command("SetState", &GameManager::SetState);
    type.Command("RestartLevel", &GameManager::RestartLevel);
    type.Command("Exit", &GameManager::Exit);
    type.Command("PauseLevel", static_cast<void (GameManager::*)(bool)>(&GameManager::PauseLevel));
    type.Command("PauseLevelImmediate", &GameManager::PauseLevelImmediate);
    type.Command("IsPaused", &GameManager::IsPaused);
    type.Command("FinishMultiplayerGame", &GameManager::FinishMultiplayerGame);
    type.Command("TimeLeft", &GameManager::TimeLeft);
    type.Command("LoadingProgress", &GameManager::LoadingProgress);
    type.Command("LastLoadedScenery", &GameManager::LastLoadedScenery);
    type.Field("TimeLimit", &GameManager::TimeLimit);
    type.Field("ElapsedTime", &GameManager::ElapsedTime);
}

void Describe(engine::TypeBuilder<GameState>& type) {
    type.Name("Holdvane.GameState");
    type.Value("LoadingScene", GameState::LoadingScene)
        .Value("LoadingLevel", GameState::LoadingLevel)
        .Value("RestartingLevel", GameState::RestartingLevel)
        .Value("StartLights", GameState::StartLights)
        .Value("Playing", GameState::Playing)
        .Value("CheckingContinue", GameState::CheckingContinue)
        .Value("EndGameAnimation", GameState::EndGameAnimation)
        .Value("EndGameScreen", GameState::EndGameScreen)
        .Value("EndGameStory", GameState::EndGameStory);
}

void Describe(engine::TypeBuilder<GameResult>& type) {
    type.Name("Holdvane.GameResult");
    type.Value("Finished", GameResult::Finished).Value("Failed", GameResult::Failed);
}

} // namespace holdvane
