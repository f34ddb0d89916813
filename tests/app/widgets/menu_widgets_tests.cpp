/*
 * Exercises small menu widgets on scene objects built by hand, without launching the game. The
 * banner tests give it a palette through a static configuration, or none, and read back colours,
 * active league objects and logged errors. The element test drives windows through the UI service
 * and lets frames pass after each change, since visibility follows the windows and is not set
 * directly.
 */
#include "app/widgets/banners.h"
#include "app/widgets/color_palettes.h"
#include "app/widgets/display_widgets.h"
#include "async/modes/qorvx_config.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using engine::Color;

class MenuWidgetsTest : public Velmoran::UI::UiTest {
protected:
    // The palette configuration is static. Left in place, it would colour the banners of later
    // tests, one of which counts on there being none.
    void TearDown() override {
        UIColorPaletteConfig::SetConfig(nullptr);
        UiTest::TearDown();
    }
    engine::Ref<engine::Image> NewImage(engine::SceneObject& parent) {
        engine::SceneObject& object = engine::SceneObject::Create("Image", parent.GetTransform());
        object.AddComponent<engine::RectTransform>();
        return object.AddComponent<engine::Image>();
    }
    // Lets window changes play out before the result is read; 40 frames is the default, and a test
    // that needs just one says so.
    void Settle(int frames = 40) { RunFrames(frames); }
};

TEST_F(MenuWidgetsTest, TheBannerShowsOneOfFiveLeaguesInItsTierColours) {
    auto node = std::make_shared<UIColorPaletteConfig>();
    auto tiers = std::make_shared<ColorPaletteSet>();
    // Four tiers only: the fifth league has no colours.
    for (int tier = 0; tier < 4; ++tier) {
        // Gives 0, 0.25, 0.5 and 0.75 for the four tiers. Dark colours carry the shade in red and
        // light ones in green, so a mix-up of tier or of tone shows in the result.
        const float shade = static_cast<float>(tier) / 4;
        tiers->colors.push_back({"T_DARK", Color{shade, 0, 0, 1}});
        tiers->colors.push_back({"T_LIGHT", Color{0, shade, 1, 1}});
    }
    node->palettes.push_back({"TierColors", tiers});
    UIColorPaletteConfig::SetConfig(node);

    engine::SceneObject& root = engine::SceneObject::Create("Banner");
    root.AddComponent<engine::RectTransform>();
    auto& banner = root.AddComponent<BannerAssigner>();
    // Three of each, one more than the banner colours, so that the untouched third can be checked.
    for (int i = 0; i < 3; ++i) {
        banner.bckRectangles.push_back(NewImage(root));
        banner.badges.push_back(NewImage(root));
    }
    for (int i = 0; i < 5; ++i)
        banner.league.push_back(engine::SceneObject::Create("League", root.GetTransform()));

    // Tier 2 has shade 0.5: the backgrounds take the light colour (0, 0.5, 1) and the badges the
    // dark one (0.5, 0, 0).
    banner.ChangeBanner(2);
    EXPECT_EQ(banner.bckRectangles[0]->GetColor(), (Color{0, 0.5f, 1, 1}));
    EXPECT_EQ(banner.bckRectangles[1]->GetColor(), (Color{0, 0.5f, 1, 1}));
    // Only the first two of a list are dressed.
    EXPECT_EQ(banner.bckRectangles[2]->GetColor(), Color::white);
    EXPECT_EQ(banner.badges[0]->GetColor(), (Color{0.5f, 0, 0, 1}));
    EXPECT_TRUE(banner.league[2]->ActiveSelf());
    EXPECT_FALSE(banner.league[0]->ActiveSelf());

    // A negative index becomes 0 without an error, whereas one past the last league, as 7 of five
    // below, becomes 0 with an error.
    banner.ChangeBanner(-3);
    EXPECT_EQ(banner.Index(), 0);
    EXPECT_TRUE(banner.league[0]->ActiveSelf());
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());

    banner.ChangeBanner(7);
    EXPECT_EQ(banner.Index(), 0);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::ElementsAre("Index out of range setting to 0 was  7"));

    // A league beyond the tier colours leaves the banner as it was.
    banner.ChangeBanner(4);
    // Index 4 is valid for five leagues but not for four tiers. The index is stored all the same,
    // while the league object shown remains that of index 0; Index() and the picture can therefore
    // differ.
    EXPECT_EQ(banner.Index(), 4);
    EXPECT_TRUE(banner.league[0]->ActiveSelf());
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::ElementsAre("Index higher than Colors Length. Index: 4"));
}

TEST_F(MenuWidgetsTest, ALeagueChangeTurnsTheBannerToTheNewLeague) {
    engine::SceneObject& root = engine::SceneObject::Create("Banner");
    root.AddComponent<engine::RectTransform>();
    auto& banner = root.AddComponent<BannerAssigner>();
    Settle(1);
    // Nothing is called on the banner itself, so the event alone must reach it. Its index follows
    // the first number, 3 and then 1, upwards as well as downwards.
    QORVX::Betting::OnPromotedToLeague({3, 2, 40});
    EXPECT_EQ(banner.Index(), 3);
    QORVX::Betting::OnPromotedToLeague({1, 3, 41});
    EXPECT_EQ(banner.Index(), 1);
    log.Take(engine::LogLevel::Error); // no tier colours are configured here
}

TEST_F(MenuWidgetsTest, AnElementShowsWithItsMenusAndIgnoresPlainPopups) {
    Start();
    Make("MainMenu", "StandardWindow");
    Make("Shop", "StandardWindow");
    Make("Popup", "ModalWindow");
    Make("Loading", "LoadingWindow");
    engine::SceneObject& element = engine::SceneObject::Create("Coins");
    // The names are filled in by the callback while the component is being added, ahead of the
    // first frame.
    auto& shown = element.AddComponent<ShowElementOnMenu>([](ShowElementOnMenu& s) { s.menuNames = {"MainMenu"}; });
    RunFrames(1);
    // Its menu is registered, so it starts shown.
    EXPECT_TRUE(element.ActiveSelf());

    ui->ShowWindow("Shop");
    Settle();
    EXPECT_FALSE(element.ActiveSelf());
    ui->ShowWindow("MainMenu");
    Settle();
    EXPECT_TRUE(element.ActiveSelf());
    // A plain popup changes nothing; a kind of popup is a window like any other.
    ui->ShowWindow("Popup");
    Settle();
    EXPECT_TRUE(element.ActiveSelf());
    // Hiding the popup is checked too, as the element must ignore both its coming and its going.
    ui->HideWindow("Popup");
    Settle();
    EXPECT_TRUE(element.ActiveSelf());
    ui->ShowWindow("Loading");
    Settle();
    EXPECT_FALSE(shown.Shown());
}

// The tag encloses the value alone; the label stays outside it, and the blank between them is
// added by the function.
TEST(ProfileLineTest, TheValueIsMagenta) {
    EXPECT_EQ(ProfileLine("Name:", "Ann"), "Name: <color=#ff00ffff>Ann</color>");
}

} // namespace
} // namespace holdvane
