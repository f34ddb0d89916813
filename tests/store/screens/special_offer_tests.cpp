#include "app/launch.h"
#include "app/launched_game_test.h"
#include "data/service/data_service_interface.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/play_pass.h"
#include "progression/live/server_time_handler.h"
#include "progression/live/special_offer_module.h"
#include "progression/live/special_offer_widgets.h"
#include "services/statistics/cohort_controller.h"
#include "store/purchase_sheet.h"
#include "store/special_offer_config.h"
#include "store/special_offer_popup.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace holdvane {
namespace {

using engine::DateTime;
using engine::TimeSpan;

class SpecialOfferTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        PlayPassModule::SetPlayPassDebug(std::nullopt);
        LaunchedGameTest::TearDown();
    }
    /// A new player's first menu, where the first check has started the welcome offer.
    void ReachMenu() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        module = SpecialOfferModule::Instance();
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(RunUntil([&] { return module->IsOfferActive(); }, 5));
        popup = Velmoran::UI::UIService::Current()->GetWindow<SpecialOfferPopup>("SpecialOfferPopup");
        ASSERT_NE(popup, nullptr);
    }
    /// Replaces the stored running offer, as a save from an earlier run holds it.
    void StoreOffer(const std::string& id, DateTime timeOut) {
        auto offer = std::make_shared<ActiveSpecialOffer>();
        offer->offerID = id;
        offer->TimeOutTarget = timeOut;
        Velmoran::Core::Data
            ->GetProperty<std::shared_ptr<ActiveSpecialOffer>>("ActiveSpecialOffer", nullptr,
                                                               Velmoran::Core::Data->CloudOrDefaultContainer())
            ->SetValue(offer);
    }
    static std::int64_t Balance(const std::string& currency) {
        return Velmoran::Core::Store->GetCurrencyCount(currency);
    }

    SpecialOfferModule* module = nullptr;
    SpecialOfferPopup* popup = nullptr;
};

TEST_F(SpecialOfferTest, ANewPlayerGetsTheWelcomeOfferWithItsCountdownAndItsPopupOnce) {
    ReachMenu();
    const auto offer = module->ActiveOffer();
    EXPECT_NE(offer->offerID.find("Welcome"), std::string::npos) << offer->offerID;
    ASSERT_NE(module->GetOfferData(), nullptr);
    // It runs for its configured minutes from now, counted down once a second.
    const double minutes = (offer->TimeOutTarget - DateTime::UtcNow()).TotalMinutes();
    EXPECT_NEAR(minutes, module->GetOfferData()->duration, 1);
    ASSERT_NE(module->GetTimer(), nullptr);
    // The menu's top bar shows the time left from the moment the offer starts, before the countdown's first tick.
    const auto caption = engine::Scenes::FindComponent<SpecialOfferTimer>();
    ASSERT_TRUE(caption && caption->text);
    const std::string shown = caption->text->Shown();
    EXPECT_TRUE(shown == "1.00:00:00" || shown.starts_with("23:59:5")) << "a day to go, shown as " << shown;
    RunSeconds(1.5f);
    EXPECT_GT(module->GetTimer()->value.TotalSeconds(), 0);

    EXPECT_TRUE(module->TryDisplay());
    EXPECT_TRUE(RunUntil([&] { return popup->IsVisible(); }, 2));
    EXPECT_TRUE(offer->wasDisplayed);
    popup->Hide();
    RunFrames(30);
    // Shown once: the promotion is switched off, so the second turn shows nothing.
    EXPECT_FALSE(module->TryDisplay());
}

TEST_F(SpecialOfferTest, APlayerWhoReadsSpanishReadsTheOffersRewardsInSpanish) {
    ReachMenu();
    Velmoran::Core::Localization->SetActiveLanguage("spanish");
    EXPECT_TRUE(module->TryDisplay());
    ASSERT_TRUE(RunUntil([&] { return popup->IsVisible(); }, 2));
    ASSERT_EQ(popup->RewardTexts().size(), 3u);
    EXPECT_EQ(popup->RewardTexts()[0], "10.000 Monedas");
    EXPECT_EQ(popup->RewardTexts()[1], "60 Estrellas");
    // A booster's time, as other offers give it.
    for (const auto& [income, text] :
         {std::pair{true, "Más monedas durante 120 min"}, std::pair{false, "Acceso directo durante 120 min"}}) {
        const auto boost = std::make_shared<DailyRewardBoostData>();
        boost->Duration = 120;
        boost->Income = income;
        EXPECT_TRUE(boost->IsAvailable());
        EXPECT_EQ(boost->GetDisplayText(), text);
    }
    Velmoran::Core::Localization->SetActiveLanguage("english");
}

TEST_F(SpecialOfferTest, AStartedOfferKeepsThePlayersSpendingCohortOfThatMoment) {
    ReachMenu();
    const auto cohorts = Velmoran::Core::GetModule<Cohort::CohortController>();
    ASSERT_TRUE(cohorts);
    EXPECT_EQ(SpecialOfferModule::OfferCohort(), static_cast<int>(cohorts->CurrentCohortType()));
    EXPECT_EQ(SpecialOfferModule::OfferCohort(), 0) << "a new player has spent nothing";
}

TEST_F(SpecialOfferTest, BuyingTheOfferGivesItsContentsOnceAndEndsIt) {
    ReachMenu();
    const auto data = module->GetOfferData();
    ASSERT_NE(data, nullptr);
    const std::int64_t coins = Balance("Coins");
    const std::int64_t stars = Balance("Stars");
    module->Purchase();
    // The store's sheet asks first, and nothing is charged or given until its Buy is pressed.
    ASSERT_TRUE(RunUntil([] { return PurchaseSheet() != nullptr; }, 3));
    RunSeconds(1);
    EXPECT_TRUE(module->IsOfferActive());
    EXPECT_EQ(Balance("Coins"), coins);
    PurchaseSheet()->Press(0);
    ASSERT_TRUE(RunUntil([&] { return !module->IsOfferActive(); }, 5));
    EXPECT_EQ(Balance("Coins"), coins + 10000);
    EXPECT_EQ(Balance("Stars"), stars + 60);
    // A one-time offer is never offered again; buying again without a running offer does nothing.
    EXPECT_FALSE(data->IsValid());
    module->Purchase();
    RunFrames(60);
    EXPECT_EQ(Balance("Coins"), coins + 10000);
}

TEST_F(SpecialOfferTest, APurchaseCutShortByClosingTheGameIsSettledOnceAtTheNextCheck) {
    ReachMenu();
    const auto pending = Velmoran::Core::Data->GetProperty<std::string>(
        std::string(SpecialOfferData::PendingPurchaseKey), "", Velmoran::Core::Data->CloudOrDefaultContainer());
    const std::int64_t coins = Balance("Coins");
    // Not paid: the platform never reported the item, so the record goes and nothing is given.
    pending->SetValue("WelcomeOffer");
    module->ForceCheck();
    ASSERT_TRUE(RunUntil([&] { return pending->Value().empty(); }, 2));
    EXPECT_EQ(Balance("Coins"), coins);
    EXPECT_TRUE(module->IsOfferActive());

    // Paid: the store owns the offer's item, as a purchase whose answer came as the game was closing leaves it.
    pending->SetValue("WelcomeOffer");
    Velmoran::Core::Store->UnlockStoreItem(module->GetOfferData()->storeKey);
    module->ForceCheck();
    ASSERT_TRUE(RunUntil([&] { return pending->Value().empty(); }, 2));
    EXPECT_EQ(Balance("Coins"), coins + 10000);
    EXPECT_FALSE(module->IsOfferActive());
    module->ForceCheck();
    RunFrames(30);
    EXPECT_EQ(Balance("Coins"), coins + 10000);
}

TEST_F(SpecialOfferTest, AStoredOfferThatTimedOutOrIsNoLongerConfiguredEnds) {
    ReachMenu();
    struct Case {
        std::string id;
        TimeSpan fromNow;
        const char* why;
    };
    const Case cases[] = {
        {"WelcomeOffer", TimeSpan::FromMinutes(-5), "timed out while the game was closed"},
        {"RetiredOffer", TimeSpan::FromHours(3), "dropped from the configuration"},
    };
    for (const Case& c : cases) {
        StoreOffer(c.id, DateTime::UtcNow() + c.fromNow);
        ASSERT_TRUE(module->IsOfferActive());
        module->ForceCheck();
        // It ends; a new offer may only follow on a later calendar day, and never as the same one.
        EXPECT_TRUE(RunUntil([&] { return !module->IsOfferActive() || module->ActiveOffer()->offerID != c.id; }, 2))
            << c.why;
    }
    // Neither the popup nor a purchase can reach an offer that the configuration lost.
    StoreOffer("RetiredOffer", DateTime::UtcNow() + TimeSpan::FromHours(3));
    EXPECT_FALSE(module->TryDisplay());
    EXPECT_FALSE(module->IsOfferActive());
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(SpecialOfferTest, ThePremiumPassEndsTheRunningOffer) {
    ReachMenu();
    bool ended = false;
    engine::Tracked owner;
    module->OfferEnded.Add(&owner, [&](const std::shared_ptr<ActiveSpecialOffer>&) { ended = true; });
    PlayPassModule::SetPlayPassDebug(true);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(module->IsOfferActive());
    EXPECT_EQ(module->GetTimer(), nullptr);
}

TEST_F(SpecialOfferTest, AfterTheFirstCheckOfARunANewOfferWaitsForALaterCalendarDay) {
    ReachMenu();
    const struct {
        DateTime last, now;
        bool passes;
    } cases[] = {
        {DateTime(2026, 6, 3, 16, 0), DateTime(2026, 6, 3, 23, 59), false},
        {DateTime(2026, 6, 3, 16, 0), DateTime(2026, 6, 4, 0, 1), true},
        {DateTime(2026, 12, 31, 16, 0), DateTime(2027, 1, 1, 0, 1), true},
        // An offer that ran into the new year keeps the old year's last day free of offers.
        {DateTime(2027, 1, 1, 4, 0), DateTime(2026, 12, 31, 12, 0), false},
    };
    // The menu's first check has taken the pass of the run's first check.
    for (const auto& c : cases)
        EXPECT_EQ(module->CheckDatesForOfferInterval(c.last, c.now), c.passes)
            << c.now.Year() << "-" << c.now.DayOfYear();
}

TEST(SpecialOfferTiers, ASpendFallsInTheTierWhosePredecessorItExceeds) {
    SpecialOfferConfigNode node;
    node.customerTiers = {{"Whale", 50}, {"Free", 0}, {"Payer", 10}};
    const std::pair<float, const char*> cases[] = {
        {0, "Free"}, {5, "Payer"}, {10, "Payer"}, {11, "Whale"}, {100, "Whale"}};
    for (const auto& [spent, tier] : cases)
        EXPECT_EQ(node.TierOf(spent), tier) << spent;
}

TEST(SpecialOfferTimerText, TheCountdownShowsDaysOnlyWhenADayIsLeft) {
    EXPECT_EQ(SpecialOfferTimer::Format(TimeSpan::FromSeconds(59 * 60 + 59)), "00:59:59");
    EXPECT_EQ(SpecialOfferTimer::Format(TimeSpan::FromMinutes(24 * 60 + 2 * 60 + 3)), "1.02:03:00");
    EXPECT_EQ(SpecialOfferTimer::Format(TimeSpan::FromDays(1)), "1.00:00:00");
    // A countdown rounds up: the last second reads one, and zero only once nothing is left.
    EXPECT_EQ(SpecialOfferTimer::Format(TimeSpan::FromSeconds(12 * 86400 + 3599.75)), "12.01:00:00");
    EXPECT_EQ(SpecialOfferTimer::Format(TimeSpan::FromSeconds(0.4)), "00:00:01");
    EXPECT_EQ(SpecialOfferTimer::Format(TimeSpan{}), "00:00:00");
    EXPECT_EQ(SpecialOfferTimer::Format(TimeSpan::FromSeconds(-3)), "00:00:00");
}

} // namespace
} // namespace holdvane
