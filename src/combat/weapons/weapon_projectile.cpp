/*
 * Fires a projectile, steers it, and turns its contacts into damage, sparks and sound. Shoot
 * places and launches the object; enabling it resets the state of the last flight. Trigger and
 * collision events both fill hit and go through HandleContact, where the car test and then the
 * environment test store what was struck for the matching process step. Damage waits for a voxel
 * search, so its values are copied before the projectile can be reused. The variants override
 * these hooks to scatter bursts, apply an EMP or bounce.
 */
#include "combat/weapons/weapon_projectile.h"

#include "combat/powerups/power_up_sync.h"
#include "combat/weapons/weapons_module.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/session/pose_sync.h"
#include "level/spawn_manager.h"
#include "match/collections_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/pool_object.h"
#include "presentation/effects/disable_controller.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/general/general.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <limits>

namespace holdvane {

namespace {

/// Damage of a car hit: the nearest solid voxel of its body is found on the voxel worker, and the damage then goes
/// to every peer through the car's networked side. What the hit deals was fixed at the contact, since the
/// projectile may have been fired again by the time the search answers.
void DamageCar(engine::Ref<CarVoxelCollision> car, const engine::Vector3& at, int size, int owner) {
    if (!car || !car->carBody)
        return;
    General::ScheduleApproximationAndCallAction(*car->carBody, at, [car, size, owner](engine::Vector3 voxel) {
        // The car is tested again because it may have gone while the search ran.
        if (!car)
            return;
        const auto controller = car->GetComponentInParent<MultiplayerCarControllerVoxel>();
        // Without a networked car, the damage is applied directly to the voxel body.
        if (controller && controller->networkCar)
            controller->networkCar->ApplyDamageToCar(voxel, size, owner, engine::Vector3(0));
        else
            car->ApplyDamageToCar(owner, voxel, size, engine::Vector3(0));
    });
}

// Adds one to the tally under the key for the given view id; without a CollectionsManager the
// count is silently dropped.
void Count(int viewID, std::string_view key) {
    if (const auto ledger = CollectionsManager::Instance())
        ledger->NewCollect(viewID, engine::Vector3(0), key, 1, true, false);
}

} // namespace

// Firing -------------------------------------------------------------------------------------------------------

void WeaponProjectile::OnCreate() {
    SetUp();
}

void WeaponProjectile::SetUp() {
    // Tells Shoot that the set-up is done, so that it runs once even when OnCreate did not call
    // it.
    setUp = true;
    poolObject = GetComponent<IPoolObject>();
    // A projectile lives only on the peer that fired it; its flight is never sent to the others.
    if (MultiplayerInitVoxel::UseMultiplayer())
        if (const auto pose = GetComponent<engine::PoseSync>())
            pose->SetEnabled(false);
}

// Looks the body up once and keeps it. While none is found the result is empty and the next call
// looks again, so callers must test it.
engine::Ref<engine::Rigidbody> WeaponProjectile::ProjectileRigid() {
    if (!rigid)
        rigid = GetComponent<engine::Rigidbody>();
    return rigid;
}

// Launches the projectile in a fixed order: pose, activation, overrides, velocity, timed
// recycling, and last the fired hook. An override of -1 leaves the current damage or speed as it
// is.
void WeaponProjectile::Shoot(const engine::Vector3& position, const engine::Quaternion& rotation, int ownerID,
                             engine::Ref<engine::Rigidbody> parent, int damageOverride, int speedOverride) {
    if (!setUp)
        SetUp();
    const auto body = ProjectileRigid();
    // A copy that is not local is not launched; it only has its collision detection switched off.
    if (poolObject && !poolObject->Local()) {
        if (body)
            body->SetDetectCollisions(false);
        return;
    }
    // The pose is set before activation, so that the object does not come alive at the place where
    // its last flight ended.
    GetTransform().SetPose(position, rotation);
    if (poolObject)
        poolObject->SetActive(true);
    else
        Object().SetActive(true);
    // Contacts are off for the first moments of the flight; DelayDetectCollisions turns them on
    // again after the given seconds.
    if (delayDetectCollisions > 0 && body) {
        body->SetDetectCollisions(false);
        StartRoutine(DelayDetectCollisions(delayDetectCollisions));
    }
    projectileOwnerID = ownerID;
    if (damageOverride != -1)
        damage = damageOverride;
    if (speedOverride != -1)
        speed = speedOverride;

    // The local z axis turned by the rotation, which is the direction of flight.
    const engine::Vector3 aim = rotation * engine::Vector3(0, 0, 1);
    float boost = 0;
    if (parent) {
        const engine::Vector3 velocity = parent->Velocity();
        const float carSpeed = engine::Length(velocity);
        // A car that hardly moves gets a zero heading, which avoids a division by almost zero.
        // Example: a car at 20 with its heading 60 degrees off the aim has a dot product of 0.5,
        // so a coefficient of 1 gives a boost of 10; at 90 degrees or more the boost is 0.
        const engine::Vector3 heading = carSpeed > 0.00001f ? velocity / carSpeed : engine::Vector3(0);
        // Only the share of the car's motion along the aim is added, never a backward one.
        boost = carSpeed * std::max(0.f, engine::Dot(aim, heading)) * parentVelocityCoefficient;
    }
    if (body) {
        // A reused body may still carry the spin of its last flight.
        body->SetAngularVelocity(engine::Vector3(0));
        // Set for the flight only; the recycle callback below switches it back to None.
        body->SetInterpolation(engine::RigidbodyInterpolation::Extrapolate);
        body->SetVelocity(aim * (static_cast<float>(Speed()) + boost));
    }
    // Only a PoolObject gets the timed recycling. With another kind of pool object, or none, this
    // call sets no end to the flight.
    if (auto* pooled = dynamic_cast<PoolObject*>(poolObject.Get()))
        pooled->TimedRecycle(LifeTime(), [body] {
            if (body)
                body->SetInterpolation(engine::RigidbodyInterpolation::None);
        });
    // Comes last because homing takes its speed from the velocity set above.
    OnWasFired();
}

engine::Routine WeaponProjectile::DelayDetectCollisions(float delay) {
    co_await engine::Seconds(delay);
    // The body is fetched after the wait, not before, so nothing is held across it.
    if (const auto body = ProjectileRigid())
        body->SetDetectCollisions(true);
}

void WeaponProjectile::OnEnable() {
    OnWasEnabled();
}

void WeaponProjectile::OnDisable() {
    OnWasDisabled();
}

void WeaponProjectile::OnWasFired() {
    PlayParticles(onFiredParticles, engine::Vector3(0));
    StartHoming();
}

// Wipes what the last flight left, since a pooled object is used again. CollisionLimit is the
// configured number of hits; collisionLimit is the count still left in this flight.
void WeaponProjectile::OnWasEnabled() {
    hit = {};
    chunkHit = {};
    volumeHit = {};
    voxelCar = {};
    collisionLimit = CollisionLimit;
}

// Homing is stopped here so that its endless loop does not outlast the flight.
void WeaponProjectile::OnWasDisabled() {
    PlayParticles(onDisableParticles, engine::Vector3(0));
    KillHoming();
}

void WeaponProjectile::OnCollided() {
    // The effect is placed one unit below the projectile.
    PlayParticles(onCollisionParticles, engine::Vector3(0, -1, 0));
    if (!onCollisionAudio.empty())
        GameplayVisualSettings::PlayAudio(onCollisionAudio, GetTransform().Position());
}

void WeaponProjectile::PlayParticles(const std::vector<ParticleEffect>& particles, const engine::Vector3& offset) {
    const engine::Vector3 at = GetTransform().Position() + offset;
    const engine::Quaternion rotation = GetTransform().Rotation();
    for (const ParticleEffect& effect : particles)
        effect.Play(at, rotation);
}

// Homing -------------------------------------------------------------------------------------------------------

void WeaponProjectile::StartHoming() {
    if (IsHoming)
        homing = StartRoutine(HomingDirectionAdjustment());
}

void WeaponProjectile::KillHoming() {
    if (homing)
        homing.Stop();
    homing = {};
}

// Picks the nearest car, other than the owner's, within the view angle. The scan runs at most once
// per interval: with a last check at 10.0 s and an interval of 0.5 s, calls before 10.5 s keep the
// target they have.
void WeaponProjectile::RefreshTarget() {
    const float now = engine::Time::Now();
    if (now < lastTargetCheckTime + targetCheckInterval)
        return;
    const engine::Vector3 position = GetTransform().Position();
    const engine::Vector3 forward = GetTransform().Forward();
    engine::Ref<engine::Transform> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
        if (!entity)
            continue;
        const auto car = entity->GetCurrentCar();
        if (!car || car->myID == projectileOwnerID)
            continue;
        const engine::Vector3 toCar = car->GetTransform().Position() - position;
        // The angle is measured from the nose to one side, so a seekingFoVangle of 30 accepts a
        // cone 60 wide.
        if (engine::Angle(forward, toCar) > seekingFoVangle)
            continue;
        const float distance = engine::Length(toCar);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = car->GetTransform();
        }
    }
    // Assigned even when nothing was found, so a car that has left the cone is dropped as the
    // target.
    target = best;
    lastTargetCheckTime = now;
}

// Has no end of its own and runs until KillHoming or the engine stops it.
engine::Routine WeaponProjectile::HomingDirectionAdjustment() {
    co_await engine::NextFrame();
    while (true) {
        RefreshTarget();
        const auto body = ProjectileRigid();
        if (target && body) {
            // The speed is read first and given back below, so homing bends the path without
            // speeding the projectile up or slowing it down.
            const float currentSpeed = engine::Length(body->Velocity());
            engine::Transform& transform = GetTransform();
            const engine::Quaternion wanted = engine::LookRotation(target->Position() - transform.Position());
            // The limit applies per frame: with a maxTurnAngle of 2, a turn of 10 takes five
            // frames.
            transform.SetRotation(engine::RotateTowards(transform.Rotation(), wanted, maxTurnAngle));
            body->SetVelocity(transform.Forward() * currentSpeed);
        }
        co_await engine::NextFrame();
    }
}

// Hits ---------------------------------------------------------------------------------------------------------

void WeaponProjectile::OnTriggerEnter(engine::Collider& other) {
    if ((poolObject && !poolObject->Local()) || CollisionDisabled())
        return;
    // A trigger reports no contact point or normal, so the projectile's own position and a zero
    // normal stand in. The false flag tells the variants that the normal is not usable.
    hit = {engine::Ref<engine::Collider>(other), false, GetTransform().Position(), engine::Vector3(0)};
    HandleContact();
}

void WeaponProjectile::OnCollisionEnter(const engine::Collision& collision) {
    if (CollisionDisabled())
        return;
    hit = {collision.collider, true, collision.point, collision.normal};
    HandleContact();
}

// Only contacts with a car or with destructible surroundings use up the limit and play effects.
// With a CollisionLimit of 3, two such hits leave 2 and 1, and the third reaches 0 and ends the
// flight. OnCollided must run before CheckDisable, as it still needs the projectile's position and
// the stored hit.
void WeaponProjectile::HandleContact() {
    if (ProcessCollision()) {
        --collisionLimit;
        OnCollided();
    }
    CheckDisable();
}

engine::Ref<engine::Collider> WeaponProjectile::OtherCollider() const {
    return hit.collider;
}

// The two tests are not plain queries: they also fill voxelCar, chunkHit and volumeHit, which the
// process steps read. Each process step must therefore follow its own test.
bool WeaponProjectile::ProcessCollision() {
    if (IsCarCollision()) {
        ProcessCarCollision();
        return true;
    }
    if (IsEnvironmentCollision()) {
        ProcessEnvironmentCollision();
        return true;
    }
    return false;
}

bool WeaponProjectile::IsCarCollision() {
    const auto collider = OtherCollider();
    // A negative CarLayer matches nothing, so no contact then counts as a car.
    if (!collider || WeaponsModule::CarLayer < 0 || collider->Object().Layer() != WeaponsModule::CarLayer)
        return false;
    const auto body = collider->AttachedRigidbody();
    // The car is sought on the attached rigidbody first, then up the collider's parents.
    voxelCar = body ? body->GetComponent<CarVoxelCollision>() : engine::Ref<CarVoxelCollision>();
    if (!voxelCar)
        voxelCar = collider->GetComponentInParent<CarVoxelCollision>();
    // The owner's own car is no target, so touching it costs none of the limit.
    if (!voxelCar || voxelCar->viewID == projectileOwnerID)
        return false;
    volumeHit = voxelCar->carBody;
    return true;
}

bool WeaponProjectile::IsEnvironmentCollision() {
    const auto collider = OtherCollider();
    if (!collider)
        return false;
    const int layer = collider->Object().Layer();
    if (layer < 0 || (layer != WeaponsModule::DestructibleLayer && layer != WeaponsModule::Destructible2Layer))
        return false;
    // The chunk has to sit on the collider's own object. A collider without one, or a chunk
    // without a volume, leaves volumeHit empty and does not count as a hit.
    chunkHit = collider->GetComponent<Chunk>();
    volumeHit = chunkHit ? chunkHit->Parent() : engine::Ref<Volume>();
    return static_cast<bool>(volumeHit);
}

void WeaponProjectile::ProcessCarCollision() {
    if (!voxelCar)
        return;
    Count(voxelCar->viewID, "ProjectileHitsTaken");
    // Owner -2 gets no hit tally, while the struck car's tally is kept in any case.
    if (projectileOwnerID != -2)
        Count(projectileOwnerID, "ProjectilePlayerHits");
    const engine::Vector3 position = GetTransform().Position();
    // An impulse equal to the mass changes the car's velocity by 1 in the direction of flight,
    // whatever the car weighs. Immunity skips only this push; the damage is still passed on below.
    if (!voxelCar->immunity)
        if (const auto body = voxelCar->GetComponent<engine::Rigidbody>())
            body->AddForceAtPosition(GetTransform().Forward() * body->Mass(), position, engine::ForceMode::Impulse);
    DamageCar(voxelCar, position, Damage(), projectileOwnerID);
}

// The blast in the surroundings is half as large again as the damage: 4 gives 6.
int WeaponProjectile::EnvironmentBlastSize(int damage) {
    return engine::RoundToInt(damage * 1.5);
}

void WeaponProjectile::ProcessEnvironmentCollision() {
    if (!volumeHit)
        return;
    // The volume, owner and size are copied, so the callback does not depend on the projectile,
    // which may be recycled before the search answers.
    const engine::Ref<Volume> volume = volumeHit;
    const int owner = projectileOwnerID;
    const int size = EnvironmentBlastSize(Damage());
    General::ScheduleApproximationAndCallAction(
        *volume, GetTransform().Position(), [volume, owner, size](engine::Vector3 voxel) {
            if (!volume)
                return;
            General::CollapseSphere(owner, *volume, voxel, size, true, false,
                                    owner != -2 ? VolumeDamageReport::Map : VolumeDamageReport::None, true,
                                    engine::Vector3(0, 12, 0));
        });
}

// The test is for exactly zero, so a CollisionLimit that starts below zero is not used up by hits.
void WeaponProjectile::CheckDisable() {
    if (collisionLimit != 0)
        return;
    // A disable controller takes over the ending completely; the recycling below is then not
    // called from here.
    if (auto* controller = dynamic_cast<IDisableController*>(disableController.Get())) {
        controller->Disable();
        return;
    }
    if (poolObject)
        poolObject->PoolRecycle();
}

// Cluster bomb -------------------------------------------------------------------------------------------------

void ClusterBombProjectile::OnCreate() {
    // The base set-up then runs at the first shot.
    if (!ClusterProjectileID.empty())
        SpawnManager::GetSpawnManager(clusterSpawner, ClusterProjectileID, {}, 1);
}

// The routine is hosted by the PowerUpSync object and not by the bomb, since HandleContact may
// recycle the bomb right after this call. Trigger contacts release no bursts, as these need a
// surface normal.
void ClusterBombProjectile::OnCollided() {
    WeaponProjectile::OnCollided();
    if (!clusterSpawner || !hit.isCollision)
        return;
    const auto registry = PowerUpSync::Existing();
    if (registry && registry->Object().ActiveInHierarchy())
        registry->StartRoutine(SpawnClusters(*this, hit.normal));
}

engine::Routine ClusterBombProjectile::SpawnClusters(engine::Ref<ClusterBombProjectile> bomb, engine::Vector3 normal) {
    if (!bomb)
        co_return;
    // What the bursts deal is fixed now: the bomb goes back to its pool and may be fired again meanwhile.
    const int owner = bomb->projectileOwnerID;
    // Each burst deals one less than the bomb: 4 becomes 3.
    const int damage = bomb->Damage() - 1;
    const int count = bomb->ClusterCount;
    const engine::Ref<SpawnManager> pool = bomb->clusterSpawner;
    engine::Vector3 origin = bomb->GetTransform().Position();
    for (int i = 0; i < count; ++i) {
        // Follows the bomb while it exists; after that the last known position is kept.
        if (bomb)
            origin = bomb->GetTransform().Position();
        // The normal has length 1 and the random part 0.66, so at least 0.34 always points away
        // from the surface and no burst is aimed into it.
        const engine::Vector3 direction = normal + engine::Random::Shared().OnUnitSphere() * 0.66f;
        const engine::Quaternion rotation = engine::LookRotation(direction);
        if (pool) {
            // The burst starts one normal's length off the surface, with no parent body and so no
            // boost, at speed 20. An exhausted pool, or a copy without a projectile, just skips
            // this burst.
            if (const auto copy = pool->GetSpawn())
                if (const auto projectile = copy->GetComponent<WeaponProjectile>())
                    projectile->Shoot(origin + normal, rotation, owner, {}, damage, 20);
        }
        // One burst per frame, so a ClusterCount of 6 is spread over six frames.
        co_await engine::NextFrame();
    }
}

// EMP and shuriken ---------------------------------------------------------------------------------------------

void EmpProjectile::ProcessCarCollision() {
    // Replaces the base step without calling it, so an EMP hit causes no damage, push or hit
    // tally.
    if (!voxelCar)
        return;
    const auto controller = voxelCar->GetComponentInParent<MultiplayerCarControllerVoxel>();
    // The effect goes through the networked car when there is one, otherwise straight to the
    // controller.
    if (controller && controller->networkCar)
        controller->networkCar->ApplyEMP(EmpDuration, particleID);
    else if (controller)
        controller->ApplyEMP(EmpDuration, particleID);
}

void ShurikenProjectile::OnWasEnabled() {
    WeaponProjectile::OnWasEnabled();
    // A flight that ended while asleep must not leave the next one asleep.
    sleeping = false;
}

void ShurikenProjectile::OnWasDisabled() {
    WeaponProjectile::OnWasDisabled();
    // Stopped so that a timer from this flight cannot end the sleep of a later one.
    if (sleepRoutine)
        sleepRoutine.Stop();
    sleepRoutine = {};
}

void ShurikenProjectile::OnCollided() {
    WeaponProjectile::OnCollided();
    if (!hit.isCollision)
        return;
    const engine::Vector3 forward = GetTransform().Forward();
    const engine::Vector3 n = hit.normal;
    // Mirrors the flight direction at the surface: forward (0.6, -0.8, 0) on a floor with normal
    // (0, 1, 0) has a dot product of -0.8 and becomes (0.6, 0.8, 0). The velocity is then set anew
    // from Speed(), so a bounce costs no speed.
    const engine::Vector3 reflected = forward - 2 * engine::Dot(forward, n) * n;
    GetTransform().SetRotation(engine::LookRotation(reflected));
    if (const auto body = ProjectileRigid())
        body->SetVelocity(reflected * static_cast<float>(Speed()));
    ApplySleep();
}

void ShurikenProjectile::ApplySleep() {
    // A further bounce restarts the timer, so the sleep is counted from the latest hit.
    if (sleepRoutine)
        sleepRoutine.Stop();
    sleeping = true;
    sleepRoutine = StartRoutine(SleepTimeOut(SleepAfterCollision));
}

// The wait is counted in physics steps, not frames: 5 steps of 0.02 s make 0.1 s, whatever the
// frame rate.
engine::Routine ShurikenProjectile::SleepTimeOut(int steps) {
    for (int i = 0; i < steps; ++i)
        co_await engine::NextPhysicsStep();
    sleeping = false;
    sleepRoutine = {};
}

// Descriptions -------------------------------------------------------------------------------------------------

void WeaponProjectile::Describe(engine::TypeBuilder<WeaponProjectile>& type) {
    using P = WeaponProjectile;
    type.Base<engine::Component>();
    // The configured limit is described, not the running collisionLimit, which is reset from it at
    // each enable.
    type.Field("CollisionLimit", &P::CollisionLimit);
    type.Field("disableController", &P::disableController);
    type.Field("onFiredParticles", &P::onFiredParticles);
    type.Field("onCollisionParticles", &P::onCollisionParticles);
    type.Field("onCollisionAudio", &P::onCollisionAudio);
    type.Field("onDisableParticles", &P::onDisableParticles);
    type.Field("speed", &P::speed);
    type.Field("parentVelocityCoefficient", &P::parentVelocityCoefficient);
    type.Field("damage", &P::damage);
    type.Field("lifeTime", &P::lifeTime);
    type.Field("delayDetectCollisions", &P::delayDetectCollisions);
    type.Field("IsHoming", &P::IsHoming);
    type.Field("seekingFoVangle", &P::seekingFoVangle);
    type.Field("maxTurnAngle", &P::maxTurnAngle);
    type.Field("targetCheckInterval", &P::targetCheckInterval);
}

void ClusterBombProjectile::Describe(engine::TypeBuilder<ClusterBombProjectile>& type) {
    // The base's fields are described by WeaponProjectile; only the variant's own are added, here
    // and in the two below.
    type.Base<WeaponProjectile>();
    type.Field("ClusterCount", &ClusterBombProjectile::ClusterCount);
    type.Field("ClusterProjectileID", &ClusterBombProjectile::ClusterProjectileID);
}

void EmpProjectile::Describe(engine::TypeBuilder<EmpProjectile>& type) {
    type.Base<WeaponProjectile>();
    type.Field("particleID", &EmpProjectile::particleID);
    type.Field("EmpDuration", &EmpProjectile::EmpDuration);
}

void ShurikenProjectile::Describe(engine::TypeBuilder<ShurikenProjectile>& type) {
    type.Base<WeaponProjectile>();
    type.Field("SleepAfterCollision", &ShurikenProjectile::SleepAfterCollision);
}

} // namespace holdvane
