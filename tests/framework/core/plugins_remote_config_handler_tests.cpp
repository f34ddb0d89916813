/*
 * Checks that PluginsRemoteConfigHandler patches Core::Config with a text read from the plug-in
 * parameters. Core itself is not started: Start fills Core::Config and Core::Plugins by hand,
 * initializes the handler and raises InitializationSucceeded. The plug-in service stays unready
 * until Finish, so a test can compare the configuration before and after. From then on,
 * NewConfigDownloaded makes the handler look at the parameter again.
 */
#include "engine/io/crypto.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/plugins_remote_config_handler.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "framework/util/file_utility.h"
#include "support/engine_test.h"

namespace Velmoran {
namespace {

/// Remote parameters that the test sets.
class FixedParameters : public IPluginsConfig {
public:
    std::string GetParameter(std::string_view key, std::string_view defaultValue) const override {
        // Counted even when the key is missing; the counter is mutable because the interface makes
        // this method const.
        ++reads;
        const auto found = values.find(std::string(key));
        return found == values.end() ? std::string(defaultValue) : found->second;
    }
    std::map<std::string, std::string> values;
    mutable int reads = 0;
};

class NoTracking : public ITracking {
public:
    void LogEvent(std::string_view) override {}
};

/// A plug-in service that finishes its start when the test says so.
class LatePlugins : public CoreService, public IPluginsService {
public:
    IPluginsConfig& Config() override { return parameters; }
    ITracking& Tracking() override { return tracking; }
    ISystem& System() override { return system; }
    // Initialize comes first, so a listener of Initialized finds the service already started.
    void Finish() {
        Initialize();
        Initialized.Raise();
    }
    FixedParameters parameters;
    NoTracking tracking;
    ISystem system;

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

class RemoteHandlerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        EngineTest::SetUp();
        Application::CacheRuntimeValues();
    }
    void TearDown() override {
        // The handler is stopped while the plug-in service and the configuration it works on are
        // still in place.
        handler.Deinitialize({});
        Core::Plugins.reset();
        Core::Config.reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    void Start(std::string_view config) {
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        Core::Config = Config::ConfigTools::LoadConfig(true);
        plugins = std::make_shared<LatePlugins>();
        Core::Plugins = plugins;
        bool called = false;
        handler.Initialize([&] { called = true; });
        // The callback has to come within Initialize although the plug-ins are not ready: this
        // handler does not hold up the start.
        EXPECT_TRUE(called);
        Core::InitializationSucceeded.Raise();
    }
    // Looks the property up anew at each call, so it shows the current state. The configuration
    // given to Start must contain game/x.
    std::string Value() { return Core::Config->GetProperty("game/x")->Value(); }

    std::shared_ptr<LatePlugins> plugins;
    PluginsRemoteConfigHandler handler;
};

TEST_F(RemoteHandlerTest, ThePatchIsAppliedOnceThePluginsAreReadyAndAfterEachDownload) {
    Start(R"({"game": {"x": "1"}})");
    plugins->parameters.values["CORE_CONFIG_DIFF"] = R"({"game": {"x": "2"}})";
    EXPECT_EQ(Value(), "1");
    plugins->Finish();
    EXPECT_EQ(Value(), "2");
    plugins->parameters.values["CORE_CONFIG_DIFF"] = R"({"game": {"x": "3"}})";
    plugins->Config().NewConfigDownloaded.Raise();
    EXPECT_EQ(Value(), "3");
    // The parameter still holds the patch with 3, which is recognized as the one already applied
    // and logged.
    plugins->Config().NewConfigDownloaded.Raise();
    EXPECT_TRUE(log.Contains("New patch is identical to currently applied one"));
}

TEST_F(RemoteHandlerTest, WithoutAKeyTheParametersAreNeverRead) {
    Start(R"({"game": {"x": "1"}, "PluginsRemoteHandlerConfig": {"coreDiffKey": ""}})");
    plugins->parameters.values[""] = R"({"game": {"x": "2"}})";
    plugins->Finish();
    plugins->Config().NewConfigDownloaded.Raise();
    // Counting reads shows more than the value does: a parameter that was read and then dropped
    // would leave x at 1 as well.
    EXPECT_EQ(plugins->parameters.reads, 0);
    EXPECT_EQ(Value(), "1");
}

} // namespace
} // namespace Velmoran
