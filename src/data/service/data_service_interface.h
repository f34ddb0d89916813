#pragma once

#include "data/properties/properties.h"
#include "data/service/data_operation_result.h"
#include "framework/core/core_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Data {
class IDataProvider;
class IReadonlyDataContainer;
class IDataConflict;
class IDataConflictResolutionStatus;

/// A configured profile as callers see it.
class IProfile {
public:
    virtual ~IProfile() = default;
    virtual const std::string& Key() const = 0;
    virtual const std::string& UniqueIdentifier() const = 0;
};

/// Whether a profile holds stored data.
struct ProfileState {
    std::string Key;
    bool IsEmpty = false;
};

using ProfileStateCallback = std::function<void(bool success, const ProfileState&)>;
using ProfileStatesCallback = std::function<void(bool success, const std::vector<ProfileState>&)>;
/// (container key, current, alternative, use current, use alternative).
using DataConflictDelegate = std::function<void(const std::string&, const std::shared_ptr<IReadonlyDataContainer>&,
                                                const std::shared_ptr<IReadonlyDataContainer>&,
                                                const std::function<void()>&, const std::function<void()>&)>;
} // namespace Velmoran::Data

namespace Velmoran {

/// The one door to the player's persistent values. A value is an observable property by key, kept in one named
/// container (local, cloud, internal or another configured one). Reading and creating properties work at any time;
/// saves, deletes and container work are refused until the service has started. Every callback may be empty and
/// runs on the main thread, at once for the failures the service finds itself, else when the work completes.
class IDataService : public virtual IAsyncCoreService {
public:
    using ContainerKey = Data::ContainerKey;

    // The typed forms fix the value type on first request; a later request of another type gets null.

    template <class T>
    std::shared_ptr<SmartProperty<T>> GetProperty(const std::string& key) {
        return Registry().GetProperty<T>(key);
    }
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetProperty(const std::string& key, const ContainerKey& container) {
        return Registry().GetProperty<T>(key, container);
    }
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetProperty(const std::string& key, T defaultValue) {
        return Registry().GetProperty<T>(key, std::move(defaultValue));
    }
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetProperty(const std::string& key, T defaultValue, const ContainerKey& container,
                                                  const std::string& tag = {}) {
        return Registry().GetProperty<T>(key, std::move(defaultValue), container, tag);
    }
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetTemporaryProperty(const std::string& key, T defaultValue = T{}) {
        return Registry().GetTemporaryProperty<T>(key, std::move(defaultValue));
    }
    template <class T>
    void SetPropertyValue(const std::string& key, T value, const ContainerKey& container) {
        if (auto property = GetProperty<T>(key, container))
            property->SetValue(std::move(value));
    }
    /// The value type named at run time.
    std::shared_ptr<ISmartProperty> GetProperty(const std::string& key, const engine::TypeInfo& valueType,
                                                const engine::Boxed& defaultValue, const ContainerKey& container,
                                                const std::string& tag = {}) {
        return Registry().GetProperty(key, valueType, defaultValue, container, tag);
    }
    engine::OrderedMap<std::string, std::shared_ptr<ISmartProperty>> GetProperties(const std::string& containerKey) {
        return Registry().GetProperties(containerKey);
    }
    bool ContainsPropertyKey(const std::string& key) { return Registry().ContainsPropertyKey(key); }
    const engine::TypeInfo* GetPropertyType(const std::string& key) { return Registry().GetPropertyType(key); }
    const engine::TypeInfo* GetPropertyValueType(const std::string& key) {
        return Registry().GetPropertyValueType(key);
    }
    /// Drops the record from the registry only; true when it was there.
    virtual bool RemoveProperty(const std::string& key) = 0;

    /// Null when the current identifier names no profile.
    virtual std::optional<std::string> CurrentProfileKey() const = 0;
    virtual std::string DefaultContainerKey() const = 0;
    virtual std::string DefaultLocalContainerKey() const = 0;
    /// Empty when the configuration names no cloud container.
    virtual std::string DefaultCloudContainerKey() const = 0;
    /// Where the player's progress lives: the default cloud container, or the default container when the
    /// configuration names no cloud container or it does not exist.
    ContainerKey CloudOrDefaultContainer() const {
        std::string cloud = DefaultCloudContainerKey();
        return ContainerKey(!cloud.empty() && HasContainer(cloud) ? std::move(cloud) : DefaultContainerKey());
    }
    virtual std::optional<std::string> InternalContainerKey() const = 0;
    virtual bool IsResolvingConflict() const = 0;

    virtual bool IsContainerInitialized(const std::string& containerKey) const = 0;
    virtual bool IsContainerInitializing(const std::string& containerKey) const = 0;
    virtual void InitializeDataContainer(const std::string& containerKey, Data::ResultCallback callback = {}) = 0;
    virtual void DeinitializeDataContainer(const std::string& containerKey, Data::FlagCallback callback = {}) = 0;
    /// A controller exists for the key and it did not fall back to the local store.
    virtual bool IsContainerAvailable(const std::string& containerKey) const = 0;
    bool IsPersistanceSupported(const std::string& containerKey) const { return IsContainerAvailable(containerKey); }
    /// Some configured container has the key.
    virtual bool HasContainer(const std::string& containerKey) const = 0;
    virtual void CanSave(const std::string& containerKey, Data::KeyResultCallback callback) = 0;
    /// False only for a container whose stored data could not be read.
    virtual bool IsDataFormatCorrect(const std::string& containerKey) const = 0;

    /// What the loads of this run found damaged in the stored data, for telling the player.
    struct DamagedData {
        /// Records taken back from the copy of the last save, in place of their damaged texts.
        std::vector<std::string> restored;
        /// Records that are lost; `unknownLost` when a damaged text that no copy replaced took records unnamed.
        std::vector<std::string> lost;
        bool unknownLost = false;
        /// Whether every damaged text is kept in a file of its own.
        bool keptAside = true;

        bool Empty() const { return restored.empty() && lost.empty() && !unknownLost; }
    };
    virtual DamagedData Damaged() const = 0;
    /// The lines that a container's damage leaves in the store's notices for the player (kept until he was told):
    /// a record that is lost (its key follows the prefix), records lost unnamed, records taken from the copy of the
    /// last save, the damaged part kept aside.
    static constexpr std::string_view NoticeLostPrefix = "lost: ";
    static constexpr std::string_view NoticeUnknownLost = "lost unnamed";
    static constexpr std::string_view NoticePartRestored = "part restored";
    static constexpr std::string_view NoticePartKept = "part kept";
    /// Entries that the file no longer held came back from the copy of the last save.
    static constexpr std::string_view NoticePartMissing = "part missing";

    /// Deletes from its container and saves that container.
    virtual void DeletePropertyAndSave(const std::string& key, Data::ResultCallback callback = {},
                                       bool immediate = false) = 0;
    virtual void DeletePropertiesAndSave(const std::vector<std::string>& keys, Data::ResultCallback callback = {},
                                         bool immediate = false) = 0;
    void DeleteProperty(const std::string& key, Data::ResultCallback callback = {}) {
        DeletePropertyAndSave(key, std::move(callback));
    }
    void DeleteProperties(const std::vector<std::string>& keys, Data::ResultCallback callback = {}) {
        DeletePropertiesAndSave(keys, std::move(callback));
    }
    void DeletePropertyAndSaveImmediately(const std::string& key, Data::ResultCallback callback = {}) {
        DeletePropertyAndSave(key, std::move(callback), true);
    }
    void DeletePropertiesAndSaveImmediately(const std::vector<std::string>& keys, Data::ResultCallback callback = {}) {
        DeletePropertiesAndSave(keys, std::move(callback), true);
    }
    /// Drops the records only; later saves of their containers leave them out.
    void DeletePropertyWithoutSave(const std::string& key) { RemoveProperty(key); }
    void DeletePropertiesWithoutSave(const std::vector<std::string>& keys) {
        for (const std::string& key : keys)
            RemoveProperty(key);
    }

    /// Every container but the internal one.
    virtual void SaveAll(Data::ResultCallback callback = {}, bool immediate = false) = 0;
    /// Makes the changes that `changes` makes, in whichever containers, reach the disk together or not at all, as a
    /// reward paid and the record that it was paid must: while it runs nothing is flushed, and then every container
    /// but the internal one is saved at once, all of it in one write of the preferences store. `changes` runs even
    /// when the service cannot save, and `callback` then hears the failure.
    virtual void SaveTogether(const std::function<void()>& changes, Data::ResultCallback callback = {}) = 0;
    virtual void Save(const std::string& containerKey, Data::KeyResultCallback callback = {},
                      bool immediate = false) = 0;
    virtual void SaveProperty(const std::string& propertyKey, Data::KeyResultCallback callback = {},
                              bool immediate = false) = 0;
    void SaveAllImmediately(Data::ResultCallback callback = {}) { SaveAll(std::move(callback), true); }
    void SaveImmediately(const std::string& containerKey, Data::KeyResultCallback callback = {}) {
        Save(containerKey, std::move(callback), true);
    }
    void SavePropertyImmediately(const std::string& propertyKey, Data::KeyResultCallback callback = {}) {
        SaveProperty(propertyKey, std::move(callback), true);
    }
    /// Moves every property of one container to another and saves the target.
    virtual void MoveProperties(const std::string& source, const std::string& target,
                                Data::ResultCallback callback = {}) = 0;

    virtual void SwitchProfile(const std::string& profileKey) = 0;
    virtual void GetProfileState(const std::string& profileKey, Data::ProfileStateCallback callback) = 0;
    virtual void GetProfileState(const std::string& profileKey, const std::string& containerKey,
                                 Data::ProfileStateCallback callback) = 0;
    virtual void GetProfilesStates(Data::ProfileStatesCallback callback) = 0;
    virtual void ClearProfileData(const std::string& profileKey, Data::ResultCallback callback = {}) = 0;
    virtual void ClearProfileData(const std::string& profileKey, const std::string& containerKey,
                                  Data::ResultCallback callback) = 0;
    virtual std::vector<std::string> GetProfilesKeys() const = 0;
    virtual const Data::IProfile* GetProfile(const std::string& profileKey) const = 0;
    virtual std::vector<const Data::IProfile*> GetProfiles() const = 0;

    /// Deletes the stored data of every container, or of one; refused while the configuration forbids it.
    virtual void ClearAll(Data::ResultCallback callback = {}) = 0;
    virtual void Clear(const std::string& containerKey, Data::ResultCallback callback = {}) = 0;
    /// Clears, then restarts the framework; `callback` gets the clear's outcome.
    virtual void ClearAllAndReinitialize(Data::FlagCallback callback = {}) = 0;
    virtual void ClearAndReinitialize(const std::string& containerKey, Data::FlagCallback callback = {}) = 0;
    /// The same without a callback; the application goes on running.
    void ClearAllAndQuit() { ClearAllAndReinitialize(); }
    void ClearAndQuit(const std::string& containerKey) { ClearAndReinitialize(containerKey); }

    /// The provider of a container's controller; null for an unknown key.
    virtual std::shared_ptr<Data::IDataProvider> GetDataProvider(const std::string& containerKey) const = 0;

    engine::Event<const std::string&> WillInitializeContainer;
    engine::Event<const std::string&> ContainerInitializationSucceeded;
    engine::Event<const std::string&> ContainerInitializationFailed;
    /// Stored data of the container could not be read.
    engine::Event<const std::string&> DataFormatError;
    engine::Event<const std::string&> WillSaveContainer;
    engine::Event<const std::string&> SavingContainerSucceeded;
    engine::Event<const std::string&> SavingContainerFailed;
    engine::Event<const std::string&, const Data::DataOperationResult&> SavingContainerFinished;
    engine::Event<const std::string&> PropertyCreated;
    engine::Event<const std::string&> PropertyRemoved;
    engine::Event<const std::string&> PropertyDeleted;
    engine::Event<const std::string&> WillSaveProperty;
    engine::Event<const std::string&> SavingPropertySucceeded;
    engine::Event<const std::string&> SavingPropertyFailed;
    engine::Event<const std::string&, const Data::DataOperationResult&> SavingPropertyFinished;
    /// A text naming the container or property and the result's code and details.
    engine::Event<const std::string&> DataSaveError;
    engine::Event<const std::shared_ptr<Data::IDataConflict>&> DataConflict;
    engine::Event<const std::shared_ptr<Data::IDataConflictResolutionStatus>&> DataConflictResolutionFinished;
    engine::Event<const std::string&, const std::shared_ptr<Data::IReadonlyDataContainer>&,
                  const std::shared_ptr<Data::IReadonlyDataContainer>&, const std::function<void()>&,
                  const std::function<void()>&>
        DataConflictLegacy;

protected:
    virtual Data::Properties& Registry() = 0;
};

} // namespace Velmoran
