/*
 * Takes requests to save a property, a container or everything, and either hands them to the
 * batcher or carries them out through the container controllers. `SaveContainer` and
 * `SaveProperty` check the request and ask `ShouldBatch`; the functions behind them write, raise
 * the events and report through callbacks. Counted marks show which writes are under way, and
 * `CarryOutWaiting` lets the batcher go on once one has ended. Containers between which records
 * have moved are written as one ordered group. Callbacks test an `engine::Ref`, since a write may
 * end after this object is gone.
 */
#include "data/saving/data_save_controller.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"

#include <set>

namespace Velmoran::Data {
namespace {

// The result for a group save that is cut off when the controller goes away: containers later in
// the order may be unwritten, so the caller gets a failure and not silence.
DataOperationResult Closed() {
    return DataOperationResult::Failure(DataErrorCodes::CannotSaveData, "The data service stopped before the save "
                                                                        "ended.");
}

std::string ErrorText(const DataOperationResult& result) {
    return result.ErrorCode.value_or("") + ". Error details: '" + result.ErrorDetails.value_or("") + "'";
}

} // namespace

DataSaveController::~DataSaveController() = default;

void DataSaveController::Initialize(std::optional<std::string> internalKey, const std::string& batcherTypeName) {
    internalContainerKey = std::move(internalKey);
    const engine::TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(batcherTypeName);
    std::shared_ptr<SaveRequestBatcher> made;
    // The cast checks nothing itself; it relies on `CreateInstance` giving null or an object of
    // the base type passed to it.
    if (type)
        made = std::static_pointer_cast<SaveRequestBatcher>(
            ReflectionUtility::CreateInstance(*type, engine::TypeOf<SaveRequestBatcher>()));
    if (!made) {
        Exceptions::Throw(
            std::runtime_error(type ? "Could not create instance of save request batcher of type '" + type->name + "'."
                                    : "Could not find type '" + batcherTypeName + "'."));
        // This path can be reached after `Throw`, so it has to leave a workable state: without a
        // batcher `ShouldBatch` is false and saves go straight to the containers.
        batcher.reset();
        return;
    }
    batcher = std::move(made);
    // `Attach` comes before `Initialize`, so that the batcher already has the controllers and this
    // object when it starts.
    batcher->Attach(controllers, *this);
    batcher->Initialize();
}

void DataSaveController::Deinitialize() {
    if (batcher)
        batcher->Deinitialize();
}

void DataSaveController::ChangeConfiguration(const std::string& key, const DataContainerConfigurationChange& change) {
    if (batcher)
        batcher->ChangeContainerConfiguration(key, change);
}

bool DataSaveController::IsSavingContainer(const std::string& key) const {
    const auto found = containerSaveInfo.find(key);
    // Entries stay in the map after their release, so finding one proves nothing; the mark itself
    // has to be asked.
    return found != containerSaveInfo.end() && found->second.IsLocked();
}

bool DataSaveController::IsSavingProperty(const PropertyDataPtr& record) const {
    // Marks are kept by record address and not by key, so a record removed and created again under
    // the same key does not take over the old one's mark by its name.
    const auto found = propertiesSaveInfo.find(record.get());
    return found != propertiesSaveInfo.end() && found->second.IsLocked();
}

bool DataSaveController::IsSavingPropertyInContainer(const std::string& key) const {
    const auto found = propertiesInContainerSave.find(key);
    return found != propertiesInContainerSave.end() && found->second.IsLocked();
}

// Batching can be switched off for a container and still apply: while a marked write of it runs, a
// new request waits in the batcher instead of starting a second write beside it. A true result
// also guarantees that `batcher` is set, which the callers rely on when they use it unchecked.
bool DataSaveController::ShouldBatch(const DataContainerController& controller) const {
    return batcher && (controller.Configuration().enableSaveBatching || IsSavingContainer(controller.Key()) ||
                       IsSavingPropertyInContainer(controller.Key()));
}

// The marks count, because saves nest. In a group save the container is raised to 1 for the group
// and to 2 for its own write; the end of that write brings it back to 1, so it stays locked until
// the whole group has ended. The log computes the new total before the mark changes.
void DataSaveController::SetContainerSaveStatus(const std::string& key, bool status) {
    Semaphore& mark = containerSaveInfo[key];
    Log::InfoFormat("Set save status of '{0}' to '{1}'. Total '{2}'.", key, status, mark.Value() + (status ? 1 : -1));
    status ? mark.Raise() : mark.Release();
}

void DataSaveController::SetPropertySaveStatus(const PropertyDataPtr& record, const std::string& containerKey,
                                               bool status) {
    // One call moves two counts. Saving three records of container "A" puts each record at 1 and
    // "A" at 3, so "A" unlocks when the last of the three is released.
    Semaphore& mark = propertiesSaveInfo[record.get()];
    Semaphore& container = propertiesInContainerSave[containerKey];
    if (status) {
        mark.Raise();
        container.Raise();
    } else {
        mark.Release();
        container.Release();
    }
}

void DataSaveController::CarryOutWaiting(const std::string& key, bool isImmediate) {
    if (batcher)
        batcher->SaveBatchedRequestsForContainer(key, isImmediate);
}

void DataSaveController::PropertySignals(const std::string& key, const DataOperationResult& result) {
    SavingPropertyFinished.Raise(key, result);
    if (result.IsSuccess)
        SavingPropertySucceeded.Raise(key);
    else
        SavingPropertyFailed.Raise(key);
}

void DataSaveController::SaveContainer(const std::string& key, bool isImmediate, KeyResultCallback callback) {
    Log::InfoFormat("Save Data Container '{0}'", key);
    const ControllerPtr controller = controllers.Find(key);
    if (!controller) {
        Log::ErrorFormat("Unknown Data Container '{0}'", key);
        return Report(callback, key, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    }
    if (!ShouldBatch(*controller))
        return SaveContainerExplicit(controller, isImmediate, std::move(callback));
    // `batcher` needs no check here, since `ShouldBatch` is false without one.
    if (isImmediate)
        batcher->SaveContainerImmediate(controller, std::move(callback));
    else
        batcher->BatchContainerSave(controller, std::move(callback));
}

void DataSaveController::SaveProperty(const std::string& propertyKey, bool isImmediate, KeyResultCallback callback) {
    Log::InfoFormat("Save Data Property '{0}'", propertyKey);
    const PropertyDataPtr record = properties->GetPropertyData(propertyKey);
    if (!record) {
        Log::WarningFormat("Property '{0}' not found.", propertyKey);
        return Report(callback, propertyKey, DataOperationResult::Failure(DataErrorCodes::PropertyNotFound));
    }
    // This comes before the container lookup: a temporary record has an empty container key, and
    // would otherwise be reported as belonging to a missing container.
    if (record->IsTemporary()) {
        const std::string message =
            "Property '" + record->Key + "' is a temporary property and as such cannot be saved.";
        Log::Warning(message);
        return Report(callback, record->Key, DataOperationResult::Failure(DataErrorCodes::CannotSaveData, message));
    }
    const ControllerPtr controller = controllers.Find(record->CurrentDataContainerKey());
    if (!controller) {
        Log::ErrorFormat("Cannot save property '{0}' because data container '{1}' does not exist.", record->Key,
                         record->CurrentDataContainerKey());
        return Report(callback, record->Key, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    }
    // The record's own mark matters when it moved during a write: if the write began in "A" and
    // the record now belongs to "B", "B" may be unlocked while the record is still being saved.
    // That test does not imply a batcher, hence the separate check.
    if (batcher && (ShouldBatch(*controller) || IsSavingProperty(record))) {
        if (isImmediate)
            batcher->SavePropertyImmediate(record, std::move(callback));
        else
            batcher->BatchPropertySave(record, std::move(callback));
        return;
    }
    SavePropertyExplicit(record, controller, isImmediate, std::move(callback));
}

void DataSaveController::SaveAll(bool isImmediate, ResultCallback callback) {
    // Shared by the completions of one `SaveAll` call: `toWait` is the number of containers that
    // report one by one, and `count` is how many have done so.
    struct Combined {
        std::size_t toWait = 0;
        std::size_t count = 0;
        bool reported = false;
        DataOperationResult result = DataOperationResult::Success();
    };
    auto combined = std::make_shared<Combined>();
    std::vector<ControllerPtr> working;
    for (const auto& [key, controller] : controllers.Controllers())
        if (key != internalContainerKey)
            working.push_back(controller);
    combined->toWait = working.size();
    engine::Ref<DataSaveController> alive(this);
    // The end can be reached by more than one path, for instance by a failed group save and later
    // by the last batched container; the flag lets the caller hear of it once.
    const auto report = [combined, callback] {
        if (!combined->reported) {
            combined->reported = true;
            Report(callback, combined->result);
        }
    };
    const KeyResultCallback completion = [alive, combined, report, isImmediate](const std::string& key,
                                                                                const DataOperationResult& result) {
        if (!result.IsSuccess) {
            combined->result.IsSuccess = false;
            combined->result.ErrorCode = DataErrorCodes::CombinedOperationFailed;
            // The heading is written with the first failure; later ones add their line below it,
            // so one result names each container that failed until the report.
            if (!combined->result.ErrorDetails)
                combined->result.ErrorDetails = "Save containers failed with details:\n";
            *combined->result.ErrorDetails += "Saving container '" + key + "' failed with error '" +
                                              result.ErrorCode.value_or("") +
                                              "'. Error details: " + result.ErrorDetails.value_or("") + ".\n";
        }
        if (++combined->count >= combined->toWait)
            report();
        if (alive)
            alive->CarryOutWaiting(key, isImmediate);
    };
    // Runs from the back so that erasing leaves the indices still to come valid: with three
    // containers it visits 2, 1 and 0. What remains in `working` is saved directly.
    for (std::size_t index = working.size(); index-- > 0;) {
        if (!ShouldBatch(*working[index]))
            continue;
        const ControllerPtr controller = working[index];
        working.erase(working.begin() + static_cast<std::ptrdiff_t>(index));
        if (isImmediate)
            batcher->SaveContainerImmediate(controller, completion);
        else
            batcher->BatchContainerSave(controller, completion);
    }
    std::vector<ControllerPtr> moved;
    for (const ControllerPtr& controller : working)
        if (properties->WasPropertyMovedToOrFromContainer(controller->Key()))
            moved.push_back(controller);
    const auto saveRest = [alive, combined, completion, report, isImmediate](std::vector<ControllerPtr> rest) {
        if (!alive)
            return;
        Log::Info("Save all properties");
        // With nothing left to wait for, no completion may come to report, so it is done here.
        // That happens when there are no containers, or when the group save covered them all and
        // `toWait` fell to 0.
        if (combined->count >= combined->toWait)
            report();
        for (const ControllerPtr& controller : rest)
            alive->SaveAllContainerProperties(controller, isImmediate, completion);
    };
    if (moved.empty())
        return saveRest(working);
    // The group save answers through its own callback and not through `completion`, so its
    // containers leave the count. With five containers, one batched and two moved, `toWait`
    // becomes 3: the batched one and the two in `rest`.
    combined->toWait -= moved.size();
    PerformMovedPropertiesSave(isImmediate,
                               [combined, report, saveRest, working, moved](const DataOperationResult& result) {
                                   if (!result.IsSuccess) {
                                       // The group's failure replaces what the batched saves have
                                       // gathered so far, and the remaining containers are not
                                       // started.
                                       combined->result = result;
                                       return report();
                                   }
                                   std::vector<ControllerPtr> rest;
                                   for (const ControllerPtr& controller : working)
                                       if (std::find(moved.begin(), moved.end(), controller) == moved.end())
                                           rest.push_back(controller);
                                   saveRest(rest);
                               });
}

// Starts a direct write of the containers without asking the batcher and without the ordered group
// save for moved records. The internal container is left out.
void DataSaveController::SaveAllNow(ResultCallback callback) {
    std::vector<ControllerPtr> working;
    for (const auto& [key, controller] : controllers.Controllers())
        if (key != internalContainerKey)
            working.push_back(controller);
    struct Combined {
        std::size_t left = 0;
        DataOperationResult result = DataOperationResult::Success();
    };
    auto combined = std::make_shared<Combined>();
    // Set in full before the first write starts, because a completion may arrive inside the call.
    // With three containers it runs 3, 2, 1, 0 and reports at 0; counting up in the loop could
    // reach 0 after the first.
    combined->left = working.size();
    if (working.empty())
        return Report(callback, combined->result);
    // A save already under way wrote older values; the write counter of each container keeps this one's last.
    for (const ControllerPtr& controller : working)
        SaveAllContainerProperties(
            controller, true, [combined, callback](const std::string& key, const DataOperationResult& result) {
                // Keeps the first failure only; later ones still count down but do not change the
                // result.
                if (!result.IsSuccess && combined->result.IsSuccess) {
                    combined->result = result;
                    combined->result.ErrorDetails =
                        "Saving container '" + key + "' failed: " + result.ErrorDetails.value_or("");
                }
                if (--combined->left == 0)
                    Report(callback, combined->result);
            });
}

void DataSaveController::SaveContainerExplicit(const ControllerPtr& controller, bool isImmediate,
                                               KeyResultCallback callback) {
    const std::string key = controller->Key();
    Log::InfoFormat("Save Data Container Explicit '{0}'", key);
    // A container that took part in a move cannot be written alone: its partner has to be written
    // in the right order, so the request grows into a save of the whole group.
    if (!properties->WasPropertyMovedToOrFromContainer(key))
        return SaveAllContainerProperties(controller, isImmediate, std::move(callback));
    engine::Ref<DataSaveController> alive(this);
    PerformMovedPropertiesSave(isImmediate, [alive, key, isImmediate, callback](const DataOperationResult& result) {
        if (!alive)
            return Report(callback, key, result);
        alive->SavingContainerFinished.Raise(key, result);
        if (result.IsSuccess)
            alive->SavingContainerSucceeded.Raise(key);
        else
            alive->SavingContainerFailed.Raise(key);
        Report(callback, key, result);
        alive->CarryOutWaiting(key, isImmediate);
    });
}

void DataSaveController::SavePropertyExplicit(const PropertyDataPtr& record, const ControllerPtr& controller,
                                              bool isImmediate, KeyResultCallback callback) {
    Log::InfoFormat("Save Property Explicit '{0}'", record->Key);
    WillSaveProperty.Raise(record->Key);
    engine::Ref<DataSaveController> alive(this);
    const std::string key = record->Key;
    // Here too a move turns the request for one property into a group save, and the group's result
    // becomes the result of this property.
    if (properties->WasPropertyMovedToOrFromContainer(controller->Key()))
        return PerformMovedPropertiesSave(isImmediate, [alive, key, callback](const DataOperationResult& result) {
            if (alive)
                alive->PropertySignals(key, result);
            Report(callback, key, result);
        });
    const std::string container = controller->Key();
    controller->SaveProperty(
        record, isImmediate,
        [alive, key, container, isImmediate, callback](const PropertyDataPtr&, const DataOperationResult& result) {
            // The caller still gets its answer when the controller is gone; the events and the
            // batcher are skipped because they belong to it.
            if (!alive)
                return Report(callback, key, result);
            alive->PropertySignals(key, result);
            Report(callback, key, result);
            if (!result.IsSuccess)
                alive->DataSaveError.Raise("DataService failed to save property '" + key + "' with error:\n" +
                                           ErrorText(result));
            alive->CarryOutWaiting(container, isImmediate);
        });
}

void DataSaveController::PerformMovedPropertiesSave(bool isImmediate, ResultCallback callback) {
    // A copy, since `SaveSequential` clears the registry's list when the group has been saved.
    const std::vector<PropertyDataPtr> moved = properties->MovedProperties();
    std::vector<std::string> keys;
    for (const auto& [key, controller] : controllers.Controllers())
        if (std::any_of(moved.begin(), moved.end(), [&key = key](const PropertyDataPtr& record) {
                return record->LoadingDataContainerKey.value_or("") == key ||
                       record->RequestDataContainerKey.value_or("") == key;
            }))
            keys.push_back(key);
    // The marks of the whole group go up before the first write, so a request for the last
    // container is held back even while the first one is being written.
    for (const std::string& key : keys)
        SetContainerSaveStatus(key, true);
    // Depth first, dependencies (the containers that records moved to) before their sources; cycles are broken.
    std::vector<std::string> ordered;
    std::set<std::string> visited;
    // If one record moved from "A" to "B" and another from "B" to "C", visiting "A" gives the
    // order "C", "B", "A", so that a record is stored in its new place before its old container is
    // written. The key is marked as visited before going deeper: with moves from "A" to "B" and
    // back, the second visit to "A" returns at once and the order is "B", "A".
    std::function<void(const std::string&)> visit = [&](const std::string& key) {
        if (!visited.insert(key).second)
            return;
        for (const PropertyDataPtr& record : moved)
            if (record->LoadingDataContainerKey.value_or("") == key && record->RequestDataContainerKey)
                visit(*record->RequestDataContainerKey);
        ordered.push_back(key);
    };
    for (const std::string& key : keys)
        visit(key);
    engine::Ref<DataSaveController> alive(this);
    SaveSequential(ordered, 0, isImmediate, [alive, keys, callback](const DataOperationResult& result) {
        // Releases exactly the keys raised above, on success and failure alike. `ordered` would
        // not do, as it may also hold destinations that have no controller and were not marked.
        if (alive)
            for (const std::string& key : keys)
                alive->SetContainerSaveStatus(key, false);
        Report(callback, result);
    });
}

void DataSaveController::SaveSequential(std::vector<std::string> keys, std::size_t next, bool isImmediate,
                                        ResultCallback callback) {
    // Destinations enter the order unchecked, for example the empty key of a record that became
    // temporary; those without a controller are passed over.
    while (next < keys.size() && !controllers.Find(keys[next]))
        ++next;
    if (next == keys.size()) {
        // The list of moves is cleared only when the end of the order is reached. After a failure
        // it stays, so the next save of a container concerned tries the group again.
        properties->MovedProperties().clear();
        return Report(callback, DataOperationResult::Success());
    }
    const ControllerPtr controller = controllers.Find(keys[next]);
    engine::Ref<DataSaveController> alive(this);
    // The question is put just before each container's turn and not for the group in advance. In
    // the order "C", "B", "A" a refusal by "B" leaves "C" written and "A" untouched.
    controller->CanSave([alive, controller, keys, next, isImmediate, callback](const DataOperationResult& can) {
        if (!alive)
            return Report(callback, Closed());
        if (!can.IsSuccess)
            return Report(callback, can);
        alive->SaveAllContainerProperties(
            controller, isImmediate,
            [alive, keys, next, isImmediate, callback](const std::string&, const DataOperationResult& result) {
                if (!alive)
                    return Report(callback, Closed());
                if (!result.IsSuccess)
                    return Report(callback, result);
                // The next container starts from the completion of the one before, which is what
                // keeps the order even when writes finish later.
                alive->SaveSequential(keys, next + 1, isImmediate, callback);
            });
    });
}

void DataSaveController::SaveAllContainerProperties(const ControllerPtr& controller, bool isImmediate,
                                                    KeyResultCallback callback) {
    const std::string key = controller->Key();
    WillSaveContainer.Raise(key);
    SetContainerSaveStatus(key, true);
    engine::Ref<DataSaveController> alive(this);
    controller->SaveAllProperties(isImmediate, [alive, key, isImmediate, callback](const DataOperationResult& result) {
        if (!alive)
            return Report(callback, key, result);
        // Released before the events and the callback, so that a listener asking for the next save
        // of this container is not held back by a write that has already ended.
        alive->SetContainerSaveStatus(key, false);
        alive->SavingContainerFinished.Raise(key, result);
        if (result.IsSuccess) {
            alive->SavingContainerSucceeded.Raise(key);
        } else {
            alive->SavingContainerFailed.Raise(key);
            alive->DataSaveError.Raise("DataService failed to save data container '" + key + "' with error:\n" +
                                       ErrorText(result));
        }
        Report(callback, key, result);
        // Tested again because the callback may have ended the controller's life.
        if (alive)
            alive->CarryOutWaiting(key, isImmediate);
    });
}

void DataSaveController::SavePropertiesExplicit(const std::vector<PropertyDataPtr>& records, bool isImmediate,
                                                ResultCallback callback) {
    std::vector<PropertyDataPtr> collected;
    std::vector<PropertyDataPtr> rest;
    // Splits by whether the record's container takes part in a move. The group save writes such
    // containers whole and so covers the `collected` records; `rest` needs a write of its own.
    for (const PropertyDataPtr& record : records)
        (properties->WasPropertyMovedToOrFromContainer(record->CurrentDataContainerKey()) ? collected : rest)
            .push_back(record);
    if (collected.empty())
        return SaveRecords(records, isImmediate, std::move(callback));
    for (const PropertyDataPtr& record : records)
        WillSaveProperty.Raise(record->Key);
    engine::Ref<DataSaveController> alive(this);
    PerformMovedPropertiesSave(
        isImmediate, [alive, records, collected, rest, isImmediate, callback](const DataOperationResult& result) {
            if (!alive)
                return Report(callback, result);
            // On success just the collected records are signalled, since `SaveRecords` signals the
            // rest. On failure the rest is not tried, so all the requested records get the failed
            // result.
            for (const PropertyDataPtr& record : result.IsSuccess ? collected : records)
                alive->PropertySignals(record->Key, result);
            if (!result.IsSuccess || rest.empty())
                return Report(callback, result);
            alive->SaveRecords(rest, isImmediate, callback);
        });
}

void DataSaveController::SaveRecords(const std::vector<PropertyDataPtr>& records, bool isImmediate,
                                     ResultCallback callback) {
    // Grouping gives one write for each container: five records, three in "A" and two in "B", make
    // two groups, and `complete` reports after the second.
    engine::OrderedMap<std::string, std::vector<PropertyDataPtr>> groups;
    for (const PropertyDataPtr& record : records)
        groups[record->CurrentDataContainerKey()].push_back(record);
    // Without a group `complete` would not run and the caller would wait in vain.
    if (groups.empty())
        return Report(callback, DataOperationResult::Success());
    struct Combined {
        std::size_t count = 0;
        DataOperationResult result = DataOperationResult::Success();
    };
    auto combined = std::make_shared<Combined>();
    const std::size_t total = groups.size();
    const auto complete = [combined, total, callback](const DataOperationResult& result) {
        if (!result.IsSuccess) {
            combined->result.IsSuccess = false;
            combined->result.ErrorCode = DataErrorCodes::CombinedOperationFailed;
            if (!combined->result.ErrorDetails)
                combined->result.ErrorDetails = "Save properties failed with details:\n";
            *combined->result.ErrorDetails += result.ErrorDetails.value_or("") + "\n";
        }
        if (++combined->count == total)
            Report(callback, combined->result);
    };
    engine::Ref<DataSaveController> alive(this);
    for (const auto& [key, group] : groups) {
        const ControllerPtr controller = controllers.Find(key);
        if (!controller) {
            Log::Error("Data container with key '" + key + "' does not exist.");
            // A missing container counts as a finished group with a failure, otherwise the total
            // would not be reached; the other groups are still saved.
            complete(DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
            continue;
        }
        for (const PropertyDataPtr& record : group) {
            // Marks go up before the write starts, because its completion may come inside the call
            // and release them.
            SetPropertySaveStatus(record, key, true);
            WillSaveProperty.Raise(record->Key);
        }
        Log::InfoFormat("Saving '{0}' {1} in container '{2}'", group.size(),
                        group.size() == 1 ? "property" : "properties", key);
        // Copies for the completion, which may run after `groups` is gone. The key also fixes
        // which container's count is released: the record may have moved meanwhile, and its
        // current key would then name another container.
        const std::string containerKey = key;
        const std::vector<PropertyDataPtr> members = group;
        controller->SaveProperties(
            members, isImmediate,
            [alive, containerKey, members, complete, isImmediate](const DataOperationResult& result) {
                if (alive)
                    for (const PropertyDataPtr& record : members) {
                        alive->SetPropertySaveStatus(record, containerKey, false);
                        alive->PropertySignals(record->Key, result);
                    }
                // Reported even when the controller is gone, so that the combined result still
                // completes. The batcher follows afterwards, with a new test because the callback
                // may have ended the controller.
                complete(result);
                if (alive)
                    alive->CarryOutWaiting(containerKey, isImmediate);
            });
    }
}

} // namespace Velmoran::Data
