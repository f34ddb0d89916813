/*
 * Starts and stops Core with small test services and checks the order, the failures and the
 * waiting. Tests add their types to the type registry, whose Describe data tells Core what a
 * service implements and requires; the fixture has already written a configuration by then. Start
 * runs Setup and Initialize and returns the reported result, while the journaled services note
 * their starts and stops in one shared list. TearDown resets Core, the config cache and the
 * registry entries, since these outlive a test.
 */
#include "engine/core/main_thread.h"
#include "engine/io/crypto.h"
#include "engine/reflect/type_registry.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/core_initializer.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "support/engine_test.h"

namespace Velmoran {

// One list for services and tests, as Core makes the services itself and a test holds no instance
// to ask beforehand. The fixture clears it before a test.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// The virtual base leaves a class that joins two of these interfaces with one ICoreService instead
// of two.
class ITestA : public virtual ICoreService {};
class ITestB : public virtual ICoreService {};
class IShared : public virtual ICoreService {};

// The letter is part of the type, so the services differ without code of their own: Journaled<'A'>
// writes "start A" and "stop A".
template <char Name>
class Journaled : public CoreService {
protected:
    void OnInitialize() override { Journal().push_back(std::string("start ") + Name); }
    void OnDeinitialize() override { Journal().push_back(std::string("stop ") + Name); }
};

struct ServiceA : ITestA, Journaled<'A'> {};
struct ServiceB : ITestB, Journaled<'B'> {};
struct ServiceC : Journaled<'C'> {};
struct SharedOne : IShared, Journaled<'1'> {};
struct SharedTwo : IShared, Journaled<'2'> {};
struct NeedsShared : Journaled<'N'> {};
struct NeedsHostByOlderName : Journaled<'H'> {};
struct Throwing : CoreService {
    void OnInitialize() override { throw std::runtime_error("no start"); }
    void OnDeinitialize() override {}
};

/// Reports its start on a later frame, with the result the test chose.
struct Later : AsyncCoreService {
    // Static because Core creates the instance from the registry. It is read when the posted call
    // runs, not when OnInitialize is called, so a test sets it before the start.
    static inline bool succeed = true;
    void OnInitialize(std::function<void(bool)> done) override {
        engine::MainThread::Post([done] { done(succeed); });
    }
    void OnDeinitialize(std::function<void()> done) override { done(); }
};

/// A plug-in service of its own, which keeps the events sent through its tracking.
struct RecordingPlugins : CoreService, IPluginsService {
    struct Events : ITracking {
        void LogEvent(std::string_view name) override { sent.emplace_back(name); }
        std::vector<std::string> sent;
    };
    struct NoParameters : IPluginsConfig {
        std::string GetParameter(std::string_view, std::string_view defaultValue) const override {
            return std::string(defaultValue);
        }
    };
    IPluginsConfig& Config() override { return parameters; }
    ITracking& Tracking() override { return events; }
    ISystem& System() override { return system; }
    void OnInitialize() override {}
    void OnDeinitialize() override {}
    NoParameters parameters;
    Events events;
    ISystem system;
};

/// A remote configuration that answers when the test says so.
struct TestHandler : Config::IRemoteConfigHandler {
    // Static, like the callback below, so that a test can set it before Core has made the handler.
    static inline bool awaitable = true;
    // Holds the callback of the latest Initialize; calling it plays the part of the finished
    // download.
    static inline std::function<void()> answer;
    bool IsAwaitable() const override { return awaitable; }
    void Initialize(std::function<void()> downloaded) override { answer = std::move(downloaded); }
    void Deinitialize(std::function<void()> done) override { done(); }
};

// Registered names are the namespace, a dot and the type, such as "Velmoran.TestHandler".
// Configuration texts, requirements and expected errors use this form, so renaming a type here
// means changing those strings too.
void Describe(engine::TypeBuilder<TestHandler>& type) {
    type.Base<Config::IRemoteConfigHandler>();
}

void Describe(engine::TypeBuilder<ITestA>& type) {
    type.Base<ICoreService>();
    // The path says where the configuration may name the implementation. The fixture's
    // configuration has no testA entry, so ServiceA is named by the second argument alone.
    type.Attribute(ServiceTypeKey{"servicesFacade/servicesConfig/testA", "Velmoran.ServiceA"});
    type.Attribute(ServiceInitializationConfiguration{true});
}
void Describe(engine::TypeBuilder<ITestB>& type) {
    type.Base<ICoreService>();
    // The fixture's configuration fills this path with Velmoran.ServiceB.
    type.Attribute(ServiceTypeKey{"servicesFacade/servicesConfig/testB", ""});
}
void Describe(engine::TypeBuilder<IShared>& type) {
    type.Base<ICoreService>();
    type.Attribute(ServiceIdentifyingType{});
}
void Describe(engine::TypeBuilder<ServiceA>& type) {
    type.Base<ITestA, CoreService>();
    type.Attribute(RequiredServices{});
}
void Describe(engine::TypeBuilder<ServiceB>& type) {
    type.Base<ITestB, CoreService>();
    type.Attribute(RequiredServices{{"Velmoran.ITestA"}});
}
void Describe(engine::TypeBuilder<ServiceC>& type) {
    type.Base<CoreService>();
}
void Describe(engine::TypeBuilder<SharedOne>& type) {
    type.Base<IShared, CoreService>();
    type.Attribute(RequiredServices{});
}
void Describe(engine::TypeBuilder<SharedTwo>& type) {
    type.Base<IShared, CoreService>();
    type.Attribute(RequiredServices{});
}
void Describe(engine::TypeBuilder<NeedsShared>& type) {
    type.Base<CoreService>();
    type.Attribute(RequiredServices{{"Velmoran.IShared"}});
}
void Describe(engine::TypeBuilder<NeedsHostByOlderName>& type) {
    type.Base<CoreService>();
    type.Attribute(RequiredServices{{"Velmoran.IEngineHostModule"}});
}
void Describe(engine::TypeBuilder<Throwing>& type) {
    type.Base<CoreService>();
    type.Attribute(RequiredServices{});
    type.Attribute(ServiceInitializationConfiguration{true});
}
void Describe(engine::TypeBuilder<RecordingPlugins>& type) {
    type.Base<IPluginsService, CoreService>();
    type.Attribute(RequiredServices{});
}
void Describe(engine::TypeBuilder<Later>& type) {
    type.Base<AsyncCoreService>();
    type.Attribute(RequiredServices{});
    type.Attribute(ServiceInitializationConfiguration{true});
}

namespace {

class CoreTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        // The configuration has to be in place before EngineTest::SetUp runs. Turning off
        // initializeCoreAutomatically leaves the start of Core to the test, which can register its
        // services first.
        WriteConfig(R"({"servicesFacade":{"initializeCoreAutomatically":false,
                        "servicesConfig":{"testB":"Velmoran.ServiceB"}}})");
        EngineTest::SetUp();
        Journal().clear();
    }
    void TearDown() override {
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
        // The services found are those registered: the next test's start must not find this one's.
        engine::TypeRegistry::Remove<ITestA, ITestB, IShared, ServiceA, ServiceB, ServiceC, SharedOne, SharedTwo,
                                     NeedsShared, NeedsHostByOlderName, Throwing, Later, TestHandler,
                                     RecordingPlugins>();
    }
    void WriteConfig(std::string_view text) {
        WriteContent("Core/config.json", WithoutOutsideTimeServers(text));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(text));
    }
    // The result can arrive some frames after Initialize returns, so frames are run until it is
    // there. An empty optional means that no result came, which differs from false, a reported
    // failure.
    std::optional<bool> Start() {
        std::optional<bool> result;
        Core::Setup();
        Core::Initialize([&](bool success) { result = success; });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }, 2));
        return result;
    }
};

TEST_F(CoreTest, StartsByDeclarationsAndStopsInReverse) {
    // Registered as C, B, A but started as A, B, C: B requires ITestA, which ServiceA implements,
    // and C, which declares no RequiredServices at all, comes last.
    engine::TypeRegistry::Add<ITestA, ITestB, ServiceC, ServiceB, ServiceA>();
    EXPECT_EQ(Start(), true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"start A", "start B", "start C"}));
    EXPECT_TRUE(log.Contains("'Core' initialization finished with success."));
    EXPECT_TRUE(Core::GetService<ServiceB>());
    EXPECT_TRUE(Core::GetService<ITestA>());
    EXPECT_EQ(Core::Config, Config::ConfigTools::LoadedConfig());

    bool stopped = false;
    Core::Deinitialize([&] { stopped = true; });
    ASSERT_TRUE(RunUntil([&] { return stopped; })); // the state machine's shutdown takes frames
    EXPECT_EQ(Journal(), (std::vector<std::string>{"start A", "start B", "start C", "stop C", "stop B", "stop A"}));
    EXPECT_FALSE(Core::GetService<ServiceB>());
    // Stopping drops the services but keeps the configuration. The restart test calls Initialize
    // again without another Setup.
    EXPECT_TRUE(Core::Config);
}

TEST_F(CoreTest, AnOlderInterfaceNameIsMetByTheServiceOfItsInterface) {
    // The test registers no type named IEngineHostModule itself, so the start succeeds only if a
    // framework service meets that requirement.
    engine::TypeRegistry::Add<NeedsHostByOlderName>();
    EXPECT_EQ(Start(), true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"start H"}));
}

TEST_F(CoreTest, RestartingMakesNewServices) {
    engine::TypeRegistry::Add<ITestA, ServiceA>();
    EXPECT_EQ(Start(), true);
    const auto first = Core::GetService<ServiceA>();
    std::optional<bool> again;
    // The new start is requested inside the stop's callback, so Core has to accept it as soon as
    // it reports the stop.
    Core::Deinitialize([&] { Core::Initialize([&](bool success) { again = success; }); });
    ASSERT_TRUE(RunUntil([&] { return again.has_value(); }));
    EXPECT_EQ(again, true);
    const auto second = Core::GetService<ServiceA>();
    EXPECT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsInitialized());
}

TEST_F(CoreTest, ARequirementWithTwoImplementationsFailsTheStart) {
    // IShared has two registered implementations, so the requirement of NeedsShared has no single
    // answer. The start fails before a journaled service runs, which the empty journal shows, and
    // one error lists both candidates.
    engine::TypeRegistry::Add<IShared, SharedOne, SharedTwo, NeedsShared>();
    EXPECT_EQ(Start(), false);
    EXPECT_TRUE(Journal().empty());
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("Redundant implementations found of required service types:\n"
                                                "'Velmoran.IShared': Velmoran.SharedOne - TypeCoreServiceInitializer, "
                                                "Velmoran.SharedTwo - TypeCoreServiceInitializer"));
    EXPECT_FALSE(Core::GetService<SharedOne>());
}

TEST_F(CoreTest, AServiceThatThrowsFailsItsStart) {
    engine::TypeRegistry::Add<Throwing>();
    EXPECT_EQ(Start(), false);
    // Two errors in this order: the text of the exception, then the name of the service that
    // failed.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Exception while initializing services:\nno start",
                                       "Core initialization failed. Service that failed to initialize is "
                                       "'Velmoran.Throwing'"));
    EXPECT_TRUE(log.Contains("'Core' initialization finished with failure."));
}

TEST_F(CoreTest, AnAsyncFailureStopsTheStartUnlessIgnored) {
    engine::TypeRegistry::Add<Later>();
    Later::succeed = false;
    EXPECT_EQ(Start(), false);
    log.Take(engine::LogLevel::Error);
    // SetUp and the first start used the fixture's configuration. Core and the cache are reset
    // before the new text is written and the engine started again; a cached configuration would
    // hide the ignore list.
    Core::Reset();
    Config::ConfigTools::ResetConfigCache();

    WriteConfig(R"({"servicesFacade":{"initializeCoreAutomatically":false,
                    "ignoredInitializationFailureTypes":["Velmoran.Later"]}})");
    StartEngine();
    // Later still reports failure here, as succeed is unchanged; being named in
    // ignoredInitializationFailureTypes turns that into a successful start.
    EXPECT_EQ(Start(), true);
}

TEST_F(CoreTest, AConfigurationUnlikeTheBuiltOneIsReportedThroughThePluginsTracking) {
    engine::TypeRegistry::Add<RecordingPlugins>();
    const std::string text = R"({"servicesFacade":{"initializeCoreAutomatically":false,
                                 "servicesConfig":{"pluginsServiceType":"Velmoran.RecordingPlugins"}}})";
    // Runs one whole start with the given text as the stored hash and returns the events tracked.
    // The resets come first, as each call needs a new plug-in service with an empty list and a
    // configuration read afresh.
    const auto sent = [&](std::string_view hash) {
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        WriteContent("Core/config.json", WithoutOutsideTimeServers(text));
        WriteContent("Core/ConfigHash.txt", hash);
        StartEngine();
        EXPECT_EQ(Start(), true);
        const auto plugins = std::dynamic_pointer_cast<RecordingPlugins>(Core::Plugins);
        // The text in place of a list keeps a missing service from looking like "nothing was sent"
        // in the second check.
        return plugins ? plugins->events.sent : std::vector<std::string>{"no plug-in service"};
    };
    EXPECT_EQ(sent("0123456789abcdef0123456789abcdef"), std::vector<std::string>{"core_config_hash_mismatch"});
    // The matching hash is that of the text as written to the content, after
    // WithoutOutsideTimeServers has been applied.
    EXPECT_EQ(sent(engine::Md5Hex(WithoutOutsideTimeServers(text))), std::vector<std::string>{});
}

TEST_F(CoreTest, WaitsForAnAwaitableRemoteConfigurationOnly) {
    engine::TypeRegistry::Add<ITestA, ServiceA, TestHandler>();
    Core::Reset();
    Config::ConfigTools::ResetConfigCache();
    WriteConfig(R"({"servicesFacade":{"initializeCoreAutomatically":false,"waitForRemoteConfig":true,
                    "remoteConfigHandlerTypeName":"Velmoran.TestHandler"}})");
    StartEngine();
    std::optional<bool> result;
    Core::Setup();
    Core::Initialize([&](bool success) { result = success; });
    EXPECT_TRUE(Core::RemoteConfigHandler);
    // waitForRemoteConfig and an awaitable handler hold back the start: the handler exists, but no
    // journaled service has run and no result is out.
    EXPECT_FALSE(result);
    EXPECT_TRUE(Journal().empty());
    ASSERT_TRUE(TestHandler::answer);
    TestHandler::answer();
    // No frames are run between the answer and this check, so the services start and the result
    // arrives inside answer().
    EXPECT_EQ(result, true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"start A"}));

    bool stopped = false;
    Core::Deinitialize([&] { stopped = true; });
    ASSERT_TRUE(RunUntil([&] { return stopped; }));
    EXPECT_FALSE(Core::RemoteConfigHandler);
    // The configuration still asks to wait, but a handler that is not awaitable does not hold the
    // start: the result is there when Initialize returns, without a call to answer.
    TestHandler::awaitable = false;
    Journal().clear();
    result.reset();
    Core::Initialize([&](bool success) { result = success; });
    EXPECT_EQ(result, true);
}

TEST(CoreServiceContract, WarnsInsteadOfRunningTwice) {
    engine::LogRecorder log;
    RegisterFrameworkTypes();
    engine::TypeRegistry::Add<ServiceC>();
    ServiceC service;
    service.Initialize();
    service.Initialize();
    EXPECT_THAT(
        log.Take(engine::LogLevel::Warning),
        ::testing::ElementsAre("Cannot initialize service of type 'Velmoran.ServiceC'. It's already initialized."));
    Later later;
    engine::Tracked owner;
    int stops = 0;
    later.Deinitialized.Add(&owner, [&] { ++stops; });
    // Later was never initialized, yet Deinitialized is raised once, so a listener waiting for the
    // stop still hears of it.
    later.Deinitialize();
    EXPECT_EQ(stops, 1);
    log.Take(engine::LogLevel::Warning);
    // ServiceC wrote its start to the shared journal, and no fixture clears it for this test.
    Journal().clear();
}

} // namespace
} // namespace Velmoran
