/*
 * Checks that choosing another level during a match is a delayed change: the request leaves the
 * running match alone, and loading begins only with the loading window in view. The test starts a
 * battle, waits for its loading window to go, asks for the new level and then follows the match
 * state until the start lights return.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using LevelLoaderTest = LaunchedMatchTest;

TEST_F(LevelLoaderTest, ALevelChosenInsideAMatchLoadsOnceTheLoadingWindowCoversTheMatch) {
    ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    auto* loading = dynamic_cast<Velmoran::UI::Window*>(Velmoran::Core::UI->PredefinedWindows().LoadingWindow());
    ASSERT_TRUE(loading);
    // The first battle's loading window must be gone, or its visibility later would prove nothing
    // about the second load.
    ASSERT_TRUE(RunUntil([&] { return loading->IsHidden(); }, 10));

    // The name is set first, since LoadLevel takes no argument.
    GameplaySettings::LevelName.SetValue("level07");
    LevelLoader::LoadLevel();
    // The running level stays until the window is up.
    EXPECT_EQ(GameManager::Instance()->State(), GameState::StartLights);
    ASSERT_TRUE(RunUntil([] { return GameManager::Instance()->State() == GameState::LoadingLevel; }, 10));
    EXPECT_FALSE(loading->IsHidden());
    ASSERT_TRUE(RunUntil(AtStartLights, 60));
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "level07");
}

} // namespace
} // namespace holdvane
