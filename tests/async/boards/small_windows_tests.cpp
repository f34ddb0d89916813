/*
 * Covers two small windows, each loaded from a template written in its fixture. The leagues'
 * explanation is filled by InitializeWindow, which puts one card into each slot, and its tab
 * buttons switch between two pages. The loading window is checked by measuring how far its spinner
 * turns during one second of game time.
 */
#include "async/screens/common/loading_window_control.h"
#include "async/screens/leaderboards/leaderboards_info_window.h"
#include "boards_fixture.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QORVX {
namespace {

/// The leagues' explanation with five slots, a card template and two tab buttons.
class LeaderboardsInfoTest : public BoardsTest {
protected:
    void SetUp() override {
        BoardsTest::SetUp();
        std::string slots;
        // Five slots against the four leagues of the base fixture, so that the last slot has no
        // league to show.
        for (int i = 0; i < 5; ++i)
            slots += fmt::format(R"({}{{"name": "S{}", "components": {{"RectTransform": {{}}}}}})", i ? ", " : "", i);
        std::string tabs;
        // Each piece begins with a comma because the tabs are appended directly after the card in
        // the list of children.
        for (const char* name : {"Info", "Rules"})
            tabs += fmt::format(R"(, {{"name": "{0}Tab", "components": {{"RectTransform": {{}}}},
                                       "children": [{1}, {2}]}})",
                                name, ImageChild("Active"), LabelChild("Label"));
        window = &Load<LeaderboardsInfoWindowControlExtension>(
            "Info", fmt::format(R"({{"name": "Info",
            "components": {{"RectTransform": {{}}, "CanvasGroup": {{}},
              "QORVX.LeaderboardsInfoWindowControlExtension": {{"key": "Info", "infoTab": "@Info", "rulesTab": "@Rules",
                "slotsParent": "@Info/Slots", "panelPrefab": "@Card",
                "selectedTextColor": [1, 1, 1, 1], "deselectedTextColor": [0.5, 0.5, 0.5, 1],
                "tabs": [{{"activeImage": "@InfoTab/Active:Image", "label": "@InfoTab/Label:Velmoran.UI.Label",
                           "type": "Info"}},
                         {{"activeImage": "@RulesTab/Active:Image", "label": "@RulesTab/Label:Velmoran.UI.Label",
                           "type": "Rules"}}]}}}},
            "children": [
              {{"name": "Info", "components": {{"RectTransform": {{}}}},
               "children": [{{"name": "Slots", "components": {{"RectTransform": {{}}}}, "children": [{}]}}]}},
              {{"name": "Rules", "components": {{"RectTransform": {{}}}}}},
              {{"name": "Card", "active": false, "components": {{"RectTransform": {{}},
                 "QORVX.LeaderboardsInfoPanelExtension": {{"leagueName": "@Card/Name:Velmoran.UI.Label",
                   "levelsThreshold": "@Card/Levels:Velmoran.UI.Label", "reward": "@Card/Reward:Velmoran.UI.Label",
                   "badgeImage": "@Card/Badge:Image"}}}},
               "children": [{}, {}, {}, {}]}}{}]}})",
                                slots, LabelChild("Name"), LabelChild("Levels"), LabelChild("Reward"),
                                ImageChild("Badge"), tabs));
        // Counts requested sounds instead of playing them. The handler captures the fixture, and
        // the tabs test relies on the count being 0 once the window is open.
        SoundManager::soundRequested.Add(&owner, [this](SoundEffect) { ++sounds; });
        // Opened as the window system opens it, so that its texts are laid out.
        window->ModalWindow::Show();
        ASSERT_TRUE(Settle());
        // Discards the warnings logged while loading and opening, so that a test comparing the log
        // sees only those it caused itself.
        log.Take(engine::LogLevel::Warning);
    }

    // Finds a card by slot and by layer, where layer 0 is the first card put into the slot and 1
    // the one a second initialisation adds on top. Too high a layer gives null, which a test can
    // assert on; too high a slot throws from at().
    LeaderboardsInfoPanel* Card(int slot, int layer = 0) {
        const auto slots = window->slotsParent->GetTransform().Children();
        const auto cards = slots.at(static_cast<std::size_t>(slot))->Children();
        if (static_cast<std::size_t>(layer) >= cards.size())
            return nullptr;
        return cards[static_cast<std::size_t>(layer)]->Object().GetComponent<LeaderboardsInfoPanel>().Get();
    }
    // Tabs are indexed in the order of the template: 0 is Info, 1 is Rules.
    bool Highlighted(int tab) const { return window->tabs.at(static_cast<std::size_t>(tab)).activeImage->Enabled(); }

    LeaderboardsInfoWindowControlExtension* window = nullptr;
    const engine::Tracked owner;
    int sounds = 0;
};

TEST_F(LeaderboardsInfoTest, EachSlotGetsACardOfItsLeagueAndSlotsBeyondTheLeaguesKeepTheTemplate) {
    (*Betting::Config().leagues)[3]->reward = 12500;
    // Runs after the reward was changed in the configuration, so that the cards are created with
    // the new amount.
    window->InitializeWindow();
    const char* names[] = {"Rookie", "Bronze", "Silver", "Gold"};
    // Levels are configured from 0 and shown from 1, at both ends of the range: 0 to 9 reads
    // "1-10" and 30 to 99 reads "31-100".
    const char* levels[] = {"Levels: 1-10", "Levels: 11-20", "Levels: 21-30", "Levels: 31-100"};
    for (int slot = 0; slot < 4; ++slot) {
        LeaderboardsInfoPanel* card = Card(slot);
        ASSERT_TRUE(card) << slot;
        EXPECT_EQ(Shown(card->leagueName), names[slot]);
        EXPECT_EQ(Shown(card->levelsThreshold), levels[slot]);
    }
    EXPECT_EQ(Shown(Card(3)->reward), "12,500");
    ASSERT_TRUE(Card(4));
    EXPECT_EQ(Shown(Card(4)->leagueName), "");
    // Comparing the whole list also proves the number: one surplus slot gives one warning, and the
    // four slots with a league give none.
    EXPECT_EQ(log.Take(engine::LogLevel::Warning), std::vector<std::string>{"Set leagues in betting config!"});

    // The first initialisation picks the Info page; a later one lays new cards over the old and keeps the page.
    EXPECT_EQ(window->CurrentTab(), LeaderboardsInfoWindowControl::TabType::Info);
    window->ShowRulesTab();
    window->InitializeWindow();
    EXPECT_EQ(window->CurrentTab(), LeaderboardsInfoWindowControl::TabType::Rules);
    ASSERT_TRUE(Card(0, 1));
    // Compares the text's key instead of using Shown, since a label on a hidden page is not laid
    // out.
    EXPECT_EQ(Card(0, 1)->leagueName->LocalizedStringKey(), "league_0"); // on the hidden Info page
    log.Take(engine::LogLevel::Warning);
}

TEST_F(LeaderboardsInfoTest, TabsSwitchPagesAndFacesAndEveryPressSounds) {
    window->ShowInfoTab();
    EXPECT_TRUE(window->infoTab->ActiveSelf());
    EXPECT_FALSE(window->rulesTab->ActiveSelf());
    EXPECT_TRUE(Highlighted(0));
    EXPECT_FALSE(Highlighted(1));

    // Info again changes nothing, not even a face that was altered meanwhile.
    window->tabs[0].activeImage->SetEnabled(false);
    window->ShowInfoTab();
    EXPECT_FALSE(Highlighted(0));

    window->ShowRulesTab();
    EXPECT_FALSE(window->infoTab->ActiveSelf());
    EXPECT_TRUE(window->rulesTab->ActiveSelf());
    EXPECT_FALSE(Highlighted(0));
    EXPECT_TRUE(Highlighted(1));
    // Switching recolours both labels, the one left as well as the one chosen.
    EXPECT_EQ(window->tabs[0].label->GetColor(), window->deselectedTextColor);
    EXPECT_EQ(window->tabs[1].label->GetColor(), window->selectedTextColor);

    // Rules again puts its faces back.
    window->tabs[1].activeImage->SetEnabled(false);
    window->ShowRulesTab();
    EXPECT_TRUE(Highlighted(1));
    // Four presses were made, two of them on the tab already open, so a press sounds even when it
    // changes nothing.
    EXPECT_EQ(sounds, 4);
}

/// The loading window with its spinner.
class LoadingWindowTest : public BoardsTest {
protected:
    // The template starts inactive, so the test can see that Show itself activates the window.
    void SetUp() override {
        BoardsTest::SetUp();
        loading =
            &Load<LoadingWindowControlExtension>("Loading", fmt::format(R"({{"name": "Loading", "active": false,
            "components": {{"RectTransform": {{}}, "CanvasGroup": {{}},
              "QORVX.LoadingWindowControlExtension": {{"key": "Loading", "rotatingSprite": "@Spinner:Image",
                "loadingTextLabel": "@Text:Velmoran.UI.Label"}}}},
            "children": [{}, {}]}})",
                                                                        ImageChild("Spinner"), LabelChild("Text")));
    }
    float Angle() const { return loading->rotatingSprite->Object().GetTransform().LocalEulerAngles().z; }
    /// Degrees turned over one second of game time, either way.
    float TurnOverASecond() {
        // Taking the shorter way round copes with the angle wrapping at 360: from 350 to 35 the
        // difference is 315, and min(315, 45) gives 45. The direction is lost, and turns beyond
        // 180 degrees cannot be told apart from smaller ones, as 270 would read 90. Speeds used
        // with it must stay at or below 180.
        const float before = Angle();
        RunSeconds(1);
        float turned = std::fmod(std::abs(Angle() - before), 360.f);
        return std::min(turned, 360 - turned);
    }

    LoadingWindowControl* loading = nullptr;
};

TEST_F(LoadingWindowTest, ShowsTheLoadingTextAndTurnsAtTheSpeedOfItsLastShowing) {
    // The text passed in is not displayed; the label shows the localized loading text instead.
    loading->Show(45, "ignored");
    EXPECT_TRUE(loading->Object().ActiveSelf());
    EXPECT_EQ(Shown(loading->loadingTextLabel), "Loading");
    EXPECT_NEAR(TurnOverASecond(), 45, 2);

    loading->Hide();
    EXPECT_FALSE(loading->Object().ActiveSelf());
    loading->Show(90);
    // At 90 degrees a second, the tolerance of 2 degrees corresponds to about 0.02 seconds of
    // turning.
    EXPECT_NEAR(TurnOverASecond(), 90, 2);

    // Game time drives it: with the game paused the spinner stands still.
    engine::Time::SetScale(0);
    EXPECT_NEAR(TurnOverASecond(), 0, 0.01);
    // The scale is global and has to be restored before the checks below, since at 0 the spinner
    // would stand still whatever StartRotation did.
    engine::Time::SetScale(1);

    loading->StopRotation();
    EXPECT_NEAR(TurnOverASecond(), 0, 0.01);
    // Takes no speed: the 90 of the last Show survives StopRotation and is used again.
    loading->StartRotation();
    EXPECT_NEAR(TurnOverASecond(), 90, 2);
}

} // namespace
} // namespace QORVX
