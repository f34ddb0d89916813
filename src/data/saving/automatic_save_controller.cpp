/*
 * Saves containers without being asked, according to the saving mode in their configuration.
 * `AttachSaveEvents` sorts the controllers into a list that is saved on pause and quit and a map
 * whose properties are also saved one by one as they change, then subscribes to the host, the
 * registry and the records. The handlers turn those events into immediate saves through the save
 * controller. The lists and the subscriptions belong together, so a relevant change of mode
 * detaches and attaches again instead of patching them.
 */
#include "data/saving/data_save_controller.h"
#include "engine/io/preferences.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Velmoran::Data {

void AutomaticSaveController::AttachSaveEvents() {
    Log::Info("Attaching automatic save events..");
    minimalDataContainerControllers.clear();
    aggressiveDataContainerControllers.clear();
    for (const auto& [key, controller] : controllers.Controllers()) {
        const SavingMode mode = controller->Configuration().savingMode;
        if (mode == SavingMode::ManualOnly)
            continue;
        // An aggressive container goes into both collections, so pause and quit save it too. An
        // empty minimal list therefore means that there is nothing to attach.
        minimalDataContainerControllers.push_back(controller);
        if (mode == SavingMode::Aggresive)
            aggressiveDataContainerControllers.insert_or_assign(key, controller);
    }
    if (minimalDataContainerControllers.empty())
        return;
    Log::InfoFormat("Attaching automatic save events for '{0}' minimal containers.",
                    minimalDataContainerControllers.size());
    host = Core::EngineHost;
    if (host) {
        host->ApplicationPause.Add(this, &AutomaticSaveController::OnPause);
        host->ApplicationQuit.Add(this, &AutomaticSaveController::OnQuit);
    }
    if (!properties || aggressiveDataContainerControllers.empty())
        return;
    Log::InfoFormat("Attaching automatic save events for '{0}' aggressive containers.",
                    aggressiveDataContainerControllers.size());
    properties->PropertyCreated.Add(this, &AutomaticSaveController::OnPropertyCreated);
    properties->PropertyRemoved.Add(this, &AutomaticSaveController::OnPropertyRemoved);
    // Covers the records that exist now; `OnPropertyCreated` adds the handler to later ones.
    for (const auto& [key, controller] : aggressiveDataContainerControllers)
        for (const auto& [propertyKey, record] : controller->GetContainerProperties())
            record->PropertyUpdated.Add(this, &AutomaticSaveController::OnPropertyUpdated);
}

void AutomaticSaveController::DetachSaveEvents() {
    if (host) {
        host->ApplicationPause.RemoveAll(this);
        host->ApplicationQuit.RemoveAll(this);
        host.reset();
    }
    if (!properties)
        return;
    properties->PropertyCreated.RemoveAll(this);
    properties->PropertyRemoved.RemoveAll(this);
    // Goes through the whole registry and not just the aggressive containers, because a record may
    // have changed container since its handler was added.
    for (const auto& [key, record] : properties->Records())
        record->PropertyUpdated.RemoveAll(this);
}

void AutomaticSaveController::UpdateConfigSettings() {
    bool changed = false;
    for (const auto& [key, controller] : controllers.Controllers()) {
        const SavingMode mode = controller->Configuration().savingMode;
        const bool listed = std::find(minimalDataContainerControllers.begin(), minimalDataContainerControllers.end(),
                                      controller) != minimalDataContainerControllers.end();
        const bool aggressive = aggressiveDataContainerControllers.contains(key);
        if ((mode == SavingMode::ManualOnly && (listed || aggressive)) || (mode == SavingMode::Minimal && !listed) ||
            (mode == SavingMode::Aggresive && !aggressive))
            changed = true;
    }
    if (!changed)
        return;
    // Attaching adds handlers without looking for old ones, so the old subscriptions have to go
    // first.
    DetachSaveEvents();
    AttachSaveEvents();
}

void AutomaticSaveController::DetachPropertiesEvents(const PropertyMap& records) {
    if (aggressiveDataContainerControllers.empty())
        return;
    for (const auto& [key, record] : records)
        if (aggressiveDataContainerControllers.contains(record->CurrentDataContainerKey()))
            record->PropertyUpdated.RemoveAll(this);
}

void AutomaticSaveController::OnPause(bool paused) {
    if (paused)
        SaveMinimalToDisk();
}

void AutomaticSaveController::OnQuit() {
    SaveMinimalToDisk();
}

void AutomaticSaveController::SaveMinimalToDisk() {
    // A game in the background may be ended without a word, so this save cannot wait for the next frame: the saves
    // still being written report now, which lets this one start at once, and it reaches the disk before the call
    // returns.
    engine::Preferences& store = engine::Preferences::Shared();
    store.AwaitWrites();
    // The reports release the save marks of finished writes. While a container's mark is held,
    // `ShouldBatch` is true and `SaveContainer` would pass the request to the batcher instead of
    // writing directly.
    store.DeliverReports();
    SaveMinimal();
    store.Flush();
}

void AutomaticSaveController::SaveMinimal() {
    // Iterates over a copy, since a save raises events whose listeners may attach again and so
    // clear the list during the loop.
    for (const ControllerPtr& controller : std::vector<ControllerPtr>(minimalDataContainerControllers))
        saveController.SaveContainer(controller->Key(), true, {});
}

void AutomaticSaveController::OnPropertyCreated(const PropertyDataPtr& record) {
    const std::string container = record->CurrentDataContainerKey();
    if (!aggressiveDataContainerControllers.contains(container))
        return;
    Log::InfoFormat("Saving property '{0}' in container '{1}' because it was just created.", record->Key, container);
    saveController.SaveProperty(record->Key, true, {});
    // Removing first leaves one handler even if the record already had it, so one change gives one
    // save.
    record->PropertyUpdated.RemoveAll(this);
    record->PropertyUpdated.Add(this, &AutomaticSaveController::OnPropertyUpdated);
}

void AutomaticSaveController::OnPropertyRemoved(const PropertyDataPtr& record) {
    if (aggressiveDataContainerControllers.contains(record->CurrentDataContainerKey()))
        record->PropertyUpdated.RemoveAll(this);
}

void AutomaticSaveController::OnPropertyUpdated(PropertyData& record) {
    Log::InfoFormat("Saving property '{0}' in container '{1}' because its value changed.", record.Key,
                    record.CurrentDataContainerKey());
    saveController.SaveProperty(record.Key, true, {});
}

} // namespace Velmoran::Data
