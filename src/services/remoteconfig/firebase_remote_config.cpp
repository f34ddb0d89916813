/*
 * Fetches remote configuration values and applies a configuration diff found among them. One
 * implementation is shared by the service and the start-up handler. A fetch is an operation object
 * that callers join, optionally held until consent; the device's answer comes back through a
 * listener on the main thread, updates `values` and completes the operation. Completion reaches
 * callers both as a task result and as events. The handler uses this during the start to patch the
 * core configuration, and then calls its completion callback.
 */
#include "services/remoteconfig/firebase_remote_config.h"

#include "engine/core/main_thread.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/core/services_facade_config_node.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"
#include "framework/util/thread_utility.h"
#include "platform/remote_config_platform.h"
#include "services/analytics/firebase_service.h"
#include "services/consent/desktop_stand_ins.h"
#include "services/remoteconfig/plugin_manager_util.h"

#include <stdexcept>

namespace holdvane {

using Velmoran::Log;

namespace {

// Returns a reference to the single slot, so that the wrapper can both fill it and empty it.
std::shared_ptr<IFirebaseRemoteConfig>& Implementation() {
    static std::shared_ptr<IFirebaseRemoteConfig> implementation;
    return implementation;
}

std::shared_ptr<Velmoran::Config::Config> Tree() {
    // Before the core has its configuration, the tree is loaded here, which lets the handler read
    // its settings early in the start.
    return Velmoran::Core::Config ? Velmoran::Core::Config : Velmoran::Config::ConfigTools::LoadConfig();
}

// Never null: a missing node gives the defaults. The node is looked up at each call, so a later
// call sees the tree as it is then.
std::shared_ptr<FirebaseRemoteConfigConfigNode> Node() {
    auto node = Tree()->GetConfigNode<FirebaseRemoteConfigConfigNode>(FirebaseRemoteConfigConfigNode::ConfigKey);
    return node ? node : std::make_shared<FirebaseRemoteConfigConfigNode>();
}

/// The device's reports, handed to the implementation on the main thread.
class Listener : public platform::IRemoteConfigListener {
public:
    Listener(NativeFirebaseRemoteConfig& owner, std::weak_ptr<bool> alive) : owner(owner), alive(std::move(alive)) {}
    void InitializeSucceeded() override {
        Hand([this] { owner.OnInitializeSucceeded(); });
    }
    void FetchSucceeded(const platform::RemoteFetchResult& result) override {
        // The result is copied into the closure, as the work may run after the device's call has
        // returned.
        Hand([this, result] { owner.OnFetchSucceeded(result); });
    }
    void FetchFailed() override {
        Hand([this] { owner.OnFetchFailed({}); });
    }
    void UpdateValues(const platform::RemoteFetchResult& result) override {
        Hand([this, result] { owner.OnValuesUpdated(result); });
    }

private:
    void Hand(std::function<void()> work) {
        RemoteConfigEngineHostHandler::InvokeOnMainThread([life = alive, work = std::move(work)] {
            // The token is checked when the work runs, not when it is handed over, so a report
            // still queued when the owner goes away is dropped.
            if (life.lock())
                work();
        });
    }
    NativeFirebaseRemoteConfig& owner;
    std::weak_ptr<bool> alive;
};

} // namespace

std::string_view NameOf(FetchStatus status) {
    switch (status) {
    case FetchStatus::Ready: return "Ready";
    case FetchStatus::Running: return "Running";
    case FetchStatus::Success: return "Success";
    case FetchStatus::Fail: return "Fail";
    case FetchStatus::Canceled: return "Canceled";
    }
    // Serves a value outside the enumeration; each named status has returned by now.
    return "Ready";
}

// One fetch.

FirebaseAsyncFetchOperation::FirebaseAsyncFetchOperation(std::function<void()> fetch)
    : fetchDelegate(std::move(fetch)) {}

// The three end states. An operation does not go back from them; the next fetch needs a new
// object.
bool FirebaseAsyncFetchOperation::IsCompleted() const {
    return status == FetchStatus::Success || status == FetchStatus::Fail || status == FetchStatus::Canceled;
}

// Starts the fetch at most once, however many callers ask. The delegate runs after the lock is
// released, so a fetch that answers immediately does not do so under the lock.
void FirebaseAsyncFetchOperation::Start() {
    bool begun = false;
    {
        std::lock_guard lock(fetchLock);
        begun = TryBeginFetch();
    }
    if (begun && fetchDelegate)
        fetchDelegate();
}

bool FirebaseAsyncFetchOperation::TryBeginFetch() {
    // Only Ready may begin, so a second Start, or one after the end, does nothing.
    if (status != FetchStatus::Ready)
        return false;
    Change(FetchStatus::Running);
    return true;
}

void FirebaseAsyncFetchOperation::Change(FetchStatus to) {
    status = to;
    Log::InfoFormat("Fetching status change: '{0}'.", std::string(NameOf(to)));
}

void FirebaseAsyncFetchOperation::SignalSuccess(const RemoteValues& config) {
    Log::InfoFormat("{0} {1}.", "FirebaseAsyncFetchOperation", "SignalSuccess");
    // The first result wins: a success after a cancel or a failure is logged and otherwise
    // ignored.
    if (IsCompleted())
        return;
    // The status changes before anyone is told. A waiter or handler that asks for another fetch
    // then finds this operation completed and gets a new one.
    Change(FetchStatus::Success);
    token.Succeed(config);
    Succeeded.Raise(config);
}

void FirebaseAsyncFetchOperation::SignalFail() {
    Log::InfoFormat("{0} {1}.", "FirebaseAsyncFetchOperation", "SignalFail");
    if (IsCompleted())
        return;
    Change(FetchStatus::Fail);
    // Failure ends the task normally with no values, so waiters test the optional and need not
    // catch anything.
    token.Succeed(std::nullopt);
    Failed.Raise();
}

void FirebaseAsyncFetchOperation::Cancel() {
    // An operation that has not started, such as one held back for consent, is left as it is; so
    // is a completed one.
    if (status == FetchStatus::Running)
        SignalCanceled();
}

void FirebaseAsyncFetchOperation::SignalCanceled() {
    Log::InfoFormat("{0} {1}.", "FirebaseAsyncFetchOperation", "SignalCanceled");
    Change(FetchStatus::Canceled);
    token.Succeed(std::nullopt);
    Canceled.Raise();
}

// The implementation.

bool NativeFirebaseRemoteConfig::IsFetching() const {
    return operation && !operation->IsCompleted();
}

// Prepares the quit hook, the consent rule and the consumer, then starts the platform part.
// `initialized` is set only when the device reports success, so a second call before that report
// runs through again.
void NativeFirebaseRemoteConfig::Initialize() {
    if (initialized)
        return;
    // A fetch still running when the application quits is called off, so that nobody waits on it.
    Velmoran::Core::InitializationSucceeded.RemoveAll(this);
    if (Velmoran::Core::IsInitialized())
        OnCoreInitializationSucceeded();
    else
        Velmoran::Core::InitializationSucceeded.Add(this, &NativeFirebaseRemoteConfig::OnCoreInitializationSucceeded);
    delayFetchUntilConsent = Node()->delayFetchUntilConsent;
    // A consumer supplied from outside is not replaced by the analytics service.
    if (!consumerGiven) {
        // The analytics service is the consumer when it runs; a fetch that must wait without one waits for it.
        if (const auto analytics = Velmoran::Core::GetService<IFirebaseService>())
            consentConsumer = analytics;
    }
    OnInitialize();
}

void NativeFirebaseRemoteConfig::OnCoreInitializationSucceeded() {
    const std::shared_ptr<Velmoran::IEngineHostService> host = Velmoran::Core::EngineHost;
    if (!host)
        return;
    // Leaves the earlier host first, so repeated initialization does not stack up cancel calls for
    // one quit.
    if (const auto previous = quitHost.lock())
        previous->ApplicationQuit.RemoveAll(this);
    host->ApplicationQuit.Add(this, &NativeFirebaseRemoteConfig::CancelFetchOperation);
    // Held weakly: the subscription must not keep the host alive, and Deinitialize can tell
    // whether it still exists.
    quitHost = host;
}

void NativeFirebaseRemoteConfig::OnInitializeSucceeded() {
    Log::InfoFormat("{0} {1}.", std::string(TypeName()), "OnInitializeSucceeded");
    remoteConfigInitialized = true;
    // Both flags are set before the event, so a handler that checks IsInitialized() already gets
    // true.
    initialized = true;
    FirebaseRemoteConfigInitializedSuccessful.Raise();
}

// Cancels a running fetch first, so its waiters are released, then removes the subscriptions.
// Clearing the flags allows a later Initialize to run in full. The values fetched so far are not
// cleared here.
void NativeFirebaseRemoteConfig::Deinitialize() {
    CancelFetchOperation();
    Velmoran::Core::InitializationSucceeded.RemoveAll(this);
    if (const auto host = quitHost.lock())
        host->ApplicationQuit.RemoveAll(this);
    quitHost.reset();
    remoteConfigInitialized = false;
    initialized = false;
    OnDeinitialize();
}

void NativeFirebaseRemoteConfig::CancelFetchOperation() {
    if (operation)
        operation->Cancel();
}

void NativeFirebaseRemoteConfig::PrepareFetchOperation() {
    // An unfinished operation is reused, including one still waiting for consent, so that callers
    // share one fetch and one result.
    if (operation && !operation->IsCompleted())
        return;
    operation = std::make_shared<FirebaseAsyncFetchOperation>([this, life = Life()] {
        // The operation is shared and may outlive this object, so the call to the device is made
        // only while the object is alive.
        if (life.IsAlive())
            NativeFetchCall();
    });
    Log::InfoFormat("Created new {0}", "FirebaseAsyncFetchOperation");
}

// Joins or begins a fetch and gives its values, or none on failure or cancellation. If two callers
// ask before consent, the first creates the wait and subscribes, and the second joins the same
// wait. When consent comes, both go on to Start: one begins the fetch, the other finds it begun,
// and both await the same task.
engine::Task<std::optional<RemoteValues>> NativeFirebaseRemoteConfig::FetchRemoteConfigAsync() {
    PrepareFetchOperation();
    // Kept locally because the function can suspend, and `operation` may name a newer fetch by the
    // time it resumes.
    const std::shared_ptr<FirebaseAsyncFetchOperation> current = operation;
    if (current->IsRunning())
        co_return co_await current->Task();
    Log::InfoFormat("{0} Called {1}.", std::string(TypeName()), "FetchRemoteConfigAsync");
    const auto consumer = consentConsumer.lock();
    if (delayFetchUntilConsent && !(consumer && consumer->HasConsent())) {
        if (!consentWait) {
            consentWait.emplace();
            if (consumer)
                consumer->HasConsentChanged.Add(this,
                                                &NativeFirebaseRemoteConfig::StartFetchOperationOnHasConsentChanged);
            Log::WarningFormat("{0} Waiting for consent. Fetch will be started when consent is granted.",
                               std::string(TypeName()));
        }
        // The copy stays usable after the member has been reset by the consent handler.
        const engine::TaskSource<bool> wait = *consentWait;
        co_await wait.GetTask();
    }
    current->Start();
    co_return co_await current->Task();
}

// The flag passed by the event is not used; the consumer is asked again. A change that does not
// bring consent leaves the subscription and the wait in place.
void NativeFirebaseRemoteConfig::StartFetchOperationOnHasConsentChanged(bool) {
    const auto consumer = consentConsumer.lock();
    if (!consumer || !consumer->HasConsent())
        return;
    consumer->HasConsentChanged.RemoveAll(this);
    if (consentWait) {
        const engine::TaskSource<bool> wait = *consentWait;
        // Reset before the waiters are released, so code that runs because of the release does not
        // find a wait that is already over.
        consentWait.reset();
        wait.Succeed(true);
    }
}

// Reports the outcome through the loading events. Anything but Success counts as failed here,
// cancellation included.
void NativeFirebaseRemoteConfig::FetchRemoteConfig() {
    Log::InfoFormat("{0} {1}.", std::string(TypeName()), "FetchRemoteConfig");
    engine::Task<std::optional<RemoteValues>> task = FetchRemoteConfigAsync();
    task.Then([this, life = Life()] {
        if (!life.IsAlive())
            return;
        if (operation && operation->Status() == FetchStatus::Success) {
            Log::InfoFormat("{0} {1}.", std::string(TypeName()), "OnFirebaseRemoteConfigFetchSuccessful");
            RemoteConfigLoadingSucceeded.Raise(values);
        } else {
            Log::InfoFormat("{0} {1}.", std::string(TypeName()), "OnFirebaseRemoteConfigFetchFailed");
            RemoteConfigLoadingFailed.Raise();
        }
    });
}

void NativeFirebaseRemoteConfig::FetchRemoteConfig(std::function<void(const RemoteValues&)> success,
                                                   std::function<void()> fail) {
    Log::InfoFormat("{0} {1}.", std::string(TypeName()), "FetchRemoteConfig");
    // The operation must exist before the callbacks are added, and they are added before the fetch
    // starts, so an immediate answer still reaches them.
    PrepareFetchOperation();
    const std::shared_ptr<FirebaseAsyncFetchOperation> current = operation;
    // Each caller is told once, by the operation it joined.
    if (success)
        current->Succeeded.Add(current.get(), std::move(success));
    if (fail)
        current->Failed.Add(current.get(), std::move(fail));
    // Joining a running fetch needs nothing more. Otherwise the fetch is begun and its task is not
    // kept, because the callbacks hear from the operation's events.
    if (!current->IsRunning())
        FetchRemoteConfigAsync();
}

void NativeFirebaseRemoteConfig::OnFetchSucceeded(const platform::RemoteFetchResult& data) {
    Log::InfoFormat("{0} {1}.", std::string(TypeName()), "OnFetchSucceeded");
    // A late answer to a fetch that was called off changes nothing.
    if (!operation || operation->IsCompleted())
        return;
    // Parsing fills `values`, and those are what the operation passes on. An answer that leaves no
    // values is treated as a failed fetch.
    if (ParseDataFromResult(data))
        operation->SignalSuccess(values);
    else
        operation->SignalFail();
}

void NativeFirebaseRemoteConfig::OnFetchFailed(const std::string& error) {
    Log::ErrorFormat("{0} {1}.", std::string(TypeName()), "OnFetchFailed");
    if (!error.empty())
        Log::Error(error);
    // After a cancellation SignalFail finds the operation completed and changes nothing, so no
    // check is needed here.
    if (operation)
        operation->SignalFail();
}

void NativeFirebaseRemoteConfig::OnValuesUpdated(const platform::RemoteFetchResult&) {}

// The device's form.

void AndroidFirebaseRemoteConfig::OnInitialize() {
    ConfigureRemoteConfigStandIn();
    auto& device = platform::IRemoteConfigPlatform::Instance();
    static std::unique_ptr<Listener> listener;
    // The static keeps the listener beyond this call, since the device is given a plain pointer.
    // OnDeinitialize takes that pointer back.
    listener = std::make_unique<Listener>(*this, alive);
    device.SetListener(listener.get());
    device.Initialize(MinimumFetchInterval);
}

void AndroidFirebaseRemoteConfig::OnDeinitialize() {
    platform::IRemoteConfigPlatform::Instance().SetListener(nullptr);
}

// Tells whether there are values to use after an answer. If nothing was fetched but values are
// held, they stay: {a=1} remains and the result is true. Otherwise the held values are replaced,
// not merged: {a=1} with a fetched answer of {b=2} becomes {b=2}, and an empty answer leaves
// nothing and gives false.
bool AndroidFirebaseRemoteConfig::ParseDataFromResult(const platform::RemoteFetchResult& data) {
    Log::InfoFormat("{0} {1}.", std::string(TypeName()), "ParseDataFromResult");
    if (!data.fetched && !values.empty())
        return true;
    values.clear();
    for (const auto& [key, value] : data.changedEntries)
        values.insert_or_assign(key, value);
    return !values.empty();
}

void AndroidFirebaseRemoteConfig::NativeFetchCall() {
    RemoteConfigEngineHostHandler::InvokeOnMainThread([life = std::weak_ptr<bool>(alive)] {
        if (life.lock())
            platform::IRemoteConfigPlatform::Instance().Fetch();
    });
}

// Merges an update into the held values, in contrast to a fetch, which replaces them. With a and b
// changed and b and c removed, the listeners get the keys a, b, c once each, and of these only a
// is left in the values.
void AndroidFirebaseRemoteConfig::OnValuesUpdated(const platform::RemoteFetchResult& data) {
    std::vector<std::string> keys;
    const auto note = [&](const std::string& key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    };
    for (const auto& [key, value] : data.changedEntries) {
        values.insert_or_assign(key, value);
        note(key);
    }
    // Removals come after changes, so a key named in both ends up removed.
    for (const std::string& key : data.removedKeys) {
        values.erase(key);
        note(key);
    }
    Log::InfoFormat("{0} {1}.", std::string(TypeName()), "OnFirebaseRemoteConfigUpdate");
    RemoteConfigUpdated.Raise(values, keys);
}

// Makes the implementation on first use and returns the same one afterwards, which is how the
// service and the handler come to share a fetch. The first inheriting type that can be created is
// taken, and the search ends there.
std::shared_ptr<IFirebaseRemoteConfig> FirebaseRemoteConfigWrapper::FirebaseRemoteConfig() {
    auto& implementation = Implementation();
    if (implementation)
        return implementation;
    for (const engine::TypeInfo* type :
         Velmoran::ReflectionUtility::GetInheritingTypes(engine::TypeOf<IFirebaseRemoteConfig>()))
        if (auto made = Velmoran::ReflectionUtility::CreateInstance(*type, engine::TypeOf<IFirebaseRemoteConfig>())) {
            implementation = std::static_pointer_cast<IFirebaseRemoteConfig>(made);
            Log::InfoFormat("Created: {0}", type->name);
            return implementation;
        }
    // Nothing is cached in this case, so the next call searches again.
    throw std::runtime_error("No Firebase Remote Config implementation found.");
}

void FirebaseRemoteConfigWrapper::Reset() {
    // Empties the slot only: those who already hold the implementation keep it, and the next
    // request makes another.
    Implementation().reset();
}

void RemoteConfigEngineHostHandler::InvokeOnMainThread(std::function<void()> callback) {
    if (!callback)
        return;
    // Once the framework's host runs it dispatches (at once on the main thread); before that, as early in the start,
    // every callback waits for the next frame, in the order handed over.
    if (const auto& host = Velmoran::Core::EngineHost; host && host->IsInitialized())
        Velmoran::ThreadUtility::ExecuteOnMainThread(std::move(callback));
    else
        engine::MainThread::Post(std::move(callback));
}

// The service.

FirebaseRemoteConfigService::FirebaseRemoteConfigService()
    : implementation(FirebaseRemoteConfigWrapper::FirebaseRemoteConfig()) {
    // Passes updates on without the list of changed keys. It is subscribed at construction, so
    // updates are relayed even before the service is initialized.
    implementation->RemoteConfigUpdated.Add(this, [this](const RemoteValues& values, const std::vector<std::string>&) {
        RemoteConfigUpdated.Raise(values);
    });
}

FirebaseRemoteConfigService::~FirebaseRemoteConfigService() {
    // The implementation is shared and can outlive the service, whose address the subscription
    // captured.
    implementation->RemoteConfigUpdated.RemoveAll(this);
}

void FirebaseRemoteConfigService::OnInitialize() {
    // The handler may have started the shared implementation earlier in the launch.
    if (!implementation->IsInitialized())
        implementation->Initialize();
}

void FirebaseRemoteConfigService::OnDeinitialize() {
    // This acts on the shared implementation, so it also cancels a running fetch begun by the
    // handler.
    implementation->Deinitialize();
}

void FirebaseRemoteConfigService::FetchRemoteConfig(std::function<void(const Values&)> success,
                                                    std::function<void()> failure) {
    implementation->FetchRemoteConfig(std::move(success), std::move(failure));
}

// The handler.

FirebaseRemoteConfigHandler::FirebaseRemoteConfigHandler()
    : firebaseRemoteConfig(FirebaseRemoteConfigWrapper::FirebaseRemoteConfig()) {}

FirebaseRemoteConfigHandler::~FirebaseRemoteConfigHandler() {
    Unsubscribe();
}

bool FirebaseRemoteConfigHandler::FetchDelayedUntilConsentObtained() const {
    return Node()->delayFetchUntilConsent;
}

// Chooses when to fetch the diff. If the start waits for remote configuration, the fetch follows
// the implementation's own initialization; if not, it follows the core's, at once when that is
// already done. The callback is stored first because every way out of here depends on it,
// including the early one for an empty key.
void FirebaseRemoteConfigHandler::Initialize(std::function<void()> configDownloaded) {
    coreConfigPatchingCompletedCallback = std::move(configDownloaded);
    const auto facade =
        Tree()->GetConfigNode<Velmoran::ServicesFacadeConfigNode>(Velmoran::ServicesFacadeConfigNode::ConfigKey);
    const bool waits = facade && facade->waitForRemoteConfig;
    coreDiffKey = Node()->coreDiffKey;
    if (coreDiffKey.empty()) {
        const std::string error =
            "Core remote config key is empty in Firebase Remote Config Config Node. Cannot download remote diff.";
        // Waiting, the start would wait for a fetch that never comes: it is an error, but the start goes on.
        if (waits)
            Log::Error(error);
        else
            Log::Warning(error);
        if (coreConfigPatchingCompletedCallback)
            coreConfigPatchingCompletedCallback();
        return;
    }
    if (waits) {
        Log::Info("Waiting for config.");
        // Firebase itself is started ahead of the remote configuration that builds on it, as the
        // service that would otherwise do so may not have run yet.
        if (auto firebase = FirebaseWrapper::Firebase())
            firebase->Initialize();
        // Already started, the implementation reports its start no more: the fetch begins at once.
        if (firebaseRemoteConfig->IsInitialized()) {
            GetRemoteConfig();
            return;
        }
        // Subscribed before Initialize, because the report can arrive within that call when it is
        // made on the main thread.
        firebaseRemoteConfig->FirebaseRemoteConfigInitializedSuccessful.Add(
            this, &FirebaseRemoteConfigHandler::GetRemoteConfig);
        firebaseRemoteConfig->Initialize();
    } else if (Velmoran::Core::IsInitialized()) {
        GetRemoteConfig();
    } else {
        Velmoran::Core::InitializationSucceeded.Add(this, &FirebaseRemoteConfigHandler::GetRemoteConfig);
    }
}

// Removes both possible triggers, whichever was used, so it can be called in any state and more
// than once.
void FirebaseRemoteConfigHandler::Unsubscribe() {
    Velmoran::Core::InitializationSucceeded.RemoveAll(this);
    if (firebaseRemoteConfig)
        firebaseRemoteConfig->FirebaseRemoteConfigInitializedSuccessful.RemoveAll(this);
}

// Completes within the call. A fetch already begun is not cancelled here, and its result is still
// handled while the handler lives.
void FirebaseRemoteConfigHandler::Deinitialize(std::function<void()> done) {
    Unsubscribe();
    if (done)
        done();
}

void FirebaseRemoteConfigHandler::GetRemoteConfig() {
    // Drops the trigger first, so a later initialization event does not fetch and patch a second
    // time.
    Unsubscribe();
    Log::Info("Fetching remote config.");
    firebaseRemoteConfig->FetchRemoteConfig(
        [this, life = Life()](const RemoteValues& values) {
            if (life.IsAlive())
                OnRemoteConfigLoadingSucceeded(values);
        },
        [this, life = Life()] {
            if (life.IsAlive())
                OnRemoteConfigLoadingFailed();
        });
}

void FirebaseRemoteConfigHandler::ApplyPatchFromRemoteConfig(const std::string& diff) {
    // An empty diff leaves the configuration as it is.
    if (!diff.empty())
        Velmoran::Config::ConfigTools::ApplyPatch(diff, true);
}

void FirebaseRemoteConfigHandler::OnRemoteConfigLoadingSucceeded(const RemoteValues& values) {
    // The fetched text under `coreDiffKey` is the diff. A missing key is only a warning: the start
    // continues with the configuration it has.
    if (const auto found = values.find(coreDiffKey); found != values.end()) {
        ApplyPatchFromRemoteConfig(found->second);
        Log::Info("Core Config patched with remote diff from Firebase Remote Config.");
    } else {
        Log::Warning("Cannot apply remote diff from Firebase Remote Config. No Core Config diff with key: " +
                     coreDiffKey);
    }
    // Called after the patch, so whoever continues from here sees the patched configuration.
    if (coreConfigPatchingCompletedCallback)
        coreConfigPatchingCompletedCallback();
}

void FirebaseRemoteConfigHandler::OnRemoteConfigLoadingFailed() {
    Log::Error("Downloading Firebase Remote Config failed.");
    // A failed download must also let a waiting start go on, with the unpatched configuration.
    if (coreConfigPatchingCompletedCallback)
        coreConfigPatchingCompletedCallback();
}

// Descriptions.

void Describe(engine::TypeBuilder<RemoteConfigEditorMode>& type) {
    // The texts are the described names of the modes; renaming an enumerator does not change them.
    type.Value("Disabled", RemoteConfigEditorMode::Disabled)
        .Value("UseAndroidConfiguration", RemoteConfigEditorMode::UseAndroidConfiguration)
        .Value("UseWebglConfiguration", RemoteConfigEditorMode::UseWebglConfiguration)
        .Value("UseIosConfiguration", RemoteConfigEditorMode::UseIosConfiguration);
}

void FirebaseRemoteConfigConfigNode::Describe(engine::TypeBuilder<FirebaseRemoteConfigConfigNode>& type) {
    using Node = FirebaseRemoteConfigConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("delayFetchUntilConsent", &Node::delayFetchUntilConsent);
    type.Field("remoteConfigEditorMode", &Node::remoteConfigEditorMode);
    type.Field("appId", &Node::appId);
    type.Field("apiKey", &Node::apiKey);
    type.Field("projectId", &Node::projectId);
    // Left empty, this field makes the handler skip the download, as Initialize checks it first.
    type.Field("coreDiffKey", &Node::coreDiffKey);
}

void FirebaseRemoteConfigResponse::Describe(engine::TypeBuilder<FirebaseRemoteConfigResponse>& type) {
    type.Field("entries", &FirebaseRemoteConfigResponse::entries);
}

void Describe(engine::TypeBuilder<IFirebaseRemoteConfigService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
    type.Attribute(Velmoran::ServiceInitializationConfiguration{true});
}

void FirebaseRemoteConfigService::Describe(engine::TypeBuilder<FirebaseRemoteConfigService>& type) {
    type.Base<Velmoran::CoreService, IFirebaseRemoteConfigService, IRemoteConfigService>();
    // The implementation looks up the Firebase service as its consent consumer while initializing,
    // so that service must come first.
    type.Attribute(Velmoran::InitializeAfterServices{{"FirebaseService"}});
}

void AndroidFirebaseRemoteConfig::Describe(engine::TypeBuilder<AndroidFirebaseRemoteConfig>& type) {
    // This base is what lets the wrapper's search for inheriting types find the class.
    type.Base<IFirebaseRemoteConfig>();
}

void FirebaseRemoteConfigHandler::Describe(engine::TypeBuilder<FirebaseRemoteConfigHandler>& type) {
    type.Base<Velmoran::Config::IRemoteConfigHandler>();
}

// Without this registration the wrapper's search would have no implementation to find and would
// throw.
void RegisterRemoteConfigTypes() {
    engine::TypeRegistry::Add<RemoteConfigEditorMode, FirebaseRemoteConfigConfigNode, FirebaseRemoteConfigResponse,
                              IFirebaseRemoteConfig, AndroidFirebaseRemoteConfig, IFirebaseRemoteConfigService,
                              FirebaseRemoteConfigService, FirebaseRemoteConfigHandler, RemoteParamName>();
}

} // namespace holdvane
