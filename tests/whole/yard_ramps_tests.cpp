#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/input/injected_input.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"

#include <algorithm>

namespace holdvane {
namespace {

/// The yard's ramps as a player meets them: the free-drive yard's spawn faces one.
class YardRampsTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        engine::InjectedInput::Key(engine::Key::W, false);
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
};

TEST_F(YardRampsTest, ACarDrivesUpARampOntoItsPlateauInsteadOfStoppingAtItsFirstStep) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    GameRules::SetGameModeType(GameModeType::FreeDrive);
    GameplayCommands::UseLevel("Freedrive/level02");
    Velmoran::States::StateService::Current()->SwitchState("gameplay");
    ASSERT_TRUE(RunUntil(
        [&] { return GameManager::Instance() && GameManager::Instance()->State() == GameState::Playing; }, 40));
    const auto car = engine::Scenes::FindObject("PlayerCar");
    ASSERT_TRUE(car);
    const float start = car->GetTransform().Position().y;
    engine::InjectedInput::Key(engine::Key::W, true);
    // The plateau stands 6 m above the lawn; a car stopped by a step never rises a metre.
    float highest = start;
    for (int frame = 0; frame < 180; ++frame) {
        RunFrames(1);
        highest = std::max(highest, car->GetTransform().Position().y);
    }
    EXPECT_GT(highest, 9.5f) << "started at " << start;
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace holdvane
