/*
 * Drops mines, stuns nearby cars and rains meteors through three power-ups built on the same base
 * apply, use and clear. A mine's drop point comes from a queued voxel search, so its base apply
 * happens later on the main thread, and a generation counter discards results that arrive after a
 * clear. The pulse walks the player list at the moment of use. The shower is a pooled component
 * whose routine holds its power-up by shared pointer and clears it when the meteors run out. Pools
 * have to be obtained before anything can spawn.
 */
#include "combat/weapons/arena_power_ups.h"

#include "combat/weapons/weapon_projectile.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/hazards/bomb_trigger.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/pool_object.h"
#include "presentation/visuals/particle_effect.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/general/find_closest_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <exception>

namespace holdvane {

namespace {

// Looks on the object itself and then up its parents, so a power-up can be applied to the car's
// root or to a part below it.
engine::Ref<CarVoxelCollision> BodyOf(engine::SceneObject& on) {
    const auto found = on.GetComponent<CarVoxelCollision>();
    return found ? found : on.GetComponentInParent<CarVoxelCollision>();
}

} // namespace

// Mines --------------------------------------------------------------------------------------------------------

void MinePowerUp::Initialize() {
    PowerUp::Initialize();
    // Without a mine record or a template path no pool is requested here, and ApplyPowerUp refuses
    // while mineSpawner is empty.
    const auto* record = dynamic_cast<const MinePowerUpData*>(data.get());
    if (!record || record->reference.path.empty())
        return;
    // One mine per charge is made ahead; an endless power-up makes one and more on demand.
    const int count = std::max(1, static_cast<int>(data->maxCharges));
    // A maxCharges of 3 asks for three mines, while 0 or a negative value is raised to one.
    SpawnManager::GetSpawnManager(mineSpawner, record->reference.path, {}, count);
}

// Returns true once the search is queued, not once the power-up is held. The base apply runs later
// from the main-thread operation, and not at all if the search finds nothing.
bool MinePowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!mineSpawner)
        return false;
    const auto body = BodyOf(on);
    if (!body || !body->carBody)
        return false;
    // The offset is in voxel units like the point found, because both are summed before scaling.
    // With no anchors the error is logged, the present offset stays and the search goes on.
    if (!data->anchors.empty())
        anchorOffset = data->anchors.front().position;
    else
        engine::LogError("Both Anchor Override and Default Declaration missing");
    target = on;
    viewID = id;
    collision = body;
    Volume& volume = *body->carBody;
    auto search = std::make_shared<FindClosestPointOnBoundsOperation>();
    search->SetVolume(volume.Data());
    // The bottom of the rear face, across the middle.
    search->targetPosition = General::GetBoundsRelativePoint(volume, engine::Vector3(0.5f, 0, 0));
    search->side = 2;
    search->margin = 2;
    // The weak pointer keeps a queued search from holding the power-up alive. The generation tells
    // applications apart: if a search starts at 0 and a clear and a new apply follow, its result
    // no longer matches 1 and is dropped, while the second search still counts.
    const std::weak_ptr<PowerUp> self = shared_from_this();
    const int startedAt = generation;
    search->Performed.Add([self, startedAt](Operation& done) {
        // Shared ownership of the operation keeps its result readable until the main-thread step
        // has run.
        auto result = std::static_pointer_cast<FindClosestPointOnBoundsOperation>(done.shared_from_this());
        VoxelCollector::AddMainThreadOperation(
            std::function<void()>([self, result, startedAt] {
                const auto held = std::static_pointer_cast<MinePowerUp>(self.lock());
                // Cleared, or the car gone, meanwhile: nothing to apply.
                if (!held || held->generation != startedAt || !held->collision || !held->collision->carBody ||
                    !held->target)
                    return;
                if (result->searchFailed || !result->closestChunk)
                    return;
                const auto& chunk = *result->closestChunk;
                const engine::Vector3 offset(static_cast<float>(chunk.xOffset), static_cast<float>(chunk.yOffset),
                                             static_cast<float>(chunk.zOffset));
                // The point found is relative to its chunk, so the chunk's offset brings it into
                // the whole volume before scaling. Along one axis, point 3 in a chunk at 16 with
                // anchor offset 1 and voxel size 0.25 gives 20 * 0.25 = 5.
                held->usePosition = (result->closestPoint + offset + held->anchorOffset) *
                                    held->collision->carBody->Config().volumeWorldSize;
                held->tempViewID = held->viewID;
                // The qualified call reaches the base version; a virtual call would come back to
                // this class and start another search.
                held->PowerUp::ApplyPowerUp(*held->target, held->viewID);
            }),
            1);
    });
    // Queued last, since the search may finish on another thread at once and its callback has to
    // be in place by then.
    VoxelCollector::AddMultithreadOperation(std::move(search), 0);
    return true;
}

void MinePowerUp::ClearPowerUp() {
    // Makes a search still in flight fail its generation check, so a late result cannot bring a
    // cleared power-up back.
    ++generation;
    PowerUp::ClearPowerUp();
}

bool MinePowerUp::UsePowerUp() {
    if (MultiplayerInitVoxel::UseMultiplayer() && !IsLocallyControlled())
        return false;
    if (!PowerUp::UsePowerUp())
        return false;
    // The base use has already succeeded, so from here on the answer stays true even when no mine
    // can be placed.
    if (!mineSpawner || !collision || !collision->carBody)
        return true;
    const auto mine = mineSpawner->GetSpawn();
    if (!mine)
        return true;
    targetObject = mine;
    // The stored point is local to the car body and is converted at the moment of the drop, so it
    // follows the car. The rotation is fixed and ignores the car's tilt.
    mine->GetTransform().SetPose(collision->carBody->GetTransform().TransformPoint(usePosition),
                                 engine::Quaternion(1, 0, 0, 0));
    // The mine is switched on only at the end, so these lookups include inactive children. Its
    // body and owner are thus set before it becomes active.
    if (const auto body = mine->GetComponentInChildren<engine::Rigidbody>(engine::Inactive::Include))
        body->SetKinematic(false);
    if (const auto bomb = mine->GetComponentInChildren<BombTrigger>(engine::Inactive::Include))
        bomb->bombOwnerID = tempViewID;
    if (const auto pooled = mine->GetComponent<IPoolObject>())
        pooled->SetActive(true);
    else
        mine->SetActive(true);
    return true;
}

// EMP ----------------------------------------------------------------------------------------------------------

float EMPPowerUp::Distance() const {
    // The fallback equals the default of EMPPowerUpData::distance, so this agrees with the range
    // UseEMP applies when the record is of another type.
    const auto* record = dynamic_cast<const EMPPowerUpData*>(data.get());
    return record ? record->distance : 30.f;
}

bool EMPPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    auto cabin = on.GetComponent<MultiplayerCarControllerVoxel>();
    if (!cabin)
        cabin = on.GetComponentInParent<MultiplayerCarControllerVoxel>();
    // The car found is both the centre of the pulse and the one car it spares, so a target without
    // one is refused before the base apply.
    if (!cabin)
        return false;
    voxelCabin = cabin;
    return PowerUp::ApplyPowerUp(on, id);
}

bool EMPPowerUp::UsePowerUp() {
    if (!PowerUp::UsePowerUp())
        return false;
    UseEMP();
    return true;
}

void EMPPowerUp::UseEMP() {
    if (!voxelCabin)
        return;
    // Stands in when the record is of another type, giving the defaults of 30 m and 5 s.
    const EMPPowerUpData defaults;
    const auto* record = dynamic_cast<const EMPPowerUpData*>(data.get());
    const EMPPowerUpData& settings = record ? *record : defaults;
    const engine::Vector3 origin = voxelCabin->GetTransform().Position();
    ParticleEffect::Play(settings.empParticle, origin, engine::Quaternion(1, 0, 0, 0));
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
        if (!entity || !entity->IsAlive())
            continue;
        const auto car = entity->GetCurrentCar();
        // Each device stuns only the cars it simulates; the others do it when the use reaches them.
        if (!car || car == voxelCabin || !car->IsLocalCar())
            continue;
        // The limit itself is outside: with 30 m, a car at 29.9 is stunned and one at exactly 30
        // is not.
        if (engine::Distance(origin, car->GetTransform().Position()) >= settings.distance)
            continue;
        if (car->networkCar)
            car->networkCar->ApplyEMP(settings.empDuration, settings.empAffectedParticle);
        else
            car->ApplyEMP(settings.empDuration, settings.empAffectedParticle);
    }
}

// Meteor shower ------------------------------------------------------------------------------------------------

void MeteorShowerPowerUp::Initialize() {
    PowerUp::Initialize();
    // Stays empty when the record is of another type; the shower then falls back to its own count
    // and speed.
    showerData = std::dynamic_pointer_cast<const MeteorShowerPowerUpData>(data);
    if (showerData && !showerData->reference.path.empty())
        SpawnManager::GetSpawnManager(meteorShowerSpawner, showerData->reference.path, {}, 1);
}

bool MeteorShowerPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    // The result is that of the base apply alone. A device that does not control the car, or gets
    // no shower from the pool, still reports the power-up as applied.
    const bool applied = PowerUp::ApplyPowerUp(on, id);
    if (!applied || !meteorShowerSpawner || !IsLocallyControlled())
        return applied;
    cabin = on.GetTransform();
    const auto copy = meteorShowerSpawner->GetSpawn();
    if (!copy)
        return applied;
    meteorShower = copy->GetComponent<MeteorShower>();
    if (!meteorShower)
        return applied;
    // Has to be set before Init, which does nothing without it and copies the target from its
    // cabin.
    meteorShower->powerUp = std::static_pointer_cast<MeteorShowerPowerUp>(shared_from_this());
    if (const auto pooled = copy->GetComponent<IPoolObject>())
        pooled->SetActive(true);
    else
        copy->SetActive(true);
    meteorShower->Init();
    return applied;
}

void MeteorShower::OnCreate() {
    SpawnManager::GetSpawnManager(spawnManager, "Meteor", {}, 1);
}

void MeteorShower::Init() {
    if (!powerUp)
        return;
    target = powerUp->cabin;
    // The routine gets its own shared pointer, so the power-up outlives the clearing of the member
    // inside Main.
    StartRoutine(Main(powerUp));
}

engine::Routine MeteorShower::Main(std::shared_ptr<MeteorShowerPowerUp> owner) {
    int left = owner->showerData ? owner->showerData->meteorsAmmount : 5;
    while (true) {
        // A shower whose power-up was cleared by something else stops with it.
        if (left < 1 || !owner->IsApplied()) {
            if (owner->IsApplied())
                owner->ClearPowerUp();
            // Emptied before recycling, so a shower waiting in the pool does not keep an old
            // power-up alive.
            powerUp = {};
            co_await engine::NextFrame();
            if (const auto pooled = GetComponent<IPoolObject>())
                pooled->PoolRecycle();
            co_return;
        }
        bool dropped = false;
        // An exception leaves dropped false, so after logging it is treated like a drop that found
        // no pool, target or meteor.
        try {
            dropped = DropMeteor(*owner);
        } catch (const std::exception& error) {
            engine::LogError("{}", error.what());
        }
        if (!dropped) {
            powerUp = {};
            co_return;
        }
        co_await engine::Seconds(Interval);
        --left;
    }
}

bool MeteorShower::DropMeteor(MeteorShowerPowerUp& owner) {
    if (!spawnManager || !target)
        return false;
    const auto meteor = spawnManager->GetSpawn();
    if (!meteor)
        return false;
    if (const auto pooled = meteor->GetComponent<IPoolObject>())
        pooled->SetActive(true);
    else
        meteor->SetActive(true);
    auto& random = engine::Random::Shared();
    const engine::Vector3 carPosition = target->Position();
    // The two axes are drawn separately, so the start points fill a square: offsets of 30 and 30
    // put the meteor about 42 m from the car horizontally.
    const engine::Vector3 start =
        carPosition +
        engine::Vector3(static_cast<float>(random.Range(-35, 35)), 0, static_cast<float>(random.Range(-35, 35))) +
        engine::Vector3(0, Height, 0);
    meteor->GetTransform().SetPosition(start);
    const auto carBody = target->Object().GetComponent<engine::Rigidbody>();
    // A target without a rigidbody counts as standing still and gets no lead.
    const engine::Vector3 carVelocity = carBody ? carBody->Velocity() : engine::Vector3(0);
    const auto projectile = meteor->GetComponent<WeaponProjectile>();
    if (projectile)
        projectile->projectileOwnerID = owner.viewID;
    // The meteor leads the car by one second of its motion.
    const engine::Vector3 aim =
        carPosition +
        engine::Vector3(static_cast<float>(random.Range(-10, 10)), 0, static_cast<float>(random.Range(-10, 10))) +
        carVelocity;
    const engine::Vector3 toAim = aim - start;
    const float length = engine::Length(toAim);
    // A near-zero length gives no direction instead of a division by zero. For a car at the origin
    // moving at 20 along z, with no random offsets, start (0, 60, 0) and aim (0, 0, 20) give a
    // length of 63.2 and, at speed 65, a velocity of about (0, -61.7, 20.6).
    const engine::Vector3 direction = length <= 0.00001f ? engine::Vector3(0) : toAim / length;
    meteor->GetTransform().LookAt(carPosition);
    const float meteorSpeed = owner.showerData ? owner.showerData->meteorSpeed : 65.f;
    const auto body = meteor->GetComponent<engine::Rigidbody>();
    if (body) {
        body->SetVelocity(direction * meteorSpeed);
        body->SetInterpolation(engine::RigidbodyInterpolation::Extrapolate);
    }
    // Timed recycling belongs to PoolObject, so other pool types are left alone here. Six seconds
    // at 65 m/s cover 390 m, far more than the 60 m drop. The callback undoes the extrapolation
    // before the body is reused, and checks that the body still exists.
    if (auto* pooled = dynamic_cast<PoolObject*>(meteor->GetComponent<IPoolObject>().Get()))
        pooled->TimedRecycle(MeteorLife, [body] {
            if (body)
                body->SetInterpolation(engine::RigidbodyInterpolation::None);
        });
    // Comes last, when owner, velocity and position are already set.
    if (projectile)
        projectile->OnWasFired();
    return true;
}

// Descriptions -------------------------------------------------------------------------------------------------

void MinePowerUpData::Describe(engine::TypeBuilder<MinePowerUpData>& type) {
    // The field names are separate strings, so renaming a member does not rename its field.
    type.Base<PowerUpData>();
    type.Field("reference", &MinePowerUpData::reference);
}

void EMPPowerUpData::Describe(engine::TypeBuilder<EMPPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("empParticle", &EMPPowerUpData::empParticle);
    type.Field("empAffectedParticle", &EMPPowerUpData::empAffectedParticle);
    type.Field("distance", &EMPPowerUpData::distance);
    type.Field("empDuration", &EMPPowerUpData::empDuration);
}

void MeteorShowerPowerUpData::Describe(engine::TypeBuilder<MeteorShowerPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("meteorsAmmount", &MeteorShowerPowerUpData::meteorsAmmount);
    type.Field("meteorSpeed", &MeteorShowerPowerUpData::meteorSpeed);
    type.Field("reference", &MeteorShowerPowerUpData::reference);
}

// Has no fields to describe: its members are filled at run time, and the tuning values sit in the
// power-up's record.
void MeteorShower::Describe(engine::TypeBuilder<MeteorShower>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
