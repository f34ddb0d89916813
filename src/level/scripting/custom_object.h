#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/io/bytes.h"
#include "engine/scene/component.h"
#include "foundation/util/vector_records.h"
#include "level/scripting/custom_element.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class Rigidbody;
}

namespace Velmoran {
class TimingUpdate;
class TimingFixedUpdate;
} // namespace Velmoran

namespace holdvane {

class PresetCustomObjectConfigNode;

/// The stored record of one scripted level object: its pose, id and its three element lists. A new record has the
/// lists empty.
struct CustomSpawnSerialized {
    Velmoran::Float3 position;
    Velmoran::Float4 rotation{0, 0, 0, 1};
    std::string idKey;
    bool requiresRigidbody = false;
    std::vector<std::shared_ptr<CustomTrigger>> customTriggers;
    std::vector<std::shared_ptr<CustomCondition>> customConditions;
    std::vector<std::shared_ptr<CustomAction>> customActions;

    static void Describe(engine::TypeBuilder<CustomSpawnSerialized>& type);
};

/// A firing of a trigger that waits for its delay.
struct DelayedEnumeratorController {
    engine::Routine instance;
    /// The trigger's entry is purged with its object, so the trigger outlives the firing.
    CustomTrigger* trigger = nullptr;
    bool apply = true;
    TargetObject go;
    float delay = 0; ///< s
};

/// A scripted object of a level: its triggers (the when), conditions (the if) and actions (the what), each keyed by
/// a text id. Levels store it as a `CustomSpawnSerialized` record and the level's element container makes it again;
/// a template carries its lists as three byte arrays instead. Every scripted object is registered by its id, which
/// is also its object's name.
class CustomObject : public engine::Component {
public:
    // The registry of scripted objects by id.

    static engine::Ref<CustomObject> FindCustomSpawn(const std::string& id);
    static void NewCustomObject(const std::string& id, CustomObject& object);
    /// Removes the entry of that id, whatever object it holds.
    static void RemoveCustomObject(const std::string& id);
    /// Fires a trigger from text: "object/trigger:APPLY" or "object/trigger:clear/0.5" (a delay in seconds). A
    /// malformed command, or one naming an object or trigger that does not exist, does nothing.
    static void TriggerCommand(std::string_view text);
    /// An authoring copy of `source`: the copy takes a fresh id and points its own references at it.
    static engine::Ref<CustomObject> Duplicate(CustomObject& source);
    /// The number of registered objects.
    static std::size_t RegisteredCount() { return customObjects.size(); }

    /// Old id, new id.
    static inline engine::Event<const std::string&, const std::string&> IdKeyModified;
    static inline engine::Event<CustomObject&> CustomObjectRegistered;

    /// On while a level is previewed outside play: scripts run although the game is not playing.
    static inline bool PreviewMode = false;

    // One object.

    /// Builds the object from its record: lists, pose and id; the object is named after its id and initializes one
    /// host step later.
    void Deserialize(const CustomSpawnSerialized& record);
    /// A new record of the object's lists, pose, id and rigid-body flag.
    CustomSpawnSerialized GetSerializableVersion();
    /// Rebuilds the lists from the three byte arrays that a template carries.
    void LocalDeserialize();
    /// Writes the lists into the three byte arrays.
    void EditorSerialize();

    const std::string& IdKey() const { return idKey; }
    /// Also renames the object, and moves its registry entry when it had an id.
    void SetIdKey(std::string id);
    /// Registers the object under its id, taking a fresh one when the id is empty or taken.
    void RegisterID();
    /// The object's name stem followed by the lowest number that no registered object uses.
    std::string GetUnusedID() const;

    /// Starts the initialization: presets, triggers and actions come up at the host's next step.
    void Initialize();
    void InitPreview() { Initialize(); }
    void RemovePreview();

    /// The fire path of every trigger: cancels, delays or checks, then applies or clears the trigger's actions on
    /// its targets.
    void TriggerActionIDs(CustomTrigger& trigger, bool apply, TargetObject caller, float delay);
    /// Cancels every pending delayed firing of that trigger.
    void RemoveAllDelayedCalls(const CustomTrigger& trigger);
    /// Forgets one pending firing.
    static void RemoveDelayedCall(const CustomTrigger& trigger, const DelayedEnumeratorController& call);
    /// The pending delayed firings of a trigger.
    static std::size_t PendingDelayedCalls(const CustomTrigger& trigger);

    /// Index in the list, or -1. The action look-up does not look into preset actions.
    int FindTriggerByKey(const std::string& key) const;
    int FindConditionByKey(const std::string& key) const;
    int FindModificationByKey(const std::string& key) const;

    /// The actions of `spawner` listed in `targetList`, in its order; ids without an action and empty slots are
    /// skipped. An action of another class than `T` is a fault of the level data and throws `std::bad_cast`.
    template <class T>
    static std::vector<std::shared_ptr<T>> FindActions(const CustomObject& spawner,
                                                       const std::vector<std::string>& targetList);
    /// `prefix` followed by the lowest number that no element of that kind uses yet: Spawn0, Spawn1, and a gap left
    /// by a removed element is filled first. `T` picks the list: triggers, conditions, otherwise actions.
    template <class T>
    std::string GetUnusedID(const std::string& prefix) const;

    /// The object's routine hosts, made on first request: per frame and per physics step.
    Velmoran::TimingUpdate& GetUpdateHost();
    Velmoran::TimingFixedUpdate& GetPhysicsHost();

    /// Points every element at this object.
    void ReattachMyselfToCustomData();
    void ReattachTransforms();
    void SerializeElements();
    void DeserializeElements();
    /// Rewrites references to the object `oldId` in this object's triggers and actions.
    void UpdateTriggerTargets(const std::string& oldId, const std::string& newId);

    /// Belongs to the scenery's container rather than the level's; copied from the container that made it.
    bool SceneryTier = false;
    bool requiresRigidbody = false;
    /// The pose written into the record when the level is saved.
    Velmoran::Float3 position;
    Velmoran::Float4 rotation{0, 0, 0, 1};
    std::vector<std::shared_ptr<CustomTrigger>> customTriggers;
    std::vector<std::shared_ptr<CustomCondition>> customConditions;
    std::vector<std::shared_ptr<CustomAction>> customActions;
    /// The three lists in the form a template keeps them.
    std::optional<engine::Bytes> customTriggersSerialized;
    std::optional<engine::Bytes> customConditionsSerialized;
    std::optional<engine::Bytes> customModificationsSerialized;
    std::string sourceName;
    bool wasDuplicated = false;

    /// The configured preset actions, read when the first scripted object is enabled.
    static std::shared_ptr<PresetCustomObjectConfigNode> PresetConfig();
    /// Replaces the presets that the configuration gives, as a level preview may.
    static void SetPresetConfig(std::shared_ptr<PresetCustomObjectConfigNode> node) { presetConfig = std::move(node); }

    static void Describe(engine::TypeBuilder<CustomObject>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    template <class List>
    static bool HasId(const List& list, const std::string& id);

    engine::Routine InitRoutine();
    engine::Routine DelayedFire(std::weak_ptr<DelayedEnumeratorController> pending);
    void ApplyRigidbody();
    void PurgeDelayedCalls();

    std::string idKey;
    engine::Ref<Velmoran::TimingUpdate> updateHost;
    engine::Ref<Velmoran::TimingFixedUpdate> physicsHost;
    engine::Ref<engine::Rigidbody> myRigidbody;

    static inline std::unordered_map<std::string, engine::Ref<CustomObject>> customObjects;
    /// Keyed by trigger; a trigger's entry goes when its object is destroyed.
    static inline std::unordered_map<const CustomTrigger*, std::vector<std::shared_ptr<DelayedEnumeratorController>>>
        delayedCalls;
    static inline std::shared_ptr<PresetCustomObjectConfigNode> presetConfig;
};

template <class T>
std::vector<std::shared_ptr<T>> CustomObject::FindActions(const CustomObject& spawner,
                                                          const std::vector<std::string>& targetList) {
    std::vector<std::shared_ptr<T>> found;
    for (const std::string& key : targetList) {
        const int index = spawner.FindModificationByKey(key);
        if (index < 0 || !spawner.customActions[index])
            continue;
        auto action = std::dynamic_pointer_cast<T>(spawner.customActions[index]);
        if (!action)
            throw std::bad_cast();
        found.push_back(std::move(action));
    }
    return found;
}

template <class List>
bool CustomObject::HasId(const List& list, const std::string& id) {
    for (const auto& element : list)
        if (element && element->idKey == id)
            return true;
    return false;
}

template <class T>
std::string CustomObject::GetUnusedID(const std::string& prefix) const {
    std::vector<std::shared_ptr<CustomElement>> kind;
    if constexpr (std::is_same_v<T, CustomTrigger>)
        kind = MultiselectHelper::ConvertType(customTriggers);
    else if constexpr (std::is_same_v<T, CustomCondition>)
        kind = MultiselectHelper::ConvertType(customConditions);
    else
        kind = MultiselectHelper::ConvertType(customActions);
    for (int number = 0;; ++number) {
        std::string candidate = prefix + std::to_string(number);
        if (!HasId(kind, candidate))
            return candidate;
    }
}

} // namespace holdvane
