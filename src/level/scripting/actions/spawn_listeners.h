#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/triggers/player_health_trigger.h"
#include "level/scripting/triggers/spawn_trigger.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace holdvane {

class ColliderBroadcast;
class SpawnModification;

/// Runs its own trigger's actions on every object of the chosen tiers of the chosen spawn actions, one after
/// another, `interval` seconds apart.
class SpawnIterationModification : public CustomAction {
public:
    void InitModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    using CustomAction::ApplyModification;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    engine::Routine IterateObjects(bool apply);
    /// Keeps one parameter record per listed spawn action.
    void RefreshParameters();

    std::optional<std::vector<std::string>> spawnerIDs;
    std::shared_ptr<CustomTrigger> trigger = std::make_shared<CustomTrigger>();
    float interval = 0; ///< s
    std::map<std::string, std::shared_ptr<SpawnerParameters>> parameters;

    // Not stored.
    std::vector<std::shared_ptr<SpawnModification>> spawnModifications;
    std::vector<std::string> objectNames;

    static void Describe(engine::TypeBuilder<SpawnIterationModification>& type);
};

/// Passes its apply and clear on to the listener parts inside what the chosen spawn actions placed.
class SpawnBroadcastModification : public CustomAction {
public:
    void Serialize() override;
    void InitModification() override;
    void DestroyModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    using CustomAction::ApplyModification;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    void HandleSpawned(int tier, TargetObject object);
    void HandleDespawned(int tier, TargetObject object);
    void OnApply(TargetObject object) { Apply.Raise(object); }
    void OnClear(TargetObject object) { Clear.Raise(object); }
    void RefreshParameters();

    std::optional<std::vector<std::string>> spawnerIDs;
    std::map<std::string, std::shared_ptr<SpawnerParameters>> parameters;

    // Not stored.
    std::vector<std::shared_ptr<SpawnModification>> spawnModifications;
    std::vector<std::string> objectNames;
    engine::Event<TargetObject> Apply;
    engine::Event<TargetObject> Clear;

    static void Describe(engine::TypeBuilder<SpawnBroadcastModification>& type);

private:
    bool Named(const TargetObject& object) const;
};

/// A part of a spawned object that reports an apply or a clear with some object.
class SpawnCallback : public engine::Component {
public:
    void OnApply(TargetObject object) { Apply.Raise(object); }
    void OnClear(TargetObject object) { Clear.Raise(object); }

    engine::Event<TargetObject> Apply;
    engine::Event<TargetObject> Clear;

    static void Describe(engine::TypeBuilder<SpawnCallback>& type);
};

/// Reports when a car drives into or out of its object's trigger volume.
class TriggerCallback : public SpawnCallback {
public:
    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<engine::Collider> _collider;
    TriggerActionType triggerOnEnter = TriggerActionType::None;
    TriggerActionType triggerOnExit = TriggerActionType::None;
    /// The layer of the cars' zone colliders.
    static inline int vehicleLayer = -1;

    static void Describe(engine::TypeBuilder<TriggerCallback>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Report(engine::Collider& other, TriggerActionType what);
    void Entered(engine::Collider& other) { Report(other, triggerOnEnter); }
    void Exited(engine::Collider& other) { Report(other, triggerOnExit); }

    engine::Ref<ColliderBroadcast> collBroadcast;
};

/// Hooks the spawn callback of its target and runs its own trigger's actions on whatever that callback reports.
class SpawnCallbackModification : public CustomAction {
public:
    void InitModification() override;
    void DestroyModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    using CustomAction::ApplyModification;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    void Callback_Apply(TargetObject object);
    void Callback_Clear(TargetObject object);
    void ClearAttachments();

    std::shared_ptr<CustomTrigger> trigger = std::make_shared<CustomTrigger>();
    // Not stored.
    std::vector<engine::Ref<SpawnCallback>> attachedTo;

    static void Describe(engine::TypeBuilder<SpawnCallbackModification>& type);
};

} // namespace holdvane
