/*
 * Lets cars touch collectibles and checks who is credited, when a collectible disappears and when
 * the ledger reports that none are left. The contact tests skip the physics and hand a car's zone
 * collider to OnContact, then read the ledger through Count. The pooled case goes through the
 * ledger's messages instead: a question takes a copy and the answer pays the rewards. Init and
 * Clear act on CollectionObject as a whole and enclose each test of the fixture, while the random
 * pick is checked without a match.
 */
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/spawn_manager.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rules/collection_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "support/engine_test.h"

#include <algorithm>

namespace holdvane {
namespace {

/// A match in play with the player's car 0 and a bot's car 1, each with its zone collider, and a coin worth 10
/// "Coins" and 1 "Score".
class CollectibleTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        ledger = host.AddComponent<CollectionsManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        match->SetState(GameState::Playing);
        zones[0] = &Car(0, false);
        zones[1] = &Car(1, true);
        RunFrames(2);
        CollectionObject::Init();
    }
    void TearDown() override {
        CollectionObject::Clear();
        EngineTest::TearDown();
    }

    // The zone is a child trigger on its own layer, and its collider is what stands for the car in
    // OnContact. The cars hang 100 m apart without gravity, so neither drifts into the other or
    // down to a coin.
    engine::Collider& Car(int id, bool bot) {
        auto& object = engine::SceneObject::Create("Car " + std::to_string(id));
        object.GetTransform().SetPosition({100.f * static_cast<float>(id), 50, 0});
        object.AddComponent<engine::Rigidbody>().SetUseGravity(false);
        auto& zone = engine::SceneObject::Create("ZoneCollider");
        zone.SetLayer(engine::Layers::Index("FakeCarCollider"));
        zone.GetTransform().SetParent(object.GetTransform(), engine::Keep::LocalPose);
        auto& collider = zone.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetTrigger(true); });
        auto& car = object.AddComponent<MultiplayerCarControllerVoxel>();
        car.myID = id;
        car.entityID = id;
        car.AI = bot;
        car.IsLocalPlayersCar = !bot;
        car.isAlive = true;
        cars[id] = car;
        return collider;
    }
    // A limit of -1 means no limit. Rewards and limit are set in the callback, and each coin made
    // here counts as a significant collectible in the ledger.
    CollectionObject& Coin(int limit = 1) {
        auto& object = engine::SceneObject::Create("Coin");
        // Far from the cars, which only touch it when the test says so.
        object.GetTransform().SetPosition({-5000, -5000, -5000});
        object.AddComponent<engine::SphereCollider>([](engine::SphereCollider& sphere) { sphere.SetTrigger(true); });
        return object.AddComponent<CollectionObject>([&](CollectionObject& coin) {
            coin.rewards = {{"Coins", 10}, {"Score", 1}};
            coin.CollectLimit = limit;
        });
    }
    int Count(int car, std::string_view key) { return ledger->GetCarCollection(car).Get(key); }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> ledger;
    engine::Collider* zones[2]{};
    engine::Ref<MultiplayerCarControllerVoxel> cars[2];
    engine::Tracked listener;
};

TEST_F(CollectibleTest, ACollectBelowTheLimitTriggersAndTheLastOneCollectsAndRemovesIt) {
    CollectionObject& coin = Coin(3);
    // With a limit of 3 the first two touches raise Triggered and pay 10 each; the third raises
    // Collected first, while the count is still 20, and then pays the last 10.
    int triggered = 0, collected = 0;
    coin.Triggered().Add(&listener, [&](engine::SceneObject&) { ++triggered; });
    coin.Collected().Add(&listener, [&](engine::SceneObject&) {
        ++collected;
        EXPECT_EQ(Count(0, "Coins"), 20) << "the last rewards come after the event";
    });
    for (int touch = 0; touch < 3; ++touch)
        coin.OnContact(*zones[0]);
    EXPECT_EQ(triggered, 2);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(Count(0, "Coins"), 30);
    EXPECT_TRUE(coin.IsCollected());
    EXPECT_FALSE(coin.Object().ActiveSelf());
    EXPECT_EQ(ledger->SignificantCollectibles(), 1);
    EXPECT_EQ(ledger->CollectedSignificantCollectibles(), 1);
    EXPECT_EQ(ledger->AICollectionSize(), 0u);
}

TEST_F(CollectibleTest, WithoutALimitEveryContactPaysAndTheCollectibleStays) {
    CollectionObject& coin = Coin(-1);
    for (int touch = 0; touch < 5; ++touch)
        coin.OnContact(*zones[1]);
    EXPECT_EQ(Count(1, "Coins"), 50);
    EXPECT_FALSE(coin.IsCollected());
    EXPECT_TRUE(coin.Object().ActiveSelf());
}

TEST_F(CollectibleTest, ContactsDuringTheStartLightsCountWhenPlayBeginsAndAfterPlayNotAtAll) {
    match->SetState(GameState::StartLights);
    CollectionObject& coin = Coin(-1);
    // These contacts are kept, not dropped: the count stays 0 until SetState(Playing), which pays
    // them at once, with no frame in between. A contact after play adds nothing.
    coin.OnContact(*zones[0]);
    coin.OnContact(*zones[1]);
    EXPECT_EQ(Count(0, "Coins"), 0);
    match->SetState(GameState::Playing);
    EXPECT_EQ(Count(0, "Coins"), 10);
    EXPECT_EQ(Count(1, "Coins"), 10);
    match->SetState(GameState::EndGameAnimation);
    coin.OnContact(*zones[0]);
    EXPECT_EQ(Count(0, "Coins"), 10);
}

TEST_F(CollectibleTest, SomeCarsCollectNothing) {
    struct Case {
        const char* what;
        int car;
        bool localOnly;
        int prevented;
        bool dead;
    };
    for (const Case& test :
         {Case{"the car that dropped it", 1, false, 1, false}, Case{"a dead car", 0, false, -1, true},
          Case{"another car than the local player's", 1, true, -1, false}}) {
        SCOPED_TRACE(test.what);
        CollectionObject& coin = Coin();
        coin.LocalPlayerOnly = test.localOnly;
        // A matching id blocks that one car; -1 matches neither car.
        coin.viewIdPreventCollect = test.prevented;
        cars[test.car]->isAlive = !test.dead;
        coin.OnContact(*zones[test.car]);
        EXPECT_EQ(Count(test.car, "Coins"), 0);
        EXPECT_FALSE(coin.IsCollected());
        // Car 0 has to be alive again for the final check, which expects it to collect.
        cars[test.car]->isAlive = true;
    }
    CollectionObject& coin = Coin();
    coin.LocalPlayerOnly = true;
    coin.OnContact(*zones[0]);
    EXPECT_EQ(Count(0, "Coins"), 10) << "the local player's own car still collects";
}

TEST_F(CollectibleTest, WhenTheLastSignificantCollectibleGoesTheEndComesTenSecondsLater) {
    CollectionObject& first = Coin();
    CollectionObject& second = Coin();
    int complete = 0;
    ledger->SignificantComplete.Add(&listener, [&] { ++complete; });
    EXPECT_EQ(ledger->SignificantCollectibles(), 2);
    first.OnContact(*zones[0]);
    EXPECT_EQ(ledger->CollectedSignificantCollectibles(), 1);
    // 11 s is longer than the ten-second wait, so the first coin alone starts no countdown. After
    // the second, 9.5 s is too early and 10.5 s is past it.
    RunSeconds(11);
    EXPECT_EQ(complete, 0) << "one is left";
    second.OnContact(*zones[0]);
    RunSeconds(9.5f);
    EXPECT_EQ(complete, 0);
    RunSeconds(1);
    EXPECT_EQ(complete, 1);
}

TEST_F(CollectibleTest, TheEndOfTheCollectiblesIsCalledOffByAMatchDecidedOrANewCollectibleWithinTheTenSeconds) {
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "the match was decided" : "another collectible came");
        CollectionObject& only = Coin();
        int complete = 0;
        // The listener captures this round's `complete` by reference, so the one from the round
        // before must be removed first.
        ledger->SignificantComplete.RemoveAll(&listener);
        ledger->SignificantComplete.Add(&listener, [&] { ++complete; });
        only.OnContact(*zones[0]);
        // The interruption comes 5 s into the ten; another 6 s carries the clock past the moment
        // when the end would have been reported.
        RunSeconds(5);
        if (finished)
            match->GameFinished.Raise();
        else
            Coin();
        RunSeconds(6);
        EXPECT_EQ(complete, 0);
        ledger->ResetCollections();
    }
}

TEST_F(CollectibleTest, TheMasterGivesAPooledCollectibleToTheFirstAskerAndTheAnswerCreditsIt) {
    WriteContent("Test/Coin.template", R"({"name": "Coin", "components": {"CollectionObject": {
        "CollectLimit": 2, "rewards": [{"collectionID": "Coins", "collectionAmount": 10}]}}})");
    engine::Ref<SpawnManager> spawner;
    // The pool holds the copies 0 and 1, and a message names a collectible by the pool's ID and
    // the copy's index.
    ASSERT_TRUE(SpawnManager::GetSpawnManager(spawner, "Test/Coin", {}, 2));
    RunFrames(1);
    const auto copy = spawner->GetPoolContainer()->GetWithIndex(1);
    ASSERT_TRUE(copy);
    auto coin = copy->PoolSceneObject().GetComponent<CollectionObject>();
    ASSERT_TRUE(coin);
    const std::string id = spawner->ID;

    // One question is enough to take the copy, although its limit is 2. No rewards are paid yet:
    // the sum checked after the refusal is still 0.
    ledger->HandleMessageRecieved(MultiplayerMessages::AskIfCanBeCollected, 0, id, 1);
    EXPECT_TRUE(coin->IsCollected()) << "the first asker takes it";
    EXPECT_FALSE(spawner->GetPoolContainer()
                     ->GetWithIndex(0)
                     ->PoolSceneObject()
                     .GetComponent<CollectionObject>()
                     ->IsCollected());

    // The answer credits the named car; a refusal (-1) credits nobody.
    ledger->HandleMessageRecieved(MultiplayerMessages::CanBeCollectedAnswer, -1, id, 1);
    EXPECT_EQ(Count(0, "Coins") + Count(1, "Coins"), 0);
    // The answer decides who is paid: car 1 gets the 10 although car 0 asked.
    ledger->HandleMessageRecieved(MultiplayerMessages::CanBeCollectedAnswer, 1, id, 1);
    EXPECT_EQ(Count(1, "Coins"), 10);

    // A copy that is not there, or values of the wrong kinds, are logged and change nothing.
    engine::LogRecorder log;
    // Index 7 lies outside the pool and gives two lines, the pool's and the out-of-sync one. The
    // next message has a number in place of the ID and the last a float in place of the integer
    // index, each giving one line: 2 + 1 + 1 = 4.
    ledger->HandleMessageRecieved(MultiplayerMessages::CanBeCollectedAnswer, 0, id, 7);
    ledger->HandleMessageRecieved(MultiplayerMessages::AskIfCanBeCollected, 0, 3, 1);
    ledger->HandleMessageRecieved(MultiplayerMessages::CanBeCollectedAnswer, 0, id, 1.f);
    const auto errors = log.Take(engine::LogLevel::Error);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const auto& line) { return line.find("COLLECTIONS OUT OF SYNC") != std::string::npos; }),
              1);
    EXPECT_EQ(errors.size(), 4u) << "the pool's own line for the missing index, then one for each message";
    EXPECT_EQ(Count(0, "Coins"), 0);
}

TEST(RandomCollectible, TheSameSeedPicksTheSameChildAndEveryPickIsInRange) {
    for (const char* seed : {"seed", "Spawn0_3", "a much longer seed text"}) {
        // Repeating the call must give the same child, so callers that share a seed agree without
        // exchanging the pick.
        const int pick = RandomCollectionObjectProxy::PickIndex(seed, 4);
        EXPECT_EQ(pick, RandomCollectionObjectProxy::PickIndex(seed, 4)) << seed;
        EXPECT_GE(pick, 0);
        EXPECT_LT(pick, 4);
    }
    // With no children the result is 0, which is not a valid index then, so a caller has to check
    // for an empty set itself.
    EXPECT_EQ(RandomCollectionObjectProxy::PickIndex("seed", 0), 0);
}

} // namespace
} // namespace holdvane
