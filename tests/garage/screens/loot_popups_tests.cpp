/*
 * Tests the popups around loot in the launched game: the new-car popup, the reward popup and the
 * countdown offered when no video is available. Each hands a result to whoever waits, and the
 * tests press or close repeatedly to show that it arrives once. The crate test follows the longest
 * path, from an awarded crate through its timer to the opening window, which pauses while the
 * new-car popup is up. The fixture launches the game to its menu and keeps the UI service and the
 * new-car popup at hand.
 */
#include "ads/policy/video_behaviour.h"
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_test.h"
#include "garage/screens/popup_loot_car_unlocked.h"
#include "garage/screens/reward_popup.h"
#include "garage/widgets/video_unavailable_popup.h"
#include "progression/items/randomized_item_data.h"
#include "progression/loot/car_chunk_handler.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/grid3d.h"
#include "progression/loot/loot_crate_ui.h"
#include "progression/loot/loot_crate_window.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using testing::HasSubstr;

/// The shipped game at its menu, with its popups.
class LootPopupsTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        // A fatal failure inside a helper ends only the helper; the wrapper stops SetUp here as
        // well.
        ASSERT_NO_FATAL_FAILURE(LaunchGameAfterTodaysReward());
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        ui = Velmoran::UI::UIService::Current();
        ASSERT_TRUE(ui);
        popup = ui->GetWindow<PopupLootCarUnlocked>();
        ASSERT_TRUE(popup) << "the new-car popup is one of the game's windows";
        log.Take(engine::LogLevel::Error);
    }
    // A popup still coming in counts as up, one on its way out does not.
    static bool Up(const Velmoran::UI::Window& window) { return !window.IsHidden() && !window.IsHiding(); }
    static std::int64_t Count(std::string_view currency) {
        return Velmoran::Core::Store->GetCurrencyCount(std::string(currency));
    }

    // The service and the popup belong to the running game; the fixture only points at them.
    Velmoran::UI::UIService* ui = nullptr;
    PopupLootCarUnlocked* popup = nullptr;
};

TEST_F(LootPopupsTest, TheNewCarShowsInItsClassAndItsActionRunsOnceHoweverOftenItIsConfirmed) {
    CarSettingsState* state = CarSettingsHandler::GetState("Roadster");
    ASSERT_TRUE(state && state->GetCarModsItem());
    // Three empty slots are enough: the class follows from the number of slots, not from what is
    // fitted.
    state->GetCarModsItem()->AppliedMods.assign(3, "");
    int confirmed = 0;
    PopupLootCarUnlocked::ShowPopup("Roadster", [&] { ++confirmed; });
    ASSERT_TRUE(RunUntil([&] { return Up(*popup); }, 2));
    // Three modifier slots make class 2, in its own colours.
    EXPECT_EQ(popup->carClassLabel->Shown(), "Gold class");
    ASSERT_GE(popup->darkTier.size(), 5u);
    EXPECT_EQ(popup->carClassLabel->GetColor(), popup->darkTier[2]);
    EXPECT_EQ(popup->glow->GetColor(), popup->lightTier[2]);
    for (const auto& rectangle : popup->bckRectangles)
        EXPECT_EQ(rectangle->GetColor(), popup->lightTier[2]);
    EXPECT_TRUE(popup->carIcon->Sprite());
    EXPECT_EQ(confirmed, 0);

    popup->OnOk();
    // The second press falls while the popup is going away, the third below after it is hidden.
    // Neither may run the action again.
    popup->OnOk();
    EXPECT_EQ(confirmed, 1);
    ASSERT_TRUE(RunUntil([&] { return popup->IsHidden(); }, 2));
    popup->OnOk();
    EXPECT_EQ(confirmed, 1);
}

TEST_F(LootPopupsTest, ACarClassIsItsModifierSlotsLessOneUpToTheHighest) {
    struct Case {
        int slots, carClass;
    };
    // 2 slots give class 1 and 5 give 4. Zero slots stay at 0 instead of falling to -1, and 6
    // would give 5 but are held at 4.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{5, 4}, Case{6, 4}})
        EXPECT_EQ(PopupLootCarUnlocked::CarClass(c.slots), c.carClass) << c.slots << " slots";
    // Exactly one error is expected, from the 6 slots; the zero case is clamped silently.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::ElementsAre(HasSubstr("Tier too high.")));
}

TEST_F(LootPopupsTest, ACarWithoutStateShowsNothingButWhoeverWaitsGoesOn) {
    bool confirmed = false;
    PopupLootCarUnlocked::ShowPopup("NoSuchCar", [&] { confirmed = true; });
    // No frame has run since ShowPopup, so the action is called within it; a crate waiting on this
    // popup would otherwise stay stuck.
    EXPECT_TRUE(confirmed);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains(HasSubstr("State not found: NoSuchCar")));
    RunFrames(5);
    EXPECT_TRUE(popup->IsHidden());
}

TEST_F(LootPopupsTest, ACrateThatCompletesACarHoldsItsCardsOnTheNewCarUntilItIsConfirmed) {
    LootHandler::Instance->AwardCrate("NormalCrate");
    // The first click on the slot starts the timer. Only after that has been skipped does the
    // second click open the crate.
    LootHandler::Instance->CrateSlotClicked(0);
    CrateOpeningSequence& queue = *LootHandler::Instance->OpeningSequence();
    ASSERT_TRUE(RunUntil([&] { return queue.State() == CrateOpeningStage::Timer; }, 3));
    queue.PaidToSkipTimer();
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return LootCrateWindow::Instance && Up(*LootCrateWindow::Instance); }, 3));

    // The last chunk of a car not owned yet comes in while the crate opens.
    ASSERT_FALSE(CarChunkHandler::ObtainableCars().empty());
    // Copied, because the list may drop the car once its chunks are complete.
    const std::string car = CarChunkHandler::ObtainableCars().front();
    const auto entry = VoxelModelDividerData::Instance()->GetCar(car);
    ASSERT_TRUE(entry);
    entry->ObtainAll(true);
    ASSERT_TRUE(RunUntil([&] { return Up(*popup); }, 20)) << "the new car shows once its card has shown";
    LootCrateUI& stage = *LootCrateUI::Instance;
    // The count is taken with the popup already up; if it is unchanged after four seconds, no
    // further card was dealt meanwhile.
    const int cards = stage.grid->Count();
    RunSeconds(4);
    EXPECT_TRUE(Up(*popup));
    EXPECT_TRUE(LootCrateWindow::Instance->paused);
    EXPECT_EQ(stage.grid->Count(), cards) << "the crate waits on the player";

    popup->OnOk();
    // Confirming lifts the pause at once, before another frame runs.
    EXPECT_FALSE(LootCrateWindow::Instance->paused);
    bool finished = false;
    engine::Tracked listener;
    LootCrateUI::LootSequenceFinished.Add(&listener, [&] { finished = true; });
    ASSERT_TRUE(RunUntil([&] { return finished; }, 60)) << "the crate's cards go on";
    // The event is static and its handler writes to a local, so it is removed before the test
    // returns.
    LootCrateUI::LootSequenceFinished.RemoveAll(&listener);
    EXPECT_FALSE(Up(*popup));
    EXPECT_TRUE(entry->Info()->IsOwned());
    log.Take(engine::LogLevel::Error);
}

TEST_F(LootPopupsTest, TheRewardPopupShowsOnlyWhatItGivesAndGrantsItOncePerShowing) {
    RewardPopup* reward = ui->GetWindow<RewardPopup>();
    ASSERT_TRUE(reward);
    // Balances and queue length are read first because the launched game may start with some of
    // each; the checks below look at differences.
    const std::int64_t coins = Count(CurrencyHelper::SoftCurrency), stars = Count(CurrencyHelper::HardCurrency);
    const std::size_t crates = LootHandler::Instance->OpeningSequence()->CratesInQueue.size();

    reward->Show(0, 2, "");
    ASSERT_TRUE(RunUntil([&] { return Up(*reward); }, 2));
    // An amount of 0 hides its prize, so here only the gems are shown.
    EXPECT_FALSE(reward->coinPrize->ActiveSelf());
    EXPECT_TRUE(reward->gemPrize->ActiveSelf());
    EXPECT_FALSE(reward->cratePrize->ActiveSelf());
    EXPECT_EQ(reward->gemLabel->Shown(), "2");
    // A second press while the effect plays back pays nothing more.
    reward->HidePopup();
    reward->HidePopup();
    ASSERT_TRUE(RunUntil([&] { return reward->IsHidden(); }, 3)) << "the effect played back hides it";
    EXPECT_EQ(Count(CurrencyHelper::HardCurrency), stars + 2);
    EXPECT_EQ(Count(CurrencyHelper::SoftCurrency), coins);

    // The same popup is shown again: the new showing pays out once more, but only its own prizes.
    reward->Show(150, 0, "NormalCrate");
    ASSERT_TRUE(RunUntil([&] { return Up(*reward); }, 2));
    EXPECT_TRUE(reward->coinPrize->ActiveSelf());
    EXPECT_FALSE(reward->gemPrize->ActiveSelf());
    EXPECT_TRUE(reward->cratePrize->ActiveSelf());
    EXPECT_EQ(reward->coinLabel->Shown(), "150");
    reward->HidePopup();
    ASSERT_TRUE(RunUntil([&] { return reward->IsHidden(); }, 3));
    EXPECT_EQ(Count(CurrencyHelper::SoftCurrency), coins + 150);
    // Still only the 2 from the first showing, so no amount carries over into this one.
    EXPECT_EQ(Count(CurrencyHelper::HardCurrency), stars + 2);
    EXPECT_EQ(LootHandler::Instance->OpeningSequence()->CratesInQueue.size(), crates + 1) << "the crate is awarded";
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

using Velmoran::Advertisements::VideoPlaybackResult;

TEST_F(LootPopupsTest, AVideoCountdownRewardsAPlayerWhoWaitsItOutOnTheRealClock) {
    std::vector<VideoPlaybackResult> heard;
    const auto requester = [&](const std::string& key, VideoPlaybackResult result) {
        EXPECT_EQ(key, "upgrade");
        heard.push_back(result);
    };
    // This local hides the fixture's member of the same name, which is the new-car popup.
    VideoUnavailablePopup* popup = ui->GetWindow<VideoUnavailablePopup>(VideoUnavailablePopup::WindowKey);
    ASSERT_TRUE(popup);
    // A game standing still counts on.
    engine::Time::SetScale(0);
    ASSERT_TRUE(VideoUnavailablePopup::TryShow("upgrade", requester));
    // The count starts once the popup has come in.
    ASSERT_TRUE(RunUntil([&] { return popup->IsCountingDown(); }, 3));
    EXPECT_EQ(popup->CountdownText->Shown(), "8");
    RunSeconds(0.5f);
    // The label shows whole seconds left, rounded down: 7.5 reads as 7, and after 6.8 seconds the
    // remaining 1.2 reads as 1.
    EXPECT_EQ(popup->CountdownText->Shown(), "7");
    RunSeconds(6.3f);
    EXPECT_EQ(popup->CountdownText->Shown(), "1");
    EXPECT_TRUE(heard.empty());
    RunSeconds(0.3f);
    // About 7.1 seconds in, less than one second is left and the reward has arrived, so the count
    // never lingers on 0.
    EXPECT_EQ(heard, std::vector{VideoPlaybackResult::Finished});
    ASSERT_TRUE(RunUntil([&] { return popup->IsHidden(); }, 2));
    // Hiding after a finished count must not report a second result.
    EXPECT_EQ(heard.size(), 1u);
    // The scale is global to the engine, so it is set back before the next showing.
    engine::Time::SetScale(1);

    // Closed after three seconds: given up, once.
    heard.clear();
    ASSERT_TRUE(VideoUnavailablePopup::TryShow("upgrade", requester));
    RunSeconds(3);
    ui->HideWindow(std::string(VideoUnavailablePopup::WindowKey));
    // Runs past the point where the abandoned count would have ended, to show that no Finished
    // follows the Failed.
    RunSeconds(8);
    EXPECT_EQ(heard, std::vector{VideoPlaybackResult::Failed});
}

// Uses the plain garage fixture, where the popup is not among the windows. The car's state is
// found, so the lookup of the window is what fails, and the action still runs at once.
TEST_F(GarageTest, WithoutTheNewCarPopupTheCrateIsNotLeftWaiting) {
    bool confirmed = false;
    PopupLootCarUnlocked::ShowPopup("StarterCoupe", [&] { confirmed = true; });
    EXPECT_TRUE(confirmed);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains(HasSubstr("Window not found")));
}

} // namespace
} // namespace holdvane
