#include "app/launch.h"
#include "app/launched_game_test.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/crate_windows.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

/// The shipped game at its menu, with its four crate slots.
class CrateWindowsTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        ASSERT_TRUE(LootHandler::Instance);
        ui = Velmoran::UI::UIService::Current();
        ASSERT_TRUE(ui);
    }
    CrateOpeningSequence& Queue() { return *LootHandler::Instance->OpeningSequence(); }
    std::vector<std::string>& Crates() { return Queue().CratesInQueue; }
    bool Visible(std::string_view key) const { return ui->GetWindow(key) && ui->GetWindow(key)->IsVisible(); }
    bool Hidden(std::string_view key) const { return ui->GetWindow(key) && ui->GetWindow(key)->IsHidden(); }

    Velmoran::UI::UIService* ui = nullptr;
};

TEST_F(CrateWindowsTest, ACrateWonWithEverySlotTakenWaitsForASlotAndTheNextOneWaitsBehindIt) {
    for (int i = 0; i < 4; ++i)
        LootHandler::Instance->AwardCrate("NormalCrate");
    ASSERT_EQ(Crates().size(), 4u);
    LootHandler::Instance->AwardCrate("Crate_T2");
    ASSERT_TRUE(RunUntil([&] { return Visible("CrateSlotsFull"); }, 3));
    LootHandler::Instance->AwardCrate("Crate_T3");
    EXPECT_EQ(Crates().size(), 4u) << "neither waiting crate took a slot";

    // A slot frees: the first waiting crate takes it and the popup goes.
    Crates().erase(Crates().begin());
    LootHandler::Instance->OnCrateSlotsModified();
    ASSERT_TRUE(RunUntil([&] { return Crates().size() == 4 && Crates().back() == "Crate_T2"; }, 1));
    ASSERT_TRUE(RunUntil([&] { return Hidden("CrateSlotsFull"); }, 3));
    // The second is offered again after the hide, and finds the slots full once more.
    ASSERT_TRUE(RunUntil([&] { return Visible("CrateSlotsFull"); }, 3));
    EXPECT_EQ(ui->GetWindow<CrateSlotsFullWindow>()->crateID, "Crate_T3");

    // Closed by the player, the crate is dropped.
    ui->HideWindow("CrateSlotsFull");
    ASSERT_TRUE(RunUntil([&] { return Hidden("CrateSlotsFull"); }, 3));
    Crates().erase(Crates().begin());
    LootHandler::Instance->OnCrateSlotsModified();
    RunSeconds(2);
    EXPECT_EQ(Crates().size(), 3u);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateWindowsTest, ARunningTimerOpensItsPopupAndPayingOpensTheCrateAtOnce) {
    LootHandler::Instance->AwardCrate("NormalCrate");
    LootHandler::Instance->AwardCrate("NormalCrate");
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::Timer; }, 3));
    EXPECT_FALSE(Visible("SkipCrateTimer")) << "starting the timer opens nothing";
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Visible("SkipCrateTimer"); }, 3));
    SkipCrateTimerWindow& skip = *ui->GetWindow<SkipCrateTimerWindow>();
    RunSeconds(1.5f); // the countdown ticks once a second
    // Nearly 240 s at 2 stars a minute.
    EXPECT_EQ(skip.Price(), 8);
    EXPECT_EQ(skip.costValue->Shown(), "8");
    EXPECT_EQ(skip.timer->Shown().substr(0, 5), "00:03");
    // A video skips 30 minutes, but no more than the four minutes left and one.
    EXPECT_TRUE(skip.skipTimeValue->Shown() == "4m" || skip.skipTimeValue->Shown() == "5m")
        << skip.skipTimeValue->Shown();

    Velmoran::Core::Store->SetCurrencyCount("Stars", 5);
    skip.TrySkippingTimer();
    EXPECT_EQ(Queue().State(), CrateOpeningStage::Timer) << "too few stars change nothing";
    Velmoran::Core::Store->SetCurrencyCount("Stars", 100);
    skip.TrySkippingTimer();
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Stars"), 92);
    EXPECT_EQ(Crates().size(), 1u) << "the paid crate is opened";
    EXPECT_EQ(Queue().State(), CrateOpeningStage::Idle);
    ASSERT_TRUE(RunUntil([&] { return Hidden("SkipCrateTimer"); }, 3));
    log.Take(engine::LogLevel::Error);
}

TEST(SkipCrateTimerText, ShowsTheTimeLeftAndTheMinutesAVideoSkips) {
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan::FromSeconds(630)), "00:10:30");
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan::FromSeconds(26 * 3600 + 5)), "26:00:05");
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan::FromSeconds(-3)), "00:00:00");
    EXPECT_EQ(SkipCrateTimerWindow::SkipMinutesText(15, nullptr), "15m");
}

} // namespace
} // namespace holdvane
