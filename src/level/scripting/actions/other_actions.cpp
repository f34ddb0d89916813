/*
 * Shows target arrows, teleports cars, plays timelines, changes the match time, and runs lists of
 * actions from a scene component. The scripted actions raise pre and post events around their
 * work. Teleport points are created in InitModification and destroyed in DestroyModification, and
 * applying picks one of those in between. The pointer action counts its open arrows, and both an
 * explicit clear and an arrow's own removal lower that count. The stand-alone components restore
 * their lists from bytes in OnCreate; OnStart then checks the conditions and applies the actions
 * to the targets.
 */
#include "level/scripting/actions/other_actions.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_host.h"
#include "foundation/timing/timing_update.h"
#include "framework/serialization/binary_serializer.h"
#include "hud/panels/target_pointer.h"
#include "level/scripting/custom_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "progression/loot/custom_random.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace holdvane {

// Target pointers.

namespace {

/// The arrow id of a target object: a number that no other live object shares.
std::string PointerId(const engine::SceneObject& target) {
    // The address written as a decimal number, so 0x10 gives "16". Applying and clearing get the
    // same id from the same object, which is how clearing finds the arrow again.
    return std::to_string(reinterpret_cast<std::uintptr_t>(&target));
}

} // namespace

// Looks the pointer up on first need and keeps it. InitModification may come before the local
// player has one, so the methods that need it try again.
bool TargetPointerModification::FindPointer() {
    if (!pointer)
        pointer = TargetPointer::GetLocalPlayersPointer();
    return static_cast<bool>(pointer);
}

void TargetPointerModification::InitModification() {
    FindPointer();
}

void TargetPointerModification::Opened(TargetPointerData& entry, float removeDistance) {
    ++activeCnt;
    entry.autoRemoveDistance = removeDistance;
    // Taking the handler off first keeps it registered once at most, even on an entry that still
    // carries it. It is put back just for distances from 0 up; a negative one, such as -1, asks
    // for no notice of removal.
    entry.Removed.Remove(this, &TargetPointerModification::Target_Removed);
    if (removeDistance >= 0)
        entry.Removed.Add(this, &TargetPointerModification::Target_Removed);
}

void TargetPointerModification::PointToTarget(const std::string& id, engine::Ref<engine::Transform> target,
                                              float removeDistance) {
    if (pointer || FindPointer())
        Opened(pointer->NewDynamicTarget(id, std::move(target), pointColor, tryDrawPath), removeDistance);
}

void TargetPointerModification::PointToTarget(const std::string& id, engine::Vector3 position, float removeDistance) {
    if (pointer || FindPointer())
        Opened(pointer->NewDynamicTarget(id, position, pointColor, tryDrawPath), removeDistance);
}

void TargetPointerModification::ClearPoint(const std::string& id) {
    // The count stops at 0, so clearing more often than applying can't push it below and spoil the
    // test for the last arrow.
    activeCnt = std::max(activeCnt - 1, 0);
    if (!pointer)
        return;
    // The entry goes back to the pointer's pool, where another user may take it: it must not call back here.
    if (const auto found = pointer->Pointers().find(id); found != pointer->Pointers().end())
        found->second->Removed.Remove(this, &TargetPointerModification::Target_Removed);
    // The handler is off by now, so a Removed raised from this call can't lower activeCnt a second
    // time.
    pointer->RemoveDynamicTarget(id);
}

void TargetPointerModification::Target_Removed(TargetPointerData& entry) {
    entry.Removed.Remove(this, &TargetPointerModification::Target_Removed);
    // Taken before the count drops. With two arrows open, the first removal goes from 2 to 1 in
    // silence and the second, from 1 to 0, reports the action as cleared. No target is known here,
    // so the events carry an empty one.
    const bool last = activeCnt == 1;
    activeCnt = std::max(activeCnt - 1, 0);
    if (last) {
        PreCleared.Raise({});
        PostCleared.Raise({});
    }
}

void TargetPointerModification::ApplyModification(TargetObject target,
                                                  const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    if (pointer || FindPointer()) {
        // Authored points win over the target, which gets an arrow of its own just when there are
        // none. HasPoints has to hold before the list is dereferenced.
        if (HasPoints()) {
            for (const CustomPointID& point : *pointsData->points) {
                // Points are authored relative to the scripted object and turned into world space
                // once, when applied; without a spawner they are taken as world positions.
                const engine::Vector3 local = point.position.ToVector3();
                PointToTarget(point.ID, mySpawner ? mySpawner->GetTransform().TransformPoint(local) : local,
                              point.autoRemove);
            }
        } else if (target) {
            // The transform is handed over, not a position, and the distance of -1 means this
            // action isn't told if the arrow goes by itself.
            PointToTarget(PointerId(*target), engine::Ref<engine::Transform>(target->GetTransform()), -1);
        }
    }
    PostApplied.Raise(target);
}

void TargetPointerModification::ClearModification(TargetObject target,
                                                  const std::shared_ptr<CustomElementParameters>&) {
    if (!pointer && !FindPointer())
        return;
    // Authored points are cleared as one group, so the events come once for all of them, whatever
    // the count says.
    if (!target || HasPoints()) {
        PreCleared.Raise({});
        if (HasPoints())
            for (const CustomPointID& point : *pointsData->points)
                ClearPoint(point.ID);
        PostCleared.Raise({});
        return;
    }
    // Arrows on targets share one count, and the events mark the end of the last one: with two
    // targets applied, clearing the first raises nothing and clearing the second raises both.
    if (activeCnt == 1)
        PreCleared.Raise(target);
    ClearPoint(PointerId(*target));
    if (activeCnt == 0)
        PostCleared.Raise(target);
}

// Teleports.

void TeleportPlayerModification::InitModification() {
    if (!momentumValue)
        momentumValue = std::make_shared<Velmoran::Float3>();
    instances.clear();
    // Without points or a spawner the list stays empty, and applying then hands the car no point
    // and no momentum function.
    if (!pointsData || !pointsData->points || !mySpawner)
        return;
    for (const CustomPoint& point : *pointsData->points) {
        // Each point becomes a child of the spawner, so it moves and turns with it and its world
        // pose is right at the moment of the teleport.
        engine::SceneObject& object = engine::SceneObject::Create("TeleportPoint", mySpawner->GetTransform());
        object.GetTransform().SetLocalPosition(point.position.ToVector3());
        object.GetTransform().SetLocalRotation(engine::FromEuler(point.rotation.ToVector3()));
        instances.emplace_back(object.GetTransform());
    }
}

void TeleportPlayerModification::DestroyModification() {
    // A point may be gone already, being a child of the spawner, hence the check before its object
    // is asked for.
    for (const auto& instance : instances)
        if (instance)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(instance->Object()));
    instances.clear();
}

// Works out the velocity a car leaves the point with; a missing value counts as zero and stops the
// car in both modes.
engine::Vector3 TeleportPlayerModification::ExitMomentum(const engine::Transform& point,
                                                         const engine::Vector3& velocity) const {
    const engine::Vector3 value = momentumValue ? momentumValue->ToVector3() : engine::Vector3(0);
    // The value is a velocity in the point's own axes, turned into world space; the speed on entry
    // plays no part.
    if (momentumMode == MomentumMode::Fixed)
        return point.Rotation() * value;
    // Keeps the speed but not the direction: entering at (3, 0, 4) is a speed of 5, so with x = 2
    // the car leaves at 10 along the point's forward axis. The value's y and z are not used.
    return point.Forward() * (engine::Length(velocity) * value.x);
}

void TeleportPlayerModification::ApplyModification(TargetObject target,
                                                   const std::shared_ptr<CustomElementParameters>&) {
    engine::Ref<MultiplayerCarControllerVoxel> car;
    if (!target) {
        engine::LogError("go was null");
    } else {
        car = target->GetComponent<MultiplayerCarControllerVoxel>();
    }
    // A missing target or one without a car is logged, yet the teleport goes on with the local
    // player's car. The events below still carry the target as it was passed in.
    if (!car) {
        engine::LogError("Car was null");
        car = MultiplayerInitVoxel::GetLocalCar();
    }
    if (!car)
        return;
    PreApplied.Raise(target);
    engine::Ref<engine::Transform> point;
    MultiplayerCarControllerVoxel::MomentumFunction momentum;
    // Destroyed points go before the draw, so that the index below counts live points alone.
    std::erase_if(instances, [](const auto& instance) { return !instance; });
    if (!instances.empty()) {
        const int count = static_cast<int>(instances.size());
        // Scales the draw to an index: with 3 points, 0.5 gives 1.5 and so index 1. The remainder
        // turns a draw of exactly 1, which would give 3, into 0 instead of reading past the end.
        rndIndex = static_cast<int>(CustomRandom::FloatBaked() * static_cast<float>(count)) % count;
        point = instances[static_cast<std::size_t>(rndIndex)];
        // The function gets the car's velocity when it is called, not now. It captures this
        // action, which must therefore outlive any call of it; the point is checked again because
        // it can be destroyed in between.
        momentum = [this, point](const engine::Vector3& velocity) {
            return point ? ExitMomentum(*point, velocity) : engine::Vector3(0);
        };
    }
    car->ResetToSpawnPoint(false, true, false, point, momentum, !skipPlatform, true);
    PostApplied.Raise(target);
}

void TeleportPlayerModification::ClearModification(TargetObject target,
                                                   const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Timelines.

void TimelineModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    // Holds the controllers of the latest application alone.
    playables.clear();
    for (TimelinePlayableReference& reference : directors.objects) {
        const engine::Ref<engine::SceneObject> instance = reference.GetInstance(false);
        if (!instance)
            continue;
        const auto controller = instance->GetComponent<TimelineDirectorController>();
        if (!controller)
            continue;
        // Puts the timeline exactly on the spawner: the position and rotation it had are
        // overwritten after the change of parent.
        if (mySpawner) {
            instance->GetTransform().SetParent(mySpawner->GetTransform(), engine::Keep::LocalPose);
            instance->GetTransform().SetLocalPosition(engine::Vector3(0));
            instance->GetTransform().SetLocalRotation(engine::Quaternion());
        }
        playables.push_back(controller);
    }
    // An empty mode means no override is passed on, so updateMode counts only with
    // OverwriteUpdateMode set.
    const std::optional<TimelineDirectorController::UpdateMode> mode =
        OverwriteUpdateMode ? std::optional(updateMode) : std::nullopt;
    // Playing starts in a second pass, after the timelines have all been placed, so none starts
    // while a later one is still unplaced.
    for (const auto& controller : playables)
        if (controller)
            controller->Play(IsIntro, mode);
    PostApplied.Raise(target);
}

void TimelineModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Time rewards.

std::shared_ptr<CustomElementParameters> TimeRewardModification::GetParametersInstance() {
    auto bag = std::make_shared<TimeRewardModificationParameters>();
    bag->parent = this;
    return bag;
}

// The bag's "TimeBonus" wins over the authored amount. The amount is used without a bag, without
// that key, or when the entry can't be converted to a whole number.
int TimeRewardModification::Seconds(const std::shared_ptr<CustomElementParameters>& parameters) const {
    if (!parameters)
        return amount;
    const auto found = parameters->parameters.find("TimeBonus");
    if (found == parameters->parameters.end())
        return amount;
    // Authored bags may hold the number as any kind of number.
    try {
        const engine::Boxed number = found->second.ConvertedTo(engine::TypeOf<std::int32_t>());
        const auto* seconds = number.As<std::int32_t>();
        return seconds ? *seconds : amount;
    } catch (const engine::TypeError&) {
        engine::LogError("A time reward's \"TimeBonus\" is no whole number of seconds; the reward gives {} s", amount);
        return amount;
    }
}

void TimeRewardModification::ApplyModification(TargetObject target,
                                               const std::shared_ptr<CustomElementParameters>& parameters) {
    PreApplied.Raise(target);
    // A reward is a negative penalty: 10 seconds are passed as -10. Without a match the events are
    // raised all the same.
    if (const auto match = GameManager::Instance())
        match->ApplyTimePenalty(-static_cast<float>(Seconds(parameters)));
    PostApplied.Raise(target);
}

void TimeRewardModification::ClearModification(TargetObject target,
                                               const std::shared_ptr<CustomElementParameters>& parameters) {
    PreCleared.Raise(target);
    // Reads the seconds anew, so undoing a reward exactly takes the same bag: with an amount of 10
    // and a bonus of 15, clearing without the bag takes back 10, not 15.
    if (const auto match = GameManager::Instance())
        match->ApplyTimePenalty(static_cast<float>(Seconds(parameters)));
    PostCleared.Raise(target);
}

// Stand-alone actions.

void StandaloneCondition::OnCreate() {
    // Stored bytes replace whatever list the component already holds; without bytes that list
    // stays.
    if (conditionsSerialized && !conditionsSerialized->empty())
        conditions = Velmoran::BinarySerializer::Deserialize<std::vector<std::shared_ptr<CustomCondition>>>(
            *conditionsSerialized);
}

void StandaloneCondition::StoreConditions() {
    if (!conditions.empty())
        conditionsSerialized = Velmoran::BinarySerializer::Serialize(conditions);
}

bool StandaloneCondition::CheckConditions() {
    // Conditions must all hold. Empty entries are passed over, an empty list counts as met, and
    // the first failure ends the loop, so later conditions aren't evaluated.
    for (const auto& condition : conditions)
        if (condition && !condition->CheckCondition())
            return false;
    return true;
}

void StandaloneAction::OnCreate() {
    if (modificationsSerialized && !modificationsSerialized->empty())
        modifications = Velmoran::BinarySerializer::Deserialize<std::vector<std::shared_ptr<CustomAction>>>(
            *modificationsSerialized);
}

void StandaloneAction::StoreModifications() {
    // Registered with BeforeWrite below, so the bytes that OnCreate reads follow the current list;
    // an empty list is stored too and replaces older bytes.
    modificationsSerialized = Velmoran::BinarySerializer::Serialize(modifications);
}

void StandaloneAction::OnStart() {
    // Relies on OnCreate having restored the list; with no actions the conditions aren't evaluated
    // at all.
    if (!modifications.empty())
        Init();
}

bool StandaloneAction::CheckConditions() {
    for (const auto& condition : conditions)
        if (condition && !condition->CheckConditions())
            return false;
    return true;
}

void StandaloneAction::Init() {
    // An assigned host is kept; the shared timing host is just the fallback.
    if (!targetHost)
        targetHost = Velmoran::TimingUpdate::Instance();
    shouldCheckConditions = !conditions.empty();
    // The conditions are evaluated anew before each target, so an answer that changes midway can
    // let some targets through and stop others. They aren't told which target is next. With no
    // targets this mode falls through to the single check below.
    if (conditionApplication == ConditionApplication::PerObject && !targets.empty()) {
        for (const auto& target : targets)
            if (!shouldCheckConditions || CheckConditions())
                Apply(target);
        return;
    }
    if (shouldCheckConditions && !CheckConditions())
        return;
    // Without targets the actions go to the object this component sits on.
    if (targets.empty()) {
        Apply(Object());
        return;
    }
    for (const auto& target : targets)
        Apply(target);
}

void StandaloneAction::Apply(TargetObject object) {
    // The host is dereferenced for each action, so without one nothing is applied; empty targets
    // in the list are skipped here.
    if (!object || !targetHost)
        return;
    for (const auto& action : modifications)
        if (action)
            action->ApplyModification(object, *targetHost);
}

// Descriptions.

void Describe(engine::TypeBuilder<MomentumMode>& type) {
    type.Name("Holdvane.MomentumMode");
    type.Value("Fixed", MomentumMode::Fixed).Value("Multiplier", MomentumMode::Multiplier);
}

void Describe(engine::TypeBuilder<ConditionApplication>& type) {
    type.Name("Holdvane.ConditionApplication");
    type.Value("Global", ConditionApplication::Global).Value("PerObject", ConditionApplication::PerObject);
}

// The pointer and the count of open arrows aren't registered: they belong to the running match and
// are built up again by applying.
void TargetPointerModification::Describe(engine::TypeBuilder<TargetPointerModification>& type) {
    type.Name("Holdvane.TargetPointerModification");
    type.Base<CustomAction>();
    type.Field("pointsData", &TargetPointerModification::pointsData);
    type.Field("pointColor", &TargetPointerModification::pointColor);
    type.Field("tryDrawPath", &TargetPointerModification::tryDrawPath);
}

void TeleportPlayerModification::Describe(engine::TypeBuilder<TeleportPlayerModification>& type) {
    type.Name("Holdvane.TeleportPlayerModification");
    type.Base<CustomAction>();
    type.Field("pointsData", &TeleportPlayerModification::pointsData);
    type.Field("momentumValue", &TeleportPlayerModification::momentumValue);
    type.Field("momentumMode", &TeleportPlayerModification::momentumMode);
    type.Field("skipPlatform", &TeleportPlayerModification::skipPlatform);
}

void TimelineModification::Describe(engine::TypeBuilder<TimelineModification>& type) {
    type.Name("Holdvane.TimelineModification");
    type.Base<CustomAction>();
    type.Field("directors", &TimelineModification::directors);
    type.Field("IsIntro", &TimelineModification::IsIntro);
    type.Field("OverwriteUpdateMode", &TimelineModification::OverwriteUpdateMode);
    type.Field("updateMode", &TimelineModification::updateMode);
}

void TimeRewardModificationParameters::Describe(engine::TypeBuilder<TimeRewardModificationParameters>& type) {
    type.Name("Holdvane.TimeRewardModificationParameters");
    type.Base<CustomElementParameters>();
}

void TimeRewardModification::Describe(engine::TypeBuilder<TimeRewardModification>& type) {
    type.Name("Holdvane.TimeRewardModification");
    type.Base<CustomAction>();
    type.Field("amount", &TimeRewardModification::amount);
}

void StandaloneCondition::Describe(engine::TypeBuilder<StandaloneCondition>& type) {
    type.Base<engine::Component>();
    type.Field("conditions", &StandaloneCondition::conditions);
    type.Field("conditionsSerialized", &StandaloneCondition::conditionsSerialized);
    type.BeforeWrite(&StandaloneCondition::StoreConditions);
}

void StandaloneAction::Describe(engine::TypeBuilder<StandaloneAction>& type) {
    type.Base<engine::Component>();
    type.Field("modifications", &StandaloneAction::modifications);
    type.Field("modificationsSerialized", &StandaloneAction::modificationsSerialized);
    type.Field("targets", &StandaloneAction::targets);
    type.Field("conditions", &StandaloneAction::conditions);
    type.Field("conditionApplication", &StandaloneAction::conditionApplication);
    type.Field("targetHost", &StandaloneAction::targetHost);
    type.BeforeWrite(&StandaloneAction::StoreModifications);
}

} // namespace holdvane
