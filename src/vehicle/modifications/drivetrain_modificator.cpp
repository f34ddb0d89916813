/*
 * Recomputes a car's suspension and engine stats from stored base values and writes them into its
 * wheels and drivetrain. Three frames after OnStart, InitModificator reads the base values and
 * sizes the modification list; before that, added modifications are dropped and only the latest
 * health is kept. Afterwards a change to a stat's modifications or to the car's health goes
 * through UpdateStat, which evaluates the base value and hands the result to Write. The smaller
 * components below fit a box collider to the car body and keep a camera's depth of field on the
 * local player's car.
 */
#include "vehicle/modifications/drivetrain_modificator.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/image_effect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <limits>

namespace holdvane {

// With a base of 100, a range of 0.6, one additive 10, one factor 2 and a health factor of 0.5,
// the fixed share is 40 and the rest goes 60, 70, 140, 70, which gives 110. The additives come
// before the factors, so every factor scales them too.
float DrivetrainModification::GetUpdatedValue(float initValue) {
    const float r = modificationRange;
    baseVal = (1 - r) * initValue;
    float v = r * initValue;
    for (const float add : additiveMods)
        v += add;
    for (const float factor : multiplicativeMods)
        v *= factor;
    float result = v * healthBasedMod + baseVal;
    // A negative additive can outweigh the base, so the flag guards stats that make no sense below
    // 0.
    if (clampNegative)
        result = std::clamp(result, 0.f, std::numeric_limits<float>::max());
    return result;
}

void DrivetrainModificator::OnCreate() {
    // The collision set-up switches it on once the upgrade factor is known.
    SetEnabled(false);
}

void DrivetrainModificator::OnStart() {
    // Stays -1 on an object without a CarVoxelCollision; the health handler compares owners with
    // this number.
    viewID = -1;
    if (const auto collision = GetComponent<CarVoxelCollision>())
        viewID = collision->viewID;
    if (CarDamageManager::Exists()) {
        // Subscribing comes before the wait below, so a health change during those frames is still
        // caught in pendingHealth.
        CarDamageManager::Instance()->CarHealthChange.Add(this, &DrivetrainModificator::OnCarHealthChange);
        subscribed = true;
    }
    StartRoutine(StartWhenCarIsSetUp());
}

void DrivetrainModificator::OnDestroy() {
    // The manager need not outlive the car, so its existence is checked again here.
    if (subscribed && CarDamageManager::Exists())
        CarDamageManager::Instance()->CarHealthChange.Remove(this, &DrivetrainModificator::OnCarHealthChange);
    subscribed = false;
}

engine::Routine DrivetrainModificator::StartWhenCarIsSetUp() {
    // The drivetrain and the car dynamics finish their own set-up over the first frames (wheel rates from the axles,
    // the engine's tuning); the base stats are read after that, or the modifications would write the defaults back.
    for (int frame = 0; frame < 3; ++frame)
        co_await engine::NextFrame();
    InitModificator();
}

void DrivetrainModificator::InitModificator() {
    drivetrain = GetComponent<Drivetrain>();
    wheels = GetComponentsInChildren<Wheel>(engine::Inactive::Include);
    rigidbody = GetComponent<engine::Rigidbody>();
    // From here on Initialized() is true. The fresh list drops earlier modifications, and an
    // entry's index equals its stat's enum value, which AddModification and UpdateStat rely on.
    modifications.assign(modsCnt, DrivetrainModification{});
    for (int i = 0; i < modsCnt; ++i)
        modifications[i].modificationType = static_cast<DrivetrainModifications>(i);
    // Stats past the end of the shorter list keep the defaults: with 4 ranges and 10 flags, only
    // the first 4 stats take authored values.
    const int custom = std::min({static_cast<int>(customModRanges.size()), static_cast<int>(customClampNegative.size()),
                                 static_cast<int>(modsCnt)});
    for (int i = 0; i < custom; ++i) {
        modifications[i].modificationRange = customModRanges[i];
        modifications[i].clampNegative = customClampNegative[i];
    }
    // The base has to be read before the next line writes, since afterwards the wheels and the
    // drivetrain hold modified values.
    GetBaseStats();
    // An upgrade factor of 0.85 at half health gives every stat a health factor of 0.425. The mass
    // below is divided by the upgrade factor alone, so 1000 kg becomes about 1176 kg.
    UpdateHealthOnAllMods(UpgradeModification * pendingHealth);
    // A weaker car is also heavier.
    if (rigidbody && UpgradeModification > 0)
        rigidbody->SetMass(rigidbody->Mass() / UpgradeModification);
}

void DrivetrainModificator::GetBaseStats() {
    // The first wheel speaks for all of them, because Write gives every wheel the same rate. A
    // missing wheel or drivetrain leaves its base values as they were, 0 by default.
    if (!wheels.empty() && wheels.front()) {
        suspensionRate = wheels.front()->suspensionRate;
        bumpRate = wheels.front()->bumpRate;
        reboundRate = wheels.front()->reboundRate;
    }
    if (drivetrain) {
        maxPower = drivetrain->maxPower;
        maxTorque = drivetrain->maxTorque;
        shiftTime = drivetrain->shiftTime;
        maxRPM = drivetrain->maxRPM;
        shiftUpRPM = drivetrain->shiftUpRPM;
    }
}

void DrivetrainModificator::AddModification(DrivetrainModifications dtType, ModificationsType modType, float value) {
    const auto index = static_cast<std::size_t>(dtType);
    // Before InitModificator the list is empty, so the call does nothing. A negative stat becomes
    // a huge index through the cast and is refused by the same test.
    if (index >= modifications.size())
        return;
    DrivetrainModification& mod = modifications[index];
    switch (modType) {
    case ModificationsType::Additive: mod.additiveMods.push_back(value); break;
    case ModificationsType::Multiplicative: mod.multiplicativeMods.push_back(value); break;
    // The health factor is replaced, not stacked, and the next health change overwrites it.
    case ModificationsType::HealthBased: mod.healthBasedMod = value; break;
    }
    UpdateStat(dtType);
}

void DrivetrainModificator::RemoveModifiation(DrivetrainModifications dtType, ModificationsType modType, float value) {
    const auto index = static_cast<std::size_t>(dtType);
    if (index >= modifications.size())
        return;
    DrivetrainModification& mod = modifications[index];
    std::vector<float>& list = modType == ModificationsType::Additive ? mod.additiveMods : mod.multiplicativeMods;
    // Matches by exact float equality, so callers pass the very value they added, and two equal
    // entries need two removals. Without a match the stat is merely recomputed.
    if (const auto found = std::find(list.begin(), list.end(), value); found != list.end())
        list.erase(found);
    UpdateStat(dtType);
}

void DrivetrainModificator::AddModificationToAll(ModificationsType modType, float value) {
    for (int i = 0; i < static_cast<int>(modifications.size()); ++i)
        AddModification(static_cast<DrivetrainModifications>(i), modType, value);
}

void DrivetrainModificator::RemoveModificationFromAll(ModificationsType modType, float value) {
    for (int i = 0; i < static_cast<int>(modifications.size()); ++i)
        RemoveModifiation(static_cast<DrivetrainModifications>(i), modType, value);
}

// The value replaces the whole health factor, so callers multiply the upgrade factor in
// themselves, as OnCarHealthChange does.
void DrivetrainModificator::UpdateHealthOnAllMods(float value) {
    for (DrivetrainModification& mod : modifications)
        mod.healthBasedMod = value;
    UpdateAllStats();
}

float DrivetrainModificator::Base(DrivetrainModifications stat) const {
    switch (stat) {
    case DrivetrainModifications::SuspensionRate: return suspensionRate;
    case DrivetrainModifications::BumpRate: return bumpRate;
    case DrivetrainModifications::ReboundRate: return reboundRate;
    case DrivetrainModifications::MaxPower: return maxPower;
    case DrivetrainModifications::MaxTorque: return maxTorque;
    case DrivetrainModifications::ShiftTime: return shiftTime;
    case DrivetrainModifications::MaxRPM: return maxRPM;
    case DrivetrainModifications::ShiftUpRPM: return shiftUpRPM;
    // The grip factors carry modifications but have no base here: nothing writes them.
    case DrivetrainModifications::FwdGripFactor:
    case DrivetrainModifications::SideGripFactor: return 0;
    }
    return 0;
}

void DrivetrainModificator::Write(DrivetrainModifications stat, float value) {
    // The pointer to member picks the field, so one loop serves all three rates.
    auto eachWheel = [&](float Wheel::*rate) {
        for (const auto& wheel : wheels)
            if (wheel)
                (*wheel).*rate = value;
    };
    // Wheel stats are settled before the drivetrain is checked, so a car without one still gets
    // its suspension rates.
    switch (stat) {
    case DrivetrainModifications::SuspensionRate: eachWheel(&Wheel::suspensionRate); return;
    case DrivetrainModifications::BumpRate: eachWheel(&Wheel::bumpRate); return;
    case DrivetrainModifications::ReboundRate: eachWheel(&Wheel::reboundRate); return;
    case DrivetrainModifications::FwdGripFactor:
    case DrivetrainModifications::SideGripFactor: return;
    default: break;
    }
    if (!drivetrain)
        return;
    switch (stat) {
    case DrivetrainModifications::MaxPower: drivetrain->maxPower = value; break;
    case DrivetrainModifications::MaxTorque: drivetrain->maxTorque = value; break;
    case DrivetrainModifications::ShiftTime: drivetrain->shiftTime = value; break;
    case DrivetrainModifications::MaxRPM: drivetrain->maxRPM = value; break;
    case DrivetrainModifications::ShiftUpRPM: drivetrain->shiftUpRPM = value; break;
    default: break;
    }
}

void DrivetrainModificator::UpdateStat(DrivetrainModifications dtType) {
    const auto index = static_cast<std::size_t>(dtType);
    if (index >= modifications.size())
        return;
    // Starts from the stored base and not from the live value in the wheel or drivetrain, so
    // repeated updates do not compound.
    const float value = modifications[index].GetUpdatedValue(Base(dtType));
    Write(dtType, value);
}

void DrivetrainModificator::UpdateAllStats() {
    for (int i = 0; i < static_cast<int>(modifications.size()); ++i)
        UpdateStat(static_cast<DrivetrainModifications>(i));
}

void DrivetrainModificator::OnCarHealthChange(int ownerID, float health) {
    if (ownerID != viewID)
        return;
    // Stored before the check, so that InitModificator can apply a value that came too early.
    pendingHealth = health;
    if (!Initialized())
        return;
    UpdateHealthOnAllMods(UpgradeModification * health);
}

// Overwrites whatever was authored, whereas RefreshCustomRanges keeps the existing entries and
// fills only the new ones.
void DrivetrainModificator::CreateCustomRanges() {
    customModRanges.assign(modsCnt, 1.f);
    customClampNegative.assign(modsCnt, false);
}

void DrivetrainModificator::RefreshCustomRanges() {
    customModRanges.resize(modsCnt, 1.f);
    customClampNegative.resize(modsCnt, false);
}

void DrivetrainModificator::RemoveCustomRanges() {
    // This changes only later evaluations: the wheels and the drivetrain keep their present values
    // until the next update of the stat.
    for (DrivetrainModification& mod : modifications) {
        mod.modificationRange = 1;
        mod.clampNegative = false;
    }
    customModRanges.clear();
    customClampNegative.clear();
}

void EncapsulateVoxelCar::EncapsulateCar() {
    const auto car = GetComponentInParent<CarVoxelCollision>();
    if (!car)
        return;
    // The move comes before the box is checked, so the object goes to the position of the car's
    // parent even when there is no box to fit.
    if (const auto parent = car->GetTransform().Parent())
        GetTransform().SetPosition(parent->Position());
    const auto box = GetComponent<engine::BoxCollider>();
    if (!box || !car->carBody)
        return;
    const engine::Bounds bounds = car->carBody->GetBounds();
    const float s = car->carBody->Config().volumeWorldSize;
    const engine::Vector3 e = bounds.extents;
    // Extents are half sizes, hence the 2: extents of (10, 5, 20) at a scale of 0.1 give a box of
    // 2 x 1 x 4.
    box->SetSize(2.f * e * s);
    // Raising the centre by half the height puts the bottom of the box at the object's origin. The
    // bounds' own centre is not used.
    box->SetCenter({0, e.y * s, 0});
}

namespace {

// The pointers are borrowed from the volumes' profiles, so callers use them at once and look them
// up afresh instead of keeping them.
std::vector<engine::DepthOfFieldSettings*> DepthOfField(const engine::Component& camera) {
    std::vector<engine::DepthOfFieldSettings*> found;
    for (const auto& volume : camera.GetComponents<engine::PostProcessVolume>())
        if (volume->profile)
            for (const auto& effect : volume->profile->effects)
                if (auto* dof = dynamic_cast<engine::DepthOfFieldSettings*>(effect.get()))
                    found.push_back(dof);
    return found;
}

} // namespace

void DoFVehicleLoaded::OnStart() {
    // With no such effect at the start the component does not subscribe, and it has no focus
    // unless AssignTarget is called from elsewhere.
    if (DepthOfField(*this).empty())
        return;
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &DoFVehicleLoaded::OnNewCarAssigned);
    subscribed = true;
    // A camera that comes after the car was handed out focuses on it at once.
    if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar())
        AssignTarget(&car->GetTransform());
}

void DoFVehicleLoaded::OnDestroy() {
    if (subscribed)
        MultiplayerInitVoxel::OnNewCarAssigned.Remove(this, &DoFVehicleLoaded::OnNewCarAssigned);
}

void DoFVehicleLoaded::OnNewCarAssigned(PlayerEntity&, engine::Ref<MultiplayerCarControllerVoxel>,
                                        engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    // An assignment without a new car leaves the old focus in place.
    if (newCar && newCar->IsLocalPlayersCurrentCar())
        AssignTarget(&newCar->GetTransform());
}

void DoFVehicleLoaded::AssignTarget(engine::Ref<engine::Transform> target) {
    focus = std::move(target);
}

void DoFVehicleLoaded::OnLateFrame() {
    if (!focus)
        return;
    const float distance = engine::Distance(GetTransform().Position(), focus->Position());
    // The effects are looked up every frame, so one added to a profile later is focused too.
    for (engine::DepthOfFieldSettings* dof : DepthOfField(*this))
        dof->focusDistance.Override(distance);
}

void DoFVehicleLoaded::Describe(engine::TypeBuilder<DoFVehicleLoaded>& type) {
    type.Base<engine::Component>();
}

void Describe(engine::TypeBuilder<DrivetrainModifications>& type) {
    using T = DrivetrainModifications;
    type.Value("SuspensionRate", T::SuspensionRate)
        .Value("BumpRate", T::BumpRate)
        .Value("ReboundRate", T::ReboundRate)
        .Value("FwdGripFactor", T::FwdGripFactor)
        .Value("SideGripFactor", T::SideGripFactor)
        .Value("MaxPower", T::MaxPower)
        .Value("MaxTorque", T::MaxTorque)
        .Value("ShiftTime", T::ShiftTime)
        .Value("MaxRPM", T::MaxRPM)
        .Value("ShiftUpRPM", T::ShiftUpRPM);
}

void Describe(engine::TypeBuilder<ModificationsType>& type) {
    using T = ModificationsType;
    type.Value("Additive", T::Additive).Value("Multiplicative", T::Multiplicative).Value("HealthBased", T::HealthBased);
}

void DrivetrainModificator::Describe(engine::TypeBuilder<DrivetrainModificator>& type) {
    type.Base<engine::Component>();
    type.Field("customModRanges", &DrivetrainModificator::customModRanges);
    type.Field("customClampNegative", &DrivetrainModificator::customClampNegative);
    type.Field("UpgradeModification", &DrivetrainModificator::UpgradeModification);
    type.Field("maxPower", &DrivetrainModificator::maxPower);
    type.Command("AddModification", &DrivetrainModificator::AddModification);
    type.Command("RemoveModifiation", &DrivetrainModificator::RemoveModifiation);
    type.Command("UpdateHealthOnAllMods", &DrivetrainModificator::UpdateHealthOnAllMods);
    type.Command("CreateCustomRanges", &DrivetrainModificator::CreateCustomRanges);
    type.Command("RefreshCustomRanges", &DrivetrainModificator::RefreshCustomRanges);
    type.Command("RemoveCustomRanges", &DrivetrainModificator::RemoveCustomRanges);
}

void EncapsulateVoxelCar::Describe(engine::TypeBuilder<EncapsulateVoxelCar>& type) {
    type.Base<engine::Component>();
    type.Command("EncapsulateCar", &EncapsulateVoxelCar::EncapsulateCar);
}

void ModificationAnchors::Describe(engine::TypeBuilder<ModificationAnchors>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
