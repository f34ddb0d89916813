/*
 * Implements small power-ups that each make one change and, for the lasting kinds, take it back in
 * ClearPowerUp. Those kinds make their change and then hand over to the base ApplyPowerUp. Most
 * keep a flag, wheel index or modifier id that marks their own change as in force, so a clear
 * without an application leaves the car alone; gravity is the exception and is always reset.
 * Collections and extra lives clear themselves within the call, while the time bonus and the
 * replenish never reach the base application.
 */
#include "combat/powerups/simple_power_ups.h"

#include "combat/powerups/power_up_sync.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/damage/car_voxel_collision.h"

namespace holdvane {

namespace {

/// Modifier ids of life steal: one per application, never reused within a run.
int nextLifeStealID = 0;

} // namespace

bool CollectionPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    // FindCar is expected to fill in collision, so it has to run before the member is tested; the
    // order of the two conditions matters.
    if (!FindCar(&on, id) || !collision)
        return false;
    const auto* record = RecordOf<CollectionPowerUpData>(*this);
    viewID = id;
    // Without a matching record nothing is counted, yet the power-up still applies and ends as
    // usual.
    if (record)
        Count(record->collectionType, static_cast<float>(record->collectionAmount));
    // The result is kept before the clear, so the caller learns whether it applied although it has
    // already ended on return.
    const bool applied = PowerUp::ApplyPowerUp(on, id);
    ClearPowerUp();
    return applied;
}

bool ExtraLifePowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id) || !car)
        return false;
    viewID = id;
    // The lives travel with the participant; only the peer that drives the car grants and counts them.
    if (IsLocallyControlled()) {
        // A car without an entity gets no life, but the count below still runs. With 2 lives left
        // the entity is set to 3.
        if (const auto& entity = car->Entity())
            entity->SetLivesLeft(entity->livesLeft() + 1);
        Count("Lives");
    }
    // Reached on every peer, so those that skipped the grant also go through the application and
    // its end.
    const bool applied = PowerUp::ApplyPowerUp(on, id);
    ClearPowerUp();
    return applied;
}

bool TimeBonusPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    // The result is ignored on purpose of the effect: the bonus goes to the match, so a missing
    // car does not stop it.
    FindCar(&on, id);
    viewID = id;
    const auto* record = RecordOf<TimeBonusPowerUpData>(*this);
    // A bonus is a negative penalty: a timeBonus of 10 is passed as -10. Without a match or record
    // this step is skipped, and the method still counts and returns true.
    if (const auto match = GameManager::Instance(); match && record)
        match->ApplyTimePenalty(-record->timeBonus);
    Count("PowerUp");
    if (data)
        Count(data->id);
    return true;
}

bool ReplenishPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id) || !collision)
        return false;
    viewID = id;
    const auto* record = RecordOf<ReplenishPowerUpData>(*this);
    if (!record)
        return false;
    // targetType is negated into exactID: false demands a group opened by powerUpID, true takes
    // whatever holds that group. The search uses the car's own id, so global power-ups are not
    // refilled.
    if (const auto held = PowerUpSync::IsPowerUpActive(collision->viewID, record->powerUpID, !record->targetType))
        held->InstantReplenish(record->_replenishAmount);
    // Reports success even when the car held nothing to refill.
    return true;
}

bool GravityPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    const auto* record = RecordOf<GravityPowerUpData>(*this);
    // Without a record the gravity stays as it was, but the power-up is still applied. No car is
    // looked up first, as the change is to the whole world.
    if (record)
        engine::Physics::Instance().SetGravity(record->targetGravity);
    return PowerUp::ApplyPowerUp(on, id);
}

void GravityPowerUp::ClearPowerUp() {
    // When another of the same group displaces this one, CheckIfCanApply clears first: gravity
    // goes from -5 back to -20 and then to the new target. The reverse order would wipe out the
    // newcomer's value.
    engine::Physics::Instance().SetGravity(defaultGravity);
    PowerUp::ClearPowerUp();
}

bool InverseSteeringPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id) || !car)
        return false;
    car->steeringInverted = true;
    // Set before the base application, so a clear that comes at any later point knows there is
    // something to undo.
    inverted = true;
    return PowerUp::ApplyPowerUp(on, id);
}

void InverseSteeringPowerUp::ClearPowerUp() {
    // An instance that never inverted the steering must not straighten it for one that did.
    if (inverted && car)
        car->steeringInverted = false;
    inverted = false;
    PowerUp::ClearPowerUp();
}

bool LoseWheelPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id) || !collision)
        return false;
    wheelIndex = collision->PopAWheel(-1);
    // -1 means no wheel came off, so the method stops before the base application, and a later
    // clear has no wheel to restore.
    if (wheelIndex == -1)
        return false;
    return PowerUp::ApplyPowerUp(on, id);
}

void LoseWheelPowerUp::ClearPowerUp() {
    if (collision && wheelIndex != -1)
        collision->ResetWheel(wheelIndex);
    // Forgetting the index keeps a repeated clear from putting back a wheel that was lost again
    // for another reason.
    wheelIndex = -1;
    PowerUp::ClearPowerUp();
}

bool InvulnerabilityPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id) || !collision)
        return false;
    collision->SetInvulnerability(true);
    // Holds are counted, so each true needs exactly one matching false. This flag ensures that a
    // repeated clear does not release a hold belonging to another power-up.
    held = true;
    return PowerUp::ApplyPowerUp(on, id);
}

void InvulnerabilityPowerUp::ClearPowerUp() {
    if (held && collision)
        collision->SetInvulnerability(false);
    held = false;
    PowerUp::ClearPowerUp();
}

bool OutsideForceImmunityPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id) || !collision)
        return false;
    collision->immunity = true;
    immune = true;
    return PowerUp::ApplyPowerUp(on, id);
}

void OutsideForceImmunityPowerUp::ClearPowerUp() {
    // Here the base clear runs before the effect is undone, unlike in the other classes, so
    // whatever it triggers still sees the car immune.
    PowerUp::ClearPowerUp();
    if (immune && collision)
        collision->immunity = false;
    immune = false;
}

bool LifeStealPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id) || !collision)
        return false;
    const auto* record = RecordOf<LifeStealPowerUpData>(*this);
    if (PlayerGameplayProperties* properties = MultiplayerInitVoxel::GetCarProperties(id); properties && record) {
        // The first application gets "PowerUp_0" and the next "PowerUp_1", so removing one
        // modifier leaves overlapping ones in place.
        modifierID = "PowerUp_" + std::to_string(nextLifeStealID++);
        // The value is passed as a whole percentage, 65 and not 0.65. The clear removes it through
        // viewID, which must therefore equal the id used here.
        properties->LifeSteal.ApplyModifier(modifierID, PropertyModifierApproach::Additive,
                                            static_cast<float>(record->lifeStealValue));
    }
    return PowerUp::ApplyPowerUp(on, id);
}

void LifeStealPowerUp::ClearPowerUp() {
    // An empty id means no modifier was added. If the car's properties are already gone, only the
    // id is forgotten.
    if (!modifierID.empty())
        if (PlayerGameplayProperties* properties = MultiplayerInitVoxel::GetCarProperties(viewID))
            properties->LifeSteal.RemoveModifier(modifierID, PropertyModifierApproach::Additive);
    modifierID.clear();
    PowerUp::ClearPowerUp();
}

// Each of these registrations names its base and then only the fields its own type adds; a new
// field has to be listed here to be visible to reflection.
void CollectionPowerUpData::Describe(engine::TypeBuilder<CollectionPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("collectionType", &CollectionPowerUpData::collectionType);
    type.Field("collectionAmount", &CollectionPowerUpData::collectionAmount);
}
void ExtraLifePowerUpData::Describe(engine::TypeBuilder<ExtraLifePowerUpData>& type) {
    type.Base<PowerUpData>();
}
void TimeBonusPowerUpData::Describe(engine::TypeBuilder<TimeBonusPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("timeBonus", &TimeBonusPowerUpData::timeBonus);
}
void ReplenishPowerUpData::Describe(engine::TypeBuilder<ReplenishPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("targetType", &ReplenishPowerUpData::targetType);
    type.Field("powerUpID", &ReplenishPowerUpData::powerUpID);
    type.Field("_replenishAmount", &ReplenishPowerUpData::_replenishAmount);
}
void GravityPowerUpData::Describe(engine::TypeBuilder<GravityPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("targetGravity", &GravityPowerUpData::targetGravity);
}
void InverseSteeringPowerUpData::Describe(engine::TypeBuilder<InverseSteeringPowerUpData>& type) {
    type.Base<PowerUpData>();
}
void LoseWheelPowerUpData::Describe(engine::TypeBuilder<LoseWheelPowerUpData>& type) {
    type.Base<PowerUpData>();
}
void InvulnerabilityPowerUpData::Describe(engine::TypeBuilder<InvulnerabilityPowerUpData>& type) {
    type.Base<PowerUpData>();
}
void ForceImmunityPowerUpData::Describe(engine::TypeBuilder<ForceImmunityPowerUpData>& type) {
    type.Base<PowerUpData>();
}
void LifeStealPowerUpData::Describe(engine::TypeBuilder<LifeStealPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("lifeStealValue", &LifeStealPowerUpData::lifeStealValue);
}

} // namespace holdvane
