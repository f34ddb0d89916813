/*
 * Collects save requests per container so that several of them cost one save, and hands the due
 * ones to the save controller. A request passes through an Add method into one of two waiting
 * lists, and leaves it when a window closes, when an immediate request cuts the window short, or
 * when all is flushed. Requests are taken out of the lists before the save starts, and their
 * callbacks travel with it to receive the result. Two subclasses supply just the timer that ends a
 * window. Attach must come before Initialize, and Initialize before a window can open.
 */
#include "data/saving/data_save_controller.h"
#include "engine/core/routine.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Velmoran::Data {
namespace {

// Gives one result to all callers of a merged request, under the key they asked for. The Add
// methods drop null callbacks, so the lists hold set ones; an empty list calls nobody.
void CallAll(const std::vector<KeyResultCallback>& callbacks, const std::string& key,
             const DataOperationResult& result) {
    for (const KeyResultCallback& callback : callbacks)
        Report(callback, key, result);
}

} // namespace

void SaveRequestBatcher::Attach(DataContainerControllers& containers, DataSaveController& saves) {
    containerControllers = &containers;
    saveController = &saves;
}

// Needs the pointer set by Attach. Rebuilds the window records from the current controllers but
// leaves held requests alone. A container without a record never gets a window.
void SaveRequestBatcher::Initialize() {
    containerBatchInfos.clear();
    for (const auto& [key, controller] : containerControllers->Controllers())
        containerBatchInfos[key] = CreateBatchInfo(controller->Configuration());
}

void SaveRequestBatcher::Deinitialize() {
    SaveAllBatchedRequests();
}

void SaveRequestBatcher::ChangeContainerConfiguration(const std::string& key,
                                                      const DataContainerConfigurationChange& change) {
    Log::InfoFormat("Save Request Batcher change configuration of '{0}'", key);
    const auto found = containerBatchInfos.find(key);
    if (found == containerBatchInfos.end()) {
        Log::ErrorFormat("Unknown Data Container '{0}'", key);
        return;
    }
    // Takes effect from the next window: one already open was started with the old length and
    // keeps it.
    found->second->batchDuration = change.SaveBatchingDuration;
}

void SaveRequestBatcher::AddContainerRequest(const std::string& key, KeyResultCallback callback) {
    // Looking the key up creates the entry even when there is no callback. The entry itself marks
    // the container as due for a save, so a request without a callback is still carried out.
    auto& waiting = batchedSaveContainerCalls[key];
    if (callback)
        waiting.push_back(std::move(callback));
}

void SaveRequestBatcher::AddPropertyRequest(const PropertyDataPtr& record, KeyResultCallback callback) {
    // A record is held once, however often it is requested; repeats just add their callback. Three
    // requests for one record give one entry with up to three callbacks.
    for (auto& [waiting, callbacks] : batchedSavePropertyCalls)
        if (waiting == record) {
            if (callback)
                callbacks.push_back(std::move(callback));
            return;
        }
    batchedSavePropertyCalls.emplace_back(record, std::vector<KeyResultCallback>());
    if (callback)
        batchedSavePropertyCalls.back().second.push_back(std::move(callback));
}

// Later requests join an open window without extending it: with a length of 0.0333 s, requests at
// 0, 10 and 30 ms all go out when the window opened at 0 ends. Where batching is off no window
// opens, and the request stays held until another call takes it out.
void SaveRequestBatcher::OpenWindowIfAllowed(const std::string& key) {
    const auto found = containerBatchInfos.find(key);
    if (found == containerBatchInfos.end())
        return;
    ContainerBatchInfo& batch = *found->second;
    if (batch.resolveAutomatically && !batch.isBatchInProgress)
        BeginBatch(key, batch);
}

void SaveRequestBatcher::BatchContainerSave(const ControllerPtr& controller, KeyResultCallback callback) {
    Log::InfoFormat("Batching save container request for container '{0}'", controller->Key());
    OpenWindowIfAllowed(controller->Key());
    AddContainerRequest(controller->Key(), std::move(callback));
}

void SaveRequestBatcher::BatchPropertySave(const PropertyDataPtr& record, KeyResultCallback callback) {
    Log::InfoFormat("Batching save property request for property '{0}'", record->Key);
    OpenWindowIfAllowed(record->CurrentDataContainerKey());
    AddPropertyRequest(record, std::move(callback));
}

// The request is added before the window is cancelled, so it goes out in the same save as whatever
// was already waiting for the container.
void SaveRequestBatcher::SaveContainerImmediate(const ControllerPtr& controller, KeyResultCallback callback) {
    Log::InfoFormat("Saving all batched request immediately for container '{0}'", controller->Key());
    AddContainerRequest(controller->Key(), std::move(callback));
    CancelBatchAndSave(controller->Key());
}

// Flushes the whole container, not just this record: if a request for the container is waiting
// too, the full container is saved.
void SaveRequestBatcher::SavePropertyImmediate(const PropertyDataPtr& record, KeyResultCallback callback) {
    Log::InfoFormat("Saving all batched request immediately for container of property '{0}'", record->Key);
    AddPropertyRequest(record, std::move(callback));
    CancelBatchAndSave(record->CurrentDataContainerKey());
}

void SaveRequestBatcher::CancelBatchAndSave(const std::string& key) {
    const auto found = containerBatchInfos.find(key);
    if (found != containerBatchInfos.end() && found->second->isBatchInProgress)
        found->second->CancelBatch();
    // Runs with or without an open window, so requests held for a container that does not batch
    // are carried out here as well.
    SaveBatchedRequestsForContainer(key, true);
}

// Does nothing if the window was already cancelled. The flag is cleared directly rather than
// through CancelBatch, which would stop the very routine that is calling, or log a cancellation
// for a window that ended normally.
void SaveRequestBatcher::WindowClosed(const std::string& key) {
    const auto found = containerBatchInfos.find(key);
    if (found == containerBatchInfos.end() || !found->second->isBatchInProgress)
        return;
    // Cleared before saving, so that a request made during the save can open a new window.
    found->second->isBatchInProgress = false;
    SaveBatchedRequestsForContainer(key, false);
}

// The key must have an entry in batchedSaveContainerCalls, since the lookup is used unchecked.
// Property requests of the same container are absorbed, as the container save covers them: two
// container and two property requests make one save and up to four or more callbacks.
void SaveRequestBatcher::SaveContainerWithProperties(const std::string& key, bool isImmediate) {
    const auto waiting = batchedSaveContainerCalls.find(key);
    std::vector<KeyResultCallback> containerCallbacks = std::move(waiting->second);
    // Removed before the save starts, so requests arriving during it form a new entry instead of
    // being lost with this one.
    batchedSaveContainerCalls.erase(waiting);
    Log::InfoFormat("Executing batched save call for container '{0}'", key);
    std::vector<std::pair<PropertyDataPtr, std::vector<KeyResultCallback>>> taken;
    // The container is read from the record now, not remembered from the time of the request.
    for (auto entry = batchedSavePropertyCalls.begin(); entry != batchedSavePropertyCalls.end();)
        if (entry->first->CurrentDataContainerKey() == key) {
            taken.push_back(std::move(*entry));
            entry = batchedSavePropertyCalls.erase(entry);
        } else {
            ++entry;
        }
    const ControllerPtr controller = containerControllers->Find(key);
    if (!controller) {
        // The container can be gone by the time its requests are due; callers still get an answer,
        // property requests under their own keys.
        const auto failure = DataOperationResult::Failure(DataErrorCodes::ContainerNotFound);
        for (const auto& [record, callbacks] : taken)
            CallAll(callbacks, record->Key, failure);
        return CallAll(containerCallbacks, key, failure);
    }
    saveController->SaveContainerExplicit(
        controller, isImmediate,
        [taken, containerCallbacks](const std::string& saved, const DataOperationResult& result) {
            for (const auto& [record, callbacks] : taken)
                CallAll(callbacks, record->Key, result);
            CallAll(containerCallbacks, saved, result);
        });
}

// A waiting container request decides the kind of save: with one, the whole container is written;
// without one, just the records held for it.
void SaveRequestBatcher::SaveBatchedRequestsForContainer(const std::string& key, bool isImmediate) {
    if (batchedSaveContainerCalls.contains(key))
        return SaveContainerWithProperties(key, isImmediate);
    std::vector<std::pair<PropertyDataPtr, std::vector<KeyResultCallback>>> taken;
    for (auto entry = batchedSavePropertyCalls.begin(); entry != batchedSavePropertyCalls.end();)
        if (entry->first->CurrentDataContainerKey() == key) {
            taken.push_back(std::move(*entry));
            entry = batchedSavePropertyCalls.erase(entry);
        } else {
            ++entry;
        }
    if (taken.empty())
        return;
    std::vector<PropertyDataPtr> records;
    records.reserve(taken.size());
    for (const auto& [record, callbacks] : taken)
        records.push_back(record);
    // The callbacks are captured by value because the result may arrive after this function has
    // returned. All requests share the single result.
    saveController->SavePropertiesExplicit(records, isImmediate, [taken](const DataOperationResult& result) {
        for (const auto& [record, callbacks] : taken)
            CallAll(callbacks, record->Key, result);
    });
}

// Containers go first and take their property requests along; the records left over, from
// whichever containers, are saved in one call. Windows are not cancelled here: one that closes
// later with nothing held saves nothing.
void SaveRequestBatcher::SaveAllBatchedRequests() {
    std::vector<std::string> keys;
    for (const auto& [key, callbacks] : batchedSaveContainerCalls)
        keys.push_back(key);
    // Works on copied keys because each save erases from the map, and checks again because a
    // callback of an earlier save may already have emptied an entry.
    for (const std::string& key : keys)
        if (batchedSaveContainerCalls.contains(key))
            SaveContainerWithProperties(key, true);
    auto taken = std::move(batchedSavePropertyCalls);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
    // requests can arrive.
    batchedSavePropertyCalls.clear();
    if (taken.empty())
        return;
    std::vector<PropertyDataPtr> records;
    records.reserve(taken.size());
    for (const auto& [record, callbacks] : taken)
        records.push_back(record);
    saveController->SavePropertiesExplicit(records, true, [taken](const DataOperationResult& result) {
        for (const auto& [record, callbacks] : taken)
            CallAll(callbacks, record->Key, result);
    });
}

namespace {

struct TaskBatchInfo : SaveRequestBatcher::ContainerBatchInfo {
    void CancelBatch() override {
        // A window still open is cut short: its wait ends without a save, and the cancelling request saves.
        if (delay && isBatchInProgress)
            Log::WarningFormat("The batching task cancellation exception occured: '{0}'",
                               fmt::format("the wait of the batch of container '{}' was cancelled", key));
        if (delay && Core::EngineHost)
            Core::EngineHost->CancelInvokeAfter(delay);
        delay.reset();
        // Comes last because the warning above depends on the flag still being set.
        ContainerBatchInfo::CancelBatch();
    }
    IEngineHostService::DelayedCall delay;
    std::string key; ///< of the container whose window this is
};

struct RoutineBatchInfo : SaveRequestBatcher::ContainerBatchInfo {
    void CancelBatch() override {
        if (routine && Core::EngineHost)
            Core::EngineHost->StopRoutine(routine);
        routine = {};
        ContainerBatchInfo::CancelBatch();
    }
    engine::Routine routine;
};

template <class Info>
std::unique_ptr<SaveRequestBatcher::ContainerBatchInfo> MakeBatchInfo(const DataContainerConfiguration& configuration) {
    auto info = std::make_unique<Info>();
    info->resolveAutomatically = configuration.enableSaveBatching;
    info->batchDuration = configuration.saveBatchingDuration;
    return info;
}

// Both parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once it is suspended.
engine::Routine WaitRealSeconds(float seconds, std::function<void()> then) {
    co_await engine::RealSeconds(seconds);
    then();
}

} // namespace

std::unique_ptr<SaveRequestBatcher::ContainerBatchInfo>
TaskSaveRequestBatcher::CreateBatchInfo(const DataContainerConfiguration& configuration) {
    return MakeBatchInfo<TaskBatchInfo>(configuration);
}

void TaskSaveRequestBatcher::BeginBatch(const std::string& key, ContainerBatchInfo& batch) {
    // The cast holds because CreateBatchInfo of this same class made the record.
    auto& info = static_cast<TaskBatchInfo&>(batch);
    // Without a host no timer can run, so the flag stays false: requests remain held, and the next
    // one tries again to open a window.
    if (!Core::EngineHost)
        return;
    info.isBatchInProgress = true;
    info.key = key;
    engine::Ref<TaskSaveRequestBatcher> alive(this);
    // Whole milliseconds, as the window is counted: 33 ms for the default 0.0333 s.
    const float seconds = static_cast<float>(static_cast<int>(info.batchDuration * 1000)) / 1000.f;
    // The key is copied, as the reference may not outlive this call. The same pointer is kept in
    // the record, since CancelBatch needs it to withdraw the call.
    info.delay = std::make_shared<std::function<void()>>([alive, key] {
        if (alive)
            alive->WindowClosed(key);
    });
    Core::EngineHost->InvokeAfterRealtime(info.delay, seconds);
}

std::unique_ptr<SaveRequestBatcher::ContainerBatchInfo>
RoutineSaveRequestBatcher::CreateBatchInfo(const DataContainerConfiguration& configuration) {
    return MakeBatchInfo<RoutineBatchInfo>(configuration);
}

void RoutineSaveRequestBatcher::BeginBatch(const std::string& key, ContainerBatchInfo& batch) {
    auto& info = static_cast<RoutineBatchInfo&>(batch);
    if (!Core::EngineHost)
        return;
    info.isBatchInProgress = true;
    engine::Ref<RoutineSaveRequestBatcher> alive(this);
    std::function<void()> then = [alive, key] {
        if (alive)
            alive->WindowClosed(key);
    };
    // The length is passed on unrounded, 0.0333 s by default, unlike the whole milliseconds of the
    // task variant. The routine is kept so that CancelBatch can stop it.
    info.routine = Core::EngineHost->StartRoutine(WaitRealSeconds(info.batchDuration, std::move(then)));
}

void TaskSaveRequestBatcher::Describe(engine::TypeBuilder<TaskSaveRequestBatcher>& type) {
    type.Base<SaveRequestBatcher>();
    type.FormerName("TaskSaveRequestBatcher");
}

void RoutineSaveRequestBatcher::Describe(engine::TypeBuilder<RoutineSaveRequestBatcher>& type) {
    type.Base<SaveRequestBatcher>();
    type.FormerName("RoutineSaveRequestBatcher");
}

} // namespace Velmoran::Data
