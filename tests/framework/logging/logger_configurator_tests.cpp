/*
 * Checks how the logger takes its filter, output and categories from a node of the configuration,
 * including what happens when the node is absent, patched later or loaded after the logger was
 * made. Start ships a configuration and rebuilds the logger on it, and the tests then write lines
 * and read what reached the engine log. The kind of build selects which filter settings apply; the
 * fixture sets it to Release, so "releaseBuildFilterSettings" is the part in force unless a test
 * changes the kind.
 */
#include "engine/io/crypto.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/logging/log.h"
#include "framework/logging/logger_configurator.h"
#include "framework/logging/outputs.h"
#include "framework/util/file_utility.h"
#include "support/engine_test.h"

namespace Velmoran::FilteredLoggerConfigurator {
namespace {

// Wraps a JSON body under the key the loader looks for; a body of {} gives an object with that one
// key and an empty node.
std::string Node(std::string_view body) {
    return "{\"" + std::string(LoggerConfiguratorConfigNode::ConfigKey) + "\":" + std::string(body) + "}";
}

class LoggerConfiguratorTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        Exceptions::Initialize(nullptr);
        LoggerSettings::SetBuildKind(BuildKind::Release);
        EngineTest::SetUp();
    }
    // The order matters: the configuration is dropped before Log::Setup, so the new logger is not
    // built on the node of the test that just ended. The build kind goes back to Development
    // because it is global.
    void TearDown() override {
        Config::ConfigTools::ResetConfigCache();
        LoggerSettings::SetBuildKind(BuildKind::Development);
        Log::Setup();
        Exceptions::Deinitialize();
        EngineTest::TearDown();
    }
    /// Ships that configuration and makes the logger anew, as a start of the game does.
    void Start(std::string_view configText) {
        WriteContent("Core/config.json", configText);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(configText));
        // The old cache must go before LoadConfig, and Log::Setup comes last so that the node is
        // already there when the logger is made.
        Config::ConfigTools::ResetConfigCache();
        Application::CacheRuntimeValues();
        Config::ConfigTools::LoadConfig();
        Log::Setup();
    }
    std::vector<std::string> Infos() { return log.Take(engine::LogLevel::Info); }
};

// Even without a node the loader returns one with default values. Filter 6 lets warnings and
// errors through; 7 would add infos and 4 is errors alone.
TEST_F(LoggerConfiguratorTest, AMissingNodeWritesWarningsAndErrorsOnlyWithoutCategories) {
    Start("{}");
    const auto node = LoggerConfiguratorOutputLoader::LoggerOutputConfig();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->TypeFilter(), static_cast<Severity>(6));
    EXPECT_FALSE(Log::AutogenerateCategories());
    EXPECT_EQ(node->OutputProviderType()->name, engine::TypeOf<EngineConsoleOutput>().name);
    EXPECT_TRUE(log.Contains("Defaulting values!"));
    // Discards the infos written during the start, so the check below concerns "hidden" alone.
    Infos();
    Log::Info("hidden");
    Log::Warning("shown");
    EXPECT_TRUE(Infos().empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ::testing::ElementsAre("shown"));
}

TEST_F(LoggerConfiguratorTest, APatchOfTheReleaseFilterShowsInfoFromTheNextLineOn) {
    Start(Node(R"({"customCategories": []})"));
    Log::Info("before");
    // There is no new Log::Setup after the patch, so "after" can appear only if the existing
    // logger follows the patched filter. "before" was held back by the default filter of 6.
    Config::ConfigTools::ApplyPatch(Node(R"({"releaseBuildFilterSettings":{"typeFilter":7}})"), false);
    Log::Info("after");
    EXPECT_THAT(Infos(), ::testing::ElementsAre("after"));
}

TEST_F(LoggerConfiguratorTest, AnUnknownOutputClassWritesNothingAtAll) {
    // The filter of 7 admits all severities, so the silence comes from the output name that cannot
    // be resolved. Nothing falls back to the engine console, not even for errors.
    Start(Node(R"({"releaseBuildFilterSettings":{"outputType":"Nowhere.Output","typeFilter":7}})"));
    Log::Info("lost");
    Log::Error("lost too");
    EXPECT_TRUE(Infos().empty());
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
}

TEST_F(LoggerConfiguratorTest, CategoriesArePredefinedThenCustomThenEachGroupInOrder) {
    Start(Node(R"({
        "releaseBuildFilterSettings": {"typeFilter": 7, "autogenerateCategories": true},
        "predefinedCategories": {"categories": [{"category": "A"}]},
        "customCategories": [{"category": "B"}],
        "groupedCategories": [{"name": "one", "categories": [{"category": "C"}]},
                              {"name": "two", "categories": [{"category": "D"}, {"category": "E"}]}]})"));
    const auto node = LoggerConfiguratorOutputLoader::LoggerOutputConfig();
    ASSERT_TRUE(node);
    std::vector<std::string> names;
    for (const CategoryConfig& rule : *node->Categories())
        names.push_back(rule.category);
    EXPECT_THAT(names, ::testing::ElementsAre("A", "B", "C", "D", "E"));
    EXPECT_TRUE(Log::AutogenerateCategories());
    // The JSON gives the predefined group no name, so this is its default.
    EXPECT_EQ(node->predefinedCategories.name, "Predefined Categories");
}

// Runs outside the fixture and so registers the types itself, since outputs are found by name.
TEST(BuildFilterSettings, ResolveTheirOutputByNameAndStoreTheFullName) {
    RegisterFrameworkTypes();
    BuildFilterSettings settings(Severity::Error, false);
    EXPECT_EQ(settings.OutputProviderType(), &engine::TypeOf<EngineConsoleOutput>());
    settings.SetOutputProviderType(engine::TypeOf<ConsoleOutput>());
    EXPECT_EQ(settings.outputType, engine::TypeOf<ConsoleOutput>().name);
    // The setting holds just the name and resolves it when asked, so an unknown name gives null
    // instead of the earlier type.
    settings.outputType = "No.Such.Output";
    EXPECT_EQ(settings.OutputProviderType(), nullptr);
}

TEST_F(LoggerConfiguratorTest, EachKindOfBuildHasItsOwnFilterAndTheEditorLoadsNone) {
    Start(Node(R"({"devBuildFilterSettings": {"typeFilter": 4}})"));
    const auto node = LoggerConfiguratorOutputLoader::LoggerOutputConfig();
    ASSERT_TRUE(node);
    // The release settings are absent from this node, so they keep the default 6 although the
    // development filter is 4. The same node then answers differently once the build kind changes.
    EXPECT_EQ(node->TypeFilter(), static_cast<Severity>(6));
    LoggerSettings::SetBuildKind(BuildKind::Development);
    EXPECT_EQ(node->TypeFilter(), Severity::Error);
    LoggerSettings::SetBuildKind(BuildKind::Editor);
    EXPECT_EQ(LoggerConfiguratorOutputLoader().Load(), nullptr);
}

TEST_F(LoggerConfiguratorTest, ALoggerMadeBeforeTheConfigurationFollowsItOnceTheServiceStarts) {
    WriteContent("Core/config.json", Node(R"({"releaseBuildFilterSettings": {"typeFilter": 7}})"));
    Config::ConfigTools::ResetConfigCache();
    // Made before LoadConfig, so the logger finds no node yet. Initializing the service afterwards
    // attaches it, without another Log::Setup.
    Log::Setup();
    EXPECT_EQ(LoggerConfiguratorOutputLoader::LoggerOutputConfig(), nullptr);
    Config::ConfigTools::LoadConfig();
    LoggerConfiguratorService service;
    service.Initialize();
    EXPECT_TRUE(service.IsInitialized());
    ASSERT_TRUE(service.LoggerOutputConfig());
    EXPECT_EQ(service.LoggerOutputConfig()->TypeFilter(), Severity::All);
    Log::Warning("through the node");
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ::testing::ElementsAre("through the node"));
}

} // namespace
} // namespace Velmoran::FilteredLoggerConfigurator
