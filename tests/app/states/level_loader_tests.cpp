#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

class LevelLoaderTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
};

TEST_F(LevelLoaderTest, ALevelChosenInsideAMatchLoadsOnceTheLoadingWindowCoversTheMatch) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    GameplaySettings::LevelName.SetValue("level10");
    LevelLoader::LoadLevel();
    const auto started = [] {
        const auto match = GameManager::Instance();
        return match && match->State() == GameState::StartLights;
    };
    ASSERT_TRUE(RunUntil(started, 60));
    auto* loading = dynamic_cast<Velmoran::UI::Window*>(Velmoran::Core::UI->PredefinedWindows().LoadingWindow());
    ASSERT_TRUE(loading);
    ASSERT_TRUE(RunUntil([&] { return loading->IsHidden(); }, 10));

    GameplaySettings::LevelName.SetValue("level07");
    LevelLoader::LoadLevel();
    // The running level stays until the window is up.
    EXPECT_EQ(GameManager::Instance()->State(), GameState::StartLights);
    ASSERT_TRUE(RunUntil([] { return GameManager::Instance()->State() == GameState::LoadingLevel; }, 10));
    EXPECT_FALSE(loading->IsHidden());
    ASSERT_TRUE(RunUntil(started, 60));
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "level07");
}

} // namespace
} // namespace holdvane
