#pragma once

#include "engine/core/event.h"
#include "engine/core/task.h"
#include "framework/config/config_node.h"
#include "framework/config/config_tools.h"
#include "framework/core/core_service.h"
#include "services/remoteconfig/remote_config_service.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmoran {
class IEngineHostService;
}

namespace Velmoran::Privacy {
class IConsentConsumer;
}

namespace holdvane {

namespace platform {
struct RemoteFetchResult;
}

enum class RemoteConfigEditorMode : std::int32_t {
    Disabled = 0,
    UseAndroidConfiguration = 1,
    UseWebglConfiguration = 2,
    UseIosConfiguration = 3
};

/// The settings under "core_firebaseRemoteConfig".
class FirebaseRemoteConfigConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "core_firebaseRemoteConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Every fetch waits until the analytics have the player's consent.
    bool delayFetchUntilConsent = false;
    RemoteConfigEditorMode remoteConfigEditorMode = RemoteConfigEditorMode::Disabled;
    std::string appId;
    std::string apiKey;
    std::string projectId;
    /// The remote value that carries the patch of the configuration.
    std::string coreDiffKey = "CORE_CONFIG_DIFF";

    static void Describe(engine::TypeBuilder<FirebaseRemoteConfigConfigNode>& type);
};

using RemoteValues = std::map<std::string, std::string>;

/// The remote values in the form of a stored document; nothing fills one on the device.
struct FirebaseRemoteConfigResponse {
    RemoteValues entries;
    static void Describe(engine::TypeBuilder<FirebaseRemoteConfigResponse>& type);
};

enum class FetchStatus : std::int32_t { Ready = 0, Running = 1, Success = 2, Fail = 3, Canceled = 4 };
std::string_view NameOf(FetchStatus status);

/// One fetch of the remote values: started once, completed once, its waiters and callbacks told once.
class FirebaseAsyncFetchOperation : public engine::Tracked {
public:
    explicit FirebaseAsyncFetchOperation(std::function<void()> fetch);

    FetchStatus Status() const { return status; }
    bool IsRunning() const { return status == FetchStatus::Running; }
    bool IsCompleted() const;
    /// The values on success, none on failure or cancellation.
    engine::Task<std::optional<RemoteValues>> Task() const { return token.GetTask(); }

    void Start();
    bool TryBeginFetch();
    void SignalSuccess(const RemoteValues& config);
    void SignalFail();
    /// Only a running fetch is cancelled; one waiting for consent is not.
    void Cancel();

    engine::Event<const RemoteValues&> Succeeded;
    engine::Event<> Failed;
    engine::Event<> Canceled;

private:
    void SignalCanceled();
    void Change(FetchStatus to);

    engine::TaskSource<std::optional<RemoteValues>> token;
    std::function<void()> fetchDelegate;
    std::mutex fetchLock;
    FetchStatus status = FetchStatus::Ready;
};

/// The remote-configuration SDK of the device, as the handler and the service see it.
class IFirebaseRemoteConfig {
public:
    virtual ~IFirebaseRemoteConfig() = default;

    engine::Event<> FirebaseRemoteConfigInitializedSuccessful;
    engine::Event<const RemoteValues&> RemoteConfigLoadingSucceeded;
    engine::Event<> RemoteConfigLoadingFailed;
    /// The values, and the keys that changed or went, after an update pushed by the server.
    engine::Event<const RemoteValues&, const std::vector<std::string>&> RemoteConfigUpdated;

    virtual bool IsRemoteConfigInitialized() const = 0;
    virtual bool IsRemoteConfigLoaded() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsFetching() const = 0;
    virtual const RemoteValues& RemoteConfig() const = 0;
    /// The outcome comes through the two loading events.
    virtual void FetchRemoteConfig() = 0;
    /// The outcome comes through the two callbacks only.
    virtual void FetchRemoteConfig(std::function<void(const RemoteValues&)> success, std::function<void()> fail) = 0;
    /// The values, or none on failure or cancellation.
    virtual engine::Task<std::optional<RemoteValues>> FetchRemoteConfigAsync() = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

/// The platform-neutral part of the device's remote configuration: one value map, at most one fetch at a time that
/// every caller joins, and fetches held back until the analytics have consent when so configured.
class NativeFirebaseRemoteConfig : public IFirebaseRemoteConfig, public engine::Tracked {
public:
    bool IsRemoteConfigInitialized() const override { return remoteConfigInitialized; }
    bool IsRemoteConfigLoaded() const override { return !values.empty(); }
    bool IsInitialized() const override { return initialized; }
    bool IsFetching() const override;
    const RemoteValues& RemoteConfig() const override { return values; }
    void FetchRemoteConfig() override;
    void FetchRemoteConfig(std::function<void(const RemoteValues&)> success, std::function<void()> fail) override;
    engine::Task<std::optional<RemoteValues>> FetchRemoteConfigAsync() override;
    void Initialize() override;
    void Deinitialize() override;
    void CancelFetchOperation();

    // What the device's side reports, on the main thread.
    void OnInitializeSucceeded();
    void OnFetchSucceeded(const platform::RemoteFetchResult& data);
    void OnFetchFailed(const std::string& error);
    virtual void OnValuesUpdated(const platform::RemoteFetchResult& data);

    const std::shared_ptr<FirebaseAsyncFetchOperation>& CurrentOperation() const { return operation; }
    /// For tests: the consent consumer to wait for, in place of the analytics service.
    void UseConsentConsumer(std::shared_ptr<Velmoran::Privacy::IConsentConsumer> consumer) {
        consentConsumer = consumer;
        consumerGiven = true;
    }

protected:
    /// The implementation's own name, for the log.
    virtual std::string_view TypeName() const { return "NativeFirebaseRemoteConfig"; }
    virtual void OnInitialize() { OnInitializeSucceeded(); }
    virtual void OnDeinitialize() {}
    virtual bool ParseDataFromResult(const platform::RemoteFetchResult& data) = 0;
    virtual void NativeFetchCall() = 0;

    RemoteValues values;

private:
    void OnCoreInitializationSucceeded();
    void PrepareFetchOperation();
    void StartFetchOperationOnHasConsentChanged(bool);

    std::shared_ptr<FirebaseAsyncFetchOperation> operation;
    bool delayFetchUntilConsent = false;
    /// Not owned: the analytics service goes with the services, this object with the program.
    std::weak_ptr<Velmoran::Privacy::IConsentConsumer> consentConsumer;
    std::optional<engine::TaskSource<bool>> consentWait;
    bool remoteConfigInitialized = false;
    bool initialized = false;
    bool consumerGiven = false;
    /// The host whose quit notice cancels the running fetch.
    std::weak_ptr<Velmoran::IEngineHostService> quitHost;
};

/// The remote configuration over the device's platform.
class AndroidFirebaseRemoteConfig : public NativeFirebaseRemoteConfig {
public:
    static constexpr std::int64_t MinimumFetchInterval = 3600;

    void OnValuesUpdated(const platform::RemoteFetchResult& data) override;

    static void Describe(engine::TypeBuilder<AndroidFirebaseRemoteConfig>& type);

protected:
    std::string_view TypeName() const override { return "AndroidFirebaseRemoteConfig"; }
    void OnInitialize() override;
    void OnDeinitialize() override;
    bool ParseDataFromResult(const platform::RemoteFetchResult& data) override;
    void NativeFetchCall() override;

private:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

/// Finds and makes the one remote-configuration implementation of the program.
class FirebaseRemoteConfigWrapper {
public:
    /// Throws `std::runtime_error` "No Firebase Remote Config implementation found." when the program has none.
    static std::shared_ptr<IFirebaseRemoteConfig> FirebaseRemoteConfig();
    static void Reset();
};

/// Hands the device's answers to the main thread.
class RemoteConfigEngineHostHandler {
public:
    static void InvokeOnMainThread(std::function<void()> callback);
};

/// The remote configuration that the game reads: every member goes to the one implementation. It is also the back
/// end of the remote parameters.
class IFirebaseRemoteConfigService : public virtual Velmoran::ICoreService {
public:
    virtual IFirebaseRemoteConfig& Implementation() = 0;
    bool IsRemoteConfigInitialized() { return Implementation().IsRemoteConfigInitialized(); }
    /// Raised once the device's remote configuration has started; a caller that finds it not yet started waits for
    /// this before fetching.
    engine::Event<>& FirebaseRemoteConfigInitializedSuccessful() {
        return Implementation().FirebaseRemoteConfigInitializedSuccessful;
    }
    bool IsRemoteConfigLoaded() { return Implementation().IsRemoteConfigLoaded(); }
    bool IsFetching() { return Implementation().IsFetching(); }
    const RemoteValues& RemoteConfig() { return Implementation().RemoteConfig(); }
    void FetchRemoteConfig() { Implementation().FetchRemoteConfig(); }
    /// Exactly one of the two is called, once, on the main thread; the loading events stay quiet.
    void FetchRemoteConfig(std::function<void(const RemoteValues&)> success, std::function<void()> fail) {
        Implementation().FetchRemoteConfig(std::move(success), std::move(fail));
    }
    engine::Task<std::optional<RemoteValues>> FetchRemoteConfigAsync() {
        return Implementation().FetchRemoteConfigAsync();
    }
};

class FirebaseRemoteConfigService : public Velmoran::CoreService,
                                    public IFirebaseRemoteConfigService,
                                    public IRemoteConfigService {
public:
    FirebaseRemoteConfigService();
    ~FirebaseRemoteConfigService() override;

    using IFirebaseRemoteConfigService::FetchRemoteConfig;
    IFirebaseRemoteConfig& Implementation() override { return *implementation; }
    void FetchRemoteConfig(std::function<void(const Values&)> success, std::function<void()> failure) override;

    static void Describe(engine::TypeBuilder<FirebaseRemoteConfigService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    std::shared_ptr<IFirebaseRemoteConfig> implementation;
};

/// Fetches the remote values when the game starts and applies the configuration patch among them; the services'
/// start may wait for it.
class FirebaseRemoteConfigHandler : public Velmoran::Config::IRemoteConfigHandler, public engine::Tracked {
public:
    FirebaseRemoteConfigHandler();
    ~FirebaseRemoteConfigHandler() override;

    bool IsAwaitable() const override { return true; }
    void Initialize(std::function<void()> configDownloaded) override;
    void Deinitialize(std::function<void()> done) override;

    bool FetchDelayedUntilConsentObtained() const;
    bool AllowsForWaitingForRemoteConfigDuringInitialization() const { return !FetchDelayedUntilConsentObtained(); }
    void ApplyPatchFromRemoteConfig(const std::string& diff);

    static void Describe(engine::TypeBuilder<FirebaseRemoteConfigHandler>& type);

private:
    void GetRemoteConfig();
    void OnRemoteConfigLoadingSucceeded(const RemoteValues& values);
    void OnRemoteConfigLoadingFailed();
    void Unsubscribe();

    std::string coreDiffKey;
    std::function<void()> coreConfigPatchingCompletedCallback;
    std::shared_ptr<IFirebaseRemoteConfig> firebaseRemoteConfig;
};

void Describe(engine::TypeBuilder<IFirebaseRemoteConfigService>& type);
void Describe(engine::TypeBuilder<RemoteConfigEditorMode>& type);

void RegisterRemoteConfigTypes();

} // namespace holdvane
