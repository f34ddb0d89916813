/*
 * Runs four timed boosts and the particle and sound effect of a jump. The nitro and jump boosts
 * share one pattern: find the car's own ability, wait for its event if it is not there yet, then
 * host a refill routine on it and only then apply the base power-up. Bouncing pushes the car
 * against gravity in a loop, and the material boost rewrites the default physics material.
 * Whatever a boost starts or changes is undone in ClearPowerUp, and destructors stop the routines
 * and drop the subscriptions that capture the object.
 */
#include "combat/powerups/boost_power_ups.h"

#include "app/persistence/object_references.h"
#include "combat/powerups/power_up_particles.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "match/gameplay_global_settings.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/audio/core_audio_source.h"
#include "vehicle/abilities/ability_pedals.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/gameplay_value_cache.h"

namespace holdvane {

namespace {

engine::Vector3 Direction(const engine::Vector3& v) {
    const float length = engine::Length(v);
    // A vector of almost no length gives zero instead of a division by nearly nothing; (0, -20, 0)
    // gives (0, -1, 0).
    return length <= 1e-5f ? engine::Vector3(0) : v / length;
}

engine::Vector3 GravityOf(const CarVoxelCollision& car) {
    const auto values = car.GetComponent<GameplayValueCache>();
    // A car without the value cache is treated as having a pull of 20 straight down.
    return values ? values->Gravity : engine::Vector3(0, -20, 0);
}

} // namespace

// JumpEffect ---------------------------------------------------------------------------------------------------

JumpEffect::JumpEffect() {
    reference = PowerUpParticles::Reference("JumpParticle2");
    if (!reference)
        return;
    particle = reference->GetInstanceCopy(0.f);
    if (!particle)
        return;
    if (const auto system = PowerUpParticles::SystemOf(*particle)) {
        // The rate has to be saved before it is set to 0, because Burst restores it from here; the
        // other way round each burst would emit nothing.
        defaultEmission = system->rateOverDistance;
        // Silent until a jump.
        system->rateOverDistance = 0;
    }
    particle->SetActive(true);
    if (Velmoran::Core::Audio) {
        for (auto& source : jumpSound)
            source = Velmoran::Core::Audio->GetAudioSource("jump");
        // The pitch of the first source serves as the resting pitch for all of them.
        if (jumpSound[0])
            defaultPitch = jumpSound[0]->Pitch();
    }
    currentPitch = defaultPitch;
}

JumpEffect::~JumpEffect() {
    // The routine is stopped first, as it moves the particle that is about to go back to its
    // reference.
    instance.Stop();
    // The audio service keeps a source of one's own until it is deleted.
    if (Velmoran::Core::Audio)
        for (auto& source : jumpSound)
            if (source)
                Velmoran::Core::Audio->DeleteCoreAudioSource(source);
    if (particle && reference)
        reference->StoreInstanceCopy(particle);
}

void JumpEffect::Attach(engine::SceneObject& car) {
    if (!particle)
        return;
    // The particle hangs on the car's parent, not on the car, so it does not turn with the car;
    // Burst moves it along instead.
    const auto parent = car.GetTransform().Parent();
    particle->GetTransform().SetParent(parent, engine::Keep::LocalPose);
    particle->GetTransform().SetLocalPosition(engine::Vector3(0));
    particle->GetTransform().SetLocalEulerAngles(engine::Vector3(0));
}

void JumpEffect::Stop() {
    instance.Stop();
    instance = {};
}

void JumpEffect::Play(PowerUp& host, engine::Ref<CarVoxelCollision> car, engine::Vector3 gravity, bool localPlayers) {
    if (!particle || !car)
        return;
    // Only one burst runs at a time. One cut short may leave the emission on, which the next burst
    // takes over and switches off at its end.
    instance.Stop();
    // The effect's up axis points against gravity, so it stands correctly when gravity is tilted
    // or reversed.
    particle->GetTransform().SetRotation(engine::LookRotation(engine::Vector3(0, 0, 1), -Direction(gravity)));
    if (localPlayers && jumpSound[0]) {
        // Sources are used in turn, index 3 being followed by 0, so a quick second jump does not
        // cut off the sound of the first.
        lastSoundIndex = (lastSoundIndex + 1) % 4;
        const float now = engine::Time::Now();
        // Jumps less than a second apart climb in pitch: from a resting pitch of 1 they play at 1,
        // 1.08 and 1.16. A longer pause returns to the resting pitch.
        currentPitch = now < lastJumpTime + 1 ? currentPitch + 0.08f : defaultPitch;
        lastJumpTime = now;
        if (const auto& source = jumpSound[static_cast<std::size_t>(lastSoundIndex)]) {
            source->SetPitch(currentPitch);
            if (source->IsPlaying())
                source->Stop();
            source->Play();
        }
    }
    instance = host.Host(Burst(std::move(car)));
}

// Emits for 0.2 seconds, then follows the car for another 0.5 with emission off, so particles
// already out can fade near it. Either loop ends early if the particle or the car is gone.
engine::Routine JumpEffect::Burst(engine::Ref<CarVoxelCollision> car) {
    const auto system = particle ? PowerUpParticles::SystemOf(*particle) : engine::Ref<engine::ParticleSystem>();
    if (system)
        system->rateOverDistance = defaultEmission;
    for (float elapsed = 0; particle && car && elapsed < 0.2f; elapsed += engine::Time::Delta()) {
        particle->GetTransform().SetPosition(car->GetTransform().Position());
        co_await engine::NextFrame();
    }
    // Placed after the loop and not inside it, so that emission is switched off even when the car
    // vanished midway.
    if (system)
        system->rateOverDistance = 0;
    for (float elapsed = 0; particle && car && elapsed < 0.5f; elapsed += engine::Time::Delta()) {
        particle->GetTransform().SetPosition(car->GetTransform().Position());
        co_await engine::NextFrame();
    }
}

// NitroBoostPowerUp --------------------------------------------------------------------------------------------

NitroBoostPowerUp::~NitroBoostPowerUp() {
    replenishInstance.Stop();
    // The handler captures this, so it must not outlive the object; the address of subscriber is
    // the key under which it was added.
    if (carNitro)
        carNitro->NitroApplied.RemoveAll(&subscriber);
}

bool NitroBoostPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    viewID = id;
    FindCar(&on, id);
    // Only the peer that drives the car refills its nitro; the charges are the driver's.
    if (!IsLocallyControlled() || !collision)
        return false;
    carNitro = collision->GetComponent<BaseCarNitro>();
    // A car without a nitro of its own at all gets the boost as it is, timing out unused.
    if (!carNitro)
        return PowerUp::ApplyPowerUp(on, id);
    // Set before Continue can run, since Continue reads it to apply the base power-up, either at
    // once or when the event comes.
    pendingTarget = on;
    if (carNitro->Nitro()) {
        Continue(carNitro->Nitro());
    } else {
        waiting = true;
        carNitro->NitroApplied.Add(&subscriber, [this](std::shared_ptr<PowerUp> nitro) { Continue(std::move(nitro)); });
    }
    // True is returned even while the nitro is still awaited; the base power-up is then applied
    // later, from Continue.
    return true;
}

void NitroBoostPowerUp::Continue(std::shared_ptr<PowerUp> nitro) {
    // Unsubscribing first means that a nitro applied later cannot start a second refill.
    if (carNitro)
        carNitro->NitroApplied.RemoveAll(&subscriber);
    waiting = false;
    const auto* record = RecordOf<NitroBoostPowerUpData>(*this);
    if (!nitro || !nitro->data || !record)
        return;
    boosted = nitro;
    // The refill runs on the nitro, so its steps grow with the car's refill upgrades.
    replenishInstance = nitro->Host(
        nitro->Replenish(nitro->data->replenishInterval, record->_replenishAmount, 0, data->duration, 0, false));
    if (IsLocalPlayers())
        NitroPedal::SetFireOnAll(true);
    // The base part comes last and only if the target still exists, so a boost that never got its
    // nitro never reaches it.
    if (const auto on = pendingTarget)
        PowerUp::ApplyPowerUp(*on, viewID);
}

void NitroBoostPowerUp::ClearPowerUp() {
    if (carNitro)
        carNitro->NitroApplied.RemoveAll(&subscriber);
    waiting = false;
    // The instance is tested before it is emptied below. It is set only once a refill has begun,
    // so a boost cleared while still waiting does not switch off a fire that it never lit.
    if (replenishInstance && IsLocalPlayers())
        NitroPedal::SetFireOnAll(false);
    replenishInstance.Stop();
    replenishInstance = {};
    PowerUp::ClearPowerUp();
}

// JumpBoostPowerUp ---------------------------------------------------------------------------------------------

JumpBoostPowerUp::~JumpBoostPowerUp() {
    replenishInstance.Stop();
    // As with the nitro boost, the captured this makes it necessary to drop the handler here.
    if (carJump)
        carJump->JumpApplied.RemoveAll(&subscriber);
}

bool JumpBoostPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    viewID = id;
    FindCar(&on, id);
    // On a peer that does not control the car this ends with false before any subscription is
    // made.
    if (!IsLocallyControlled() || !collision)
        return false;
    carJump = collision->GetComponent<BaseCarJump>();
    // A car without a jump of its own at all gets the boost as it is, timing out unused.
    if (!carJump)
        return PowerUp::ApplyPowerUp(on, id);
    pendingTarget = on;
    // A jump that is already there is used at once; otherwise the handler waits for JumpApplied
    // and hands it to the same Continue.
    if (carJump->Jump()) {
        Continue(carJump->Jump());
    } else {
        waiting = true;
        carJump->JumpApplied.Add(&subscriber, [this](std::shared_ptr<PowerUp> jump) { Continue(std::move(jump)); });
    }
    return true;
}

void JumpBoostPowerUp::Continue(std::shared_ptr<PowerUp> jump) {
    if (carJump)
        carJump->JumpApplied.RemoveAll(&subscriber);
    waiting = false;
    const auto* record = RecordOf<JumpBoostPowerUpData>(*this);
    // Without a jump, its data or this boost's own record nothing starts, and the handler is
    // already gone, so there is no second try.
    if (!jump || !jump->data || !record)
        return;
    boosted = jump;
    replenishInstance =
        jump->Host(jump->Replenish(record->_replenishAmount, jump->data->replenishRate, 0, data->duration, 0, false));
    if (IsLocalPlayers())
        JumpPedal::SetFireOnAll(true);
    if (const auto on = pendingTarget)
        PowerUp::ApplyPowerUp(*on, viewID);
}

void JumpBoostPowerUp::ClearPowerUp() {
    if (carJump)
        carJump->JumpApplied.RemoveAll(&subscriber);
    waiting = false;
    // Must stay ahead of the reset of replenishInstance, which is the sign that the pedal's fire
    // was lit.
    if (replenishInstance && IsLocalPlayers())
        JumpPedal::SetFireOnAll(false);
    replenishInstance.Stop();
    replenishInstance = {};
    PowerUp::ClearPowerUp();
}

// BouncingPowerUp ----------------------------------------------------------------------------------------------

BouncingPowerUp::~BouncingPowerUp() {
    bounceInstance.Stop();
}

bool BouncingPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    FindCar(&on, id);
    if (!collision)
        return false;
    effect.Attach(collision->Object());
    bounces = 0;
    // A repeated application replaces the running loop, so two loops never push the same car at
    // once.
    bounceInstance.Stop();
    bounceInstance = Host(Bounce());
    return PowerUp::ApplyPowerUp(on, id);
}

engine::Routine BouncingPowerUp::Bounce() {
    // The first bounce comes three seconds after applying; later ones follow at the record's
    // bounceInterval.
    co_await engine::Seconds(3);
    while (rb && collision) {
        // Fetched again each round, because the data may have changed or gone during the wait;
        // without a record the loop ends.
        const auto* record = RecordOf<BouncingPowerUpData>(*this);
        if (!record)
            co_return;
        const engine::Vector3 gravity = GravityOf(*collision);
        // The push is opposite to gravity: with gravity (0, -20, 0) and strength s it is (0, s,
        // 0). Acceleration mode leaves the car's mass out, so heavy and light cars are pushed
        // alike.
        rb->AddForce(-Direction(gravity) * record->bounceStrength, engine::ForceMode::Acceleration);
        ++bounces;
        effect.Play(*this, collision, gravity, IsLocalPlayers());
        const float interval = record->bounceInterval;
        co_await engine::Seconds(interval);
    }
}

void BouncingPowerUp::ClearPowerUp() {
    bounceInstance.Stop();
    bounceInstance = {};
    PowerUp::ClearPowerUp();
}

// PhysicMaterialPowerUp ----------------------------------------------------------------------------------------

void PhysicMaterialPowerUp::Initialize() {
    PowerUp::Initialize();
    const auto* record = RecordOf<PhysicMaterialPowerUpData>(*this);
    // An empty reference or a failed load leaves targetMaterial null, and ApplyPowerUp then
    // refuses with false before touching anything.
    if (record && !record->reference.empty())
        targetMaterial = engine::Resources::Load<engine::PhysicsMaterial>(record->reference);
}

bool PhysicMaterialPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!targetMaterial)
        return false;
    // This is the default material of the physics as a whole, not one of the car's own, so all
    // contacts that use it are affected while the boost lasts.
    defaultMat = engine::Physics::Instance().DefaultMaterial();
    if (!defaultMat)
        return false;
    defaultMat->bounceCombine = targetMaterial->bounceCombine;
    defaultMat->bounciness = targetMaterial->bounciness;
    defaultMat->dynamicFriction = targetMaterial->dynamicFriction;
    defaultMat->frictionCombine = targetMaterial->frictionCombine;
    defaultMat->staticFriction = targetMaterial->staticFriction;
    return PowerUp::ApplyPowerUp(on, id);
}

void PhysicMaterialPowerUp::ClearPowerUp() {
    // Only a material this power-up changed is set back.
    if (defaultMat) {
        // The values come from the global settings, not from a copy saved on applying, so applying
        // twice cannot turn the boosted values into the ones restored.
        if (const auto config = GameplayGlobalSettingsConfigNode::Get()) {
            defaultMat->bounceCombine = config->bounceCombine;
            defaultMat->bounciness = config->bounciness;
            defaultMat->dynamicFriction = config->dynamicFriction;
            defaultMat->frictionCombine = config->frictionCombine;
            defaultMat->staticFriction = config->staticFriction;
        } else {
            engine::LogError("Cannot reset physics material, config missing.");
        }
    }
    // Forgetting the material makes a second clear skip the reset.
    defaultMat = nullptr;
    PowerUp::ClearPowerUp();
}

void NitroBoostPowerUpData::Describe(engine::TypeBuilder<NitroBoostPowerUpData>& type) {
    type.Base<PowerUpData>();
    // The registered name keeps the member's leading underscore, so data that refers to this field
    // by name must spell it the same way.
    type.Field("_replenishAmount", &NitroBoostPowerUpData::_replenishAmount);
}
void JumpBoostPowerUpData::Describe(engine::TypeBuilder<JumpBoostPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("_replenishAmount", &JumpBoostPowerUpData::_replenishAmount);
}
void BouncingPowerUpData::Describe(engine::TypeBuilder<BouncingPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("bounceInterval", &BouncingPowerUpData::bounceInterval);
    type.Field("bounceStrength", &BouncingPowerUpData::bounceStrength);
}
void PhysicMaterialPowerUpData::Describe(engine::TypeBuilder<PhysicMaterialPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("reference", &PhysicMaterialPowerUpData::reference);
}

} // namespace holdvane
