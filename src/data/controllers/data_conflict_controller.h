#pragma once

#include "data/controllers/data_container_controller.h"
#include "framework/util/semaphore.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmoran::Data {

class Profiles;

/// The conflict of one container: its versions per profile and the provider's three answers. Each container
/// conflict is resolved at most once.
class IDataContainerConflict {
public:
    virtual ~IDataContainerConflict() = default;
    virtual bool IsResolved() const = 0;
    virtual void UseCurrentData() = 0;
    virtual void UseAlternativeData() = 0;
    virtual void ConflictResolutionFailed() = 0;
    /// Under the empty profile identifier; null when there is none.
    virtual std::shared_ptr<IReadonlyDataContainer> GetCurrentReadOnlyDataContainer() const = 0;
    virtual std::shared_ptr<IReadonlyDataContainer> GetAlternativeReadOnlyDataContainer() const = 0;
    /// Under the profile's identifier; null, with an error for an unknown profile.
    virtual std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& profileKey) const = 0;
    virtual std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& profileKey) const = 0;
    virtual bool ProfileConflictExists(const std::string& profileKey) const = 0;
};

/// A conflict over every container concerned.
class IDataConflict {
public:
    virtual ~IDataConflict() = default;
    virtual bool IsResolved() const = 0;
    virtual const engine::OrderedMap<std::string, std::shared_ptr<IDataContainerConflict>>&
    DataContainersConflicts() const = 0;
    virtual void UseCurrentData() = 0;
    virtual void UseAlternativeData() = 0;
    virtual void ConflictResolutionFailed() = 0;
};

/// How a resolution ended.
class IDataConflictResolutionStatus {
public:
    virtual ~IDataConflictResolutionStatus() = default;
    virtual bool IsCoreRestartRequired() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual const std::vector<std::string>& ConflictingDataContainersKeys() const = 0;
    virtual bool IsDataContainerConflictResolutionSuccessful(const std::string& containerKey) const = 0;
    /// Null when none was recorded.
    virtual const std::string* GetDataContainerConflictResolutionError(const std::string& containerKey) const = 0;
};

/// Gathers the conflicts that providers report while their checks run, offers them as one, and counts the
/// resolution reports until the resolution ends.
class DataConflictController : public engine::Tracked {
public:
    explicit DataConflictController(const Profiles& profiles) : profiles(profiles) {}

    void Initialize(std::vector<DataContainerConfiguration> configurations) {
        dataContainerConfigurations = std::move(configurations);
    }
    void InitializeConflictResolution(DataContainerController& controller);
    void DeinitializeConflictResolution(DataContainerController& controller);
    bool IsResolvingConflict() const { return pendingStatus != nullptr; }

    engine::Event<const std::shared_ptr<IDataConflict>&> DataConflict;
    engine::Event<const std::shared_ptr<IDataConflictResolutionStatus>&> DataConflictResolutionFinished;
    /// Once per container conflict, with its versions for the current profile and its two answers.
    engine::Event<const std::string&, const std::shared_ptr<IReadonlyDataContainer>&,
                  const std::shared_ptr<IReadonlyDataContainer>&, const std::function<void()>&,
                  const std::function<void()>&>
        DataConflictLegacy;
    /// Whether anybody beyond a forwarder listens to `DataConflictLegacy`; without it the event's own handlers
    /// decide.
    std::function<bool()> HasLegacyListeners;

private:
    class ContainerConflict;
    class Conflict;
    class Status;

    void OnConflict(const std::string& key, const ConflictingContainersMap& containers,
                    const ConflictAction& useCurrent, const ConflictAction& useAlternative,
                    const ConflictAction& failed);
    void OnChecked();
    void Signal();
    void SignalLegacy(const std::shared_ptr<Conflict>& conflict);
    void OnResolutionFinished(const std::string& key, bool restart, const std::string& error);

    const Profiles& profiles;
    std::vector<DataContainerConfiguration> dataContainerConfigurations;
    Semaphore dataConflictCheck;
    std::shared_ptr<Conflict> pendingConflict;
    std::shared_ptr<Status> pendingStatus;
};

} // namespace Velmoran::Data
