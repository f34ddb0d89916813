#pragma once

#include "engine/scene/component.h"
#include "foundation/util/vector_records.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

class CustomTrigger;
class CustomCondition;
class CustomAction;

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

/// A scripted object of a level: its triggers (the when), conditions (the if) and actions (the what), each keyed by
/// a text id. Levels store it as a `CustomSpawnSerialized` record and the level's element container makes it again.
class CustomObject : public engine::Component {
public:
    /// Builds the object from its record: lists, pose and id; the object is named after its id.
    void Deserialize(const CustomSpawnSerialized& record);
    /// A new record of the object's lists, pose, id and rigid-body flag.
    CustomSpawnSerialized GetSerializableVersion() const;

    const std::string& IdKey() const { return idKey; }
    /// Also renames the object.
    void SetIdKey(std::string id);

    /// The index in `customActions` of the action with that id; -1 for none.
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

    /// Belongs to the scenery's container rather than the level's; copied from the container that made it.
    bool SceneryTier = false;
    bool requiresRigidbody = false;
    /// The pose written into the record when the level is saved.
    Velmoran::Float3 position;
    Velmoran::Float4 rotation{0, 0, 0, 1};
    std::vector<std::shared_ptr<CustomTrigger>> customTriggers;
    std::vector<std::shared_ptr<CustomCondition>> customConditions;
    std::vector<std::shared_ptr<CustomAction>> customActions;

    /// On while a level is previewed outside play: scripts run although the game is not playing.
    static inline bool PreviewMode = false;

    static void Describe(engine::TypeBuilder<CustomObject>& type);

private:
    template <class List>
    static bool HasId(const List& list, const std::string& id);

    std::string idKey;
};

} // namespace holdvane

#include "level/custom/custom_element.h"

namespace holdvane {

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
    for (int number = 0;; ++number) {
        std::string candidate = prefix + std::to_string(number);
        bool used = false;
        if constexpr (std::is_same_v<T, CustomTrigger>)
            used = HasId(customTriggers, candidate);
        else if constexpr (std::is_same_v<T, CustomCondition>)
            used = HasId(customConditions, candidate);
        else
            used = HasId(customActions, candidate);
        if (!used)
            return candidate;
    }
}

} // namespace holdvane
