/*
 * Launches the game through the shared fixture and judges the start by what it logs, by the state
 * it reaches and by whether the core comes up. One test follows a good start to the menu and
 * compares the places of log lines to prove their order. The others write files into the test's
 * content folder before launching, because the launch itself reads them: a differing hash is just
 * reported, while a missing configuration ends the launch with an exception.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/core/log.h"
#include "framework/core/core.h"
#include "framework/logging/logger_configurator.h"

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

namespace holdvane {
namespace {

using LaunchTest = LaunchedGameTest;

TEST_F(LaunchTest, StartsTheServicesAndGoesFromStartUpToTheMenu) {
    // As `holdvane --verbose` does: the whole log, Info included.
    Velmoran::FilteredLoggerConfigurator::LoggerSettings::SetBuildKind(
        Velmoran::FilteredLoggerConfigurator::BuildKind::Development);
    // The modules' release is written as an error, apart from the other lines: its place among them is kept here.
    std::mutex orderLock;
    // Filled by the listener below, which may be called from another thread, so each access holds
    // orderLock. Both are declared before the listener and so outlive it.
    std::vector<std::string> order;
    const engine::LogListener listener{[&](engine::LogLevel, std::string_view line) {
        if (line.starts_with("##### Delayed Init on ") || line == "Switched active state to 'menu'") {
            const std::lock_guard lock(orderLock);
            order.emplace_back(line);
        }
    }};
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10)) << "still in " << ActiveKey();
    EXPECT_TRUE(InitState::BenchmarkingFinished());

    const std::vector<std::string> lines = log.Take(engine::LogLevel::Info);
    // Index of the first line equal to the text, or lines.size() when there is none. A missing
    // line therefore counts as coming last: without the 'init' line, the check that it precedes
    // the menu fails.
    const auto at = [&](std::string_view text) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line == text; }) -
               lines.begin();
    };
    const auto started = at("'Core' initialization finished with success.");
    const auto menu = at("Switched active state to 'menu'");
    // Rules out the "not found" index before it is compared with others.
    ASSERT_LT(started, static_cast<long>(lines.size()));
    EXPECT_LT(started, at("Switched active state to 'init'"));
    EXPECT_LT(at("Switched active state to 'init'"), menu);
    // The listener is still registered here and could append while the list is read.
    const std::lock_guard lock(orderLock);
    // One release line and one menu line make two. With the first of them being the release, the
    // second must be the menu switch; a second release would make three.
    ASSERT_EQ(order.size(), 2u) << "the modules are released once, before the menu";
    EXPECT_TRUE(order[0].starts_with("##### Delayed Init on "));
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
    // Replaces the list of content folders instead of adding to it, so shipped files cannot stand
    // in for those a test leaves out.
    LaunchHostileTest() { options.contentFolders = {contentFolder.Path()}; }
};

TEST_F(LaunchHostileTest, MissingConfigurationStopsTheLaunchAndSaysWhat) {
    WriteContent("Core/ConfigHash.txt", "0123456789abcdef0123456789abcdef");
    try {
        LaunchGame();
        // Reached only if the launch returns normally. An exception of a type other than
        // runtime_error is not caught here and fails the test too.
        FAIL() << "the game started without its configuration";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("Core/config.json is missing"));
    }
    EXPECT_FALSE(Velmoran::Core::IsInitialized());
}

} // namespace
} // namespace holdvane
