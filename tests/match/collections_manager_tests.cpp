/*
 * Feeds collects for two cars into a CollectionsManager and checks the counts that come out. Each
 * key has its own rule: some add up, some keep the highest value, and score pickups and kills also
 * depend on how close together they come. That timing follows the match clock, which the tests set
 * by hand, and a streak or kill chain is settled when a frame runs. Collects made here go through
 * the rules, while those received from another peer are stored as sent.
 */
#include "engine/reflect/type_of.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/level_data_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "support/engine_test.h"
#include "vehicle/reset/reset_platform_manager.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

/// A match being played with the player's car 10 and a bot's car 11.
class CollectionsManagerTest : public engine::EngineTest {
protected:
    // The level has to be loaded before the cars are made, and the match is set to playing last,
    // because outside play unforced collects are dropped.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        ledger = host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        // Gives car 10 entity 0 and car 11 entity 1, the latter driven by the computer. Ids and
        // entities differ, so mixing them up shows in the counts.
        for (int entity = 0; entity < 2; ++entity) {
            auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity == 1;
        }
        RunFrames(1);
        match->SetState(GameState::Playing);
        // Writes each event as "key car amount", in the order heard.
        ledger->CarCollected.Add(&listener, [this](const std::string& key, CarCollection& table, int amount) {
            heard.push_back(key + " " + std::to_string(table.carID) + " " + std::to_string(amount));
        });
    }
    void Collect(int car, const std::string& key, float amount, bool force = false) {
        ledger->NewCollect(car, engine::Vector3(0), key, amount, true, force);
    }
    /// Runs one frame with the match clock at `time`.
    void FrameAt(float time) {
        // The clock is set before the frame so that the update sees the new time.
        match->ElapsedTime = time;
        RunFrames(1);
    }
    int Count(int car, std::string_view key) { return ledger->GetCarCollectionCount(car, key); }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> ledger;
    std::vector<std::string> heard;
    // As the last member it is destroyed first, before the list its callback writes to.
    engine::Tracked listener;
};

// The pickups count once, twice and three times: 10 + 20 + 30 = 60.
TEST_F(CollectionsManagerTest, ScorePickupsInAStreakCountMoreEachTimeUntilTheStreakLapses) {
    for (const float time : {10.f, 10.5f, 11.f}) {
        match->ElapsedTime = time;
        Collect(10, "Score", 10);
    }
    EXPECT_EQ(Count(10, "Score"), 60);
    Collect(10, "Score", 0); // neither counts nor lengthens the streak
    // The last pickup was at 11. After 0.9 the streak still runs and nothing is recorded; after
    // 1.1 it has lapsed and its length, 3, is stored.
    FrameAt(11.9f);
    EXPECT_EQ(Count(10, "CoinsMultiplier"), 0);
    FrameAt(12.1f);
    EXPECT_EQ(Count(10, "CoinsMultiplier"), 3);
    // A new streak begins at single value: 60 + 10 = 70.
    Collect(10, "Score", 10);
    EXPECT_EQ(Count(10, "Score"), 70);
}

// The clock stays at 5, so time can't end the streak; only the loading event can. If it carried
// on, the last pickup would count 30 and not 10.
TEST_F(CollectionsManagerTest, AStreakDoesNotCarryIntoTheNextLoadedLevel) {
    match->ElapsedTime = 5;
    Collect(10, "Score", 10);
    Collect(10, "Score", 10);
    LevelDataManager::Instance().LevelLoadingStarted.Raise();
    EXPECT_EQ(Count(10, "Score"), 0);
    Collect(10, "Score", 10);
    EXPECT_EQ(Count(10, "Score"), 10);
}

// Pins number and text together, so a key inserted in the middle of the list is noticed by the
// ones after it.
TEST(CollectionsTypes, TheStandardKeysAreNumberedInTheirOrderAndNamedByTheirText) {
    RegisterGameTypes();
    struct Case {
        CollectionsType type;
        int number;
        const char* text;
    };
    for (const Case c :
         {Case{CollectionsType::Coins, 0, "Coins"}, Case{CollectionsType::CarResets, 20, "CarResets"},
          Case{CollectionsType::GenericType1, 21, "GenericType1"},
          Case{CollectionsType::GenericType10, 30, "GenericType10"},
          Case{CollectionsType::LevelStage, 37, "LevelStage"}, Case{CollectionsType::BronzeCoin, 41, "BronzeCoin"}}) {
        EXPECT_EQ(static_cast<int>(c.type), c.number);
        EXPECT_EQ(engine::EnumName(c.type), c.text);
    }
}

TEST_F(CollectionsManagerTest, KeysFollowTheirOwnRules) {
    // An offline bot's deathmatch score is scaled by the tier (0 offline: three quarters); the map damage is the
    // hit itself.
    Collect(11, "DMScore", 100);
    EXPECT_EQ(Count(11, "DMScore"), 75);
    // The same collect also fills this key, with the full 100 and not the scaled 75.
    EXPECT_EQ(Count(11, "MapDamage"), 100);
    Collect(10, "DMScore", 100);
    EXPECT_EQ(Count(10, "DMScore"), 100);

    Collect(10, "DriftScoreHighest", 300);
    // This key keeps its highest value, so the lower 200 changes nothing.
    Collect(10, "DriftScoreHighest", 200);
    EXPECT_EQ(Count(10, "DriftScoreHighest"), 300);
    // Each amount loses its fraction before it is added: 2 + 2 = 4, where the sum 5.8 would give
    // 5.
    Collect(10, "DamageDealt", 2.9f);
    Collect(10, "DamageDealt", 2.9f);
    EXPECT_EQ(Count(10, "DamageDealt"), 4);
    // No car has this id; the collect must simply pass without upsetting the others.
    Collect(-1, "DamageDealt", 5);

    // Outside play only forced collects count.
    match->SetState(GameState::StartLights);
    Collect(10, "Deaths", 1);
    Collect(10, "Lives", 3, true);
    EXPECT_EQ(Count(10, "Deaths"), 0);
    EXPECT_EQ(Count(10, "Lives"), 3);
    EXPECT_EQ(ledger->GetEntityCollectionCount(0, "DMScore"), 100);
    // Sums over both cars: 75 from the bot and 100 from the player.
    EXPECT_EQ(ledger->GetTotalCollectionCount("DMScore"), 175);
}

TEST_F(CollectionsManagerTest, ACountFromAnotherPeerIsStoredAsSentWithoutItsRulesRunningTwice) {
    match->ElapsedTime = 5;
    Collect(10, "Score", 10); // a streak running here must not multiply the received score
    heard.clear();
    ledger->ReceiveCollect(10, "DMScore", 40);
    ledger->ReceiveCollect(10, "Score", 30);
    ledger->ReceiveCollect(10, "StuntMultiplier", 4);
    ledger->ReceiveCollect(10, "StuntMultiplier", 2);
    EXPECT_EQ(Count(10, "DMScore"), 40);
    EXPECT_EQ(Count(10, "MapDamage"), 0);
    // 10 from here plus 30 as sent. The running streak would have doubled the 30 and given 70.
    EXPECT_EQ(Count(10, "Score"), 40);
    EXPECT_EQ(Count(10, "StuntMultiplier"), 4);
    // Listeners hear each amount as it was sent, even the 2 that left the stored 4 unchanged.
    EXPECT_THAT(heard, ElementsAre("DMScore 10 40", "Score 10 30", "StuntMultiplier 10 4", "StuntMultiplier 10 2"));
}

// Kills come at 1, 2, 3 and so on up to 6. The first five each add one to the next level, and the
// sixth returns to level 1, which then stands at 2.
TEST_F(CollectionsManagerTest, KillsInQuickSuccessionClimbFiveLevelsThenStartAgain) {
    float time = 1;
    for (int kill = 0; kill < 6; ++kill) {
        match->ElapsedTime = time;
        Collect(10, "KillingBlow", 1);
        // Each kill gets a frame of its own, so the chain is brought up to date before the next
        // one.
        FrameAt(time + 0.1f);
        time += 1;
    }
    // The sixth kill begins a new chain.
    EXPECT_EQ(Count(10, "KillMultiplier1"), 2);
    for (int level = 2; level <= 5; ++level)
        EXPECT_EQ(Count(10, "KillMultiplier" + std::to_string(level)), 1) << level;
    EXPECT_EQ(Count(10, "KillingBlow"), 6);

    // That chain lapses after its cool-down without a further kill.
    FrameAt(time + ledger->killChainCoolDown + 1);
    // The clock stood at 7 after the loop, so this is well past the cool-down since the kill at 6.
    // The next kill therefore counts at level 1 and not at level 2.
    match->ElapsedTime = time + ledger->killChainCoolDown + 2;
    Collect(10, "KillingBlow", 1);
    FrameAt(match->ElapsedTime + 0.1f);
    EXPECT_EQ(Count(10, "KillMultiplier1"), 3);
    EXPECT_EQ(Count(10, "KillMultiplier2"), 1);
}

} // namespace
} // namespace holdvane
