#pragma once

#include "data/cloud/cloud_save_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane::platform {
class ISavedGames;
class ISnapshotConflictResolver;
struct SnapshotMetadata;
enum class SavedGameStatus;
} // namespace holdvane::platform

namespace Velmoran::Data {

enum class AndroidCloudSaveConflictResult { Remote = 0, Local = 1, Error = 2 };

/// One conflict of the snapshot as the saved games reported it; choosing a version hands it back to them.
class AndroidCloudSaveConflictResolver : public ICloudSaveConflictResolver {
public:
    using Metadata = std::shared_ptr<holdvane::platform::SnapshotMetadata>;

    AndroidCloudSaveConflictResolver(std::shared_ptr<holdvane::platform::ISnapshotConflictResolver> handle,
                                     Metadata remoteMetadata, std::optional<engine::Bytes> remoteBytes,
                                     Metadata localMetadata, std::optional<engine::Bytes> localBytes,
                                     std::function<void(AndroidCloudSaveConflictResult)> resolved);

    const std::optional<CloudCache>& RemoteSnapshot() override;
    const std::optional<CloudCache>& LocalSnapshot() override;
    void UseRemote(std::function<void(bool)> callback) override;
    void UseLocal(std::function<void(bool)> callback) override;
    engine::Task<bool> UseRemoteAsync() override;
    engine::Task<bool> UseLocalAsync() override;
    /// A version was handed back, whether or not the saved games took it.
    bool IsAnswered() const { return answered; }

private:
    bool ResolveInternal(AndroidCloudSaveConflictResult result, const std::function<void(bool)>& callback);

    std::shared_ptr<holdvane::platform::ISnapshotConflictResolver> handle;
    Metadata remoteMetadata, localMetadata;
    std::optional<engine::Bytes> remoteBytes, localBytes;
    std::optional<std::optional<CloudCache>> remote, local; ///< outer: decoded yet
    std::function<void(AndroidCloudSaveConflictResult)> resolved;
    bool answered = false;
};

/// The cloud save over the player's saved games: after the games service's sign-in it opens the snapshot named by
/// `CloudSaveUtility::GetSaveProfile`, reads it into the cache and is ready; every synchronisation commits the whole
/// cache. A sign-in, open or read that fails leaves it not ready and reports `InitializationFailed`, so that whoever
/// waits learns that the cloud stays out of reach in this run; the snapshot is then never written over.
///
/// Saves run one at a time; those that arrive while one commits share the next commit, which takes the cache as it
/// is by then.
class AndroidCloudSaveService : public AsyncCoreService, public ICloudSaveService {
public:
    AndroidCloudSaveService();

    bool IsReady() const override { return isReady; }
    bool InitFailed() const override { return initFailed; }
    bool IsCloudAvailable() const override { return isInitialized; }
    /// The conflicts met so far that nobody has answered yet, the oldest first, whoever heard of them.
    std::vector<std::shared_ptr<ICloudSaveConflictResolver>> UnresolvedConflicts();

    void SetBytes(const std::string& key, engine::Bytes value) override;
    void SetString(const std::string& key, std::string value) override;
    void SetInt(const std::string& key, std::int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    engine::Bytes GetBytes(const std::string& key) override;
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    std::vector<std::string> GetAllKeys() override;
    engine::Task<bool> Synchronize() override;
    void Clear() override;
    void RemoveKey(const std::string& key) override;

    /// The bytes that a save would commit now.
    engine::Bytes PrepareDataToSave() const;
    /// False, with a warning, while not ready.
    engine::Task<bool> SaveAsync();
    /// Not called while not ready.
    void Save(std::function<void(bool)> callback);

    const std::optional<CloudCache>& Cache() const { return cache; }

    static void Describe(engine::TypeBuilder<AndroidCloudSaveService>& type);

protected:
    void OnInitialize(std::function<void(bool)> done) override;
    void OnDeinitialize(std::function<void()> done) override;

private:
    using Metadata = std::shared_ptr<holdvane::platform::SnapshotMetadata>;

    engine::Task<> InitializeInternal();
    engine::Task<bool> GetSavedGamesClient();
    engine::Task<> FetchStateInternal();
    engine::Task<bool> OpenInternal(bool readData);
    engine::Task<> OnOpened(engine::TaskSource<bool> token, bool readData, holdvane::platform::SavedGameStatus status,
                            Metadata metadata);
    engine::Task<bool> ReadDataInternal();
    void OnDataLoaded(const engine::TaskSource<bool>& token, holdvane::platform::SavedGameStatus status,
                      const std::optional<engine::Bytes>& bytes);
    void OnSavedGameWritten(const engine::TaskSource<bool>& token, holdvane::platform::SavedGameStatus status);
    engine::Task<bool> SaveInternal();
    engine::Task<> RunSaves();
    engine::Task<bool> CommitOnce();
    void OnConflict(std::shared_ptr<holdvane::platform::ISnapshotConflictResolver> handle, Metadata remoteMetadata,
                    std::optional<engine::Bytes> remoteBytes, Metadata localMetadata,
                    std::optional<engine::Bytes> localBytes);
    void OnConflictResolved(AndroidCloudSaveConflictResult result);
    void OnLogInSuccessful();
    void OnLogInFailed();
    /// Not ready for good in this run, as after a failed sign-in.
    void ReportFailure();

    template <class T>
    void SetValue(const std::string& key, T value);
    template <class T>
    bool TryGetValue(const std::string& key, T& value);

    bool isReady = false;
    bool initFailed = false;
    bool isInitialized = false;
    std::function<void(bool)> reportInitialization;
    holdvane::platform::ISavedGames* client = nullptr;
    Metadata metadata;
    std::optional<CloudCache> cache;
    /// Whether the last read of the snapshot gave a cache.
    bool lastReadUsable = false;
    /// The sign-in that start-up waits for; the other requests each complete their own.
    std::optional<engine::TaskSource<bool>> loginToken;
    bool saving = false;
    std::vector<engine::TaskSource<bool>> saveWaiters;
    std::vector<std::shared_ptr<AndroidCloudSaveConflictResolver>> conflicts;
};

} // namespace Velmoran::Data
