#pragma once

#include "data/configuration/data_config_node.h"
#include "data/controllers/data_container_controller.h"
#include "framework/core/service_interfaces.h"
#include "framework/util/semaphore.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::Data {

class SaveRequestBatcher;

/// Carries out every save: of all containers, of one, or of one property. A save runs at once unless its
/// container batches saves or is being saved, in which case the batcher holds it. Containers that properties moved
/// to or from are written first, the destinations before the sources.
class DataSaveController : public engine::Tracked {
public:
    DataSaveController(std::shared_ptr<Properties> properties, DataContainerControllers& controllers)
        : properties(std::move(properties)), controllers(controllers) {}
    ~DataSaveController() override;

    /// Makes a new batcher of the named class.
    void Initialize(std::optional<std::string> internalContainerKey, const std::string& batcherTypeName);
    /// Saves everything that the batcher holds, immediately.
    void Deinitialize();
    void ChangeConfiguration(const std::string& containerKey, const DataContainerConfigurationChange& change);

    /// Every container but the internal one; one combined result.
    void SaveAll(bool isImmediate, ResultCallback callback);
    /// Every container but the internal one, each serialized and handed to its store within this call, whether or
    /// not a save of it is under way or batched; one combined result.
    void SaveAllNow(ResultCallback callback);
    void SaveContainer(const std::string& key, bool isImmediate, KeyResultCallback callback);
    void SaveProperty(const std::string& propertyKey, bool isImmediate, KeyResultCallback callback);
    void SaveContainerExplicit(const ControllerPtr& controller, bool isImmediate, KeyResultCallback callback);
    void SavePropertiesExplicit(const std::vector<PropertyDataPtr>& records, bool isImmediate, ResultCallback callback);

    bool IsSavingContainer(const std::string& key) const;
    bool IsSavingProperty(const PropertyDataPtr& record) const;
    bool IsSavingPropertyInContainer(const std::string& key) const;
    SaveRequestBatcher* Batcher() const { return batcher.get(); }

    engine::Event<const std::string&> WillSaveContainer;
    engine::Event<const std::string&> SavingContainerSucceeded;
    engine::Event<const std::string&> SavingContainerFailed;
    engine::Event<const std::string&, const DataOperationResult&> SavingContainerFinished;
    engine::Event<const std::string&> WillSaveProperty;
    engine::Event<const std::string&> SavingPropertySucceeded;
    engine::Event<const std::string&> SavingPropertyFailed;
    engine::Event<const std::string&, const DataOperationResult&> SavingPropertyFinished;
    engine::Event<const std::string&> DataSaveError;

private:
    bool ShouldBatch(const DataContainerController& controller) const;
    void SavePropertyExplicit(const PropertyDataPtr& record, const ControllerPtr& controller, bool isImmediate,
                              KeyResultCallback callback);
    void PerformMovedPropertiesSave(bool isImmediate, ResultCallback callback);
    void SaveAllContainerProperties(const ControllerPtr& controller, bool isImmediate, KeyResultCallback callback);
    void SaveSequential(std::vector<std::string> keys, std::size_t next, bool isImmediate, ResultCallback callback);
    void SaveRecords(const std::vector<PropertyDataPtr>& records, bool isImmediate, ResultCallback callback);
    void PropertySignals(const std::string& key, const DataOperationResult& result);
    void SetContainerSaveStatus(const std::string& key, bool status);
    void SetPropertySaveStatus(const PropertyDataPtr& record, const std::string& containerKey, bool status);
    void CarryOutWaiting(const std::string& key, bool isImmediate);

    std::shared_ptr<Properties> properties;
    DataContainerControllers& controllers;
    std::shared_ptr<SaveRequestBatcher> batcher;
    std::map<std::string, Semaphore> containerSaveInfo;
    std::map<std::string, Semaphore> propertiesInContainerSave;
    std::map<const PropertyData*, Semaphore> propertiesSaveInfo;
    std::optional<std::string> internalContainerKey;
};

/// Holds save requests per container. A request of a container that batches opens a window of its batch length;
/// what arrives meanwhile joins, and when it closes the container is saved once for all of them. Requests that
/// meet a running save of their container wait until it reports. An immediate request closes the window at once.
class SaveRequestBatcher : public engine::Tracked {
public:
    SaveRequestBatcher() = default;
    ~SaveRequestBatcher() override = default;

    /// Called by the save controller right after making the batcher.
    void Attach(DataContainerControllers& containerControllers, DataSaveController& saveController);
    /// One batch record per container controller.
    void Initialize();
    /// Saves everything that waits, immediately.
    void Deinitialize();
    void ChangeContainerConfiguration(const std::string& key, const DataContainerConfigurationChange& change);

    void BatchContainerSave(const ControllerPtr& controller, KeyResultCallback callback);
    void BatchPropertySave(const PropertyDataPtr& record, KeyResultCallback callback);
    void SaveContainerImmediate(const ControllerPtr& controller, KeyResultCallback callback);
    void SavePropertyImmediate(const PropertyDataPtr& record, KeyResultCallback callback);
    void CancelBatchAndSave(const std::string& key);
    void SaveBatchedRequestsForContainer(const std::string& key, bool isImmediate);
    void SaveAllBatchedRequests();

    /// A window of one container.
    struct ContainerBatchInfo {
        virtual ~ContainerBatchInfo() = default;
        virtual void CancelBatch() { isBatchInProgress = false; }
        bool resolveAutomatically = false;
        float batchDuration = 0.0333f; ///< s
        bool isBatchInProgress = false;
    };

protected:
    /// Opens the window; when it closes on its own, `WindowClosed` carries out what waits.
    virtual void BeginBatch(const std::string& key, ContainerBatchInfo& batch) = 0;
    virtual std::unique_ptr<ContainerBatchInfo> CreateBatchInfo(const DataContainerConfiguration& configuration) = 0;
    void WindowClosed(const std::string& key);

private:
    void AddContainerRequest(const std::string& key, KeyResultCallback callback);
    void AddPropertyRequest(const PropertyDataPtr& record, KeyResultCallback callback);
    void OpenWindowIfAllowed(const std::string& key);
    void SaveContainerWithProperties(const std::string& key, bool isImmediate);

    DataContainerControllers* containerControllers = nullptr;
    DataSaveController* saveController = nullptr;
    std::map<std::string, std::unique_ptr<ContainerBatchInfo>> containerBatchInfos;
    engine::OrderedMap<std::string, std::vector<KeyResultCallback>> batchedSaveContainerCalls;
    std::vector<std::pair<PropertyDataPtr, std::vector<KeyResultCallback>>> batchedSavePropertyCalls;
};

/// Closes each window after a delayed call of the engine host, in real time.
class TaskSaveRequestBatcher : public SaveRequestBatcher {
public:
    static void Describe(engine::TypeBuilder<TaskSaveRequestBatcher>& type);

protected:
    void BeginBatch(const std::string& key, ContainerBatchInfo& batch) override;
    std::unique_ptr<ContainerBatchInfo> CreateBatchInfo(const DataContainerConfiguration& configuration) override;
};

/// Closes each window from a routine on the engine host that waits real seconds.
class RoutineSaveRequestBatcher : public SaveRequestBatcher {
public:
    static void Describe(engine::TypeBuilder<RoutineSaveRequestBatcher>& type);

protected:
    void BeginBatch(const std::string& key, ContainerBatchInfo& batch) override;
    std::unique_ptr<ContainerBatchInfo> CreateBatchInfo(const DataContainerConfiguration& configuration) override;
};

/// Saves containers on pause and quit (`Minimal` and `Aggresive`), there waiting for the disk, and each property of
/// an `Aggresive` container when it is created and whenever it changes. Every save it starts is immediate.
class AutomaticSaveController : public engine::Tracked {
public:
    AutomaticSaveController(std::shared_ptr<Properties> properties, DataContainerControllers& controllers,
                            DataSaveController& saveController)
        : properties(std::move(properties)), controllers(controllers), saveController(saveController) {}

    void Initialize() { AttachSaveEvents(); }
    void Deinitialize() { DetachSaveEvents(); }
    /// Re-attaches when the saving modes changed.
    void UpdateConfigSettings();
    /// Stops the per-property saves of those records that lie in an aggressive container.
    void DetachPropertiesEvents(const PropertyMap& records);

private:
    void AttachSaveEvents();
    void DetachSaveEvents();
    void OnPause(bool paused);
    void OnQuit();
    void SaveMinimal();
    /// The same, on the disk when it returns.
    void SaveMinimalToDisk();
    void OnPropertyCreated(const PropertyDataPtr& record);
    void OnPropertyRemoved(const PropertyDataPtr& record);
    void OnPropertyUpdated(PropertyData& record);

    std::shared_ptr<Properties> properties;
    DataContainerControllers& controllers;
    DataSaveController& saveController;
    std::vector<ControllerPtr> minimalDataContainerControllers;
    engine::OrderedMap<std::string, ControllerPtr> aggressiveDataContainerControllers;
    std::shared_ptr<IEngineHostService> host;
};

} // namespace Velmoran::Data
