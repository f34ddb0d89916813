/*
 * Reacts to a car or wrecking ball entering a trigger, either with a voxel blast that damages and
 * throws it or with a pulse. OnTriggerEnter limits how often this happens and calls the virtual
 * ApplyEffect, whose result decides whether the wait starts. The base version runs CreateExplosion
 * on the map first and then deals with the collider; the pulse version replaces that whole step
 * and goes through the players' cars. Both rely on the layer indices that OnCreate looks up, which
 * are static and so shared between bombs.
 */
#include "level/hazards/bomb_trigger.h"

#include "combat/weapons/weapons_module.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/scripting/actions/animation_modification.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/particle_effect.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {

namespace {

constexpr engine::Vector3 up{0, 1, 0};
/// The fire and smoke of a blast, with its sound.
constexpr std::string_view explosionEffect = "Explosion";

} // namespace

void BombTrigger::OnCreate() {
    // A bomb whose animation moves another transform stands where that transform is.
    const auto animated = GetComponent<AnimationTransformOverride>();
    // The override counts only when it has a target and also drives the position; otherwise the
    // bomb's own transform is used.
    positionTransform = animated && animated->target && animated->applyForPosition ? animated->target : GetTransform();
    carLayer = engine::Layers::Index("Vehicle");
    ballLayer = engine::Layers::Index("WreckingBall");
}

void BombTrigger::OnEnable() {
    triggered = false;
}

void BombTrigger::OnTriggerEnter(engine::Collider& other) {
    const float now = engine::Time::Now();
    // The time test comes first, so an early contact has no effect at all, and a rejected one
    // leaves the time as it was. After an effect at 10.0 s a contact at 11.0 s is still ignored,
    // because the comparison is strict.
    if (now > triggeredTime + RearmTime && ApplyEffect(other))
        triggeredTime = now;
}

engine::Vector3 BombTrigger::ExplosionPosition() const {
    // This is the origin of the blast and of the pulse's range. The damage and throw in
    // ApplyEffect start from `positionTransform` instead, so the two places can differ.
    return explosionTransform ? explosionTransform->Position() : GetTransform().Position();
}

bool BombTrigger::IsCarOrBall(const engine::Collider& collider) const {
    const int layer = collider.Object().Layer();
    // The tests against 0 keep a layer that was not found, with a negative index, from matching
    // anything.
    return (carLayer >= 0 && layer == carLayer) || (ballLayer >= 0 && layer == ballLayer);
}

void BombTrigger::CreateExplosion() {
    const engine::Vector3 origin = ExplosionPosition();
    const engine::Vector3 down = -GetTransform().Up();
    const int owner = bombOwnerID;
    const int size = explosionSize;
    // The ray follows the bomb's own down, so a tilted bomb looks along its tilt. Any hit settles
    // the outcome: the main map further down is used only when the ray meets nothing.
    if (const auto hit = engine::Physics::Instance().Raycast(origin, down, mapRaycastRange, engine::defaultQueryLayers,
                                                             engine::QueryTriggers::Ignore)) {
        // Ground that is not destructible ends the blast here, without sound or particles.
        // ApplyEffect still goes on to damage and throw the car.
        const auto collider = hit->collider;
        if (!collider || WeaponsModule::DestructibleLayer < 0 ||
            collider->Object().Layer() != WeaponsModule::DestructibleLayer)
            return;
        const auto chunk = collider->GetComponent<Chunk>();
        const engine::Ref<Volume> volume = chunk ? chunk->Parent() : engine::Ref<Volume>();
        if (!volume)
            return;
        // The lambda holds copies of the owner, size and origin and does not touch the bomb, so it
        // does not depend on the bomb still existing. The volume is tested again because it may be
        // gone when the call comes.
        General::ScheduleApproximationAndCallAction(
            *volume, hit->point, [volume, owner, size, origin](engine::Vector3 at) {
                if (!volume)
                    return;
                // The damage is reported as map damage only when the bomb has an owner; -2 reports
                // none.
                General::CollapseSphere(owner, *volume, at, size, true, false,
                                        owner != -2 ? VolumeDamageReport::Map : VolumeDamageReport::None, true,
                                        engine::Vector3(0));
                GameplayVisualSettings::PlayAudio("Explosion1", origin);
                ParticleEffect::Play(explosionEffect, origin, engine::Quaternion());
            });
        return;
    }
    const auto map = VoxelCollector::MainMapVolume();
    if (!map)
        return;
    // Centred one voxel under the bomb, and the peers are sent that same centre so that every map loses the same
    // voxels.
    const engine::Vector3 center =
        General::NormalizeWorldPositionToVolume(origin - GetTransform().Up() * 0.3f, map.Get()) - up;
    GameplayVisualSettings::PlayAudio("Explosion1", origin);
    ParticleEffect::Play(explosionEffect, origin, engine::Quaternion());
    // This path blasts two sizes larger than the ray path: the default size of 5 becomes 7. The
    // message to the peers must carry the same enlarged size along with the same centre.
    General::CollapseSphere(owner, *map, center, size + 2, true, false, VolumeDamageReport::None, false,
                            engine::Vector3(0));
    if (!Networking::OfflineOrSingle() && NetworkPlayer::Local)
        NetworkPlayer::Local->RpcMapDamageBC(center, static_cast<std::int16_t>(size + 2));
}

bool BombTrigger::ApplyEffect(engine::Collider& collider) {
    if (!IsCarOrBall(collider))
        return false;
    const auto body = collider.AttachedRigidbody();
    // Each device sets bombs off only under the cars it simulates; the others' blasts arrive from their peers.
    if (collider.Object().Layer() == carLayer) {
        // Returning false for another device's car also leaves the re-arm time alone, so a local
        // car can set the bomb off right after it.
        const auto controller = collider.GetComponentInParent<MultiplayerCarControllerVoxel>();
        if (controller && !controller->IsLocalCar())
            return false;
    }
    CreateExplosion();
    const engine::Vector3 bombPosition = positionTransform ? positionTransform->Position() : GetTransform().Position();
    // Points from the body to the bomb. Without a body it stays zero, which makes `d` zero and
    // puts `point` at the bomb itself.
    const engine::Vector3 away = body ? bombPosition - body->Position() : engine::Vector3(0);
    const float length = engine::Length(away);
    // The length test avoids a division by zero when the body and the bomb share a position.
    const engine::Vector3 d = length > 0 ? away / length : engine::Vector3(0);
    // Steps back from the bomb toward the body. With the bomb at x = 10, the body at x = 4 and a
    // correction of 2, `d` is (1, 0, 0) and the point lies at x = 8.
    const engine::Vector3 point = bombPosition - d * directionCorrection;
    if (collider.Object().Layer() == carLayer) {
        const auto car =
            body ? body->GetComponent<CarVoxelCollision>() : collider.GetComponentInParent<CarVoxelCollision>();
        if (car)
            car->ParseAndApplyDamageToCar(point, explosionSize + 1, bombOwnerID, d * 20.f);
        // An immune car is not thrown, but the contact still counts as an effect and starts the
        // re-arm wait.
        if ((car && car->immunity) || !body)
            return true;
        // Since `d` points at the bomb, `up - d` pushes the car upward and away from it.
        // Multiplying by the mass gives light and heavy cars the same change of speed.
        body->AddForceAtPosition((up - d) * body->Mass() * explosionForce, point, engine::ForceMode::Impulse);
        return true;
    }
    // A ball gets a purely upward impulse, with no push away from the bomb.
    if (body)
        body->AddForceAtPosition(up * body->Mass() * explosionForce, point, engine::ForceMode::Impulse);
    return true;
}

bool BombEMPTrigger::ApplyEffect(engine::Collider& collider) {
    if (!IsCarOrBall(collider))
        return false;
    ParticleEffect::Play(EMPParticle, GetTransform().Position(), engine::Quaternion());
    const engine::Vector3 origin = ExplosionPosition();
    // Whoever touched the bomb only starts the pulse. Each living player's car is then measured
    // from the explosion position, including the one that made contact.
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
        if (!entity || !entity->IsAlive())
            continue;
        const auto car = entity->GetCurrentCar();
        // The limit is exclusive: at the default of 30 m, a car exactly 30 m away is not affected.
        if (!car || engine::Distance(origin, car->GetTransform().Position()) >= EMPDistance)
            continue;
        // A car with a network counterpart gets the pulse through it; one without takes it
        // directly.
        if (car->networkCar)
            car->networkCar->ApplyEMP(EMPDuration, EMPAffectedParticle);
        else
            car->ApplyEMP(EMPDuration, EMPAffectedParticle);
    }
    return true;
}

void BombTrigger::Describe(engine::TypeBuilder<BombTrigger>& type) {
    using B = BombTrigger;
    type.Base<engine::Component>();
    // `positionTransform` is not registered, since OnCreate works it out each time.
    type.Field("explosionSize", &B::explosionSize);
    type.Field("explosionForce", &B::explosionForce);
    type.Field("brickSpawnChance", &B::brickSpawnChance);
    type.Field("directionCorrection", &B::directionCorrection);
    type.Field("mapRaycastRange", &B::mapRaycastRange);
    type.Field("explosionTransform", &B::explosionTransform);
    type.Field("bombOwnerID", &B::bombOwnerID);
    type.Command("CreateExplosion", &B::CreateExplosion);
}

void BombEMPTrigger::Describe(engine::TypeBuilder<BombEMPTrigger>& type) {
    using B = BombEMPTrigger;
    // Naming BombTrigger as the base brings in its fields and its CreateExplosion command, so only
    // the pulse's own values follow.
    type.Base<BombTrigger>();
    type.Field("EMPDistance", &B::EMPDistance);
    type.Field("EMPDuration", &B::EMPDuration);
    type.Field("EMPParticle", &B::EMPParticle);
    type.Field("EMPAffectedParticle", &B::EMPAffectedParticle);
}

} // namespace holdvane
