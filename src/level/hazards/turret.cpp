/*
 * Counts the vehicle colliders inside a turret's zones and runs routines, one step per frame, that
 * aim and fire pooled bullets. Relay events pass a layer test and reach the virtual Apply and
 * Clear, which act on the first arrival and the last departure. The fixed turret then fires
 * directly, while the rising one goes through a chain: rise, follow the nearest car, attack while
 * it is in view, and later turn back and sink. Both end in MainBody, where each barrel group's own
 * timers decide whether it shoots. Routines that move the same anchors must not overlap, so
 * starting a motion first stops the earlier ones.
 */
#include "level/hazards/turret.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/hazards/turret_trigger.h"
#include "level/spawn_manager.h"
#include "match/rules/collider_broadcast.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/pool_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace holdvane {

namespace {

/// Eases in and out over about 1 / speed seconds: slow at both ends, fastest halfway; the small constant lets it
/// leave 0, where the sine is 0.
float NextProgress(float p, float speed) {
    // The result can pass 1, so callers clamp it before blending. At p = 0.5, speed 1 and a 0.02 s
    // frame it gives 0.5 + 0.02 + 0.001 = 0.521.
    return p + engine::Time::Delta() * speed * std::sin(p * std::numbers::pi_v<float>) + 0.001f;
}

/// Euler angles brought into 0..360.
engine::Vector3 Wrapped(engine::Vector3 angles) {
    // Rounding down handles negative angles too: -30 has floor -1 and becomes 330, and 725 has
    // floor 2 and becomes 5.
    for (int axis = 0; axis < 3; ++axis)
        angles[axis] -= std::floor(angles[axis] / 360.f) * 360.f;
    return angles;
}

} // namespace

// The firing rhythm.

void TurretAttack::TryShooting() {
    const float now = engine::Time::Now();
    // Two clocks must both have run out: the pause since the last series ended and the gap since
    // the last shot. A group without a pool or barrels stops here, which also keeps the remainders
    // below from dividing by 0.
    if (!isActive || barrels.empty() || now - lastSeriesTime < intervalBetweenSeries ||
        !(now - lastShotTime > intervalBetweenShots))
        return;
    const std::size_t volley = barrelSync == BarrelSync::AllAtOnce ? barrels.size() : 1;
    for (std::size_t shot = 0; shot < volley; ++shot) {
        // The index outlives the call, so it is brought back into range in case the barrel list
        // has become shorter. An empty barrel entry fires nothing but still takes its turn and
        // counts as a shot.
        lastBarrelUsed %= static_cast<int>(barrels.size());
        if (const auto& barrel = barrels[static_cast<std::size_t>(lastBarrelUsed)])
            Shoot(*barrel);
        lastBarrelUsed = (lastBarrelUsed + 1) % static_cast<int>(barrels.size());
        ++currentShotInSeries;
    }
    lastShotTime = now;
    // Tested after the whole volley, so a series can run over its length: 4 barrels at once with a
    // series of 5 count 4, then 8, and the pause starts after 8 bullets.
    if (currentShotInSeries >= shotsInASeries) {
        currentShotInSeries = 0;
        lastSeriesTime = now;
    }
}

void TurretAttack::Shoot(engine::Transform& barrel) {
    if (!spawnManager)
        return;
    const engine::Ref<engine::SceneObject> bullet = spawnManager->GetSpawn();
    if (!bullet)
        return;
    lastBullet = bullet;
    // The pose is set before the bullet is activated, so it does not appear where it was last
    // used.
    bullet->GetTransform().SetPose(barrel.Position(), barrel.Rotation());
    bullet->SetActive(true);
    const auto body = bullet->GetComponent<engine::Rigidbody>();
    if (body) {
        body->SetInterpolation(engine::RigidbodyInterpolation::Extrapolate);
        body->SetVelocity(barrel.Forward() * bulletSpeed);
    }
    // A bullet that hits the map destroys itself first; the pool then makes a new copy when it runs short.
    if (const auto pooled = bullet->GetComponent<PoolObject>())
        pooled->TimedRecycle(6, [body] {
            // The bullet may have been destroyed while the timer ran, so the captured body is
            // tested again.
            if (body)
                body->SetInterpolation(engine::RigidbodyInterpolation::None);
        });
}

void TurretAttack::Describe(engine::TypeBuilder<TurretAttack>& type) {
    type.Field("barrels", &TurretAttack::barrels);
    type.Field("bulletSpawner", &TurretAttack::bulletSpawner);
    type.Field("bulletSpeed", &TurretAttack::bulletSpeed);
    type.Field("shotsInASeries", &TurretAttack::shotsInASeries);
    type.Field("intervalBetweenShots", &TurretAttack::intervalBetweenShots);
    type.Field("intervalBetweenSeries", &TurretAttack::intervalBetweenSeries);
    type.Field("barrelSync", &TurretAttack::barrelSync);
}

// The fixed turret.

void SimpleTurret::OnStart() {
    // Inactive parts are searched as well, so a relay that is switched on later is already
    // connected.
    for (const auto& relay : GetComponentsInChildren<ColliderBroadcast>(engine::Inactive::Include)) {
        relay->TriggEnter.Add(this, &SimpleTurret::RelayEnter);
        relay->TriggExit.Add(this, &SimpleTurret::RelayExit);
        triggers.push_back(relay);
    }
    // A group that gets no pool stays inactive and TryShooting skips it, while the other groups
    // still fire.
    for (TurretAttack& group : turretAttacks)
        group.isActive = SpawnManager::GetSpawnManager(group.spawnManager, group.bulletSpawner, {}, 1) &&
                         static_cast<bool>(group.spawnManager);
}

void SimpleTurret::OnDisable() {
    // Forgets everyone inside, so the next arrival counts as the first and starts the routine
    // again. Clear holds the count at 0 if a departure is reported afterwards.
    callbackCount = 0;
    firing.Stop();
    firing = {};
}

void SimpleTurret::RelayEnter(engine::Collider& other) {
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    // The layer is read from the body's object, not the collider's, so a car's parts may sit on
    // other layers. Each collider that enters counts by itself, and the matching exit test must
    // stay the same or the count drifts.
    if (body && body->Object().Layer() == engine::Layers::Index("Vehicle"))
        Apply(other.Object());
}

void SimpleTurret::RelayExit(engine::Collider& other) {
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    if (body && body->Object().Layer() == engine::Layers::Index("Vehicle"))
        Clear(other.Object());
}

void SimpleTurret::Apply(engine::SceneObject& /*object*/) {
    if (callbackCount == 0)
        firing = StartRoutine(Firing());
    ++callbackCount;
}

void SimpleTurret::Clear(engine::SceneObject& /*object*/) {
    const int before = callbackCount;
    callbackCount = std::max(0, callbackCount - 1);
    // The routine stops just on the step from 1 to 0. With 3 inside, a departure leaves 2 and
    // firing goes on; at 0 nothing is running to stop.
    if (before == 1) {
        firing.Stop();
        firing = {};
    }
}

// Has no end of its own: it runs until Clear or OnDisable stops it through `firing`.
engine::Routine SimpleTurret::Firing() {
    while (true) {
        MainBody();
        co_await engine::NextFrame();
    }
}

void SimpleTurret::MainBody() {
    for (TurretAttack& group : turretAttacks)
        group.TryShooting();
}

void SimpleTurret::Describe(engine::TypeBuilder<SimpleTurret>& type) {
    type.Base<engine::Component>();
    type.Field("turretAttacks", &SimpleTurret::turretAttacks);
    type.Command("CallbackCount", &SimpleTurret::CallbackCount);
}

// The rising turret.

void VoxelTurret::OnDisable() {
    SimpleTurret::OnDisable();
    StopMotion();
    follow.Stop();
    attack.Stop();
    isAttacking = false;
    isActive = false;
}

// Both are stopped together because `rest` ends by sinking the turret; left running, it would pull
// down a turret that had just been told to rise.
void VoxelTurret::StopMotion() {
    height.Stop();
    rest.Stop();
}

// Replaces the base version without calling it, so the base firing routine does not start and
// shooting waits until the turret is up.
void VoxelTurret::Apply(engine::SceneObject& /*object*/) {
    if (callbackCount == 0)
        ShowTurret();
    ++callbackCount;
}

void VoxelTurret::Clear(engine::SceneObject& /*object*/) {
    const int before = callbackCount;
    callbackCount = std::max(0, callbackCount - 1);
    // Unlike the fixed turret, a call at a count of 0 also starts the return to rest.
    if (before <= 1) {
        StopMotion();
        rest = StartRoutine(ZeroOutRotations());
    }
}

void VoxelTurret::SetIsActive(bool value) {
    // Setting the same value again must not restart the follow routine or interrupt an attack.
    if (value == isActive)
        return;
    follow.Stop();
    attack.Stop();
    isAttacking = false;
    isActive = value;
    if (value)
        follow = StartRoutine(FollowTarget());
}

void VoxelTurret::ShowTurret() {
    StopMotion();
    // The target and the activity to apply on arrival are set before the routine starts, since it
    // reads both from these members.
    targetPosition = {0, shownHeight, 0};
    targetActivity = true;
    height = StartRoutine(EnablingAnimation());
}

void VoxelTurret::HideTurret() {
    StopMotion();
    targetPosition = {0, hiddenHeight, 0};
    targetActivity = false;
    height = StartRoutine(EnablingAnimation());
}

void VoxelTurret::ResetTurret() {
    SetIsActive(false);
    if (baseAnchor)
        baseAnchor->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    if (mainAnchor) {
        mainAnchor->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        mainAnchor->SetLocalPosition({0, hiddenHeight, 0});
    }
}

engine::Routine VoxelTurret::EnablingAnimation() {
    if (!mainAnchor)
        co_return;
    float p = 0;
    // Starts from the present height, so a turret turned round halfway moves on from there without
    // a jump. From -15 to -2, p = 0.5 gives -8.5.
    currentPosition = mainAnchor->LocalPosition();
    while (p < 1) {
        p = NextProgress(p, showAnimationSpeed);
        mainAnchor->SetLocalPosition(engine::Lerp(currentPosition, targetPosition, std::clamp(p, 0.f, 1.f)));
        co_await engine::NextFrame();
    }
    mainAnchor->SetLocalPosition(targetPosition);
    // Applied after the last move, so a rising turret begins to aim only at full height.
    SetIsActive(targetActivity);
}

engine::Routine VoxelTurret::ZeroOutRotations() {
    // Aiming stops first, because the follow routine turns the same two anchors.
    SetIsActive(false);
    targetRotation = {90, 0, 0};
    float p = 0;
    while (p < 1) {
        p = NextProgress(p, showAnimationSpeed * 2);
        // Each blend starts from the rotation already reached, so the steps compound: t = 0.1 and
        // then 0.2 leave 0.9 * 0.8 = 0.72 of the turn.
        const float t = std::min(p, 1.f);
        if (baseAnchor)
            baseAnchor->SetLocalRotation(engine::Slerp(baseAnchor->LocalRotation(), engine::Quaternion(1, 0, 0, 0), t));
        if (armsAnchor)
            armsAnchor->SetLocalRotation(
                engine::Slerp(armsAnchor->LocalRotation(), engine::FromEuler(targetRotation), t));
        co_await engine::NextFrame();
    }
    if (baseAnchor)
        baseAnchor->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    if (armsAnchor)
        armsAnchor->SetLocalRotation(engine::FromEuler(targetRotation));
    // Must stay the last step: HideTurret stops `rest`, the handle this routine was started under.
    HideTurret();
}

engine::Routine VoxelTurret::FollowTarget() {
    FindClosestTarget();
    while (target) {
        // The share of the remaining turn closed this frame: at followSpeed 2 and 0.02 s it is
        // 0.04, so the turret slows as it lines up.
        const float rate = engine::Time::Delta() * followSpeed;
        const engine::Vector3 aim = target->Position();
        // An aim point on top of the anchor gives no direction to look along.
        if (baseAnchor && engine::Distance(aim, baseAnchor->Position()) > 1e-4f) {
            const engine::Vector3 yaw =
                Wrapped(engine::ToEuler(engine::LookRotation(aim - baseAnchor->Position(), baseAnchor->Up())));
            newRotation = {0, yaw.y, 0};
            baseAnchor->SetLocalRotation(
                engine::Slerp(baseAnchor->LocalRotation(), engine::FromEuler(newRotation), rate));
        }
        // The arms take the pitch alone, as the base takes the yaw. A pitch of 20 is kept, while
        // -30 wraps to 330 and is cut to 50.
        if (armsAnchor && engine::Distance(aim, armsAnchor->Position()) > 1e-4f) {
            const engine::Vector3 pitch =
                Wrapped(engine::ToEuler(engine::LookRotation(aim - armsAnchor->Position(), armsAnchor->Right())));
            // Wrapped angles above the limit hold the arms at their lowest.
            newRotation = {std::min(pitch.x, 50.f), 0, 0};
            armsAnchor->SetLocalRotation(
                engine::Slerp(armsAnchor->LocalRotation(), engine::FromEuler(newRotation), rate));
        }
        // Attack sets isAttacking itself, and the test of that flag keeps a second attack routine
        // from starting on the next frame.
        if (IsInFov(*target, 22, 100)) {
            if (!isAttacking)
                attack = StartRoutine(Attack());
        } else if (isAttacking) {
            isAttacking = false;
            attack.Stop();
        }
        FindClosestTarget();
        co_await engine::NextFrame();
    }
}

engine::Routine VoxelTurret::Attack() {
    isAttacking = true;
    // Puts the last series far in the past so the first shot need not wait out the pause. The shot
    // count is kept, so a series cut short resumes where it stopped.
    for (TurretAttack& group : turretAttacks)
        group.lastSeriesTime = -1000;
    while (true) {
        MainBody();
        co_await engine::NextFrame();
    }
}

bool VoxelTurret::IsInFov(const engine::Transform& aim, float angle, float maxHeight) const {
    const engine::Transform& main = mainAnchor ? *mainAnchor : GetTransform();
    engine::Vector3 toTarget = aim.Position() - main.Position();
    const float heightDifference = std::abs(toTarget.y);
    toTarget.y = 0;
    const engine::Vector3 forward = main.Forward();
    // Stays 0 when the target is straight above or below, which then counts as in front. For a
    // level forward, a car 10 ahead and 4 aside is at about 21.8 degrees, inside a limit of 22.
    float degrees = 0;
    if (engine::Length(toTarget) > 0 && engine::Length(forward) > 0)
        degrees = engine::Angle(toTarget, forward);
    return degrees < angle && heightDifference < maxHeight;
}

void VoxelTurret::FindClosestTarget() {
    target = {};
    float best = 0;
    const engine::Vector3 here = GetTransform().Position();
    for (const auto& car : MultiplayerInitVoxel::cars) {
        if (!car)
            continue;
        const float distance = engine::Distance(car->GetTransform().Position(), here);
        // The first car found is taken whatever its distance, since `best` means nothing until
        // then. With no car the target stays empty, which ends FollowTarget.
        if (!target || distance < best) {
            target = &car->GetTransform();
            best = distance;
        }
    }
}

void VoxelTurret::Describe(engine::TypeBuilder<VoxelTurret>& type) {
    type.Base<SimpleTurret>();
    type.Field("baseAnchor", &VoxelTurret::baseAnchor);
    type.Field("mainAnchor", &VoxelTurret::mainAnchor);
    type.Field("armsAnchor", &VoxelTurret::armsAnchor);
    type.Field("followSpeed", &VoxelTurret::followSpeed);
    type.Field("hiddenHeight", &VoxelTurret::hiddenHeight);
    type.Field("shownHeight", &VoxelTurret::shownHeight);
    type.Field("showAnimationSpeed", &VoxelTurret::showAnimationSpeed);
    type.Field("turretTriggers", &VoxelTurret::turretTriggers);
    type.Command("IsActive", &VoxelTurret::IsActive);
    type.Command("IsAttacking", &VoxelTurret::IsAttacking);
}

} // namespace holdvane
