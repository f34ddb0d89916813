#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/panels/target_pointer.h"
#include "level/scripting/actions/other_actions.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"

#include <cmath>

namespace holdvane {
namespace {

/// A deathmatch of the player (entity 0, at the origin) and three bots spread around it, with the shipped arrows.
class TargetPointersTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        host.AddComponent<GameplayMonitor>();
        host.AddComponent<CarDamageManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        const engine::Vector3 spots[] = {{0, 0, 0}, {0, 0, 100}, {0, 0, -60}, {400, 0, 0}};
        for (int entity = 0; entity < 4; ++entity) {
            auto& car = engine::SceneObject::Create("Car " + std::to_string(entity))
                            .AddComponent<MultiplayerCarControllerVoxel>();
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity != 0;
            car.IsLocalPlayersCar = entity == 0;
            car.GetTransform().SetPosition(spots[entity]);
        }
        RunFrames(2);
        pointer = engine::SceneObject::Create("TargetPointer").AddComponent<TargetPointer>([](TargetPointer& p) {
            p.pointerPrefab = engine::Resources::LoadTemplate("Match/Pointers/Arrow");
        });
        RunFrames(1);
        MultiplayerInitVoxel::MultiplayerGameReady.Raise();
        RunSeconds(1.2f);
    }
    void TearDown() override {
        GameRules::SetGameModeType(GameModeType::Race);
        EngineTest::TearDown();
    }

    std::shared_ptr<TargetPointerData> Entry(const std::string& id) const {
        const auto found = pointer->Pointers().find(id);
        return found == pointer->Pointers().end() ? nullptr : found->second;
    }
    float Ring(const std::string& id) const { return Entry(id)->visual->anchor->LocalPosition().z; }

    engine::Ref<GameManager> match;
    engine::Ref<TargetPointer> pointer;
};

TEST_F(TargetPointersTest, EachOpponentGetsAnArrowOnTheRingAroundThePlayersCarTurnedTowardsIt) {
    ASSERT_EQ(pointer->Pointers().size(), 3u);
    EXPECT_FALSE(Entry("Enemy_0"));
    for (const char* id : {"Enemy_1", "Enemy_2", "Enemy_3"}) {
        SCOPED_TRACE(id);
        const auto entry = Entry(id);
        ASSERT_TRUE(entry && entry->thisTransform);
        EXPECT_LT(engine::Length(entry->thisTransform->Position()), 1e-3f);
        EXPECT_GE(Ring(id), 8);
        EXPECT_LE(Ring(id), 14);
        EXPECT_FLOAT_EQ(entry->visual->visual->LocalScale().x, 1);
    }
    // The one straight ahead turns to face it; the farther one stands farther out and smaller.
    EXPECT_GT(Entry("Enemy_1")->thisTransform->Forward().z, 0.99f);
    EXPECT_GT(Ring("Enemy_3"), Ring("Enemy_1"));
    EXPECT_LT(Entry("Enemy_3")->visual->anchor->LocalScale().x, Entry("Enemy_1")->visual->anchor->LocalScale().x);
}

TEST_F(TargetPointersTest, AWreckedOpponentsArrowShrinksAwayAndIsReusedForTheNextTarget) {
    GameplayMonitor::Instance()->PlayerEliminated.Raise(2);
    EXPECT_FALSE(Entry("Enemy_2"));
    EXPECT_EQ(pointer->IdlePointers(), 0u);
    RunSeconds(0.6f);
    EXPECT_EQ(pointer->IdlePointers(), 1u);
    // Removing an unknown id does nothing.
    pointer->RemoveDynamicTarget("Enemy_9");
    EXPECT_EQ(pointer->Pointers().size(), 2u);

    auto& flag = engine::SceneObject::Create("Flag");
    flag.GetTransform().SetPosition({-50, 0, 0});
    pointer->NewDynamicTarget("Flag", &flag.GetTransform(), {0, 0, 0, 0}, false);
    EXPECT_EQ(pointer->IdlePointers(), 0u);
    // No colour takes the arrow's own.
    EXPECT_EQ(Entry("Flag")->visual->CurrentColor(), Entry("Flag")->visual->defaultColor);
}

TEST_F(TargetPointersTest, ATargetWithinItsRemovalDistanceGoesAndTellsWhenItsArrowHasGone) {
    auto& goal = engine::SceneObject::Create("Goal");
    goal.GetTransform().SetPosition({0, 0, 60});
    auto& entry = pointer->NewDynamicTarget("Goal", &goal.GetTransform(), {1, 0, 0, 1}, false);
    entry.autoRemoveDistance = 40;
    int removed = 0;
    entry.Removed.Add(pointer.Get(), [&](TargetPointerData&) { ++removed; });
    RunSeconds(1);
    EXPECT_TRUE(Entry("Goal"));
    // A target behind the pointer object counts at a fifth of its distance: 150 units behind weigh 30.
    goal.GetTransform().SetPosition({0, 0, -150});
    ASSERT_TRUE(RunUntil([&] { return !Entry("Goal"); }, 3));
    EXPECT_EQ(removed, 0);
    RunSeconds(0.6f);
    EXPECT_EQ(removed, 1);
}

TEST_F(TargetPointersTest, ALevelActionPointsAtItsPlacesAndSaysClearedWhenTheLastIsReached) {
    auto action = std::make_shared<TargetPointerModification>();
    action->pointsData = std::make_shared<CustomSPawnPatternDataID>();
    CustomPointID near{{0, 0, 60}, {}, "Near", 40};
    CustomPointID far{{0, 0, 300}, {}, "Far", -1};
    action->pointsData->points = std::vector<CustomPointID>{near, far};
    action->InitModification();
    int cleared = 0;
    action->PostCleared.Add(action.get(), [&](TargetObject) { ++cleared; });
    action->ApplyModification({}, nullptr);
    EXPECT_EQ(action->ActiveCount(), 2);
    ASSERT_TRUE(Entry("Near"));
    EXPECT_EQ(Entry("Near")->target, engine::Vector3(0, 0, 60));
    ASSERT_TRUE(Entry("Far"));

    // Reaching the near place takes its arrow away on its own; the far one stays open.
    Entry("Near")->target = {0, 0, -150};
    ASSERT_TRUE(RunUntil([&] { return action->ActiveCount() == 1; }, 4));
    EXPECT_EQ(cleared, 0);
    EXPECT_TRUE(Entry("Far"));
    action->ClearModification({}, nullptr);
    EXPECT_FALSE(Entry("Far"));
    EXPECT_EQ(cleared, 1);

    // A target of its own: one arrow that follows it, closed by the clear.
    auto other = std::make_shared<TargetPointerModification>();
    auto& crate = engine::SceneObject::Create("Crate");
    crate.GetTransform().SetPosition({50, 0, 50});
    other->ApplyModification(crate, nullptr);
    EXPECT_EQ(pointer->PointerCount(), 1 + 3);
    other->ClearModification(crate, nullptr);
    EXPECT_EQ(pointer->PointerCount(), 3);
    EXPECT_EQ(other->ActiveCount(), 0);
}

class TargetPointerVisualTest : public engine::EngineTest {};

TEST_F(TargetPointerVisualTest, TheRingAndSizeFollowTheDistanceAndALoneArrowIsAlwaysLarge) {
    RegisterGameTypes();
    auto& arrow = engine::SceneObject::Create("Arrow");
    auto& anchor = engine::SceneObject::Create("Anchor", arrow.GetTransform());
    auto& visual =
        arrow.AddComponent<TargetPointerVisual>([&](TargetPointerVisual& v) { v.anchor = &anchor.GetTransform(); });
    struct Case {
        float distance;
        std::size_t count;
        float ring, scale;
    };
    const Case cases[] = {
        {5, 3, 5, 2},        // closer than the ring: on the target, twice the size
        {-3, 3, 0, 2},       // never behind the car
        {350, 3, 14, 0.8f},  // at the range: the far edge, smallest
        {1000, 3, 14, 0.8f}, // beyond it: the same
        {179, 3, 11, 1.4f},  // half way along the range
        {1000, 1, 14, 2},    // alone: always twice the size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        visual.SetCurrentDistance(c.distance, c.count, false);
        EXPECT_NEAR(anchor.GetTransform().LocalPosition().z, c.ring, 1e-4f);
        EXPECT_NEAR(anchor.GetTransform().LocalScale().x, c.scale, 1e-4f);
    }
}

} // namespace
} // namespace holdvane
