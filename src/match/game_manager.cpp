#include "match/game_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/performance/device_performance_settings.h"
#include "vehicle/vehicle.h"
#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>

namespace holdvane {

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
}

void GameManager::SetVehicle(engine::Ref<holdvane::Vehicle> playerVehicle) {
    vehicle = std::move(playerVehicle);
    VehicleLoaded.Raise();
}

void GameManager::OnVehicleLoaded(engine::Ref<holdvane::Vehicle> playerVehicle) {
    if (playerVehicle)
        SetVehicle(std::move(playerVehicle));
}

void GameManager::NotifyLevelLoaded() {
    levelLoaded = true;
    LevelLoaded.Raise();
}

void GameManager::OnStart() {
    // TODO(match): the level loader starts this once it has loaded the level, its scenery and the player's cars.
    StartRoutine(WaitForAwakesAndSignalLevelLoaded());
}

engine::Routine GameManager::WaitForAwakesAndSignalLevelLoaded() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    const auto ready = [] {
        const auto cars = MultiplayerCarControllerVoxel::AllCars();
        return std::all_of(cars.begin(), cars.end(), [](const auto& car) { return !car || car->IsCarInitialized(); });
    };
    while (!ready())
        co_await engine::RealSeconds(0.5f);
    engine::LogInfo("ALL CARS INITIALIZED, START WAITING FOR BUILDS ");
    engine::Routine rebuilds = VoxelCollector::WaitForRebuilds(3, true);
    co_await rebuilds;
    // A match that was told its level is loaded meanwhile has started without this.
    if (levelLoaded)
        co_return;
    GameVisible = true;
    DevicePerformanceSettings::ApplyProcessingSettings(true);
    SignalLoadingFinished();
}

void GameManager::SignalLoadingFinished() {
    SetState(GameState::StartLights);
    MultiplayerInitVoxel::ActivateAllLocalCars();
    NotifyLevelLoaded();
    if (const auto cameras = VirtualCameraActivator::Instance(); cameras && vehicle)
        cameras->ChangeTarget(*vehicle);
}

void GameManager::OnCreate() {
    if (instance.Get() == this)
        return;
    instance = this;
    InstanceInit.Raise(*this);
}

void GameManager::OnDestroy() {
    if (instance.Get() == this) {
        instance = {};
        GameplayActive = false;
    }
}

void GameManager::Describe(engine::TypeBuilder<GameManager>& type) {
    type.Base<engine::Component>();
    type.Command("State", &GameManager::State);
    type.Command("SetState", &GameManager::SetState);
}

} // namespace holdvane
