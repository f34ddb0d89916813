#include "multiplayer/multiplayer_car_controller_voxel.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/device_performance_settings.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/sound/sound_controller.h"
#include "vehicle/vehicle.h"

#include <algorithm>

namespace holdvane {

void MultiplayerCarControllerVoxel::OnCreate() {
    std::erase_if(allCars, [](const auto& car) { return !car; });
    allCars.emplace_back(this);
}

void MultiplayerCarControllerVoxel::OnDestroy() {
    MultiplayerInitVoxel::UnregisterCar(*this);
    std::erase_if(allCars, [this](const auto& car) { return !car || car.Get() == this; });
}

void MultiplayerCarControllerVoxel::OnStart() {
    // TODO(multiplayer): the view id comes from the car's networked object.
    if (myID == -2)
        if (const auto collision = GetComponent<CarVoxelCollision>())
            myID = collision->viewID;
    MultiplayerInitVoxel::RegisterCar(*this);
    StartRoutine(Initialize());
}

engine::Ref<Vehicle> MultiplayerCarControllerVoxel::Vehicle() const {
    return GetComponentInParent<holdvane::Vehicle>();
}

engine::Routine MultiplayerCarControllerVoxel::Initialize() {
    initState = 2;
    while (!GameManager::Instance())
        co_await engine::NextFrame();
    initState = 11;
    // A car waits in the air until the match switches it on, so that it never falls through an arena whose
    // colliders are still being built.
    const engine::Ref<engine::Rigidbody> body = GetComponentInParent<engine::Rigidbody>();
    if (body && !GameManager::Instance()->IsLevelLoaded())
        body->SetUseGravity(false);
    initState = 109;
    SetupSound();
    initState = 118;
    EnableSkidmarks();
    initState = 121;
    initialized = true;
    CarInitialized.Raise(*this);
    initState = 122;
    // A car that joins a match already under way is switched on at once.
    const engine::Ref<GameManager> match = GameManager::Instance();
    if (activateWhenReady || (match && match->IsLevelLoaded()))
        ActivateCar();
}

void MultiplayerCarControllerVoxel::SetupSound() {
    const engine::Ref<SoundController> sound = GetComponentInChildren<SoundController>(engine::Inactive::Include);
    if (!sound)
        return;
    // Only strong devices play the other cars' engines; every car is silent until it is activated.
    if (isLocalPlayerCar) {
        sound->IsPlayer = true;
        sound->SetEnabled(false);
    } else if (DeviceInfo::IsStrong) {
        sound->SetEnabled(false);
    } else {
        engine::Destroy(engine::Ref<engine::Component>(sound.Get()));
    }
}

void MultiplayerCarControllerVoxel::EnableSkidmarks() {
    const QualityClassParameters& quality = DevicePerformanceSettings::activeQualitySettings;
    if (!(isLocalPlayerCar ? quality.PlayerSkidmarks : quality.NonPlayerSkidmarks))
        return;
    if (const engine::Ref<Drivetrain> drivetrain = GetComponentInParent<Drivetrain>())
        drivetrain->EnableSkidmarks();
}

void MultiplayerCarControllerVoxel::ActivateCar() {
    if (!initialized) {
        activateWhenReady = true;
        return;
    }
    activateWhenReady = false;
    if (const engine::Ref<engine::Rigidbody> body = GetComponentInParent<engine::Rigidbody>()) {
        body->SetUseGravity(true);
        body->SetDetectCollisions(true);
    }
    if (const engine::Ref<SoundController> sound = GetComponentInChildren<SoundController>(engine::Inactive::Include))
        sound->Reenable();
}

void MultiplayerCarControllerVoxel::Describe(engine::TypeBuilder<MultiplayerCarControllerVoxel>& type) {
    type.Base<engine::Component>();
    type.Field("myID", &MultiplayerCarControllerVoxel::myID);
    type.Field("isLocalPlayerCar", &MultiplayerCarControllerVoxel::isLocalPlayerCar);
}

} // namespace holdvane
