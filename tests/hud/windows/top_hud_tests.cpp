#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/menu_state.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/effect.h"
#include "hud/windows/top_hud.h"
#include "match/gameplay_settings.h"
#include "ui/core/hierarchy.h"
#include "ui/service/ui_service.h"

#include <cmath>

namespace holdvane {
namespace {

/// The shipped game in its menu, with the top bar over the main menu.
class TopHUDTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        ui = Velmoran::UI::UIService::Current();
        bar = dynamic_cast<TopHUD*>(ui->GetWindow(TopHUD::WindowKey));
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->videoButton && bar->VideoContainer);
        ASSERT_TRUE(RunUntil([&] { return bar->IsVisible(); }, 5));
        RunSeconds(1);
    }
    void TearDown() override {
        GameplaySettings::LevelGroup.SetValue("");
        GameplaySettings::LevelName.SetValue("");
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
    /// Tells the bar that a window of this key is about to show or hide, lets the slide run, and says whether the
    /// button is in.
    bool After(bool show, std::string_view key) {
        // Never active, so that it stays out of the window hierarchy: only its key is read.
        engine::SceneObject& object = engine::SceneObject::Create("Probe");
        object.SetActive(false);
        auto& window =
            object.AddComponent<Velmoran::UI::HudWindow>([&](Velmoran::UI::HudWindow& w) { w.key = std::string(key); });
        Velmoran::UI::Hierarchy& hierarchy = *ui->GetHierarchy();
        (show ? hierarchy.WindowWillShow : hierarchy.WindowWillHide).Raise(window);
        RunSeconds(1);
        engine::DestroyImmediately(object);
        return In();
    }
    /// The button's holder stands under the coins, as laid out, rather than slid off the screen.
    bool In() const {
        const engine::Ref<engine::Transform> coins = bar->Object().GetTransform().Find("Coins");
        const float x = bar->VideoContainer->GetTransform().Position().x;
        return coins && std::abs(x - coins->Position().x) < 1;
    }

    Velmoran::UI::UIService* ui = nullptr;
    TopHUD* bar = nullptr;
};

TEST_F(TopHUDTest, TheVideoButtonFollowsTheMainMenuAndTheEndScreensPastTheFirstLessons) {
    EXPECT_TRUE(In()) << "in over the main menu that the menu shows";
    EXPECT_FALSE(After(false, TopHUD::MainMenuKey));
    EXPECT_FALSE(After(true, "Settings")) << "other windows move nothing";
    EXPECT_TRUE(After(true, TopHUD::EndScreenKey));
    EXPECT_FALSE(After(false, TopHUD::EndScreenKey));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains("HIDE"));

    struct Case {
        const char* group;
        const char* level;
        bool in;
    };
    for (const Case c : {Case{"DrivingLicense", "level3", false}, Case{"DrivingLicense", "level4", true},
                         Case{"DrivingLicense", "intro", false}, Case{"Battles", "level1", true}}) {
        GameplaySettings::LevelGroup.SetValue(c.group);
        GameplaySettings::LevelName.SetValue(c.level);
        EXPECT_EQ(After(true, TopHUD::EndScreenKey), c.in) << c.group << " " << c.level;
        After(false, TopHUD::EndScreenKey);
    }
    log.Take(engine::LogLevel::Error);

    bar->Hide();
    ASSERT_TRUE(RunUntil([&] { return bar->IsHidden(); }, 2));
    EXPECT_FALSE(In()) << "a bar shown again slides the button in afresh";
}

TEST_F(TopHUDTest, TheCrateWindowTakesTheVideoButtonAwayWhileItShows) {
    TopHUD::ShowVideoButton(false);
    EXPECT_FALSE(bar->VideoContainer->ActiveSelf());
    TopHUD::ShowVideoButton(true);
    EXPECT_TRUE(bar->VideoContainer->ActiveSelf());
}

} // namespace
} // namespace holdvane
