/*
 * Launches the game into its menu and checks the achievements page, the achievements window and
 * the notification popup. Page and window share one content object: it hangs in the page's safe
 * area, moves into the window when that is shown, and goes back to the page when the menu is
 * entered again. Notifications pass through a queue, and the popup shows one at a time. Manager
 * and popup are reached through static instances, so SetUp waits for both after the menu has
 * become active.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "menus/achievements/achievements_window.h"
#include "progression/records/achievement_ui.h"
#include "progression/records/achievements.h"
#include "progression/records/achievements_manager.h"
#include "progression/records/notification.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/menu/sliding_window.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::Contains;
using VoxelAchievements::AchievementsManager;

/// The shipped game, in its main menu.
class AchievementScreensTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
        ASSERT_TRUE(RunUntil([] { return AchievementsManager::Instance && Notification::Instance; }, 5));
    }
    void TearDown() override {
        LaunchedGameTest::TearDown();
        AchievementsConfigNode::Reset();
    }
    static AchievementsWindow& Window() {
        AchievementsWindow* window = Velmoran::UI::UIService::Current()->GetWindow<AchievementsWindow>();
        EXPECT_TRUE(window);
        return *window;
    }
    /// The content sits at the origin of `parent`, at its own scale.
    static void ExpectPlacedIn(const engine::Transform& content, const engine::Transform& parent) {
        // The parent is compared by address, so an equal transform elsewhere does not pass.
        EXPECT_EQ(content.Parent().Get(), &parent);
        EXPECT_EQ(content.Object().GetComponent<engine::RectTransform>()->AnchoredPosition(), engine::Vector2(0, 0));
        EXPECT_EQ(content.LocalScale(), engine::Vector3(1, 1, 1));
    }
};

TEST_F(AchievementScreensTest, ThePageListsEveryAchievementTwoToALineAndTheWindowTakesItsContentBackWhenShown) {
    AchievementsManager& manager = *AchievementsManager::Instance;
    const auto& achievements = AchievementsHandler::Achievements();
    ASSERT_GE(achievements.size(), 3u);
    ASSERT_EQ(manager.Rows().size(), achievements.size());
    // Rows must follow the order of the achievements and point at the very same objects, not at
    // copies.
    for (std::size_t i = 0; i < achievements.size(); ++i)
        EXPECT_EQ(manager.Rows()[i]->achievement, achievements[i].get());
    const engine::Transform& lines = *manager.achievementsAnchor;
    // The division rounds up: 3 achievements need (3 + 1) / 2 = 2 lines, the second holding one
    // row. Only the last line may be short, and only for an odd count.
    ASSERT_EQ(lines.ChildCount(), static_cast<int>((achievements.size() + 1) / 2));
    for (int i = 0; i < lines.ChildCount(); ++i)
        EXPECT_EQ(lines.Child(i).ChildCount(), i + 1 < lines.ChildCount() || achievements.size() % 2 == 0 ? 2 : 1);

    AchievementsWindow& window = Window();
    engine::Transform& content = *window.content;
    const auto page = SlidingWindows::SlidingWindowManager::GetWindow("Achievements");
    ASSERT_TRUE(page && page->safeArea);
    ExpectPlacedIn(content, page->safeArea->Object().GetTransform());
    EXPECT_TRUE(window.IsHidden());

    // Shown on its own, the window has its content back as its first child.
    content.Object().GetComponent<engine::RectTransform>()->SetAnchoredPosition({40, 40});
    window.Show();
    RunFrames(30);
    ExpectPlacedIn(content, window.GetTransform());
    EXPECT_EQ(content.SiblingIndex(), 0);
    window.Hide();
    RunFrames(30);

    // The next entry into the menu hangs it into the page again, wherever it was.
    content.SetLocalScale({2, 2, 2});
    // The content still hangs in the hidden window here, at double scale. Entering the menu has to
    // correct the parent and the scale together.
    SlidingWindows::SlidingWindowManager::OnSliderEnter.Raise();
    ExpectPlacedIn(content, page->safeArea->Object().GetTransform());
}

TEST_F(AchievementScreensTest, NotificationsShowOneAfterAnotherEachForItsTime) {
    Notification& popup = *Notification::Instance;
    const auto& title = *popup.title;
    Notification::Show("First", "one", nullptr, 1);
    Notification::Show("Second", "two", nullptr, 1);
    // The first notification has already left the queue to be displayed, so only the second one
    // counts as waiting.
    EXPECT_EQ(popup.Queued(), 1u);
    ASSERT_TRUE(RunUntil([&] { return popup.IsShown(); }, 2));
    EXPECT_EQ(title.Shown(), "First");
    EXPECT_EQ(popup.textField->Shown(), "one");
    RunFrames(30); // half of its second
    EXPECT_EQ(title.Shown(), "First");
    // The title is asked for together with IsShown, because the popup is also visible while it
    // still carries "First".
    ASSERT_TRUE(RunUntil([&] { return popup.IsShown() && title.Shown() == "Second"; }, 3));
    ASSERT_TRUE(RunUntil([&] { return !popup.IsShown() && !popup.IsDisplaying(); }, 3));
    EXPECT_EQ(popup.Queued(), 0u);

    const engine::Ref<Notification> kept = Notification::Instance;
    // Without an instance, Show has nowhere to queue and must log an error instead of failing. The
    // reference is put back afterwards for the running game.
    Notification::Instance = {};
    Notification::Show("Lost", "", nullptr, 1);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), Contains("Notifications are not initialized"));
    Notification::Instance = kept;
}

} // namespace
} // namespace holdvane
