#pragma once

#include "app/persistence/object_references.h"
#include "engine/animation/timeline.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "foundation/util/vector_records.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/patterns/custom_spawn_pattern_data.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Transform;
}

namespace holdvane {

class TimelineDirectorController;

class TargetPointer;
class TargetPointerData;

/// Points the local player's screen-edge arrows at the target, or at authored points that remove their arrow once
/// reached. The cleared events come when the last arrow it opened has gone.
class TargetPointerModification : public CustomAction {
public:
    void InitModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// The arrows this action has open.
    int ActiveCount() const { return activeCnt; }

    /// Opens the arrow `id` at a moving target or a fixed point; one with a removal distance of 0 or more goes by
    /// itself once the car is that near, and counts as closed then.
    void PointToTarget(const std::string& id, engine::Ref<engine::Transform> target, float removeDistance);
    void PointToTarget(const std::string& id, engine::Vector3 position, float removeDistance);
    /// Closes the arrow `id`.
    void ClearPoint(const std::string& id);
    /// An arrow went by itself; the last one to go raises the cleared events.
    void Target_Removed(TargetPointerData& entry);

    std::shared_ptr<CustomSPawnPatternDataID> pointsData;
    engine::Color pointColor{1, 1, 1, 1};
    bool tryDrawPath = false;

    static void Describe(engine::TypeBuilder<TargetPointerModification>& type);

private:
    bool HasPoints() const { return pointsData && pointsData->points && !pointsData->points->empty(); }
    bool FindPointer();
    /// Counts the arrow just opened and follows its removal when it removes itself.
    void Opened(TargetPointerData& entry, float removeDistance);

    engine::Ref<TargetPointer> pointer;
    int activeCnt = 0;
};

enum class MomentumMode : std::int32_t { Fixed = 0, Multiplier = 1 };

/// Resets a car to one of its authored points, chosen at random, and sends it off with the chosen momentum: a fixed
/// velocity turned by the point, or the point's forward axis at a share of the car's former speed.
class TeleportPlayerModification : public CustomAction {
public:
    void InitModification() override;
    void DestroyModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// The exit velocity for a car that moved at `velocity`, leaving from `point`.
    engine::Vector3 ExitMomentum(const engine::Transform& point, const engine::Vector3& velocity) const;
    /// The point of the last apply; -1 before any.
    int ChosenIndex() const { return rndIndex; }
    const std::vector<engine::Ref<engine::Transform>>& Instances() const { return instances; }

    std::shared_ptr<CustomSpawnPatternData> pointsData;
    std::shared_ptr<Velmoran::Float3> momentumValue;
    MomentumMode momentumMode = MomentumMode::Multiplier;
    bool skipPlatform = false;

    static void Describe(engine::TypeBuilder<TeleportPlayerModification>& type);

private:
    std::vector<engine::Ref<engine::Transform>> instances;
    int rndIndex = -1;
};

/// Plays timeline directors under its object.
class TimelineModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// The director templates, each made once and put under the scripted object when applied.
    Velmoran::ObjectReferences<TimelinePlayableReference> directors{true};
    /// Plays the level-intro group of each director instead of its unnamed one.
    bool IsIntro = false;
    bool OverwriteUpdateMode = false;
    engine::TimelineDirector::UpdateMode updateMode = engine::TimelineDirector::UpdateMode::GameTime;
    /// The directors of the last apply.
    std::vector<engine::Ref<TimelineDirectorController>> playables;

    static void Describe(engine::TypeBuilder<TimelineModification>& type);
};

/// The parameter bag of a time reward: "TimeBonus" replaces the action's amount.
class TimeRewardModificationParameters : public CustomElementParameters {
public:
    static void Describe(engine::TypeBuilder<TimeRewardModificationParameters>& type);
};

/// Adds seconds to the match's time when applied and takes them back when cleared.
class TimeRewardModification : public CustomAction {
public:
    bool UsesParameters() const override { return true; }
    std::shared_ptr<CustomElementParameters> GetParametersInstance() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    std::int32_t amount = 0; ///< s

    static void Describe(engine::TypeBuilder<TimeRewardModification>& type);

private:
    int Seconds(const std::shared_ptr<CustomElementParameters>& parameters) const;
};

/// A gate of a stand-alone action: its conditions must all hold.
class StandaloneCondition : public engine::Component {
public:
    bool CheckConditions();

    std::vector<std::shared_ptr<CustomCondition>> conditions;
    std::optional<engine::Bytes> conditionsSerialized;

    static void Describe(engine::TypeBuilder<StandaloneCondition>& type);

protected:
    void OnCreate() override;

private:
    /// The list into its stored bytes, when it has entries: an emptied list leaves the bytes it had.
    void StoreConditions();
};

enum class ConditionApplication : std::int32_t { Global = 0, PerObject = 1 };

/// Applies a list of actions to its targets once, when it starts, without a scripted object: the actions run their
/// routines on the given host.
class StandaloneAction : public engine::Component {
public:
    void Init();
    bool CheckConditions();
    void Apply(TargetObject object);

    std::vector<std::shared_ptr<CustomAction>> modifications;
    std::optional<engine::Bytes> modificationsSerialized;
    std::vector<engine::Ref<engine::SceneObject>> targets;
    std::vector<engine::Ref<StandaloneCondition>> conditions;
    ConditionApplication conditionApplication = ConditionApplication::Global;
    engine::Ref<Velmoran::TimingHost> targetHost;

    static void Describe(engine::TypeBuilder<StandaloneAction>& type);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    /// The list into its stored bytes, always.
    void StoreModifications();

    bool shouldCheckConditions = false;
};

void Describe(engine::TypeBuilder<MomentumMode>& type);
void Describe(engine::TypeBuilder<ConditionApplication>& type);

} // namespace holdvane
