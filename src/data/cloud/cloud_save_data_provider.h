#pragma once

#include "data/cloud/cloud_save_service.h"
#include "data/storage/dictionary_data_provider.h"
#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmoran::Data {

/// Where a cloud provider keeps the list of its keys in the cloud cache.
class IMetadataHandler {
public:
    virtual ~IMetadataHandler() = default;
    virtual bool IsMetadataAvailable() = 0;
    /// Empty when there is no list.
    virtual std::vector<std::string> LoadKeys() = 0;
    virtual void SaveKeys(const std::vector<std::string>& keys) = 0;
};

/// The list as a JSON array under "cloud_data_provider_keys".
class MetadataHandler : public IMetadataHandler {
public:
    static constexpr std::string_view MetadataKey = "cloud_data_provider_keys";

    explicit MetadataHandler(std::shared_ptr<ICloudSaveService> service) : service(std::move(service)) {}
    bool IsMetadataAvailable() override;
    std::vector<std::string> LoadKeys() override;
    void SaveKeys(const std::vector<std::string>& keys) override;

private:
    std::shared_ptr<ICloudSaveService> service;
};

/// The list in the form of the preference providers: the keys joined with ";" under "dict_formatter_meta_" and the
/// data identifier.
class LegacyMetadataHandler : public IMetadataHandler {
public:
    static constexpr std::string_view MetadataKey = "dict_formatter_meta_{0}";
    static constexpr char MetadataSeparator = ';';

    LegacyMetadataHandler(std::shared_ptr<ICloudSaveService> service, std::string dataIdentifier)
        : service(std::move(service)), dataIdentifier(std::move(dataIdentifier)) {}
    bool IsMetadataAvailable() override;
    std::vector<std::string> LoadKeys() override;
    void SaveKeys(const std::vector<std::string>& keys) override;

private:
    std::string Key() const;

    std::shared_ptr<ICloudSaveService> service;
    std::string dataIdentifier;
};

/// The settings under "clouddataprovider".
class CloudDataProviderConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "clouddataprovider";
    static constexpr std::string_view DefaultFileName = "Cloud Data Provider Config Node";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Keep the key list in the legacy form.
    bool useLegacyMetadataIfAvailable = false;

    static void Describe(engine::TypeBuilder<CloudDataProviderConfigNode>& type);
};

/// The back end of a container whose values live in the cloud: each entry goes into the cloud cache, which the cloud
/// save mirrors into its snapshot, and into the preferences store under "CloudBackup" + key, which serves while the
/// cloud is out of reach or lacks a value. The provider lists its keys both in the cloud and under "CloudBackup_keys",
/// and turns a conflict of the snapshot into the data service's conflict events.
///
/// It starts once the cloud save is ready or has failed; after a failure it works from the backup alone.
class CloudSaveDataProvider : public DictionaryDataProvider, public engine::Tracked {
public:
    static constexpr std::string_view MissingKeysID = "no_provider_keys";
    static constexpr std::string_view PreferencesPrefix = "CloudBackup";
    static constexpr std::string_view PreferencesKeys = "CloudBackup_keys";

    bool IsAvailable() const override { return true; }
    /// Waits for the cloud save to be ready or to have failed.
    void Initialize(ResultCallback callback) override;
    /// Profiles are not supported here.
    void IsProfileEmpty(const std::string& profileIdentifier, std::function<void(bool, bool)> callback) override;
    void DeleteProfileData(const std::string& profileIdentifier, ResultCallback callback) override;
    void CanSave(ResultCallback callback) override;

    std::vector<std::string> GetAllDataKeys() override;
    std::string GetString(const std::string& key) override;
    /// The backup's entry as the store's copy of the last save held it: the way back when the snapshot and the
    /// backup are both damaged.
    std::optional<std::string> GetLastGoodString(const std::string& key) override;
    void KeepNotice(const std::string& notice) override;
    /// The backup's entry; when the backup lost it, the copy of the last save's, if that held one.
    std::string BackupString(const std::string& preferencesKey);
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    /// Writes the preferences, off the frame, then commits the whole snapshot when the cloud is ready.
    void PersistAll(ResultCallback callback) override;
    void PersistSelectedKeys(const std::vector<std::string>& keys, ResultCallback callback) override;
    void PersistKey(const std::string& key, ResultCallback callback) override;
    std::string Location() const override { return "the cloud save"; }

    static std::string ToPreferencesKey(const std::string& key);
    static std::string SerializeKeys(const std::vector<std::string>& keys);
    /// Empty for a text that is no JSON list of texts.
    static std::vector<std::string> DeserializeKeys(const std::string& text);

    static void Describe(engine::TypeBuilder<CloudSaveDataProvider>& type);

private:
    void PersistInCloud(const ResultCallback& callback);
    void OnServiceReady();
    void OnSaveConflict(const std::shared_ptr<ICloudSaveConflictResolver>& resolver);
    void OnResolutionFinished(bool success);

    std::shared_ptr<ICloudSaveService> service;
    std::vector<std::string> providerKeys;
    std::unique_ptr<IMetadataHandler> metadataHandler;
    ResultCallback initializeCallback;
    bool waitingForService = false;
};

/// A read-only provider over one decoded version of the cloud snapshot, for a container that shows a conflict's
/// other version.
class DummyReadOnlyProvider : public DictionaryDataProvider {
public:
    DummyReadOnlyProvider() = default;
    explicit DummyReadOnlyProvider(CloudCache cache) : cache(std::move(cache)) {}

    bool IsAvailable() const override { return true; }
    void IsProfileEmpty(const std::string& profileIdentifier, std::function<void(bool, bool)> callback) override;
    void DeleteProfileData(const std::string& profileIdentifier, ResultCallback callback) override;
    void CanSave(ResultCallback callback) override;
    std::vector<std::string> GetAllDataKeys() override;
    std::string GetString(const std::string& key) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void PersistAll(ResultCallback callback) override;
    void PersistSelectedKeys(const std::vector<std::string>& keys, ResultCallback callback) override;
    void PersistKey(const std::string& key, ResultCallback callback) override;

    static void Describe(engine::TypeBuilder<DummyReadOnlyProvider>& type);

private:
    CloudCache cache;
};

} // namespace Velmoran::Data
