#include "level/hazards/falling_trigger.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "match/collections_manager.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/pool_object.h"
#include "presentation/visuals/particle_effect.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {

namespace {

bool FallingKills() {
    const auto rules = GameRulesManager::Instance();
    return !rules || !rules->CurrentRules || rules->CurrentRules->FallingKills;
}

/// The car whose zone collider this is, when this device simulates it.
engine::Ref<MultiplayerCarControllerVoxel> LocalCarOf(const engine::Collider& collider) {
    const engine::Ref<engine::Rigidbody> body = collider.AttachedRigidbody();
    const engine::Ref<MultiplayerCarControllerVoxel> car =
        body ? body->GetComponent<MultiplayerCarControllerVoxel>() : nullptr;
    return car && car->IsLocalCar() ? car : nullptr;
}

/// The death goes through the car's networked object where it has one, so that the other peers see it too.
void KillCar(MultiplayerCarControllerVoxel& car) {
    if (car.networkCar)
        car.networkCar->CarDied();
    else
        car.SetIsAlive(false);
}

void ResetCar(MultiplayerCarControllerVoxel& car) {
    car.ResetToSpawnPoint(false, false, true, nullptr, nullptr, true, true);
}

/// What falls in apart from cars: balls and joints go out, collapsed pieces back to their volume's pool, pooled
/// objects back to theirs, and anything else on a body goes out with its body.
void PutAway(const FallLayers& layers, engine::Collider& other) {
    engine::SceneObject& object = other.Object();
    const int layer = object.Layer();
    if (layer == layers.ballLayer || layer == layers.jointLayer) {
        object.SetActive(false);
        return;
    }
    if (layer == layers.destrDynamic) {
        if (const auto chunk = object.GetComponent<Chunk>())
            if (const engine::Ref<Volume> piece = chunk->Parent())
                if (const auto manager = piece->GetVolumeManager())
                    manager->StoreDynamicVolume(piece, true);
        return;
    }
    if (IPoolObject* pooled = object.GetComponent<IPoolObject>().Get()) {
        pooled->PoolRecycle();
        return;
    }
    if (const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody())
        body->Object().SetActive(false);
}

/// What a fall zone does with whatever enters it before it looks at cars: coin magnets pass, anything that is not a
/// car is put away. The local car that fell in, else null.
engine::Ref<MultiplayerCarControllerVoxel> CarFallingIn(const FallLayers& layers, engine::Collider& other) {
    const int layer = other.Object().Layer();
    if (layer == layers.coinMagnet)
        return nullptr;
    if (layer != layers.carLayer) {
        PutAway(layers, other);
        return nullptr;
    }
    return LocalCarOf(other);
}

} // namespace

void FallLayers::Find() {
    carLayer = engine::Layers::Index("FakeCarCollider");
    ballLayer = engine::Layers::Index("WreckingBall");
    jointLayer = engine::Layers::Index("Joints");
    destrDynamic = engine::Layers::Index("DestructibleDynamic");
    coinMagnet = engine::Layers::Index("CoinMagnet");
}

// The kill floor.

void FallingTrigger::OnCreate() {
    instance = this;
}

void FallingTrigger::OnStart() {
    layers.Find();
    destrDynamic = layers.destrDynamic;
}

void FallingTrigger::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void FallingTrigger::OnTriggerEnter(engine::Collider& other) {
    currentCar = CarFallingIn(layers, other);
    if (!currentCar)
        return;
    if (FallingKills()) {
        KillCar(*currentCar);
        currentCar->DeactivateCar(false);
    } else if (currentCar->IsAlive()) {
        ResetCar(*currentCar);
    } else {
        currentCar->DeactivateCar(false);
    }
}

// A kill zone of the level.

void FallingTriggerLevelElement::OnStart() {
    layers.Find();
}

void FallingTriggerLevelElement::OnTriggerEnter(engine::Collider& other) {
    currentCar = CarFallingIn(layers, other);
    if (!currentCar)
        return;
    if (FallingKills()) {
        KillCar(*currentCar);
        currentCar->DeactivateCar(false);
    } else {
        ResetCar(*currentCar);
    }
    if (const auto ledger = CollectionsManager::Instance())
        ledger->NewCollect(currentCar->myID, engine::Vector3(0), "FellFromMap", 1, true, false);
}

void FallingTriggerLevelElement::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    LoadColliderParameters();
}

void FallingTriggerLevelElement::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    SaveColliderParameters();
}

// Water.

void WaterFallingTrigger::OnCreate() {
    instance = this;
}

void WaterFallingTrigger::OnStart() {
    layers.Find();
}

void WaterFallingTrigger::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void WaterFallingTrigger::OnTriggerEnter(engine::Collider& other) {
    const int layer = other.Object().Layer();
    if (layer == layers.coinMagnet)
        return;
    engine::Vector3 splash = other.GetTransform().Position();
    if (layer == layers.carLayer) {
        const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
        currentCar = body ? body->GetComponent<MultiplayerCarControllerVoxel>() : nullptr;
        if (currentCar)
            splash = currentCar->GetTransform().Position();
    }
    splash.y = GetTransform().Position().y;
    ParticleEffect::Play(splashEffect, splash, engine::Quaternion());
}

void FallingTrigger::Describe(engine::TypeBuilder<FallingTrigger>& type) {
    type.Base<engine::Component>();
}

void FallingTriggerLevelElement::Describe(engine::TypeBuilder<FallingTriggerLevelElement>& type) {
    type.Base<LevelElement>();
}

void WaterFallingTrigger::Describe(engine::TypeBuilder<WaterFallingTrigger>& type) {
    type.Base<engine::Component>();
    type.Field("splashEffect", &WaterFallingTrigger::splashEffect);
}

} // namespace holdvane
