/*
 * Runs the achievements on a small configuration of its own, from counted events to prizes, saves
 * and display. Counts come in through UpdateMenuAchievements or UpdateGameplayAchievements under a
 * counter's name, the progress of each matching achievement adds them up and climbs its tiers, and
 * CollectPrize pays for one reached tier per call. The row and the badge show that state, and the
 * manager turns game events into the same updates. Many expected numbers follow from the
 * thresholds and prizes in the constructor of AchievementsTest, so a change there moves them.
 */
#include "data/service/data_service_interface.h"
#include "data/storage/data_serializer.h"
#include "data/storage/dictionary_data_provider.h"
#include "engine/canvas/image.h"
#include "engine/io/preferences.h"
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/vehicle_info.h"
#include "match/collections_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/live/level_sequences_handler.h"
#include "progression/records/achievement_ui.h"
#include "progression/records/achievements.h"
#include "progression/records/achievements_buttom_animation.h"
#include "progression/records/achievements_manager.h"
#include "store/store_test.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

#include <limits>

namespace holdvane {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using VoxelAchievements::Achievement;

/// Configured achievements: two on the battles won, kills with a fourth tier at 40, crates with three tiers only, one
/// behind a feature that is off, and one on each of the cars, coins, wheels, hubs and modifiers that the menus feed.
class AchievementsTest : public StoreTest {
protected:
    // The order of the entries matters: "demo" stands at index 4, which the log message about its
    // removal names. The platform's entries are tied to the achievements by "name", so
    // "achiev_Destroyer" links "kills" to "ach_kills". The one threshold of "daily" is the largest
    // 32-bit integer, so that its counter can be driven to its limit.
    AchievementsTest() {
        nodes = FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}, {"id": "Stars"}]},
            "PlatformAchievementsConfigNode": {"achievements": [
                {"name": "achiev_Survivor", "id": "ach_wins"}, {"name": "achiev_RaceWinner", "id": "ach_wins2"},
                {"name": "achiev_Destroyer", "id": "ach_kills"}, {"name": "achiev_CrateOpener", "id": "ach_crates"}]},
            "holdvane_achievementsConfig": {"tiers": ["tier0", "tier1", "tier2", "tier3", "tier4"], "achievements": [
                {"ID": "wins", "name": "achiev_Survivor", "achievementType": "Menu", "collection": "[Menu]BattlesWon",
                 "tiers": [{"accomplishValue": 1, "prize": {"prizeID": "Coins", "ammount": 10}},
                           {"accomplishValue": 5, "prize": {"prizeID": "Coins", "ammount": 20}},
                           {"accomplishValue": 10, "prize": {"prizeID": "Stars", "ammount": 3}},
                           {"accomplishValue": 20, "prize": {"prizeID": "Coins", "ammount": 400}}]},
                {"ID": "wins2", "name": "achiev_RaceWinner", "achievementType": "Menu",
                 "collection": "[Menu]BattlesWon", "tiers": [{"accomplishValue": 2}, {"accomplishValue": 4},
                           {"accomplishValue": 6}, {"accomplishValue": 8}]},
                {"ID": "kills", "name": "achiev_Destroyer", "achievementType": "Gameplay", "collection": "KillingBlow",
                 "tiers": [{"accomplishValue": 5}, {"accomplishValue": 10}, {"accomplishValue": 20},
                           {"accomplishValue": 40}, {"accomplishValue": 80}]},
                {"ID": "crates", "name": "achiev_CrateOpener", "achievementType": "Menu",
                 "collection": "[Menu]OpenChests", "tiers": [{"accomplishValue": 1, "prize": {"prizeID": "Coins",
                           "ammount": 5}}, {"accomplishValue": 2}, {"accomplishValue": 3}]},
                {"ID": "demo", "name": "achiev_Collector", "achievementType": "Menu", "collection": "[Menu]OpenChests",
                 "features": ["Demo"], "tiers": [{"accomplishValue": 1}]},
                {"ID": "cars", "name": "achiev_Survivor", "achievementType": "Menu", "collection": "[Menu]CarBought",
                 "tiers": [{"accomplishValue": 9}]},
                {"ID": "coins", "name": "achiev_Survivor", "achievementType": "Menu",
                 "collection": "[Menu]SoftCurrency", "tiers": [{"accomplishValue": 9999}]},
                {"ID": "wheels", "name": "achiev_Survivor", "achievementType": "Menu",
                 "collection": "[Menu]WheelsCollected", "tiers": [{"accomplishValue": 9}]},
                {"ID": "hubs", "name": "achiev_Survivor", "achievementType": "Menu",
                 "collection": "[Menu]HubsCollected", "tiers": [{"accomplishValue": 9}]},
                {"ID": "mods", "name": "achiev_Survivor", "achievementType": "Menu",
                 "collection": "[Menu]ModsCollected", "tiers": [{"accomplishValue": 9}]},
                {"ID": "daily", "name": "achiev_Survivor", "achievementType": "Menu",
                 "collection": "[Menu]DailyChallengesParticipatedIn", "tiers": [{"accomplishValue": 2147483647}]}]})";
    }
    void SetUp() override {
        StoreTest::SetUp();
        // The handler is needed at once, so the delayed modules are initialized here and not
        // waited for. A test that calls Restart has to repeat this before it looks at an
        // achievement.
        Velmoran::DelayedCoreModule::InitializeNow();
        ASSERT_TRUE(AchievementsHandler::Instance);
    }
    void TearDown() override {
        StoreTest::TearDown();
        AchievementsConfigNode::Reset();
    }
    static Achievement& Get(std::string_view id) {
        Achievement* found = AchievementsHandler::GetAchievement(id);
        EXPECT_TRUE(found) << id;
        return *found;
    }
    static VoxelAchievements::AchievementProgress& Progress(std::string_view id) { return *Get(id).Progress(); }
    // Writes the flag that opens the manager's menu counters. It goes to the cloud container where
    // there is one, otherwise to the default container.
    static void TutorialDone(bool done) {
        Velmoran::Core::Data
            ->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey), false,
                                Velmoran::Core::Data->CloudOrDefaultContainer())
            ->SetValue(done);
    }
};

/// As the game keeps them: the coins in the local container, the achievements' progress and claims in the cloud
/// container, both over the one preferences store.
class AchievementClaimSaveTest : public AchievementsTest {
protected:
    // The identifiers "0" and "1" are the container numbers that OnDisk takes: 0 for the coins, 1
    // for the claims. Changing them here means changing those calls too.
    AchievementClaimSaveTest() {
        data = R"({"defaultDataContainerKey": "Local", "defaultCloudDataContainerKey": "Cloud", "dataContainers": [
            {"key": "Local", "uniqueDataIdentifier": "0", "dataContainerDefinitionHistory": [{
                "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
                "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}]},
            {"key": "Cloud", "uniqueDataIdentifier": "1", "dataContainerDefinitionHistory": [{
                "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
                "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}]}]})";
    }
    /// The value of a property that the file of the preferences holds now for the container of that identifier,
    /// as a run killed at this moment would find it at its next start; none when it holds none.
    template <class T>
    std::optional<T> OnDisk(int container, const std::string& key) {
        // Pending writes are finished first. Then a second Preferences object opens the file, so
        // the answer comes from the disk and not from the values the running game holds in memory.
        engine::Preferences::Shared().AwaitWrites();
        const engine::Preferences stored(dataFolder.Path() / "preferences.db");
        std::string text;
        // A container's text may be split over several keys. The metadata entry lists them, and
        // the parts have to be joined in that order before they can be deserialized.
        for (const std::string& part : Velmoran::Data::ProviderKeysCache::DeserializeMetadataKeys(
                 stored.GetString(fmt::format("dict_formatter_meta_{}", container))))
            text += stored.GetString(part);
        if (text.empty())
            return std::nullopt;
        const auto group = Velmoran::Data::Serialization::BinaryDataSerializer().DeserializeGroup(text);
        const Velmoran::Data::PropertyDataPtr* record = group.TryGet(key);
        if (!record)
            return std::nullopt;
        // T must be the type the property was saved with, since the cast gives null for any other:
        // a 64-bit integer for the coins, a 32-bit one for the claimed tier.
        return std::dynamic_pointer_cast<Velmoran::SmartProperty<T>>((*record)->Property())->Value();
    }
};

TEST_F(AchievementClaimSaveTest, AClaimedPrizeIsOnTheDiskOnlyWithItsClaimWhereverTheRunIsKilled) {
    ASSERT_EQ(Velmoran::Core::Data->CloudOrDefaultContainer().key, "Cloud");
    // Five wins reach the thresholds 1 and 5, which leaves two prizes waiting, 10 and 20 coins.
    AchievementsHandler::UpdateMenuAchievements("[Menu]BattlesWon", 5);
    ASSERT_EQ(Get("wins").PrizesToCollectCount(), 2);
    // Everything is saved before the claims, so that the disk starts from the same coin count as
    // the store and later differences come from the claims alone.
    ASSERT_TRUE(SaveEverything());
    const std::int64_t coins = Store().GetCurrencyCount("Coins");
    ASSERT_EQ(OnDisk<std::int64_t>(0, "Store_Currency_Coins").value_or(0), coins);

    // Two claims, one after another as fast as a player taps, and then the frames after them: after every write
    // of the store, the file holds a prize only beside its claim.
    Get("wins").CollectPrize();
    Get("wins").CollectPrize();
    ASSERT_EQ(Store().GetCurrencyCount("Coins"), coins + 30);
    // The first look is taken before any frame has run, and the loop goes on for more than two
    // spans of ReportFrames, so writes that come late are seen as well.
    for (int frame = 0; frame < 2 * engine::Preferences::ReportFrames + 10; ++frame) {
        const std::int64_t paid = OnDisk<std::int64_t>(0, "Store_Currency_Coins").value_or(0) - coins;
        const int claimed = OnDisk<std::int32_t>(1, "Achievements_CollectedTier_wins").value_or(0);
        // The number of claims on the disk selects the coins that may be there: none for 0, 10 for
        // 1, and 10 + 20 = 30 for 2. A prize saved without its claim could be collected again
        // after a restart, and a claim without its prize would lose the coins. The clamp keeps the
        // index inside the three values.
        EXPECT_EQ(paid, std::vector<std::int64_t>({0, 10, 30})[static_cast<std::size_t>(std::clamp(claimed, 0, 2))])
            << "frame " << frame << ": " << paid << " coins paid on the disk for " << claimed << " claims";
        RunFrames();
    }
    // The loop would also pass if nothing were ever written, since 0 coins fit 0 claims. This
    // check makes sure that both claims did arrive.
    EXPECT_EQ(OnDisk<std::int32_t>(1, "Achievements_CollectedTier_wins"), 2);
}

TEST_F(AchievementsTest, CountsClimbTiersAndEachClaimPaysTheOldestPrizeOnceAcrossARestart) {
    EXPECT_THAT(log.Take(engine::LogLevel::Error), Contains("REMOVING ACHIEVEMENT 4"));
    // Eleven achievements are configured, and the one behind the missing feature is gone.
    EXPECT_EQ(AchievementsHandler::Achievements().size(), 10u);
    const auto node = AchievementsConfigNode::Instance();
    EXPECT_EQ(node->GetTierID(1), "tier1");
    // An index past the five names gives the last one, and a node without any names gives an empty
    // text instead of reading out of range.
    EXPECT_EQ(node->GetTierID(9), "tier4");
    EXPECT_EQ(AchievementsConfigNode().GetTierID(0), "");

    AchievementsHandler::UpdateMenuAchievements("[Menu]BattlesWon", 12);
    EXPECT_EQ(Progress("wins").CurrentValue(), 12);
    // 12 passes the thresholds 1, 5 and 10 but not 20, so three tiers are reached and 20 is the
    // next aim.
    EXPECT_EQ(Progress("wins").CurrentTier(), 3);
    EXPECT_EQ(Progress("wins").AimValue(), 20);
    EXPECT_EQ(Get("wins").PrizesToCollectCount(), 3);
    // The tiers of "wins2" have no prize configured, yet each reached tier still counts as one to
    // collect.
    EXPECT_EQ(AchievementsHandler::PrizesToCollect(), 3 + 4); // "wins2" passed all four of its tiers

    const std::int64_t coins = Store().GetCurrencyCount("Coins");
    // Claims go from the lowest unclaimed tier upwards: 10 coins, then 20 coins, then 3 stars.
    Get("wins").CollectPrize();
    Get("wins").CollectPrize();
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), coins + 10 + 20);
    Get("wins").CollectPrize();
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 3);
    Get("wins").CollectPrize(); // nothing waits
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), coins + 30);
    EXPECT_EQ(Progress("wins").CollectedTier(), 3);

    Restart();
    // The values below have to come from what was saved, as the restart puts a new run in place of
    // the one that counted them.
    Velmoran::DelayedCoreModule::InitializeNow();
    EXPECT_EQ(Progress("wins").CurrentValue(), 12);
    EXPECT_FALSE(Get("wins").IsPrizeToCollect());

    AchievementsHandler::UpdateMenuAchievements("[Menu]BattlesWon", 100);
    // A single large step may overshoot: 12 + 100 = 112 is kept as it is, while the tier stops at
    // 4 and the aim stays at the last threshold.
    EXPECT_EQ(Progress("wins").CurrentValue(), 112);
    EXPECT_EQ(Progress("wins").CurrentTier(), 4);
    EXPECT_EQ(Progress("wins").AimValue(), 20);
    Progress("wins").Update(0); // completed: the value rests on the last threshold
    EXPECT_EQ(Progress("wins").CurrentValue(), 20);

    // The first update leaves room for 5 more, so adding 100 would overflow a plain sum. The
    // counter has to stop at the limit, which is also the threshold and so completes the tier.
    AchievementsHandler::UpdateMenuAchievements("[Menu]DailyChallengesParticipatedIn",
                                                std::numeric_limits<int>::max() - 5);
    AchievementsHandler::UpdateMenuAchievements("[Menu]DailyChallengesParticipatedIn", 100);
    EXPECT_EQ(Progress("daily").CurrentValue(), std::numeric_limits<int>::max()); // no further, and never negative
    EXPECT_EQ(Progress("daily").CurrentTier(), 1);

    // Resetting clears the claimed tier together with the value. If it stayed at 3, the first
    // three tiers reached again would have nothing to collect.
    Progress("wins").ResetProgress();
    EXPECT_EQ(Progress("wins").CurrentValue(), 0);
    EXPECT_EQ(Progress("wins").CurrentTier(), 0);
    EXPECT_EQ(Progress("wins").CollectedTier(), 0);
}

TEST_F(AchievementsTest, EachFeedCountsOnlyItsOwnCounterAndOnlyTheLocalCar) {
    AchievementsHandler::UpdateMenuAchievements("[Menu]BattlesWon", 3);
    // Both achievements listen to the same counter, and each gets the full 3, not a share of it.
    EXPECT_EQ(Progress("wins").CurrentValue(), 3);
    EXPECT_EQ(Progress("wins2").CurrentValue(), 3);
    EXPECT_EQ(Progress("crates").CurrentValue(), 0);
    EXPECT_EQ(Progress("kills").CurrentValue(), 0);
    AchievementsHandler::UpdateMenuAchievements("KillingBlow", 3); // a gameplay key is no menu counter
    EXPECT_EQ(Progress("kills").CurrentValue(), 0);

    const int local = MultiplayerInitVoxel::GetLocalCarViewID();
    std::vector<std::unique_ptr<CarCollection>> cars;
    // The only car in the list belongs to another view, so its 50 blows must leave the local
    // progress at 0.
    cars.push_back(std::make_unique<CarCollection>(local + 1));
    cars.back()->Set("KillingBlow", 50);
    AchievementsHandler::UpdateGameplayAchievements(cars);
    EXPECT_EQ(Progress("kills").CurrentValue(), 0);
    cars.push_back(std::make_unique<CarCollection>(local));
    cars.back()->Set("KillingBlow", 6);
    cars.back()->Set("[Menu]BattlesWon", 6);
    AchievementsHandler::UpdateGameplayAchievements(cars);
    EXPECT_EQ(Progress("kills").CurrentValue(), 6);
    // 6 passes the threshold 5 but not 10. The other car's 50 is still in the list and would show
    // here if it were added.
    EXPECT_EQ(Progress("kills").CurrentTier(), 1);
    EXPECT_EQ(Progress("wins").CurrentValue(), 3); // a menu achievement ignores the match's counters
}

// The platform hears percentages of the fourth threshold, not of the last one at 80. The sums 1, 3
// and 39 of 40 make 2.5, 7.5 and 97.5, reported as 2, 8 and 98. The step from 3 to 39 crosses the
// tiers at 5, 10 and 20, as many as there are locking lines, and reaching 40 unlocks. The further
// 5 adds no line.
TEST_F(AchievementsTest, ThePlatformHearsProgressUpToTheFourthTierAndItsUnlock) {
    // Drops the lines logged so far, so that only those caused by the updates below are compared.
    log.Take(engine::LogLevel::Info);
    // The fourth threshold is 40: 2.5, 7.5 and 97.5 round to the even neighbour.
    for (int add : {1, 2, 36})
        Progress("kills").Update(add);
    Progress("kills").Update(1); // 40: the reports end
    Progress("kills").Update(5);
    std::vector<std::string> reports;
    for (const std::string& line : log.Take(engine::LogLevel::Info))
        if (line.find("ach_kills") != std::string::npos)
            reports.push_back(line);
    EXPECT_THAT(reports, ElementsAre("Progress Achievement: ach_kills - 2", "Progress Achievement: ach_kills - 8",
                                     "Progress Achievement: ach_kills - 98", "Locking Achievement: ach_kills",
                                     "Locking Achievement: ach_kills", "Locking Achievement: ach_kills",
                                     "Unlocking Achievement: ach_kills"));
}

TEST_F(AchievementsTest, AnAchievementWithFewerThanFourTiersCountsAndPaysWithinItsListAndReportsNothing) {
    log.Take(engine::LogLevel::Info);
    AchievementsHandler::UpdateMenuAchievements("[Menu]OpenChests", 5);
    // 5 is beyond the last threshold of 3, so tier and aim stay at the end of the list.
    EXPECT_EQ(Progress("crates").CurrentTier(), 3);
    EXPECT_EQ(Progress("crates").AimValue(), 3);
    // A tier index past the list gives the prize of the last tier, here index 2.
    EXPECT_EQ(Get("crates").GetPrize(7), Get("crates").GetPrize(2));
    // One claim more than there are tiers: the fourth must neither pay nor push the collected tier
    // past 3.
    for (int i = 0; i < 4; ++i)
        Get("crates").CollectPrize();
    EXPECT_EQ(Progress("crates").CollectedTier(), 3);
    for (const std::string& line : log.Take(engine::LogLevel::Info))
        EXPECT_EQ(line.find("Progress Achievement: ach_crates"), std::string::npos) << line;
}

// In a box of 100 by 100, an icon smaller on both sides grows until its shorter side fills the
// box: 64x32 is scaled by 100 / 32 to 200x100 and overhangs. An icon that is larger on at least
// one side shrinks until it fits inside: 50x200 is halved to 25x100, although its width was below
// 100 already.
TEST(AchievementRowTest, IconsFitTheirBoxBySideAsTheyAreSmallerOrNot) {
    const std::pair<engine::Vector2, engine::Vector2> cases[] = {
        {{64, 32}, {200, 100}}, {{32, 64}, {100, 200}}, {{200, 100}, {100, 50}}, {{50, 200}, {25, 100}}};
    for (const auto& [native, fitted] : cases) {
        const engine::Vector2 size = VoxelAchievements::AchievementUI::FittedSize({100, 100}, native);
        EXPECT_FLOAT_EQ(size.x, fitted.x) << native.x << "x" << native.y;
        EXPECT_FLOAT_EQ(size.y, fitted.y) << native.x << "x" << native.y;
    }
}

TEST_F(AchievementsTest, ARowShowsProgressTheNextPrizeAndItsTierAndTheBadgeCountsWhatWaits) {
    AchievementsHandler::UpdateMenuAchievements("[Menu]BattlesWon", 12);
    engine::SceneObject& row = engine::SceneObject::Create("Row");
    engine::SceneObject& badge = engine::SceneObject::Create("Badge");
    const auto child = [&](const char* name) -> engine::SceneObject& {
        return engine::SceneObject::Create(name, row.GetTransform());
    };
    auto& value = child("Value").AddComponent<Velmoran::UI::Label>();
    auto& amount = child("Amount").AddComponent<Velmoran::UI::Label>();
    auto& bar = child("Bar").AddComponent<engine::Image>();
    auto& tier = child("Tier").AddComponent<engine::Image>();
    auto& count = engine::SceneObject::Create("Count", badge.GetTransform()).AddComponent<Velmoran::UI::Label>();
    // The row reads its achievement through a plain pointer and does not own it, so the
    // achievement has to outlive the row.
    auto& ui = row.AddComponent<VoxelAchievements::AchievementUI>([&](VoxelAchievements::AchievementUI& r) {
        r.achievement = &Get("wins");
        r.progressValue = value;
        r.prizeAmount = amount;
        r.progressBar = bar;
        r.tierIcon = tier;
    });
    auto& button = badge.AddComponent<AchievementsButton>([&](AchievementsButton& b) {
        b.notificationBck = engine::Ref<engine::SceneObject>(count.Object());
        b.notificationLabel = count;
    });
    ui.UpdateAchievement();
    EXPECT_EQ(value.Shown(), "12 / 20");
    // The bar shows the value over the current aim, 12 / 20 = 0.6, not the way between the last
    // threshold and the next.
    EXPECT_FLOAT_EQ(bar.FillAmount(), 0.6f);
    // The amount belongs to the oldest unclaimed prize, the 10 coins of the first tier, although
    // three tiers have been reached.
    EXPECT_EQ(amount.Shown(), "10");
    button.ShowNotification();
    // Three prizes wait in "wins" and four in "wins2". The badge adds up all achievements, not
    // just the one in the row.
    EXPECT_EQ(count.Shown(), "7");

    Get("wins").CollectPrize();
    ui.UpdateAchievement();
    // This static call has to reach the badge made above without being given a reference to it.
    AchievementsButton::UpdateNotification();
    EXPECT_EQ(amount.Shown(), "20");
    EXPECT_EQ(count.Shown(), "6");

    AchievementsHandler::UpdateMenuAchievements("[Menu]BattlesWon", 100);
    // Until this update the value stands at 112. Adding 0 brings it down to the last threshold, so
    // the row can show "20 / 20".
    Progress("wins").Update(0);
    ui.UpdateAchievement();
    EXPECT_EQ(value.Shown(), "20 / 20");

    // Claims are made one tier at a time, so each achievement is asked until nothing waits. At a
    // count of zero the badge hides its counter rather than showing "0".
    for (const auto& achievement : AchievementsHandler::Achievements())
        while (achievement->IsPrizeToCollect())
            achievement->CollectPrize();
    button.ShowNotification();
    EXPECT_FALSE(count.Object().ActiveSelf());
}

TEST_F(AchievementsTest, TheManagerFeedsTheMenuCountersOnlyOnceTheTutorialIsDone) {
    TutorialDone(false);
    engine::SceneObject::Create("Achievements").AddComponent<VoxelAchievements::AchievementsManager>();
    // The manager gets a frame to start before the first event is raised, otherwise a counter at 0
    // would prove nothing about the tutorial.
    RunFrames(1);
    const VehicleInfo car;
    CarSettingsHandler::CarUnlocked.Raise(car); // dropped, not kept for later
    Store().AddCurrency("Coins", 50);
    EXPECT_EQ(Progress("cars").CurrentValue(), 0);
    EXPECT_EQ(Progress("coins").CurrentValue(), 0);

    TutorialDone(true);
    CarSettingsHandler::CarUnlocked.Raise(car);
    // Exactly 1 shows both halves of the rule: the new event counts, and the one raised before the
    // tutorial was done has not been made up for.
    EXPECT_EQ(Progress("cars").CurrentValue(), 1);
    Store().SetCurrencyCount("Coins", 100); // from 50: adds 50
    Store().SetCurrencyCount("Coins", 350); // adds 250
    // What counts is the rise of the balance, not the balance itself: 50 + 250 = 300, while the
    // store holds 350.
    EXPECT_EQ(Progress("coins").CurrentValue(), 300);
    ASSERT_TRUE(Store().TryReduceCurrency("Coins", 300)); // spending counts nothing
    Store().AddCurrency("Stars", 5);                      // nor does another currency
    EXPECT_EQ(Progress("coins").CurrentValue(), 300);

    // Five kinds are granted once each. Wheel, hub and modifier have a counter of their own, and
    // the other two must not slip into any of the counters checked below.
    for (const RandomizedItemTypes type :
         {RandomizedItemTypes::Wheel, RandomizedItemTypes::WheelHub, RandomizedItemTypes::Modifier,
          RandomizedItemTypes::Hat, RandomizedItemTypes::CarSlots}) {
        const auto item = RandomizedItemData::Create(type);
        item->Type = type;
        RandomizedItemDataBase::ItemGrantedToPlayer.Raise(item);
    }
    for (const char* counter : {"wheels", "hubs", "mods"})
        EXPECT_EQ(Progress(counter).CurrentValue(), 1) << counter;
    EXPECT_EQ(Progress("cars").CurrentValue(), 1); // a hat or car slots count on no counter
}

// The counters of a match stay in its collection after they have been counted, so a flag in the
// manager decides whether they may be counted. The first call adds 3 and uses the flag up, and the
// second adds nothing. Once CanCollect is set again, the same 3 are added once more, which makes
// 6.
TEST_F(AchievementsTest, ALoadedLevelsMatchCountersAreCountedOnceWhateverEndsIt) {
    TutorialDone(true);
    auto& match = engine::SceneObject::Create("Match");
    auto& collections = match.AddComponent<CollectionsManager>();
    auto& manager = engine::SceneObject::Create("Achievements").AddComponent<VoxelAchievements::AchievementsManager>();
    RunFrames(1);
    collections.GetCarCollection(MultiplayerInitVoxel::GetLocalCarViewID()).Set("KillingBlow", 3);
    manager.UpdateGameplayAchievementsEvent(); // the match finished
    manager.UpdateGameplayAchievementsEvent(); // and is restarted
    EXPECT_EQ(Progress("kills").CurrentValue(), 3);
    manager.CanCollect = true; // the restarted level has loaded
    manager.UpdateGameplayAchievementsEvent();
    EXPECT_EQ(Progress("kills").CurrentValue(), 6);
}

TEST_F(AchievementsTest, TheGlowPulseFollowsItsCurveOverALoopAndIsOpaqueWhenOff) {
    auto& glow = engine::SceneObject::Create("Glow").AddComponent<engine::Image>();
    glow.SetColor({1, 0, 0, 1});
    auto& pulse = glow.Object().AddComponent<AchievementsButtomAnimation>([&](AchievementsButtomAnimation& p) {
        p.glows = {engine::Ref<engine::Image>(glow)};
        p.curve = engine::Curve::Linear(0, 0, 1, 1);
        p.speed = 6;
        p.ignoreTimeScale = true;
    });
    // The first frame shows the start of the curve, so index n holds the value after n steps:
    // index 10 is 0.96 and index 11 is 1.056, past the end of the curve. The next frame starts the
    // loop at 0 and does not carry the overshoot over.
    std::vector<float> alphas;
    for (int frame = 0; frame < 13; ++frame) {
        RunFrames(1);
        alphas.push_back(glow.GetColor().a);
    }
    // 0.096 a frame: up the curve, and from 0 again once past 1.
    EXPECT_NEAR(alphas[1], 0.096f, 1e-4f);
    EXPECT_NEAR(alphas[10], 0.96f, 1e-4f);
    EXPECT_NEAR(alphas[11], 1.f, 1e-4f); // 1.056 reads as the curve's end
    EXPECT_NEAR(alphas[12], 0.f, 1e-4f);
    EXPECT_EQ(glow.GetColor().r, 1.f); // the colour stays
    // The pulse stands at alpha 0 at this moment. Switching it off must make the glow opaque
    // again, or it would stay invisible.
    pulse.SetEnabled(false);
    EXPECT_EQ(glow.GetColor().a, 1.f);
}

} // namespace
} // namespace holdvane
