/*
 * Declares the concrete class behind the `IDataService` interface. Typed property calls do not
 * enter through its overrides: the templates of the interface call `Registry()`, which gives out
 * the one `Properties` object held here. Saves, deletes, profile work and clears enter through the
 * overrides and mostly answer through a callback. The collaborators are held by pointer and are
 * only declared in this header, so code that includes it does not depend on their definitions.
 */
#pragma once

#include "data/service/data_service_interface.h"
#include "framework/core/core_service.h"

#include <memory>
#include <optional>
#include <string>

namespace Velmoran::Data {

// Forward declarations are enough because this header uses these types only by pointer or
// reference; a member held by value or an inline call on one would need the full definition.
class DataConfigNode;
struct DataContainerConfigurationChange;
class Profiles;
class DataConflictController;
class DataContainerControllers;
class DataSaveController;
class AutomaticSaveController;

/// The data service that the framework starts: it reads the node "data", starts the configured containers (the
/// internal one first, then the others with the current profile) and hands each operation to the collaborator that
/// does it. It reports itself started as soon as the containers are started; callers that need a container's
/// values wait for `ContainerInitializationSucceeded` or test `IsContainerInitialized`.
class DataService : public AsyncCoreService, public IDataService {
public:
    // Stored data is found by this text, so changing it would leave an identifier stored under the
    // earlier key unread.
    static constexpr const char* CurrentProfileIdentifierPropertyKey = "dataServiceCurrentProfileId";

    DataService();
    // Must be defined where the collaborators are complete types: the `unique_ptr` members delete
    // them here, and a default in this header would not compile for a caller that sees only the
    // forward declarations.
    ~DataService() override;

    bool RemoveProperty(const std::string& key) override;
    std::optional<std::string> CurrentProfileKey() const override;
    std::string DefaultContainerKey() const override;
    std::string DefaultLocalContainerKey() const override;
    std::string DefaultCloudContainerKey() const override;
    std::optional<std::string> InternalContainerKey() const override;
    bool IsResolvingConflict() const override;

    bool IsContainerInitialized(const std::string& containerKey) const override;
    bool IsContainerInitializing(const std::string& containerKey) const override;
    void InitializeDataContainer(const std::string& containerKey, ResultCallback callback) override;
    void DeinitializeDataContainer(const std::string& containerKey, FlagCallback callback) override;
    bool IsContainerAvailable(const std::string& containerKey) const override;
    bool HasContainer(const std::string& containerKey) const override;
    void CanSave(const std::string& containerKey, KeyResultCallback callback) override;
    bool IsDataFormatCorrect(const std::string& containerKey) const override;
    DamagedData Damaged() const override;

    // The defaults for `callback` and `immediate` stand on `IDataService` alone. Default arguments
    // follow the static type of the caller's pointer or reference, so a call through a
    // `DataService` has to pass them all.
    void DeletePropertyAndSave(const std::string& key, ResultCallback callback, bool immediate) override;
    void DeletePropertiesAndSave(const std::vector<std::string>& keys, ResultCallback callback,
                                 bool immediate) override;
    void SaveAll(ResultCallback callback, bool immediate) override;
    void SaveTogether(const std::function<void()>& changes, ResultCallback callback) override;
    void Save(const std::string& containerKey, KeyResultCallback callback, bool immediate) override;
    void SaveProperty(const std::string& propertyKey, KeyResultCallback callback, bool immediate) override;
    void MoveProperties(const std::string& source, const std::string& target, ResultCallback callback) override;

    void SwitchProfile(const std::string& profileKey) override;
    // Both overloads are overridden together; declaring only one here would hide the other from
    // calls made through a `DataService`.
    void GetProfileState(const std::string& profileKey, ProfileStateCallback callback) override;
    void GetProfileState(const std::string& profileKey, const std::string& containerKey,
                         ProfileStateCallback callback) override;
    void GetProfilesStates(ProfileStatesCallback callback) override;
    void ClearProfileData(const std::string& profileKey, ResultCallback callback) override;
    void ClearProfileData(const std::string& profileKey, const std::string& containerKey,
                          ResultCallback callback) override;
    std::vector<std::string> GetProfilesKeys() const override;
    // The raw pointer does not pass ownership, so callers must not delete it.
    const IProfile* GetProfile(const std::string& profileKey) const override;
    std::vector<const IProfile*> GetProfiles() const override;

    void ClearAll(ResultCallback callback) override;
    void Clear(const std::string& containerKey, ResultCallback callback) override;
    void ClearAllAndReinitialize(FlagCallback callback) override;
    void ClearAndReinitialize(const std::string& containerKey, FlagCallback callback) override;

    std::shared_ptr<IDataProvider> GetDataProvider(const std::string& containerKey) const override;
    /// Hands a new batch length to the batcher.
    void ChangeDataContainerConfiguration(const std::string& containerKey,
                                          const DataContainerConfigurationChange& change);

    /// The stored current profile identifier; setting it saves it.
    std::string CurrentProfileIdentifier();
    void SetCurrentProfileIdentifier(const std::string& identifier);

    DataContainerControllers& Controllers() { return *dataContainerControllers; }
    DataSaveController& Saves() { return *dataSaveController; }
    AutomaticSaveController& AutomaticSaves() { return *automaticSaveController; }

    static void Describe(engine::TypeBuilder<DataService>& type);

protected:
    // The interface promises that properties can be read and created at any time, also before the
    // start, so `properties` must be set by then: it is dereferenced without a test.
    Properties& Registry() override { return *properties; }
    void OnInitialize(std::function<void(bool)> done) override;
    void OnDeinitialize(std::function<void()> done) override;

private:
    bool Refuse(const std::string& warning) const;
    void ForwardEvents();
    void ResetForProfile(const std::optional<std::string>& profileIdentifier);
    void FinishDeinitialize(std::function<void()> done);

    // Members are destroyed in reverse order of declaration, so this object gives up its hold on
    // the registry only after the controllers below are gone. Moving a line changes that order.
    std::shared_ptr<Properties> properties;
    std::unique_ptr<Profiles> profiles;
    std::unique_ptr<DataConflictController> dataConflictController;
    std::unique_ptr<DataContainerControllers> dataContainerControllers;
    std::unique_ptr<DataSaveController> dataSaveController;
    std::unique_ptr<AutomaticSaveController> automaticSaveController;
    std::shared_ptr<SmartProperty<std::string>> currentProfileIdentifierProperty;
    std::shared_ptr<DataConfigNode> dataConfigNode;
};

} // namespace Velmoran::Data
