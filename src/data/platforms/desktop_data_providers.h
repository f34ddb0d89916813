#pragma once

#include "data/storage/dictionary_data_provider.h"
#include "engine/io/bytes.h"
#include "framework/config/config_node.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmoran::Data {

/// The settings under "SteamConfigNode".
class SteamConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "SteamConfigNode";
    static constexpr std::string_view DefaultFileName = "Steam Config Node";
    std::string Key() const override { return std::string(ConfigKey); }
    std::int32_t AppId() const { return appId; }

    std::int32_t appId = 480;
    std::int32_t demoAppId = 480;

    static void Describe(engine::TypeBuilder<SteamConfigNode>& type);
};

/// The console build's registration with its platform; this build has none.
struct GdkPlatformSettings {
    static constexpr std::string_view TitleId = "";
    static constexpr std::string_view ServiceConfigurationId = "";
    static constexpr std::string_view Sandbox = "";
};

/// The common shape of the desktop stores' save back ends. This build reaches no store: entries stay in memory, the
/// provider reports itself unavailable so that its container runs on the local store instead, and every persist
/// fails without writing.
class DesktopDataProvider : public KeysStoringDictionaryDataProvider {
public:
    bool IsAvailable() const override { return false; }
    void CanSave(ResultCallback callback) override { Report(callback, DataOperationResult(false)); }
    /// Empty for a missing key.
    std::string GetString(const std::string& key) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void PersistAll(ResultCallback callback) override { Report(callback, DataOperationResult(false)); }
    void PersistSelectedKeys(const std::vector<std::string>&, ResultCallback callback) override {
        PersistAll(std::move(callback));
    }
    void PersistKey(const std::string&, ResultCallback callback) override { PersistAll(std::move(callback)); }
    bool WriteDataSynchronous() { return false; }

    static void Describe(engine::TypeBuilder<DesktopDataProvider>& type);

protected:
    /// Where the entries live: the instance's own map or one that all instances of a store share.
    virtual TextMap& Data() = 0;

    std::uint64_t _totalQuota = 0;
    std::uint64_t _availableQuota = 0;
    std::int32_t _fileSize = 0;
};

class SteamRemoteStorageDataProvider : public DesktopDataProvider {
public:
    static constexpr std::string_view SaveFileName = "generalQuarnelSaveFile.dat";

    void ReadDataSynchronous() {}

    static void Describe(engine::TypeBuilder<SteamRemoteStorageDataProvider>& type);

protected:
    TextMap& Data() override { return data; }

private:
    TextMap data;
};

/// The entries of all Epic Games providers are one map.
class EpicGamesDataProvider : public DesktopDataProvider {
public:
    static constexpr std::string_view SaveFileName = "generalQuarnelSaveFile";

    static bool DataCached() { return shared != nullptr; }
    static void NewData() { shared = std::make_shared<TextMap>(); }
    static void CacheData();
    static void WriteDataCompleted() { savePending = false; }
    /// The entries in the stored binary form, as Base64.
    static std::string Serialize(const TextMap& entries);
    /// Empty for a text that holds no entries.
    static TextMap Deserialize(const std::string& base64);

    static void Describe(engine::TypeBuilder<EpicGamesDataProvider>& type);

protected:
    TextMap& Data() override;

private:
    static inline std::shared_ptr<TextMap> shared;
    static inline bool savePending = false;
};

/// The entries of all Xbox providers are one map.
class XboxDataProvider : public DesktopDataProvider {
public:
    static constexpr std::string_view _GameSaveContainerName = "generalQuarnelSaveFile";
    static constexpr std::string_view _GameSaveBlobName = "generalQuarnelSaveBlob";

    static bool DataCached() { return shared != nullptr; }
    static void NewData() { shared = std::make_shared<TextMap>(); }
    static void CacheData() { NewData(); }
    static void WriteDataCompleted() { savePending = false; }
    static engine::Bytes Serialize(const TextMap& entries);
    static TextMap Deserialize(engine::ByteSpan bytes);

    static void Describe(engine::TypeBuilder<XboxDataProvider>& type);

protected:
    TextMap& Data() override;

private:
    static inline std::shared_ptr<TextMap> shared;
    static inline bool savePending = false;
};

} // namespace Velmoran::Data
