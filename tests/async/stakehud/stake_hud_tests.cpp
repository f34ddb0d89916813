/*
 * Checks the popups and counters that show rewards, opponents, prizes and coins, inside a launched
 * game. Each test builds its control from bare scene objects, fills in the references the control
 * needs, and feeds it data. Label texts are read after at least one more frame has run, while
 * active flags and displayed rankings are read directly. The coin counter works on the running
 * game's store, and the prize panel on a picture shared through ResourcesManager.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "async/client/configuration.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/screens/career/challenge_ranking_panel.h"
#include "async/screens/stakehud/stake_hud.h"
#include "engine/canvas/font.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

// Launches the game and offers helpers that build the objects, labels and ranking rows a control
// refers to.
class StakeHudTest : public holdvane::LaunchedGameTest {
protected:
    // The wait matters because the coin counter test dereferences the store. If it fails, the
    // assertion ends SetUp early and the test body does not run. The font asset has to be written
    // before it can be loaded by its path.
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGameAfterTodaysReward();
        ASSERT_TRUE(RunUntil([] { return Velmoran::Core::IsInitialized() && Velmoran::Core::Store; }, 20));
        WriteContent("Fonts/Play.asset",
                     R"({"$type": "Font", "file": "/usr/share/fonts/truetype/play/Play-Regular.ttf"})");
        font = engine::Resources::Load<engine::Font>("Fonts/Play");
    }

    // Without a parent the object gets an empty transform reference. Each object receives a
    // RectTransform before any control is added to it.
    engine::SceneObject& Object(std::string name, engine::SceneObject* parent = nullptr) {
        auto& object = engine::SceneObject::Create(std::move(name),
                                                   parent ? &parent->GetTransform() : engine::Ref<engine::Transform>());
        object.AddComponent<engine::RectTransform>();
        return object;
    }
    // The font is handed over in AddComponent's callback, so SetUp must have loaded it before a
    // label is made.
    engine::Ref<Velmoran::UI::Label> Text(engine::SceneObject& parent, std::string name) {
        return &Object(std::move(name), &parent).AddComponent<Velmoran::UI::Label>([&](Velmoran::UI::Label& label) {
            label.font = font;
        });
    }
    engine::Ref<ChallengeRankingPanel> Row(engine::SceneObject& parent, std::string name) {
        auto& object = Object(std::move(name), &parent);
        auto& row = object.AddComponent<ChallengeRankingPanel>();
        return &row;
    }
    // Fills in only the id and the rank; the versus test tells its rows apart by id.
    static Ranking Player(std::string id, std::int32_t rank) {
        Ranking row;
        row.id = std::move(id);
        row.rank = rank;
        return row;
    }

    std::shared_ptr<engine::Font> font;
};

// The first reward is displayed at once and does not count as queued, so three calls leave two
// waiting. The third is of the same kind as the first, which shows that equal kinds are neither
// merged nor moved forward.
TEST_F(StakeHudTest, WeeklyRewardsShowOneAtATimeInTheOrderTheyCame) {
    auto& object = Object("RewardPopup");
    auto& popup = object.AddComponent<RewardPopup>();
    popup.text = Text(object, "Text");
    popup.amountText = Text(object, "Amount");
    popup.ranking = &Object("Ranking", &object);
    popup.ranking->AddComponent<ChallengeRankingPanel>();

    // The score follows from the rank, so rank 1 must show up in the ranking row with a score of
    // 100.
    const auto reward = [](std::string name, std::int32_t coins, std::int32_t rank) {
        RewardInfo info;
        info.rank = rank;
        info.score = 100.f * rank;
        return Reward(std::move(name), {{"COINS", coins}}, info);
    };
    popup.Show(reward("challenge", 500, 1));
    popup.Show(reward("country", 300, 7));
    popup.Show(reward("challenge", 100, 40));
    EXPECT_EQ(popup.Queued(), 2u);
    RunFrames(1);
    EXPECT_EQ(popup.text->Shown(), "You won reward for\nGlobal Weekly Ranking!");
    EXPECT_EQ(popup.amountText->Shown(), "500");
    const auto shown = popup.ranking->GetComponent<ChallengeRankingPanel>()->displayedRanking;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rank, 1);
    EXPECT_EQ(shown->score, 100);

    // The reward named "challenge" is titled Global and "country" is titled Country, in the order
    // they were given to Show.
    const std::vector<std::pair<std::string, std::string>> next{{"Country", "300"}, {"Global", "100"}};
    for (const auto& [scope, amount] : next) {
        // Closing one reward brings up the next while the popup's object stays active.
        popup.CloseButton();
        RunFrames(1);
        EXPECT_TRUE(object.ActiveSelf());
        EXPECT_EQ(popup.text->Shown(), "You won reward for\n" + scope + " Weekly Ranking!");
        EXPECT_EQ(popup.amountText->Shown(), amount);
    }
    // The third close finds the queue empty, so the popup hides and displays nothing.
    popup.CloseButton();
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_FALSE(popup.Displayed());
}

// Both the popup and its parent start inactive, so a successful Show has to activate the two of
// them, or the popup would stay invisible under its parent. A refused Show must leave both as they
// were.
TEST_F(StakeHudTest, TheVersusPopupNeedsTwoDifferentRows) {
    auto& parent = Object("Popups");
    parent.SetActive(false);
    auto& object = Object("Versus", &parent);
    object.SetActive(false);
    auto& popup = object.AddComponent<VersusPopup>();
    popup.myRanking = Row(object, "Mine");
    popup.opponentRanking = Row(object, "Theirs");

    const Ranking me = Player("me", 4), them = Player("them", 3);
    // Refused for the same row on both sides, and then for a missing row on either side.
    EXPECT_FALSE(popup.Show(me, me));
    EXPECT_FALSE(popup.Show(me, std::nullopt));
    EXPECT_FALSE(popup.Show(std::nullopt, them));
    EXPECT_FALSE(parent.ActiveSelf());
    EXPECT_FALSE(object.ActiveSelf());

    EXPECT_TRUE(popup.Show(me, them));
    EXPECT_TRUE(parent.ActiveSelf());
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(popup.opponentRanking->displayedRanking->id, "them");
    EXPECT_EQ(popup.myRanking->displayedRanking->id, "me");
    popup.Hide();
    EXPECT_FALSE(object.ActiveSelf());
}

TEST_F(StakeHudTest, ADailySpinPrizeShowsItsKindsPictureAndItsAmountGrouped) {
    auto& object = Object("Prize");
    auto& panel = object.AddComponent<DailySpinPanel>();
    panel.rewardImage = &Object("Picture", &object).AddComponent<engine::Image>();
    panel.rewardText = Text(object, "Amount");
    // A sprite of its own, so that comparing pointers tells the shared currency picture from the
    // prize's own sprite.
    const auto secondary = std::make_shared<engine::Sprite>();
    // The picture is static and outlives this test, so the old one is kept here and put back at
    // the end.
    const auto before = ResourcesManager::secondaryCurrencyPicture;
    ResourcesManager::secondaryCurrencyPicture = secondary;

    auto prize = std::make_shared<DailySpinReward>();
    prize->rewardType = DailySpinRewardType::HardCurrency;
    prize->amount = 1500;
    prize->rewardSprite = std::make_shared<engine::Sprite>();
    panel.DisplayValue(std::make_shared<DailySpinRewardEntry>(prize));
    RunFrames(1);
    // Hard currency takes the shared picture even though the prize carries a sprite; soft
    // currency, below, takes the prize's sprite.
    EXPECT_EQ(panel.rewardImage->Sprite(), secondary);
    EXPECT_EQ(panel.rewardText->Shown(), "1,500");

    prize->rewardType = DailySpinRewardType::SoftCurrency;
    prize->amount = 250000;
    // The prize object is the same one with new values, and DisplayValue is called again to show
    // them.
    panel.DisplayValue(std::make_shared<DailySpinRewardEntry>(prize));
    RunFrames(1);
    EXPECT_EQ(panel.rewardImage->Sprite(), prize->rewardSprite);
    EXPECT_EQ(panel.rewardText->Shown(), "250,000");
    ResourcesManager::secondaryCurrencyPicture = before;
}

TEST_F(StakeHudTest, TheCoinCounterFollowsItsCurrencyOnly) {
    const auto& store = Velmoran::Core::Store;
    const std::string coins = store->DefaultCurrency();
    store->SetCurrencyCount(coins, 12345);
    auto& object = Object("Counter");
    // The currency is set in the callback and the label before TryInitialize, which then has both
    // when it shows the balance already in the store.
    auto& hud = object.AddComponent<BettingHud>([&](BettingHud& counter) { counter.currencyId = coins; });
    hud.coinsText = Text(object, "Coins");
    hud.TryInitialize();
    RunFrames(1);
    EXPECT_EQ(hud.coinsText->Shown(), "12,345");

    // Nothing is called on the counter here: the change in the store alone must bring it up to
    // date.
    store->SetCurrencyCount(coins, 1234567);
    RunFrames(1);
    EXPECT_EQ(hud.coinsText->Shown(), "1,234,567");
    // Calls the handler directly with another currency's id; the 3 must not replace the coins
    // shown.
    hud.Store_currencyCountChanged("SomethingElse", 3);
    RunFrames(1);
    EXPECT_EQ(hud.coinsText->Shown(), "1,234,567");

    hud.AddCoinsButton();
    // The press is judged by the error it logs, and other errors beside it are allowed.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains("The key under  is not set!"));
}

} // namespace
} // namespace QORVX
