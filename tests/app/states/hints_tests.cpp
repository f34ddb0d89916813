/*
 * Checks the hints and the progress bar of the loading screen while a match is loaded from the
 * menu. Hints carry a game mode, and the loader shows those that match the mode being loaded,
 * together with the general ones. The tests first wait for the menu, choose a mode and a level,
 * start the load, and look at the loader or the bar while the game runs on. One plain test covers
 * the matching rule without launching anything.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/hints/hints.h"
#include "match/level_loader.h"
#include "ui/controls/label.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

TEST(HintCategoryTest, EmptyAndNoneMatchEveryCategory) {
    struct Case {
        const char *a, *b;
        bool matching;
    };
    // Each wildcard appears on both sides, because the rule has to hold whichever category is
    // asked: "" against "Race" and "Race" against "" both match.
    const Case cases[] = {{"DeathMatch", "DeathMatch", true},
                          {"DeathMatch", "Race", false},
                          {"", "Race", true},
                          {"None", "Race", true},
                          {"Race", "None", true},
                          {"Race", "", true}};
    for (const Case& c : cases)
        EXPECT_EQ(HintCategory{c.a}.IsMatching(HintCategory{c.b}), c.matching) << c.a << " / " << c.b;
}

class HintsTest : public LaunchedGameTest {
protected:
    // The states' static memory is cleared before the base class takes the framework down.
    void TearDown() override {
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
    void SwitchTo(std::string_view key) {
        auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
        states->SwitchState(key);
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == key; }, 30)) << "still in " << ActiveKey();
    }
};

TEST_F(HintsTest, TheLoadingScreenShowsOnlyTheHintsOfTheMatchBeingLoaded) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    EXPECT_EQ(HintsLoader::GetCurrentCategory(), "None") << "the menu is neither a load nor a match";

    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    SwitchTo("gameplay");
    // The loading screen may be inactive by now, and a search among active objects alone would
    // miss it.
    const auto loader = engine::Scenes::FindComponent<HintsLoader>(engine::Inactive::Include);
    ASSERT_TRUE(loader) << "the loading screen carries the hints";
    EXPECT_EQ(HintsLoader::GetCurrentCategory(), "DeathMatch");
    loader->LoadHint();
    ASSERT_FALSE(loader->CurrentHints().empty());
    for (const Hint& hint : loader->CurrentHints())
        EXPECT_THAT(hint.hintCategory.gameMode, testing::AnyOf("DeathMatch", "None")) << hint.hintLocaleKey;
    // The loop above would also pass on general hints alone, so at least one hint of the mode
    // itself is required.
    EXPECT_TRUE(std::any_of(loader->CurrentHints().begin(), loader->CurrentHints().end(),
                            [](const Hint& hint) { return hint.hintCategory.gameMode == "DeathMatch"; }));

    ASSERT_TRUE(loader->label);
    const std::string shown = loader->label->Shown();
    EXPECT_FALSE(shown.empty());
    // Looks for the prefix of the locale keys: a hint without a translation would show up as its
    // key.
    EXPECT_EQ(shown.find("hint_"), std::string::npos) << "a translated text, not its key: " << shown;

    loader->Clear();
    EXPECT_EQ(loader->label->Shown(), "");
    SwitchTo("menu");
}

TEST_F(HintsTest, ABattleFromTheMenuShowsNoOtherModesHintsFromTheLoadingScreensFirstFrame) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    const auto loader = engine::Scenes::FindComponent<HintsLoader>(engine::Inactive::Include);
    ASSERT_TRUE(loader);
    // The screen of the start-up has to be down first. Otherwise the wait for a loading screen
    // below would end at once on the old one, with the hints it had.
    ASSERT_TRUE(RunUntil([&] { return !loader->Object().ActiveInHierarchy(); }, 10)) << "the loading screen stays up";

    // As the menu's battle button does: the mode is chosen, then the level is launched, and the loading screen picks
    // its hints as it comes up, before the match's scene is there.
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    GameplaySettings::LevelName.SetValue("level10");
    LevelLoader::LoadLevel();
    // Stops as soon as the screen is active, so the hints checked next are those it came up with,
    // not ones filled in later.
    ASSERT_TRUE(RunUntil([&] { return loader->Object().ActiveInHierarchy(); }, 10)) << "no loading screen";
    ASSERT_FALSE(loader->CurrentHints().empty());
    for (const Hint& hint : loader->CurrentHints())
        EXPECT_THAT(hint.hintCategory.gameMode, testing::AnyOf("DeathMatch", "None")) << hint.hintLocaleKey;

    // Lets the switch into the match finish before asking for the menu.
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay"; }, 30)) << "still in " << ActiveKey();
    SwitchTo("menu");
}

TEST_F(HintsTest, TheLoadingBarOfABattleFromTheMenuFillsFromEmptyAndNeverGoesBack) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    Velmoran::UI::ILoadingWindow* loading = Velmoran::Core::UI->PredefinedWindows().LoadingWindow();
    auto* window = dynamic_cast<Velmoran::UI::Window*>(loading);
    ASSERT_TRUE(window);
    ASSERT_TRUE(RunUntil([&] { return !window->IsVisible(); }, 10)) << "the loading screen stays up";
    // The bar starts this test full, so a load that failed to reset it would show 1 in its first
    // sample.
    ASSERT_FLOAT_EQ(loading->LoadingProgress(), 1) << "the start's bar stands full";

    // The switch into the match and the match's own loading both report progress; the bar shows one of them.
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    GameplaySettings::LevelName.SetValue("level10");
    LevelLoader::LoadLevel();
    std::vector<float> bar;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Each check of the condition takes one sample, and only while the screen can be seen.
            // The sample comes before the test for the end, so the list can include the moment at
            // which the match reports it is done.
            if (window->IsVisible())
                bar.push_back(loading->LoadingProgress());
            // There is no match until its scene is up, so null means "go on waiting". The match
            // counts to 100, whereas the bar runs from 0 to 1.
            const auto match = GameManager::Instance();
            return match && match->LoadingProgress() == 100;
        },
        60));
    ASSERT_FALSE(bar.empty()) << "no loading screen";
    // Leaves room for a little progress made by the first visible frame.
    EXPECT_LE(bar.front(), 0.05f) << "the bar starts from empty";
    // Equal neighbours are allowed, as the bar may stand still: 0, 0.4, 0.4, 1 passes, while 0,
    // 0.4, 0.3 fails.
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << testing::PrintToString(bar);
    EXPECT_FLOAT_EQ(bar.back(), 1);
    SwitchTo("menu");
}

} // namespace
} // namespace holdvane
