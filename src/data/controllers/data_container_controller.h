#pragma once

#include "data/configuration/data_config_node.h"
#include "data/service/data_service_interface.h"
#include "data/storage/data_container.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Data {

/// Brings an older stored value of a property up to date; configured by type name per property.
class ISmartPropertyConverter {
public:
    virtual ~ISmartPropertyConverter() = default;
    virtual std::shared_ptr<ISmartProperty> ConvertSmartProperty(const std::shared_ptr<ISmartProperty>& value) = 0;

    static void Describe(engine::TypeBuilder<ISmartPropertyConverter>& type);
};

class DataContainerController;

/// A provider that has a say once the loaded records are in the registry: the container's initialization goes on
/// with what it reports.
class IDataContainerControllerPropertiesLoadedCallback {
public:
    virtual ~IDataContainerControllerPropertiesLoadedCallback() = default;
    virtual void OnPropertiesLoaded(DataContainerController& controller, ResultCallback callback) = 0;
};

/// Drives one configured container: makes its storage from the current definition (or the local store when that
/// back end is unavailable), loads its records into the registry (from an older definition when the current one
/// holds nothing), converts old values, sets aside stored data that cannot be read, and queues deletions.
class DataContainerController : public engine::Tracked, public std::enable_shared_from_this<DataContainerController> {
public:
    DataContainerController(DataContainerConfiguration configuration, std::optional<std::string> profileIdentifier,
                            std::shared_ptr<Properties> properties);

    void Initialize(ResultCallback callback);
    void Deinitialize();
    void IsProfileEmpty(const std::string& profileIdentifier, std::function<void(bool, bool)> callback);
    void ClearProfileData(const std::string& profileIdentifier, ResultCallback callback);
    void CanSave(ResultCallback callback);

    void SetPropertiesToDelete(const std::vector<PropertyDataPtr>& records);
    void ResetPropertiesToDelete(const std::vector<PropertyDataPtr>& records);
    /// Drops the container's records from the registry and deletes its stored data.
    void DeleteAllProperties(ResultCallback callback);
    /// Writes every record of the container; on success the queued deletions leave the registry.
    void SaveAllProperties(bool isImmediate, ResultCallback callback);
    void SaveProperties(const std::vector<PropertyDataPtr>& records, bool forceSynchronousSerialization,
                        ResultCallback callback);
    void SaveProperty(const PropertyDataPtr& record, bool isImmediate, PropertySaveCallback callback);
    /// Saves one property at once by key, bypassing batching.
    void SavePropertyByKey(const std::string& propertyKey, KeyResultCallback callback);
    /// The registry's records of this container that are not queued for deletion.
    PropertyMap GetContainerProperties() const;

    /// Takes the saving mode of a configuration that remote settings changed.
    void RefreshSavingMode(SavingMode mode) { configuration.savingMode = mode; }

    const std::string& Key() const { return configuration.key; }
    const DataContainerConfiguration& Configuration() const { return configuration; }
    std::shared_ptr<IDataProvider> DataProvider() const { return container ? container->Provider() : nullptr; }
    const std::shared_ptr<DataContainer>& Container() const { return container; }
    const std::optional<std::string>& ProfileIdentifier() const { return profileIdentifier; }
    /// Some of its stored data could not be read, since it was made; whether saves go on says `IsInitialized`.
    bool IsDataCorrupted() const { return isDataCorrupted; }
    /// What the first load found damaged, kept for telling the player once the menu is up.
    const std::vector<UnreadableDataPtr>& DamagedAtLoad() const { return damagedAtLoad; }
    bool IsInitialized() const;
    bool IsInitializing() const { return isInitializing; }
    bool IsFallbackProvider() const { return isFallbackProvider; }

    engine::Event<DataContainerController&> WillInitialize;
    engine::Event<DataContainerController&> InitializationSucceeded;
    engine::Event<DataContainerController&> InitializationFailed;
    engine::Event<const std::string&> DataFormatError;
    engine::Event<> WillCheckDataConflict;
    engine::Event<> DataConflictChecked;
    engine::Event<const std::string&, const ConflictingContainersMap&, const ConflictAction&, const ConflictAction&,
                  const ConflictAction&>
        DataConflict;
    /// (container key, the framework must restart, error text).
    engine::Event<const std::string&, bool, const std::string&> DataConflictResolutionFinished;

private:
    std::shared_ptr<DataContainer> MakeContainer(const DataContainerDefinition& definition) const;
    void CreateContainer();
    void LoadData(const DataOperationResult& initialization, ResultCallback callback);
    bool FindOlderData(PropertyMap& records);
    void SetProperties(const PropertyMap& records);
    void SetProperty(const std::string& key, PropertyDataPtr record);
    void Convert(PropertyData& record, const PropertyDefinition& definition);
    void EndInitialization(const DataOperationResult& result, const ResultCallback& callback);
    /// After a load that succeeded: listens to the container's updates and ends the initialization as it began.
    void FinishInitialization(const DataOperationResult& initialization, const ResultCallback& callback);
    /// The error line for one unreadable text: its entries and file, the records lost to the load, and its copy.
    std::string DescribeUnreadable(const UnreadableData& data, bool keptAside) const;
    void KeepNotices(const std::vector<UnreadableDataPtr>& damaged, bool keptAside);
    std::optional<std::string> SaveRefusal() const;
    /// Marks the container as holding what it could not read, which its saves then leave as it is.
    void HoldUnreadableData(const std::string& reason);
    void OnDataUpdated();
    void OnPropertyDataUpdated(const std::string& key);

    std::shared_ptr<DataContainer> container;
    std::shared_ptr<Properties> properties;
    std::vector<PropertyDataPtr> propertiesQueuedForDelete;
    std::vector<UnreadableDataPtr> damagedAtLoad;
    DataContainerConfiguration configuration;
    std::optional<std::string> profileIdentifier;
    bool isSettingProperties = false;
    bool isDataCorrupted = false;
    /// Unreadable data lies in the store that no copy holds: every save is refused, so that it stays as it was.
    bool holdsUnreadableData = false;
    bool isLoadingProperties = false;
    bool isInitializing = false;
    bool isFallbackProvider = false;
};

using ControllerPtr = std::shared_ptr<DataContainerController>;

class DataConflictController;

/// The data service's controllers by container key, in the order of configuration.
class DataContainerControllers : public engine::Tracked {
public:
    DataContainerControllers(std::shared_ptr<Properties> properties, DataConflictController& conflicts)
        : properties(std::move(properties)), conflicts(conflicts) {}

    void InitializeDataContainerControllers(const std::vector<DataContainerConfiguration>& configurations,
                                            const std::optional<std::string>& profileIdentifier);
    void InitializeDataContainerController(const DataContainerConfiguration& configuration,
                                           const std::optional<std::string>& profileIdentifier);
    void DeinitializeDataContainerControllers();

    /// Null for an unknown key.
    ControllerPtr Find(const std::string& key) const;
    const engine::OrderedMap<std::string, ControllerPtr>& Controllers() const { return controllers; }
    std::shared_ptr<IDataProvider> GetDataProvider(const std::string& key) const;
    bool IsContainerInitialized(const std::string& key) const;
    bool IsContainerInitializing(const std::string& key) const;
    bool IsContainerAvailable(const std::string& key) const;
    bool IsDataFormatCorrect(const std::string& key) const;

    void InitializeDataContainer(const std::string& key, ResultCallback callback);
    void DeinitializeDataContainer(const std::string& key, FlagCallback callback);
    void CanSave(const std::string& key, KeyResultCallback callback);
    void GetProfileState(const IProfile& profile, ProfileStateCallback callback);
    void GetProfileState(const IProfile& profile, const std::string& key, ProfileStateCallback callback);
    void CheckProfilesStatesSequential(std::vector<const IProfile*> profiles, ProfileStatesCallback callback);
    void ClearProfileData(const IProfile& profile, ResultCallback callback);
    void ClearProfileData(const IProfile& profile, const std::string& key, ResultCallback callback);
    void ClearAll(ResultCallback callback);
    void Clear(const std::string& key, ResultCallback callback);

    /// The containers whose saves will remove the records, in order of first appearance; none when some record
    /// lies in a container without controller, and nothing is queued then.
    std::optional<std::vector<std::string>>
    SetupContainersToDeleteProperties(const std::vector<PropertyDataPtr>& records);
    void ResetContainerPropertiesToDelete(const std::vector<PropertyDataPtr>& records);

    engine::Event<const std::string&> WillInitializeContainer;
    engine::Event<const std::string&> ContainerInitializationSucceeded;
    engine::Event<const std::string&> ContainerInitializationFailed;
    engine::Event<const std::string&> DataFormatError;

private:
    using Groups = engine::OrderedMap<std::string, std::vector<PropertyDataPtr>>;
    std::optional<Groups> GroupByContainer(const std::vector<PropertyDataPtr>& records) const;

    engine::OrderedMap<std::string, ControllerPtr> controllers;
    std::shared_ptr<Properties> properties;
    DataConflictController& conflicts;
};

/// Containers made outside a controller.
struct DataContainerUtility {
    /// A container of the configured kind for `key`, over `provider` instead of the provider its definition
    /// names; null, with an error, when the node "data" configures no such container or its formatter makes none.
    static std::shared_ptr<IReadonlyDataContainer> CreateAndSetupDataContainer(const std::string& key,
                                                                               std::shared_ptr<IDataProvider> provider);
};

} // namespace Velmoran::Data
