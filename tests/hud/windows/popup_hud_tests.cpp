#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/windows/popup_hud.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "tutorial/tutorial_v2.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

namespace holdvane {
namespace {

/// The shipped first free-drive level, loaded from the menu with its match HUD.
using FreeDriveLevelTest = LaunchedMatchTest;

/// At the screen sizes of a desktop and of a wide phone.
class CustomHUDMessageTest : public FreeDriveLevelTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    CustomHUDMessageTest() {
        options.width = GetParam().first;
        options.height = GetParam().second;
    }
    static engine::Rect RectOf(engine::Transform& in, std::string_view path) {
        const engine::Ref<engine::Transform> found = in.Find(path);
        EXPECT_TRUE(found) << path;
        return found ? found->Object().GetComponent<engine::RectTransform>()->WorldRect() : engine::Rect();
    }
};

TEST_P(CustomHUDMessageTest, AMessageKeepsClearOfTheMatchTimerWhileItPopsInStaysAndGoes) {
    ASSERT_NO_FATAL_FAILURE(StartFreeDriveLevel());
    GameManager::Instance()->SetState(GameState::Playing);
    auto* message = Velmoran::UI::UIService::Current()->GetWindow<CustomHUDMessage>();
    ASSERT_TRUE(message);
    const auto timerBar = engine::Scenes::FindObject("TimerBar");
    ASSERT_TRUE(timerBar);
    const engine::Rect timer = RectOf(timerBar->GetTransform(), "Timer");
    ASSERT_GT(timer.width, 0);
    // Clear by a third of the timer's height, so that the message reads as a panel of its own and not as the timer's.
    const float margin = timer.height / 3;
    const engine::Rect keepOut{timer.x - margin, timer.y - margin, timer.width + 2 * margin, timer.height + 2 * margin};
    // The level greets the player with a message of its own as the match starts; a time bonus queues behind it.
    message->ShowMessage("Time bonus", "+10 s", 0, 1, false);
    int shownFrames = 0;
    for (int frame = 0; frame < 360; ++frame) {
        RunFrames(1);
        const engine::Rect panel = RectOf(message->Object().GetTransform(), "Panel");
        if (panel.width <= 0 || panel.height <= 0 || message->IsHidden())
            continue;
        ++shownFrames;
        ASSERT_FALSE(panel.Overlaps(keepOut))
            << fmt::format("frame {}: the message at ({}, {}, {} x {}) meets the timer at ({}, {}, {} x {})", frame,
                           panel.x, panel.y, panel.width, panel.height, timer.x, timer.y, timer.width, timer.height);
    }
    EXPECT_GT(shownFrames, 60) << "a message was on the screen";
    log.Take(engine::LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(Screens, CustomHUDMessageTest,
                         ::testing::Values(std::pair(1280, 720), std::pair(2400, 1080), std::pair(1024, 768)));

using TutorialTextMessageTest = FreeDriveLevelTest;

TEST_F(TutorialTextMessageTest, ATextMessageGoesToTheTutorialsLineInTurnAndLeavesTheWindowHidden) {
    ASSERT_NO_FATAL_FAILURE(StartFreeDriveLevel());
    auto* message = Velmoran::UI::UIService::Current()->GetWindow<CustomHUDMessage>();
    ASSERT_TRUE(message);
    RunSeconds(8); // past the level's own greeting
    ASSERT_TRUE(message->IsHidden());
    message->ShowMessage("", "Drive to the ramp", 0, 1, true);
    message->ShowMessage("", "Now jump", 0, 1, true);
    EXPECT_EQ(TutorialV2::MessageMain(), "Drive to the ramp");
    RunSeconds(0.5f);
    EXPECT_TRUE(message->IsHidden()) << "the tutorial's line says it, not the window";
    RunSeconds(0.7f);
    EXPECT_EQ(TutorialV2::MessageMain(), "Now jump") << "the next one follows when the first's time is up";
    RunSeconds(1.2f);
    EXPECT_EQ(TutorialV2::MessageMain(), "");
    message->ShowMessage("", "Left behind", 0, 5, true);
    message->ClearQueue();
    EXPECT_EQ(TutorialV2::MessageMain(), "") << "clearing the queue empties the line";
    log.Take(engine::LogLevel::Error);
}

/// The match's view switches behind the full-screen fade window.
using CameraFadeTest = FreeDriveLevelTest;
using CameraType = VirtualCameraActivator::CameraType;

TEST_F(CameraFadeTest, ASwitchAskedForOnceTheCoverIsUpIsMadeBeforeItGoes) {
    ASSERT_NO_FATAL_FAILURE(StartFreeDriveLevel());
    const engine::Ref<VirtualCameraActivator> switcher = VirtualCameraActivator::Instance();
    ASSERT_TRUE(switcher);
    Velmoran::UI::Window* fade = Velmoran::UI::UIService::Current()->GetWindow(VirtualCameraActivator::fadeWindowName);
    ASSERT_TRUE(fade);
    GameManager::Instance()->SetState(GameState::Playing);
    ASSERT_TRUE(RunUntil(
        [&] { return switcher->CurrentCamera() == CameraType::Cabin && !fade->IsVisible() && !fade->IsInTransition(); },
        8))
        << "the car's view, after the level's own fade";

    VirtualCameraActivator::SetCameraType(CameraType::Spectator, {}, {}, true);
    EXPECT_EQ(switcher->CurrentCamera(), CameraType::Cabin) << "not before the screen is covered";
    ASSERT_TRUE(RunUntil([&] { return switcher->CurrentCamera() == CameraType::Spectator; }, 3));
    // The way back, asked for in the frame that the cover came up in: the fade that runs is past its showing.
    VirtualCameraActivator::SetCameraType(CameraType::Cabin, {}, {}, true);
    EXPECT_TRUE(RunUntil([&] { return switcher->CurrentCamera() == CameraType::Cabin; }, 3))
        << "the switch waited for a fade that nobody started";
    EXPECT_TRUE(RunUntil([&] { return !fade->IsVisible() && !fade->IsInTransition(); }, 3)) << "the cover goes";
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
