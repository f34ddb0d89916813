#pragma once

#include "level/scripting/custom_element.h"
#include "level/scripting/triggers/local_callback_trigger.h"
#include "match/rules/collection_callback.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

class CollectionCallbackTrigger;
class MultiplayerCarControllerVoxel;

/// One collection goal that a collection trigger watches.
class CollectionCallbackTriggerEntry : public engine::Tracked {
public:
    /// A watcher's result: anything but a failure fires the trigger.
    void CheckResult(CompareResultType result);

    /// A scripted object that must exist; empty is the trigger's own.
    std::string sourceObject;
    CallbackActionType actionType = CallbackActionType::Apply;
    float callDelay = 0; ///< s
    std::shared_ptr<CollectionCallbackData> callbackData = std::make_shared<CollectionCallbackData>();

    // Not stored: the watcher stays with the entry through clearing and the next initialization.
    std::shared_ptr<CollectionCallback> callbackInstance;
    CollectionCallbackTrigger* parent = nullptr;

    static void Describe(engine::TypeBuilder<CollectionCallbackTriggerEntry>& type);
};

/// Fires when collection goals complete: each entry watches one count of the match's ledger. It waits for the local
/// player's car before it starts.
class CollectionCallbackTrigger : public CustomTrigger {
public:
    void InitTrigger() override;
    void ClearTrigger() override;
    void UpdateObjectIDs(const std::string& oldId, const std::string& newId);

    std::optional<std::vector<std::shared_ptr<CollectionCallbackTriggerEntry>>> callbackEntries;
    engine::Ref<CustomObject> targetObject;

    static void Describe(engine::TypeBuilder<CollectionCallbackTrigger>& type);

private:
    void LocalCarRegistered(MultiplayerCarControllerVoxel& car);
};

} // namespace holdvane
