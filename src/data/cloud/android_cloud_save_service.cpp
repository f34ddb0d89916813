/*
 * Keeps a key-value cache in memory and stores it as one saved-game snapshot through Google Play
 * Games. Initialization signs in, fetches, opens and reads in that order, and only a usable read
 * sets isReady, without which saves and key access are refused. Setters change the cache alone; a
 * save compresses all of it and commits it, and a single loop serves overlapping requests.
 * Platform callbacks complete TaskSource tokens that the coroutines await. Conflicting snapshots
 * are handed to subscribers as resolvers, which pass the chosen side back to the platform.
 */
#include "data/cloud/android_cloud_save_service.h"

#include "data/cloud/cloud_save_utility.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "platform/games_platform.h"
#include "platform/saved_games.h"
#include "services/gameservices/game_services_service.h"

#include <stdexcept>

namespace Velmoran::Data {

using holdvane::platform::SavedGameStatus;

namespace {

constexpr std::string_view Name = "AndroidCloudSaveService";

// Separates the types for which TryGetValue treats a stored null as an error from those for which
// null reads as an empty value.
template <class T>
constexpr bool isNumber = std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>;

} // namespace

// Conflict resolver

AndroidCloudSaveConflictResolver::AndroidCloudSaveConflictResolver(
    std::shared_ptr<holdvane::platform::ISnapshotConflictResolver> handle, Metadata remoteMetadata,
    std::optional<engine::Bytes> remoteBytes, Metadata localMetadata, std::optional<engine::Bytes> localBytes,
    std::function<void(AndroidCloudSaveConflictResult)> resolved)
    : handle(std::move(handle)), remoteMetadata(std::move(remoteMetadata)), localMetadata(std::move(localMetadata)),
      remoteBytes(std::move(remoteBytes)), localBytes(std::move(localBytes)), resolved(std::move(resolved)) {}

// Decodes on first request and keeps the outcome. The outer optional says whether decoding was
// tried, the inner one whether it gave a cache, so missing or unreadable bytes are not decoded
// again on the next call.
const std::optional<CloudCache>& AndroidCloudSaveConflictResolver::RemoteSnapshot() {
    if (!remote)
        remote.emplace(remoteBytes ? CloudSaveUtility::ParseCompressedCloudData(*remoteBytes) : std::nullopt);
    return *remote;
}

// Works as RemoteSnapshot does, on the local bytes; asking for one side does not decode the other.
const std::optional<CloudCache>& AndroidCloudSaveConflictResolver::LocalSnapshot() {
    if (!local)
        local.emplace(localBytes ? CloudSaveUtility::ParseCompressedCloudData(*localBytes) : std::nullopt);
    return *local;
}

// The callback has already run when this returns, since ResolveInternal calls it directly.
void AndroidCloudSaveConflictResolver::UseRemote(std::function<void(bool)> callback) {
    ResolveInternal(AndroidCloudSaveConflictResult::Remote, callback);
}

void AndroidCloudSaveConflictResolver::UseLocal(std::function<void(bool)> callback) {
    ResolveInternal(AndroidCloudSaveConflictResult::Local, callback);
}

// The returned task is already complete; the task form only lets callers await the answer.
engine::Task<bool> AndroidCloudSaveConflictResolver::UseRemoteAsync() {
    const engine::TaskSource<bool> done;
    done.Succeed(ResolveInternal(AndroidCloudSaveConflictResult::Remote, {}));
    return done.GetTask();
}

engine::Task<bool> AndroidCloudSaveConflictResolver::UseLocalAsync() {
    const engine::TaskSource<bool> done;
    done.Succeed(ResolveInternal(AndroidCloudSaveConflictResult::Local, {}));
    return done.GetTask();
}

// Sends the metadata and bytes of the chosen side to the platform handle, then tells the service
// through resolved and after it the caller through callback. Both are optional.
bool AndroidCloudSaveConflictResolver::ResolveInternal(AndroidCloudSaveConflictResult result,
                                                       const std::function<void(bool)>& callback) {
    Metadata chosen;
    std::optional<engine::Bytes> bytes;
    if (result == AndroidCloudSaveConflictResult::Remote) {
        chosen = remoteMetadata;
        bytes = remoteBytes;
    } else if (result == AndroidCloudSaveConflictResult::Local) {
        chosen = localMetadata;
        bytes = localBytes;
    } else {
        // A result that names neither side goes out with default metadata and a buffer that is
        // present but empty.
        bytes = engine::Bytes{};
    }
    // Set before the call, so the conflict counts as answered even when Resolve throws.
    answered = true;
    try {
        // Only a rejected argument is turned into an Error result; other exceptions reach the
        // caller.
        handle->Resolve(chosen, bytes);
    } catch (const std::invalid_argument&) {
        if (resolved)
            resolved(AndroidCloudSaveConflictResult::Error);
        if (callback)
            callback(false);
        return false;
    }
    if (resolved)
        resolved(result);
    if (callback)
        callback(true);
    return true;
}

// Service

AndroidCloudSaveService::AndroidCloudSaveService() = default;

void AndroidCloudSaveService::OnInitialize(std::function<void(bool)> done) {
    // Kept as a member because the coroutine reports through it long after this method has
    // returned. It can be called more than once: true when the service may go on, then false if a
    // later step fails.
    reportInitialization = std::move(done);
    InitializeInternal();
}

void AndroidCloudSaveService::OnDeinitialize(std::function<void()> done) {
    isInitialized = false;
    Log::Info("AndroidCloudSaveService deinitialized.");
    done();
}

// Reports progress through reportInitialization. Being initialized and being ready are separate
// states: the first lets the other services continue, the second means the cache holds usable
// data.
engine::Task<> AndroidCloudSaveService::InitializeInternal() {
    try {
        std::shared_ptr<holdvane::GameServicesConfigNode> node;
        if (Core::Config)
            node = Core::Config->GetConfigNode<holdvane::GameServicesConfigNode>(
                holdvane::GameServicesConfigNode::ConfigKey);
        if (node && node->manualAuthentication) {
            // The facade goes on while this waits for the player to sign in.
            isInitialized = true;
            reportInitialization(true);
        }
        const engine::Task<bool> signIn = GetSavedGamesClient();
        co_await signIn;
        if (!signIn.Result()) {
            initFailed = true;
            Log::Error("Google Play Games login failed, cannot connect to cloud services.");
            reportInitialization(false);
            co_return;
        }
        // The outcome of the fetch is only logged. Whether the snapshot can be used is decided by
        // the open below.
        const engine::Task<> fetch = FetchStateInternal();
        co_await fetch;
        // Reported before the snapshot is opened, so isInitialized can be true while isReady is
        // still false.
        if (!isInitialized) {
            isInitialized = true;
            reportInitialization(true);
        }
        const engine::Task<bool> open = OpenInternal(true);
        co_await open;
        // The open result alone is not enough, because it stays true when the read fails; OnOpened
        // leaves the read's outcome in lastReadUsable. If any of the three is missing, isReady
        // stays false and saves are refused, so a snapshot that could not be read is not
        // overwritten with an empty cache.
        if (open.Result() && lastReadUsable && cache) {
            // Set before the event, so that handlers of Ready can use the keys at once.
            isReady = true;
            Ready.Raise();
            co_return;
        }
        ReportFailure();
    } catch (const engine::TaskCancelled&) {
        // Cancellation is passed on instead of being reported as a failed initialization.
        throw;
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} :: {1} :: Initialization failed. {2}.", Name, "Initialize", error.what());
        ReportFailure();
    }
}

void AndroidCloudSaveService::ReportFailure() {
    initFailed = true;
    Log::ErrorFormat("{0} :: {1} :: The snapshot could not be read; the cloud save stays unavailable.", Name,
                     "Initialize");
    reportInitialization(false);
}

// Answers whether the player is signed in, waiting for the login event if neither outcome is known
// yet. The client is stored on the side in every case but a missing games service.
engine::Task<bool> AndroidCloudSaveService::GetSavedGamesClient() {
    const auto games = Core::GetService<holdvane::IGameServicesService>();
    const auto takeClient = [this] {
        auto* platform = holdvane::platform::IGamesPlatform::Instance();
        // Without a platform the client becomes null. A successful login then still ends in
        // ReportFailure, because OpenInternal returns false without a client.
        client = platform ? &platform->SavedGames() : nullptr;
    };
    if (games && games->IsLoggedIn()) {
        takeClient();
        co_return true;
    }
    if (!games) {
        Log::ErrorFormat("{0} :: {1} :: There is no games service to sign in with.", Name, "GetSavedGamesClient");
        co_return false;
    }
    // With manual authentication isInitialized is already true here, so an earlier failure is not
    // final and the code below waits for the next attempt.
    if (games->HasLogInFailed() && !isInitialized) {
        // Its answer came before this service started: no event would follow.
        takeClient();
        co_return false;
    }
    // One token stands for both events; whichever comes first completes it.
    loginToken.emplace();
    games->LogInFailed.Add(this, &AndroidCloudSaveService::OnLogInFailed);
    games->LogInSuccessful.Add(this, &AndroidCloudSaveService::OnLogInSuccessful);
    Log::Info("AndroidCloudSaveService :: GetSavedGamesClient :: Waiting for Game Services login.");
    const engine::Task<bool> signedIn = loginToken->GetTask();
    co_await signedIn;
    takeClient();
    games->LogInFailed.Remove(this, &AndroidCloudSaveService::OnLogInFailed);
    games->LogInSuccessful.Remove(this, &AndroidCloudSaveService::OnLogInSuccessful);
    co_return signedIn.Result();
}

void AndroidCloudSaveService::OnLogInSuccessful() {
    // The exchange empties the member before completing the token, so a further login event finds
    // nothing to complete and code resumed by it sees no pending login.
    if (loginToken)
        std::exchange(loginToken, std::nullopt)->Succeed(true);
}

// A failed login also completes the token with Succeed, carrying false: the waiting coroutine gets
// an ordinary answer, not an exception.
void AndroidCloudSaveService::OnLogInFailed() {
    if (loginToken)
        std::exchange(loginToken, std::nullopt)->Succeed(false);
}

engine::Task<> AndroidCloudSaveService::FetchStateInternal() {
    if (!client)
        co_return;
    const engine::TaskSource<bool> token;
    // The callback captures only the token, not the service, so it does not depend on the service
    // still existing.
    client->FetchAll([token](SavedGameStatus status, auto) {
        Log::InfoFormat("{0} :: {1} :: {2}.", Name, "OnFetchedStates", holdvane::platform::NameOf(status));
        if (status != SavedGameStatus::Success)
            Log::ErrorFormat("{0} :: {1} :: Cannot fetch save states. Reason: {2}.", Name, "OnFetchedStates",
                             holdvane::platform::NameOf(status));
        token.Succeed(status == SavedGameStatus::Success);
    });
    const engine::Task<bool> fetched = token.GetTask();
    co_await fetched;
}

// Opens the snapshot of the current save profile. readData is true at initialization, when the
// stored content should fill the cache, and false when a save reopens the snapshot: reading then
// would replace unsaved changes with the older stored data.
engine::Task<bool> AndroidCloudSaveService::OpenInternal(bool readData) {
    const engine::TaskSource<bool> token;
    const std::string name = CloudSaveUtility::GetSaveProfile();
    Log::Info("AndroidCloudSaveService :: OpenInternal :: Opening " + name + " save state.");
    if (!client)
        co_return false;
    // The platform answers later, so the callbacks hold a Ref and test it before touching the
    // service.
    engine::Ref<AndroidCloudSaveService> self(this);
    // Only the second callback leads to the token being completed. During a conflict the await
    // therefore lasts until the platform reports the status of the open.
    client->Open(
        name,
        [self](std::shared_ptr<holdvane::platform::ISnapshotConflictResolver> handle, Metadata remoteMetadata,
               std::optional<engine::Bytes> remoteBytes, Metadata localMetadata,
               std::optional<engine::Bytes> localBytes) {
            if (self)
                self->OnConflict(std::move(handle), std::move(remoteMetadata), std::move(remoteBytes),
                                 std::move(localMetadata), std::move(localBytes));
        },
        [self, token, readData](SavedGameStatus status, Metadata opened) {
            if (self)
                self->OnOpened(token, readData, status, std::move(opened));
        });
    const engine::Task<bool> opened = token.GetTask();
    co_await opened;
    co_return opened.Result();
}

// The token is taken by value because this is a coroutine: a reference to the callback's copy
// could dangle once the first co_await has suspended.
engine::Task<> AndroidCloudSaveService::OnOpened(engine::TaskSource<bool> token, bool readData, SavedGameStatus status,
                                                 Metadata opened) {
    Log::InfoFormat("{0} :: {1} :: {2}.", Name, "OnOpened", holdvane::platform::NameOf(status));
    if (status != SavedGameStatus::Success) {
        Log::ErrorFormat("{0} :: {1} :: Failed to load saved state. Reason: {2}.", Name, "OnOpened",
                         holdvane::platform::NameOf(status));
        token.Succeed(false);
        co_return;
    }
    // Stored first, since ReadDataInternal reads through this member.
    metadata = std::move(opened);
    Log::Info("AndroidCloudSaveService :: OnOpened :: Opened new metadata.");
    if (readData) {
        Log::Info("AndroidCloudSaveService :: OnOpened :: Reading state data.");
        const engine::Task<bool> read = ReadDataInternal();
        co_await read;
        // The read's outcome goes here and not into the token, which tells only whether the
        // snapshot was opened.
        lastReadUsable = read.Result();
        Log::Info("AndroidCloudSaveService :: OnOpened :: Data read.");
    }
    // Completed after the read, so that whoever awaited the open finds cache and lastReadUsable up
    // to date.
    token.Succeed(true);
}

// Needs both a client and the metadata of an opened snapshot; lacking either, it returns false
// without asking the platform. Its result is what OnDataLoaded decides.
engine::Task<bool> AndroidCloudSaveService::ReadDataInternal() {
    const engine::TaskSource<bool> token;
    if (!client || !metadata)
        co_return false;
    engine::Ref<AndroidCloudSaveService> self(this);
    client->Read(metadata, [self, token](SavedGameStatus status, std::optional<engine::Bytes> bytes) {
        if (self)
            self->OnDataLoaded(token, status, bytes);
    });
    const engine::Task<bool> read = token.GetTask();
    co_await read;
    co_return read.Result();
}

// The token carries whether the cache can be trusted as a base for later saves. A failed status or
// undecodable bytes give false and leave the cache alone.
void AndroidCloudSaveService::OnDataLoaded(const engine::TaskSource<bool>& token, SavedGameStatus status,
                                           const std::optional<engine::Bytes>& bytes) {
    Log::InfoFormat("{0} :: {1} :: {2}.", Name, "OnDataLoaded", holdvane::platform::NameOf(status));
    if (status != SavedGameStatus::Success) {
        Log::ErrorFormat("{0} :: {1} :: Data could not be loaded. Reason: {2}.", Name, "OnDataLoaded",
                         holdvane::platform::NameOf(status));
        token.Succeed(false);
        return;
    }
    // A snapshot without content is a valid start: the cache becomes empty but present, and the
    // answer is true, so the service can become ready and the first save can fill the snapshot.
    if (!bytes || bytes->empty()) {
        cache = CloudCache{};
        Log::Warning("AndroidCloudSaveService :: OnDataLoaded :: No saved data.");
        token.Succeed(true);
        return;
    }
    auto parsed = CloudSaveUtility::ParseCompressedCloudData(*bytes);
    if (!parsed) {
        // What was read before stays; an unreadable snapshot must not be replaced by what little is known here.
        Log::ErrorFormat("{0} :: {1} :: Data could not be decoded.", Name, "OnDataLoaded");
        token.Succeed(false);
        return;
    }
    cache = std::move(parsed);
    Log::Info("AndroidCloudSaveService :: OnDataLoaded :: Data loaded.");
    token.Succeed(true);
}

// Saving

engine::Bytes AndroidCloudSaveService::PrepareDataToSave() const {
    return CloudSaveUtility::CompressCloudCache(cache ? *cache : CloudCache{});
}

// Works in one direction only: the cache is written out, and nothing is read back from the
// snapshot.
engine::Task<bool> AndroidCloudSaveService::Synchronize() {
    return SaveAsync();
}

engine::Task<bool> AndroidCloudSaveService::SaveAsync() {
    if (!isReady) {
        Log::Warning("AndroidCloudSaveService :: SaveAsync :: Data cache is not ready yet.");
        // A refusal is returned as a finished task, so callers await it like any other save.
        const engine::TaskSource<bool> refused;
        refused.Succeed(false);
        return refused.GetTask();
    }
    return SaveInternal();
}

void AndroidCloudSaveService::Save(std::function<void(bool)> callback) {
    if (!isReady) {
        Log::Warning("AndroidCloudSaveService :: Save :: Data cache is not ready yet.");
        return;
    }
    const engine::Task<bool> saved = SaveInternal();
    // Succeeded is tested before Result, so a save that ended in an exception or was cancelled
    // reaches the callback as false.
    saved.Then([saved, callback] {
        if (callback)
            callback(saved.Succeeded() && saved.Result());
    });
}

// Each request gets its own token, completed by RunSaves once a commit that began after the
// request has finished.
engine::Task<bool> AndroidCloudSaveService::SaveInternal() {
    const engine::TaskSource<bool> mine;
    // Queued before RunSaves is started, whose loop ends at once on an empty list.
    saveWaiters.push_back(mine);
    if (!saving)
        RunSaves();
    const engine::Task<bool> saved = mine.GetTask();
    co_await saved;
    co_return saved.Result();
}

// Commits until no request is left, one commit at a time. If a first save is being written when a
// second and a third arrive, those two wait together and share the next commit: three requests,
// two commits.
engine::Task<> AndroidCloudSaveService::RunSaves() {
    saving = true;
    while (!saveWaiters.empty()) {
        // Takes the present batch out of the list. Requests that arrive during the commit form a
        // new batch, because the bytes being written may lack their changes.
        const auto waiting = std::exchange(saveWaiters, {});
        const engine::Task<bool> commit = CommitOnce();
        co_await commit;
        bool saved = false;
        // An exception from CommitOnce surfaces when its result is read, so the read stands inside
        // the try.
        try {
            saved = commit.Result();
        } catch (const engine::TaskCancelled&) {
            throw;
        } catch (const std::exception& error) {
            // Those waiting hear of the failure; a save that never reports would hold every later one.
            Log::ErrorFormat("{0} :: {1} :: Data failed to save. {2}.", Name, "SaveInternal", error.what());
        }
        // The whole batch shares one outcome. A waiter that saves again from here is only queued,
        // since saving is still set, and the loop condition then finds it.
        for (const auto& waiter : waiting)
            waiter.Succeed(saved);
    }
    saving = false;
}

// Writes the cache once. After a successful commit the metadata is gone, so the following save
// passes through the reopening branch; after a failed one it is kept and used again if still open.
engine::Task<bool> AndroidCloudSaveService::CommitOnce() {
    if (!metadata || !metadata->IsOpen()) {
        const engine::Task<bool> reopened = OpenInternal(false);
        co_await reopened;
        // Tests the metadata instead of the open's result, which covers both a failed open and a
        // handle that is no longer open.
        if (!metadata || !metadata->IsOpen()) {
            Log::ErrorFormat("{0} :: {1} :: The snapshot could not be opened; nothing was saved.", Name,
                             "SaveInternal");
            co_return false;
        }
    }
    const engine::TaskSource<bool> token;
    // Compressed after the reopen, so that changes made to the cache while waiting for it are
    // included.
    engine::Bytes bytes = CloudSaveUtility::CompressCloudCache(cache ? *cache : CloudCache{});
    engine::Ref<AndroidCloudSaveService> self(this);
    // The client needs no null test: metadata is set only in OnOpened, which is reached through a
    // call on the client.
    client->Commit(metadata, std::move(bytes), [self, token](SavedGameStatus status, Metadata) {
        if (self)
            self->OnSavedGameWritten(token, status);
    });
    const engine::Task<bool> written = token.GetTask();
    co_await written;
    co_return written.Result();
}

void AndroidCloudSaveService::OnSavedGameWritten(const engine::TaskSource<bool>& token, SavedGameStatus status) {
    Log::InfoFormat("{0} :: {1} :: {2}.", Name, "OnSavedGameWritten", holdvane::platform::NameOf(status));
    if (status != SavedGameStatus::Success) {
        Log::ErrorFormat("{0} :: {1} :: Data failed to save. Reason: {2}.", Name, "OnSavedGameWritten",
                         holdvane::platform::NameOf(status));
        token.Succeed(false);
        return;
    }
    Log::Info("AndroidCloudSaveService :: OnSavedGameWritten :: Data saved.");
    // A committed snapshot is closed; the next save opens it again.
    metadata.reset();
    token.Succeed(true);
}

// Conflicts

void AndroidCloudSaveService::OnConflict(std::shared_ptr<holdvane::platform::ISnapshotConflictResolver> handle,
                                         Metadata remoteMetadata, std::optional<engine::Bytes> remoteBytes,
                                         Metadata localMetadata, std::optional<engine::Bytes> localBytes) {
    engine::Ref<AndroidCloudSaveService> self(this);
    auto resolver = std::make_shared<AndroidCloudSaveConflictResolver>(
        std::move(handle), std::move(remoteMetadata), std::move(remoteBytes), std::move(localMetadata),
        std::move(localBytes), [self](AndroidCloudSaveConflictResult result) {
            if (self)
                self->OnConflictResolved(result);
        });
    // Stored before delivery, so the resolver stays alive while an answer is pending, and one that
    // no subscriber took can still be fetched through UnresolvedConflicts.
    conflicts.push_back(resolver);
    if (!SaveConflicted.Deliver(resolver))
        Log::Warning("AndroidCloudSaveService :: OnConflict :: SaveConflicted event not subscribed yet. Saving "
                     "conflicted state.");
}

// Answered conflicts are dropped here, on request, not at the moment they are resolved. The
// returned list shares ownership of the resolvers.
std::vector<std::shared_ptr<ICloudSaveConflictResolver>> AndroidCloudSaveService::UnresolvedConflicts() {
    std::erase_if(conflicts, [](const auto& conflict) { return conflict->IsAnswered(); });
    return {conflicts.begin(), conflicts.end()};
}

// The chosen side is not copied into the cache here. When the open was made to read data, the
// cache is filled by the read that follows in OnOpened.
void AndroidCloudSaveService::OnConflictResolved(AndroidCloudSaveConflictResult result) {
    if (result == AndroidCloudSaveConflictResult::Error)
        Log::Error("AndroidCloudSaveService :: OnConflictResolved :: Conflict error.");
}

// Keys

template <class T>
void AndroidCloudSaveService::SetValue(const std::string& key, T value) {
    if (!isReady || !cache) {
        Log::Warning("AndroidCloudSaveService :: SetValue :: Data cache is not ready yet.");
        return;
    }
    // Replaces an earlier value even if it had another type; the type stored here is the one a
    // later read must ask for.
    cache->insert_or_assign(key, engine::Boxed::Of(std::move(value)));
}

template <class T>
bool AndroidCloudSaveService::TryGetValue(const std::string& key, T& value) {
    // Cleared first, so that every failing path leaves a default value and not what the caller
    // passed in.
    value = T{};
    if (!isReady || !cache) {
        Log::Warning("AndroidCloudSaveService :: TryGetValue :: Data cache is not ready yet. Returning default value.");
        return false;
    }
    const engine::Boxed* stored = cache->TryGet(key);
    if (!stored) {
        Log::Warning("AndroidCloudSaveService :: TryGetValue :: No " + key + " in cache. Returning default value.");
        return false;
    }
    const auto castError = [&](std::string_view why) {
        Log::ErrorFormat("{0} :: {1} :: Cannot cast value of {2} to {3}. {4}.", Name, "TryGetValue", key,
                         engine::TypeOf<T>().name, why);
        return false;
    };
    // A number cannot express null, so that is an error and the getter falls back to its default.
    // For text and bytes the call succeeds with an empty value: GetString then returns an empty
    // string, not defaultValue.
    if (!*stored) {
        if constexpr (isNumber<T>)
            return castError("The stored value is null");
        return true;
    }
    // There is no conversion between types. After SetInt with 5, GetFloat on the same key with
    // default 1 logs a cast error and returns 1.
    if (const T* typed = stored->As<T>()) {
        value = *typed;
        return true;
    }
    return castError("The stored value is a " + stored->Type()->name);
}

void AndroidCloudSaveService::SetBytes(const std::string& key, engine::Bytes value) {
    SetValue(key, std::move(value));
}
void AndroidCloudSaveService::SetString(const std::string& key, std::string value) {
    SetValue(key, std::move(value));
}
void AndroidCloudSaveService::SetInt(const std::string& key, std::int32_t value) {
    SetValue(key, value);
}
void AndroidCloudSaveService::SetFloat(const std::string& key, float value) {
    SetValue(key, value);
}

std::string AndroidCloudSaveService::GetString(const std::string& key, const std::string& defaultValue) {
    std::string value;
    return TryGetValue(key, value) ? value : defaultValue;
}

// An absent key and a stored empty buffer look the same to the caller: both give empty bytes.
engine::Bytes AndroidCloudSaveService::GetBytes(const std::string& key) {
    engine::Bytes value;
    return TryGetValue(key, value) ? value : engine::Bytes{};
}

std::int32_t AndroidCloudSaveService::GetInt(const std::string& key, std::int32_t defaultValue) {
    std::int32_t value = 0;
    // The success flag decides, not the value, so a stored 0 is returned as 0 even when
    // defaultValue is something else.
    return TryGetValue(key, value) ? value : defaultValue;
}

float AndroidCloudSaveService::GetFloat(const std::string& key, float defaultValue) {
    float value = 0;
    return TryGetValue(key, value) ? value : defaultValue;
}

// An empty list can mean an empty cache or one that is not ready; only the latter logs a warning.
std::vector<std::string> AndroidCloudSaveService::GetAllKeys() {
    if (!isReady || !cache) {
        Log::Warning("AndroidCloudSaveService :: GetAllKeys :: Data cache is not ready yet. Returning empty array.");
        return {};
    }
    std::vector<std::string> keys;
    for (const auto& [key, value] : *cache)
        keys.push_back(key);
    return keys;
}

void AndroidCloudSaveService::Clear() {
    if (!isReady || !cache) {
        Log::Warning("AndroidCloudSaveService :: Clear :: Data cache is not ready yet.");
        return;
    }
    // Empties memory only. The snapshot keeps its keys until the next save writes the empty cache
    // over them.
    cache->clear();
}

void AndroidCloudSaveService::RemoveKey(const std::string& key) {
    if (!isReady || !cache) {
        Log::Warning("Android cloud save is not initialized.");
        return;
    }
    // As a save writes the whole cache, the key disappears from the snapshot with the next one.
    cache->erase(key);
}

void Describe(engine::TypeBuilder<ICloudSaveService>& type) {
    type.Base<IAsyncCoreService>();
    type.Attribute(ServiceIdentifyingType{});
    // The game runs on the local backup without it.
    type.Attribute(ServiceInitializationConfiguration{false});
}

void AndroidCloudSaveService::Describe(engine::TypeBuilder<AndroidCloudSaveService>& type) {
    type.Base<AsyncCoreService, ICloudSaveService>();
    type.Attribute(RequiredServices{});
    // GetSavedGamesClient looks this service up once and gives up if it is missing, so it has to
    // come first. The order is tied to the name as text, which must follow any renaming of the
    // interface.
    type.Attribute(InitializeAfterServices{{"IGameServicesService"}});
}

} // namespace Velmoran::Data
