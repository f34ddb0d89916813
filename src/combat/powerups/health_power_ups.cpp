/*
 * Carries out three pickups that act on cars' condition: a shockwave, a damage and armour bonus
 * with an aura, and a timed series of heals. Each finds its car first and then hands over to the
 * base ApplyPowerUp, which registers and times it; the clears undo their own effect and call the
 * base. The damage bonus is tied to modifier ids kept from application to clear, and the heals to
 * a routine that a clear stops. The shockwave keeps no state and does its work at the moment of
 * use.
 */
#include "combat/powerups/health_power_ups.h"

#include "app/persistence/object_references.h"
#include "combat/powerups/power_up_particles.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <algorithm>

namespace holdvane {

namespace {

/// Modifier ids of damage power-ups: one per object, never reused within a run.
int nextDamageID = 0;

} // namespace

// Shockwave ----------------------------------------------------------------------------------------------------

bool ShockwavePowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    // FindCar also succeeds with only a collision body, but the wave needs the car controller, so
    // that is tested separately.
    if (!FindCar(&on, id) || !car)
        return false;
    return PowerUp::ApplyPowerUp(on, id);
}

bool ShockwavePowerUp::UsePowerUp() {
    // The base use checks and spends the charge; a refused use makes no wave. Calling UseShockwave
    // directly skips that step.
    if (!PowerUp::UsePowerUp())
        return false;
    UseShockwave();
    return true;
}

float ShockwavePowerUp::Distance() const {
    const auto* record = RecordOf<ShockwavePowerUpData>(*this);
    return record ? record->distance : 0.f;
}

void ShockwavePowerUp::UseShockwave() {
    const auto* record = RecordOf<ShockwavePowerUpData>(*this);
    if (!car || !record)
        return;
    const engine::Transform& user = car->GetTransform();
    if (SceneObjectReference* reference = PowerUpParticles::Reference(record->particle))
        if (const auto copy = reference->GetInstanceCopy(2.f)) {
            // Parenting makes the effect travel with the car; the position is set afterwards
            // because the kept local pose would leave the copy's own offset in place.
            copy->GetTransform().SetParent(car->GetTransform(), engine::Keep::LocalPose);
            copy->GetTransform().SetPosition(user.Position());
            copy->SetActive(true);
            if (const auto system = PowerUpParticles::SystemOf(*copy))
                system->Play();
        }
    // Each peer pushes only the cars it simulates; the others are pushed where they are simulated.
    const auto entities = MultiplayerInitVoxel::PlayerEntities;
    // Loops over a copy of the list, so a change to the shared one during the loop cannot upset
    // it.
    for (const auto& entity : entities) {
        if (!entity || !entity->IsAlive())
            continue;
        const auto other = entity->GetCurrentCar();
        if (!other || other.Get() == car.Get() || !other->IsLocalCar())
            continue;
        const engine::Vector3 there = other->GetTransform().Position();
        const engine::Vector3 here = user.Position();
        const float distance = engine::Length(there - here);
        // Written as a negated test so that a NaN distance is skipped too. A radius of 0 also ends
        // here, which keeps the division by the radius below from dividing by zero.
        if (!(distance < record->distance))
            continue;
        // The height difference is dropped and 25 of the user's up direction added, so the throw
        // is mostly upwards: for a car 10 m away on level ground the direction is about 0.37
        // outwards and 0.93 up.
        const engine::Vector3 away = engine::Vector3(there.x - here.x, 0, there.z - here.z) + 25.f * user.Up();
        const float length = engine::Length(away);
        const engine::Vector3 direction = length > 0.00001f ? away / length : engine::Vector3(0);
        const float resistance = other->GetPlayerProperties().ShockwaveResistance.GetModifiedValue();
        // For example, at 15 m of a 30 m radius the curve is read at 0.5; if it gives 0.4 there, a
        // force of 50 and a resistance of 25 make 50 * 0.4 * 0.75 = 15 m/s. Resistance of 100 or
        // more cancels the push, and a negative one does not strengthen it.
        const float strength = record->force * record->curve.Evaluate(distance / record->distance) *
                               (1 - std::clamp(resistance / 100.f, 0.f, 1.f));
        const auto body = other->GetComponent<engine::Rigidbody>();
        if (body && engine::Length(direction * strength) > 0)
            body->AddForce(direction * strength, engine::ForceMode::VelocityChange);
    }
}

// Damage -------------------------------------------------------------------------------------------------------

bool DamagePowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    const auto* record = RecordOf<DamagePowerUpData>(*this);
    if (!FindCar(&on, id) || !collision || !record)
        return false;
    properties = MultiplayerInitVoxel::GetCarProperties(id);
    if (!properties)
        return false;
    SetupCarAuraParticles();
    // Each application takes a new number, so removing by id takes off this power-up's modifiers
    // and not those of another one held on the same car.
    const std::string suffix = std::to_string(nextDamageID++);
    doneID = "DamagePowerUp_Done" + suffix;
    takenID = "DamagePowerUp_Taken" + suffix;
    // The record's tenths become points here: a damageDone of 2 adds 20.
    properties->Damage.ApplyModifier(doneID, PropertyModifierApproach::Additive,
                                     static_cast<float>(record->damageDone * 10));
    properties->Armor.ApplyModifier(takenID, PropertyModifierApproach::Additive,
                                    static_cast<float>(record->damageTaken * 10));
    return PowerUp::ApplyPowerUp(on, id);
}

void DamagePowerUp::ClearPowerUp() {
    // Only what this object applied is taken away: a clear before any application touches nothing.
    if (!doneID.empty()) {
        ClearCarAuraParticles();
        // Looked up again by view id, so the clear does not depend on the pointer taken at
        // application still being valid.
        if (PlayerGameplayProperties* own = MultiplayerInitVoxel::GetCarProperties(viewID)) {
            own->Damage.RemoveModifier(doneID, PropertyModifierApproach::Additive);
            own->Armor.RemoveModifier(takenID, PropertyModifierApproach::Additive);
        }
        doneID.clear();
        takenID.clear();
    }
    properties = nullptr;
    PowerUp::ClearPowerUp();
}

void DamagePowerUp::SetupCarAuraParticles() {
    const auto* record = RecordOf<DamagePowerUpData>(*this);
    reference = record ? PowerUpParticles::Reference(record->carParticle) : nullptr;
    if (!reference || !collision || !collision->carBody)
        return;
    particles = {reference->GetInstanceCopy(0.f), reference->GetInstanceCopy(0.f)};
    // The aura is shown with both copies or not at all; a single one goes straight back to its
    // reference.
    if (!particles[0] || !particles[1]) {
        for (const auto& copy : particles)
            if (copy)
                reference->StoreInstanceCopy(copy);
        particles = {};
        return;
    }
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject& copy = *particles[static_cast<std::size_t>(i)];
        PowerUpParticles::FitToChunk(copy, *collision->carBody, i);
        // Looping keeps the aura alive as long as the power-up is held; ClearCarAuraParticles
        // turns it off so that it can die out.
        if (const auto system = PowerUpParticles::SystemOf(copy))
            system->looping = true;
        copy.SetActive(true);
    }
}

void DamagePowerUp::ClearCarAuraParticles() {
    if (!reference || !particles[0])
        return;
    for (const auto& copy : particles)
        if (copy)
            if (const auto system = PowerUpParticles::SystemOf(*copy))
                system->looping = false;
    // The aura finishes its particles before its copies go back.
    Host(StoreParticles(particles, reference));
    particles = {};
}

engine::Routine DamagePowerUp::StoreParticles(std::array<engine::Ref<engine::SceneObject>, 2> copies,
                                              SceneObjectReference* from) {
    // The copies and their reference come in as parameters, because the members are emptied as
    // soon as this routine has been started.
    co_await engine::Seconds(2);
    for (const auto& copy : copies)
        if (copy) {
            // Taken off the car before being stored, so that the copy does not share the car's
            // fate.
            copy->GetTransform().SetParent({}, engine::Keep::WorldPose);
            from->StoreInstanceCopy(copy);
        }
}

// Heal ---------------------------------------------------------------------------------------------------------

bool HealPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id))
        return false;
    viewID = id;
    // Applying again restarts the series from its first heal instead of running two side by side.
    instance.Stop();
    healsGiven = 0;
    instance = Host(HealSequence(id));
    return PowerUp::ApplyPowerUp(on, id);
}

HealPowerUp::~HealPowerUp() {
    // The routine counts into this object, so it must not outlive it.
    instance.Stop();
}

void HealPowerUp::ClearPowerUp() {
    instance.Stop();
    instance = {};
    PowerUp::ClearPowerUp();
}

engine::Routine HealPowerUp::HealSequence(int id) {
    const auto* record = RecordOf<HealPowerUpData>(*this);
    if (!record)
        co_return;
    // The numbers are copied before the first wait, so the record is not read again later.
    const float interval = record->healInterval;
    const int amount = record->healAmount;
    for (int left = record->healTimes; left > 0; --left) {
        // The wait comes before each heal: with the defaults the heals fall at 1, 2, 3, 4 and 5 s
        // and offer 500 voxels in all. The series ends early once the car is no longer registered.
        if (!CarDamageManager::Exists() || !CarDamageManager::Instance()->GetCarByViewID(id))
            co_return;
        co_await engine::Seconds(interval);
        // Every peer that applied the power-up heals its own copy of the car, so nothing is sent.
        if (CarDamageManager::Exists())
            CarDamageManager::Instance()->HealCar(id, amount, false, true);
        ++healsGiven;
    }
}

void ShockwavePowerUpData::Describe(engine::TypeBuilder<ShockwavePowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("particle", &ShockwavePowerUpData::particle);
    type.Field("distance", &ShockwavePowerUpData::distance);
    type.Field("force", &ShockwavePowerUpData::force);
    type.Field("curve", &ShockwavePowerUpData::curve);
}
void DamagePowerUpData::Describe(engine::TypeBuilder<DamagePowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("damageDone", &DamagePowerUpData::damageDone);
    type.Field("damageTaken", &DamagePowerUpData::damageTaken);
    type.Field("carParticle", &DamagePowerUpData::carParticle);
}
void HealPowerUpData::Describe(engine::TypeBuilder<HealPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("healAmount", &HealPowerUpData::healAmount);
    type.Field("healTimes", &HealPowerUpData::healTimes);
    type.Field("healInterval", &HealPowerUpData::healInterval);
}

} // namespace holdvane
