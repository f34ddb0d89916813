#include "app/launch.h"
#include "app/launched_game_test.h"
#include "framework/core/core.h"
#include "framework/logging/logger_configurator.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using LaunchTest = LaunchedGameTest;

TEST_F(LaunchTest, StartsTheServicesAndGoesFromStartUpToTheMenu) {
    // As `holdvane --verbose` does: the whole log, Info included.
    Velmoran::FilteredLoggerConfigurator::LoggerSettings::SetBuildKind(
        Velmoran::FilteredLoggerConfigurator::BuildKind::Development);
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10)) << "still in " << ActiveKey();
    EXPECT_TRUE(InitState::BenchmarkingFinished());

    const std::vector<std::string> lines = log.Take(engine::LogLevel::Info);
    const auto at = [&](std::string_view text) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line == text; }) -
               lines.begin();
    };
    const auto started = at("'Core' initialization finished with success.");
    const auto delayed = std::count_if(
        lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("##### Delayed Init on "); });
    const auto menu = at("Switched active state to 'menu'");
    ASSERT_LT(started, static_cast<long>(lines.size()));
    EXPECT_EQ(delayed, 1);
    EXPECT_LT(started, at("Switched active state to 'init'"));
    EXPECT_LT(at("Switched active state to 'init'"), menu);
    EXPECT_LT(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("##### Delayed Init on "); }) -
                  lines.begin(),
              menu);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(LaunchTest, AConfigurationUnlikeTheBuiltOneIsReported) {
    Velmoran::FilteredLoggerConfigurator::LoggerSettings::SetBuildKind(
        Velmoran::FilteredLoggerConfigurator::BuildKind::Development);
    WriteContent("Core/ConfigHash.txt", "0123456789abcdef0123456789abcdef");
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return Velmoran::Core::IsInitialized(); }, 10));
    EXPECT_THAT(log.Take(engine::LogLevel::Info), ::testing::Contains("Log Event core_config_hash_mismatch"));
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

/// Content that holds nothing but what a test writes.
class LaunchHostileTest : public LaunchedGameTest {
protected:
    LaunchHostileTest() { options.contentFolders = {contentFolder.Path()}; }
};

TEST_F(LaunchHostileTest, MissingConfigurationStopsTheLaunchAndSaysWhat) {
    WriteContent("Core/ConfigHash.txt", "0123456789abcdef0123456789abcdef");
    try {
        LaunchGame();
        FAIL() << "the game started without its configuration";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("Core/config.json is missing"));
    }
    EXPECT_FALSE(Velmoran::Core::IsInitialized());
}

} // namespace
} // namespace holdvane
