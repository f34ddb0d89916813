/*
 * Turns the conflicts that several containers report during their checks into one conflict for the
 * listeners, then sums up how its resolution went. Reports from a DataContainerController are
 * gathered in pendingConflict until the check semaphore is unlocked, and Signal then loads
 * containers where configured, prepares pendingStatus and raises the events. An answer from a
 * listener runs an action that came with the report. The outcome comes back through
 * OnResolutionFinished, which counts reports against the keys in pendingStatus and raises the
 * final event when the count is reached.
 */
#include "data/controllers/data_conflict_controller.h"

#include "data/controllers/profiles.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Velmoran::Data {

class DataConflictController::ContainerConflict : public IDataContainerConflict {
public:
    ContainerConflict(ConflictingContainersMap containers, ConflictAction useCurrent, ConflictAction useAlternative,
                      ConflictAction failed, const Profiles& profiles)
        : containers(std::move(containers)), useCurrent(std::move(useCurrent)),
          useAlternative(std::move(useAlternative)), failed(std::move(failed)), profiles(profiles) {}

    bool IsResolved() const override { return resolved; }
    void UseCurrentData() override { Resolve(useCurrent); }
    void UseAlternativeData() override { Resolve(useAlternative); }
    void ConflictResolutionFailed() override { Resolve(failed); }
    std::shared_ptr<IReadonlyDataContainer> GetCurrentReadOnlyDataContainer() const override {
        const ConflictingDataContainers* entry = containers.TryGet("");
        return entry ? entry->CurrentDataContainer : nullptr;
    }
    std::shared_ptr<IReadonlyDataContainer> GetAlternativeReadOnlyDataContainer() const override {
        const ConflictingDataContainers* entry = containers.TryGet("");
        return entry ? entry->AlternativeDataContainer : nullptr;
    }
    std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& profileKey) const override {
        const ConflictingDataContainers* entry = EntryOf(profileKey);
        return entry ? entry->CurrentDataContainer : nullptr;
    }
    std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& profileKey) const override {
        const ConflictingDataContainers* entry = EntryOf(profileKey);
        return entry ? entry->AlternativeDataContainer : nullptr;
    }
    // An unknown profile also gives false, and EntryOf logs an error for it, so this query is not
    // silent.
    bool ProfileConflictExists(const std::string& profileKey) const override { return EntryOf(profileKey) != nullptr; }

    // Public so that Signal and SignalLegacy can reach the loadable containers, which the
    // interface hands out as read-only.
    ConflictingContainersMap containers;

private:
    // Looks up in two steps, because the map is keyed by the profile's unique identifier and not
    // by its key: the key finds the profile, and the profile's identifier finds the entry. Null
    // means either an unknown profile or a profile without a conflict here.
    const ConflictingDataContainers* EntryOf(const std::string& profileKey) const {
        const IProfile* profile = profiles.GetProfile(profileKey);
        if (!profile) {
            Log::ErrorFormat("Profile with id '{0}' not found. Unable to get container.", profileKey);
            return nullptr;
        }
        return containers.TryGet(profile->UniqueIdentifier());
    }

    // The three answers share this gate, so the first one wins and later ones do nothing. After
    // UseCurrentData, for example, a call to UseAlternativeData returns at once. An empty action
    // still marks the conflict as resolved.
    void Resolve(const ConflictAction& action) {
        if (resolved)
            return;
        // Set before the action runs, so that an action leading back into this conflict finds it
        // resolved and is not run twice.
        resolved = true;
        if (action)
            action();
    }

    ConflictAction useCurrent;
    ConflictAction useAlternative;
    ConflictAction failed;
    // Held by reference, so the profiles must outlive the conflict, which listeners may keep
    // through a shared pointer.
    const Profiles& profiles;
    bool resolved = false;
};

class DataConflictController::Conflict : public IDataConflict {
public:
    // With no container conflicts in the map this is true, as all_of holds for an empty range.
    bool IsResolved() const override {
        return std::all_of(conflicts.begin(), conflicts.end(),
                           [](const auto& entry) { return entry.second->IsResolved(); });
    }
    const engine::OrderedMap<std::string, std::shared_ptr<IDataContainerConflict>>&
    DataContainersConflicts() const override {
        return conflicts;
    }
    // Answers those still open when the call starts. If one is resolved by another's action in the
    // meantime, its own gate ignores the second answer.
    void UseCurrentData() override {
        for (const auto& conflict : Unresolved())
            conflict->UseCurrentData();
    }
    void UseAlternativeData() override {
        for (const auto& conflict : Unresolved())
            conflict->UseAlternativeData();
    }
    void ConflictResolutionFailed() override {
        for (const auto& conflict : Unresolved())
            conflict->ConflictResolutionFailed();
    }

    engine::OrderedMap<std::string, std::shared_ptr<IDataContainerConflict>> conflicts;

private:
    // A copy, since an answer may start a new check that changes the map.
    std::vector<std::shared_ptr<IDataContainerConflict>> Unresolved() const {
        std::vector<std::shared_ptr<IDataContainerConflict>> open;
        for (const auto& [key, conflict] : conflicts)
            if (!conflict->IsResolved())
                open.push_back(conflict);
        return open;
    }
};

// Running tally of one resolution. OnResolutionFinished writes the fields directly, and listeners
// see the finished object through the interface.
class DataConflictController::Status : public IDataConflictResolutionStatus {
public:
    explicit Status(std::vector<std::string> keys) : keys(std::move(keys)) {}

    bool IsCoreRestartRequired() const override { return restart; }
    // Needs both a full count and no error. With two keys, two reports and one error this is
    // false, and so it is with one report and no error.
    bool IsSuccessful() const override { return errors.empty() && resolvedCount == static_cast<int>(keys.size()); }
    const std::vector<std::string>& ConflictingDataContainersKeys() const override { return keys; }
    // Tells only that no error was recorded, so it is also true for a key that has not reported or
    // is not part of the conflict.
    bool IsDataContainerConflictResolutionSuccessful(const std::string& key) const override {
        return !errors.contains(key);
    }
    const std::string* GetDataContainerConflictResolutionError(const std::string& key) const override {
        return errors.TryGet(key);
    }

    std::vector<std::string> keys;
    int resolvedCount = 0;
    bool restart = false;
    engine::OrderedMap<std::string, std::string> errors;
};

namespace {

/// The containers of a conflict that are not loaded yet, alternative before current.
std::vector<std::shared_ptr<DataContainer>> Unloaded(const ConflictingContainersMap& containers) {
    std::vector<std::shared_ptr<DataContainer>> unloaded;
    for (const auto& [profile, pair] : containers) {
        // A profile may lack either version, and a container that is already started must not be
        // started again, so both cases are left out.
        if (pair.AlternativeDataContainer && !pair.AlternativeDataContainer->IsInitialized())
            unloaded.push_back(pair.AlternativeDataContainer);
        if (pair.CurrentDataContainer && !pair.CurrentDataContainer->IsInitialized())
            unloaded.push_back(pair.CurrentDataContainer);
    }
    return unloaded;
}

/// One after another, read-only, until one fails.
bool LoadAll(const std::vector<std::shared_ptr<DataContainer>>& containers) {
    for (const auto& container : containers) {
        // The result is written into this local, so the container has to answer before Initialize
        // returns. The value false stands for a container that has not answered.
        bool started = false;
        container->Initialize(true, [&](const DataOperationResult& result) { started = result.IsSuccess; });
        if (!started)
            return false;
    }
    // Reached for an empty list too, so having nothing to load counts as success.
    return true;
}

} // namespace

// Each announced check has to be followed by DataConflictChecked, because the semaphore raised
// here is released there, and the gathered conflict is held back while it stays locked.
void DataConflictController::InitializeConflictResolution(DataContainerController& controller) {
    controller.WillCheckDataConflict.Add(this, [this] { dataConflictCheck.Raise(); });
    controller.DataConflictChecked.Add(this, &DataConflictController::OnChecked);
    controller.DataConflict.Add(this, &DataConflictController::OnConflict);
    controller.DataConflictResolutionFinished.Add(this, &DataConflictController::OnResolutionFinished);
}

// Undoes the four subscriptions above. It is called before a controller is replaced or shut down,
// so that the old one no longer feeds the shared pending state.
void DataConflictController::DeinitializeConflictResolution(DataContainerController& controller) {
    controller.WillCheckDataConflict.RemoveAll(this);
    controller.DataConflictChecked.RemoveAll(this);
    controller.DataConflict.RemoveAll(this);
    controller.DataConflictResolutionFinished.RemoveAll(this);
}

void DataConflictController::OnConflict(const std::string& key, const ConflictingContainersMap& containers,
                                        const ConflictAction& useCurrent, const ConflictAction& useAlternative,
                                        const ConflictAction& failed) {
    // The first report opens a new gathering and later reports join it until Signal takes it away.
    if (!pendingConflict)
        pendingConflict = std::make_shared<Conflict>();
    // A second report for the same container replaces the first, so the answers of the latest one
    // are used.
    pendingConflict->conflicts.insert_or_assign(
        key, std::make_shared<ContainerConflict>(containers, useCurrent, useAlternative, failed, profiles));
}

void DataConflictController::OnChecked() {
    // A finished check that was never announced must not release a semaphore that is not locked.
    if (dataConflictCheck.IsLocked())
        dataConflictCheck.Release();
    // Both are needed: checks still running may add further conflicts, and checks that found none
    // leave nothing to signal.
    if (dataConflictCheck.IsUnlocked() && pendingConflict)
        Signal();
}

void DataConflictController::Signal() {
    std::vector<std::shared_ptr<DataContainer>> toInitialize;
    // Loads just the containers whose configuration asks for it, and of those just the ones that
    // take part in this conflict.
    for (const DataContainerConfiguration& configuration : dataContainerConfigurations) {
        if (!configuration.initializeConflictingContainers)
            continue;
        const auto* found = pendingConflict->conflicts.TryGet(configuration.key);
        if (!found)
            continue;
        // The cast holds because OnConflict is what fills the map, and it stores ContainerConflict
        // objects.
        const auto more = Unloaded(static_cast<ContainerConflict&>(**found).containers);
        toInitialize.insert(toInitialize.end(), more.begin(), more.end());
    }
    const bool initialized = LoadAll(toInitialize);
    std::vector<std::string> keys;
    for (const auto& [key, conflict] : pendingConflict->conflicts)
        keys.push_back(key);
    // Must exist before any answer can be given, since an action may report its outcome at once
    // and OnResolutionFinished drops reports that find no status. From here on IsResolvingConflict
    // is true.
    pendingStatus = std::make_shared<Status>(std::move(keys));
    // Clears the member before any listener runs, so that a conflict reported during the signal
    // starts a new gathering. The local pointer keeps this one alive meanwhile.
    const std::shared_ptr<Conflict> conflict = std::exchange(pendingConflict, nullptr);
    if (!initialized) {
        Log::Error("Failed to initialize container during conflict resolution.");
        // Listeners are not asked when a version could not be loaded. The status stays pending
        // until the containers have reported back.
        conflict->ConflictResolutionFailed();
        return;
    }
    // Legacy listeners come first. If they answer on the spot, DataConflict is still raised with
    // the same object, whose resolved parts ignore further answers.
    SignalLegacy(conflict);
    if (!DataConflict.HasHandlers())
        Log::ErrorFormat("{0} {1} Data Conflict occured, but {2} event is not subscribed to. This will cause "
                         "unexpected behaviour of data. Make sure you subscribe to {2} event at initialization.",
                         "DataService", "SignalPendingDataConflict", "DataConflict");
    DataConflict.Raise(conflict);
}

void DataConflictController::SignalLegacy(const std::shared_ptr<Conflict>& conflict) {
    if (!DataConflictLegacy.HasHandlers() || (HasLegacyListeners && !HasLegacyListeners()))
        return;
    Log::Info("SignalDataConflictLegacy");
    const std::optional<std::string> profileKey = Core::Data ? Core::Data->CurrentProfileKey() : std::nullopt;
    // One unfit container stops the legacy signal for the whole conflict. A missing profile key
    // ends here too, which is what lets the code below dereference profileKey.
    for (const auto& [key, containerConflict] : conflict->conflicts)
        if (!profileKey || !containerConflict->ProfileConflictExists(*profileKey)) {
            Log::Error("Unable to resolve conflict. DataConflictLegacy does not support projects with multiple "
                       "profiles. Use DataConflict instead.");
            return;
        }
    // Legacy listeners receive the containers themselves, so these are loaded whatever the
    // configuration says. Those Signal has already started are left out by Unloaded.
    std::vector<std::shared_ptr<DataContainer>> unloaded;
    for (const auto& [key, containerConflict] : conflict->conflicts) {
        const auto more = Unloaded(static_cast<ContainerConflict&>(*containerConflict).containers);
        unloaded.insert(unloaded.end(), more.begin(), more.end());
    }
    Log::InfoFormat("{0} initialize '{1}' before signaling DataConflictLegacy.", "SignalDataConflictLegacy",
                    unloaded.size());
    const bool loaded = LoadAll(unloaded);
    Log::InfoFormat("{0} initialize result is '{1}'.", "SignalDataConflictLegacy", loaded);
    if (!loaded)
        conflict->ConflictResolutionFailed();
    for (const auto& [key, containerConflict] : conflict->conflicts) {
        // The two lambdas share ownership through this copy, so a listener may keep them and
        // answer after the conflict object itself is gone.
        const std::shared_ptr<IDataContainerConflict> held = containerConflict;
        DataConflictLegacy.Raise(
            key, held->GetCurrentReadOnlyDataContainer(*profileKey),
            held->GetAlternativeReadOnlyDataContainer(*profileKey), [held] { held->UseCurrentData(); },
            [held] { held->UseAlternativeData(); });
    }
}

// Called once for each container report. With three keys and the restart flags false, true, false,
// the third report ends the resolution and a restart is required.
void DataConflictController::OnResolutionFinished(const std::string& key, bool restart, const std::string& error) {
    constexpr const char* where = "DataContainerControllerOnDataConflictResolutionFinished";
    Log::InfoFormat("{0} called for data container '{1}' with error = '{2}'", where, key, error);
    if (!pendingStatus) {
        Log::ErrorFormat("{0} status object is null. This should never happen", where);
        return;
    }
    // Failed reports count as well, otherwise one failure would keep the resolution pending.
    ++pendingStatus->resolvedCount;
    Log::InfoFormat("{0} status object updated. Resolution status is '{1}/{2}'.", where, pendingStatus->resolvedCount,
                    pendingStatus->keys.size());
    // An empty text means success, so nothing is recorded for it.
    if (!error.empty())
        pendingStatus->errors.insert_or_assign(key, error);
    // Once one container needs a restart, later reports cannot take that back.
    pendingStatus->restart = pendingStatus->restart || restart;
    if (pendingStatus->resolvedCount < static_cast<int>(pendingStatus->keys.size()))
        return;
    // Cleared before the event, so that handlers see IsResolvingConflict as false and a new
    // resolution can set its own status.
    const std::shared_ptr<Status> status = std::exchange(pendingStatus, nullptr);
    if (!DataConflictResolutionFinished.HasHandlers())
        Log::ErrorFormat("{0} {1} Data Conflict occured, but {2} event is not subscribed to. This will cause "
                         "unexpected behaviour of data. Make sure you subscribe to {2} event at initialization.",
                         "DataService", where, "DataConflictResolutionFinished");
    DataConflictResolutionFinished.Raise(status);
}

} // namespace Velmoran::Data
