#pragma once

#include "level/scripting/custom_element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

class LocalCallbackTrigger;

/// The events of an action that a callback trigger may follow, as bits of a mask.
enum class LocalCallbackTypes : std::int32_t {
    OnPreApplied = 1,
    OnPostApplied = 2,
    OnPreCleared = 4,
    OnPostCleared = 8
};
enum class CallbackActionType : std::int32_t { Apply = 0, Clear = 1 };

/// The actions of one scripted object whose events a callback trigger follows.
class LocalCallbackTriggerEntry : public engine::Tracked {
public:
    /// Fires the trigger for `object`.
    void TriggerAction(TargetObject object);

    /// The id of the object whose actions are followed; empty is the trigger's own.
    std::string sourceObject;
    std::optional<std::vector<std::string>> actionIDs;
    std::int32_t callbackMask = 0;
    CallbackActionType actionType = CallbackActionType::Apply;
    float callDelay = 0; ///< s

    // Not stored.
    std::vector<std::shared_ptr<CustomAction>> modifications;
    LocalCallbackTrigger* parent = nullptr;

    static void Describe(engine::TypeBuilder<LocalCallbackTriggerEntry>& type);
};

/// Fires when other actions apply or clear: each entry follows some events of some actions, and passes on the object
/// that they acted upon.
class LocalCallbackTrigger : public CustomTrigger {
public:
    void InitTrigger() override;
    void ClearTrigger() override;
    /// Rewrites a source object id in every entry.
    void UpdateObjectIDs(const std::string& oldId, const std::string& newId);

    std::optional<std::vector<std::shared_ptr<LocalCallbackTriggerEntry>>> callbackEntries;
    /// The source object found last; not stored.
    engine::Ref<CustomObject> targetObject;

    static void Describe(engine::TypeBuilder<LocalCallbackTrigger>& type);
};

/// The source object of an entry: the trigger's own for an empty id, else the registered one.
engine::Ref<CustomObject> FindSourceObject(CustomObject* own, const std::string& id);

void Describe(engine::TypeBuilder<LocalCallbackTypes>& type);
void Describe(engine::TypeBuilder<CallbackActionType>& type);

} // namespace holdvane
