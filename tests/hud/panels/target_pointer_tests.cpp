/*
 * Runs the arrows that point at targets around the player's car, first inside a small deathmatch
 * and then on a lone arrow. The match tests go in by three ways: the match-ready and elimination
 * events, direct calls with an id and a target, and a script action that owns the arrows it
 * opened. What comes out is read from the pointer's map of entries and from its count of idle
 * arrows. An entry leaves the map at once while its arrow still shrinks, so several tests look
 * twice, right after a removal and again 0.6 s later. The tests on a lone arrow feed it distances
 * directly and need no match.
 */
#include "engine/render/line_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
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
    // The order matters: the mode is set before the managers exist, the level is loaded before the
    // cars are made, and the cars have two frames before the pointer appears. The ready event
    // comes last and brings the enemy arrows. The closing 1.2 s let them grow to full size, which
    // the first test checks.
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
        // Indexed by entity: the player at the origin, then bots 100 units ahead, 60 behind and
        // 400 to the side.
        const engine::Vector3 spots[] = {{0, 0, 0}, {0, 0, 100}, {0, 0, -60}, {400, 0, 0}};
        for (int entity = 0; entity < 4; ++entity) {
            auto& car = engine::SceneObject::Create("Car " + std::to_string(entity))
                            .AddComponent<MultiplayerCarControllerVoxel>();
            // Car ids run from 10 and entity ids from 0, so a test that mixed the two up would
            // miss its arrow: entity 2 is car 12 and has the arrow "Enemy_2".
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
    // The game mode is static and would otherwise stay at deathmatch for the tests that follow.
    void TearDown() override {
        GameRules::SetGameModeType(GameModeType::Race);
        EngineTest::TearDown();
    }

    // Gives null for an id without an arrow, which the tests use as their check for absence. The
    // shared pointer keeps an entry alive for the caller even if the map drops it.
    std::shared_ptr<TargetPointerData> Entry(const std::string& id) const {
        const auto found = pointer->Pointers().find(id);
        return found == pointer->Pointers().end() ? nullptr : found->second;
    }
    // How far out the arrow stands: its anchor's offset along the arrow's own forward axis. The id
    // must have an entry, as the result of the lookup is used unchecked.
    float Ring(const std::string& id) const { return Entry(id)->visual->anchor->LocalPosition().z; }

    engine::Ref<GameManager> match;
    engine::Ref<TargetPointer> pointer;
};

TEST_F(TargetPointersTest, EachOpponentGetsAnArrowOnTheRingAroundThePlayersCarTurnedTowardsIt) {
    ASSERT_EQ(pointer->Pointers().size(), 3u);
    // The local player's own car gets no arrow.
    EXPECT_FALSE(Entry("Enemy_0"));
    for (const char* id : {"Enemy_1", "Enemy_2", "Enemy_3"}) {
        SCOPED_TRACE(id);
        const auto entry = Entry(id);
        ASSERT_TRUE(entry && entry->thisTransform);
        // The arrow's root sits on the player's car at the origin; the distance to the ring is in
        // the anchor alone.
        EXPECT_LT(engine::Length(entry->thisTransform->Position()), 1e-3f);
        EXPECT_GE(Ring(id), 8);
        EXPECT_LE(Ring(id), 14);
        EXPECT_FLOAT_EQ(entry->visual->visual->LocalScale().x, 1);
    }
    // The one straight ahead turns to face it; the farther one stands farther out and smaller.
    EXPECT_GT(Entry("Enemy_1")->thisTransform->Forward().z, 0.99f);
    // 400 units against 100, so the comparison holds whatever the exact curve between the ring's
    // edges.
    EXPECT_GT(Ring("Enemy_3"), Ring("Enemy_1"));
    EXPECT_LT(Entry("Enemy_3")->visual->anchor->LocalScale().x, Entry("Enemy_1")->visual->anchor->LocalScale().x);
}

TEST_F(TargetPointersTest, AWreckedOpponentsArrowShrinksAwayAndIsReusedForTheNextTarget) {
    // The event carries the entity id, not the car id 12.
    GameplayMonitor::Instance()->PlayerEliminated.Raise(2);
    EXPECT_FALSE(Entry("Enemy_2"));
    // The entry has gone but its arrow is still shrinking, so it can't be handed out yet. It
    // counts as idle once the 0.6 s have passed.
    EXPECT_EQ(pointer->IdlePointers(), 0u);
    RunSeconds(0.6f);
    EXPECT_EQ(pointer->IdlePointers(), 1u);
    // Removing an unknown id does nothing.
    pointer->RemoveDynamicTarget("Enemy_9");
    EXPECT_EQ(pointer->Pointers().size(), 2u);

    auto& flag = engine::SceneObject::Create("Flag");
    flag.GetTransform().SetPosition({-50, 0, 0});
    // Takes the one idle arrow, which brings the count from 1 back to 0.
    pointer->NewDynamicTarget("Flag", &flag.GetTransform(), {0, 0, 0, 0}, false);
    EXPECT_EQ(pointer->IdlePointers(), 0u);
    // No colour takes the arrow's own.
    EXPECT_EQ(Entry("Flag")->visual->CurrentColor(), Entry("Flag")->visual->defaultColor);
}

TEST_F(TargetPointersTest, ATargetWithinItsRemovalDistanceGoesAndTellsWhenItsArrowHasGone) {
    auto& goal = engine::SceneObject::Create("Goal");
    goal.GetTransform().SetPosition({0, 0, 60});
    auto& entry = pointer->NewDynamicTarget("Goal", &goal.GetTransform(), {1, 0, 0, 1}, false);
    // The goal starts 60 units ahead, outside this distance, so the arrow has to survive the first
    // second.
    entry.autoRemoveDistance = 40;
    int removed = 0;
    entry.Removed.Add(pointer.Get(), [&](TargetPointerData&) { ++removed; });
    RunSeconds(1);
    EXPECT_TRUE(Entry("Goal"));
    // A target behind the pointer object counts at a fifth of its distance: 150 units behind weigh 30.
    goal.GetTransform().SetPosition({0, 0, -150});
    ASSERT_TRUE(RunUntil([&] { return !Entry("Goal"); }, 3));
    // Removal has two stages: the entry leaves the map first, and the event follows when the arrow
    // has shrunk away.
    EXPECT_EQ(removed, 0);
    RunSeconds(0.6f);
    EXPECT_EQ(removed, 1);
}

TEST_F(TargetPointersTest, AScriptsArrowsAtAuthoredPointsCountAsClosedWhenTheyGoByThemselves) {
    auto action = std::make_shared<TargetPointerModification>();
    action->pointsData = std::make_shared<CustomSPawnPatternDataID>();
    CustomPointID reached, far;
    // Behind the car, 150 units count as 30: within the first point's removal distance from the start.
    reached.position = {0, 0, -150};
    reached.ID = "Reached";
    reached.autoRemove = 40;
    far.position = {0, 0, 300};
    far.ID = "Far";
    action->pointsData->points = std::vector<CustomPointID>{reached, far};
    int cleared = 0;
    action->PostCleared.Add(pointer.Get(), [&](TargetObject) { ++cleared; });
    // Comes before applying, since this action takes its targets from the authored points: the
    // target passed below is empty.
    action->InitModification();
    action->ApplyModification({}, nullptr);
    ASSERT_TRUE(Entry("Reached") && Entry("Far"));
    EXPECT_EQ(action->ActiveCount(), 2);

    // The far point lies 300 units ahead and stays, so the count stops at one.
    ASSERT_TRUE(RunUntil([&] { return action->ActiveCount() == 1; }, 3));
    EXPECT_FALSE(Entry("Reached"));
    EXPECT_EQ(cleared, 0) << "one arrow is still open";

    // Clearing closes what is left without waiting for the arrow to shrink: the count is 0 and the
    // event has been raised by the time the call returns.
    action->ClearModification({}, nullptr);
    EXPECT_FALSE(Entry("Far"));
    EXPECT_EQ(action->ActiveCount(), 0);
    EXPECT_EQ(cleared, 1);
    // The entries went back to the pool: a later user's removal must not reach the action.
    auto& goal = engine::SceneObject::Create("Goal");
    goal.GetTransform().SetPosition({0, 0, -150});
    // Goes by itself at a weight of 30 against 40, just as the first point did. A handler left on
    // a reused entry would raise the count of clearings to 2.
    pointer->NewDynamicTarget("Goal", &goal.GetTransform(), {1, 0, 0, 1}, false).autoRemoveDistance = 40;
    ASSERT_TRUE(RunUntil([&] { return !Entry("Goal"); }, 3));
    RunSeconds(0.6f);
    EXPECT_EQ(cleared, 1);
}

TEST_F(TargetPointersTest, AScriptsArrowAtATargetFollowsItUntilTheActionIsCleared) {
    auto action = std::make_shared<TargetPointerModification>();
    auto& goal = engine::SceneObject::Create("Goal");
    goal.GetTransform().SetPosition({0, 0, 60});
    int cleared = 0;
    // An empty target would add 100, so a final 1 proves both a single call and that the target
    // was passed on.
    action->PostCleared.Add(pointer.Get(), [&](TargetObject target) { cleared += target ? 1 : 100; });
    const std::size_t before = pointer->Pointers().size();
    action->ApplyModification(&goal, nullptr);
    ASSERT_EQ(pointer->Pointers().size(), before + 1);
    EXPECT_EQ(action->ActiveCount(), 1);
    goal.GetTransform().SetPosition({0, 0, -300});
    RunSeconds(0.5f);
    EXPECT_EQ(pointer->Pointers().size(), before + 1) << "an arrow at a target never goes by itself";

    action->ClearModification(&goal, nullptr);
    EXPECT_EQ(pointer->Pointers().size(), before);
    EXPECT_EQ(action->ActiveCount(), 0);
    EXPECT_EQ(cleared, 1);
}

TEST_F(TargetPointersTest, APointRetargetedOverAMatchKeepsOneAnchorWhichGoesWithItsPointer) {
    // A bare position has no object to follow, so the pointer makes one named "target" and puts it
    // there.
    pointer->NewDynamicTarget("Spot", engine::Vector3{0, 0, 50}, {0, 0, 0, 0}, false);
    RunFrames(1);
    // Taken with the arrow and its anchor already in the scene; a new anchor for each of the 30
    // moves would show up as 30 more objects.
    const std::size_t objects = engine::Scenes::ObjectCount();
    for (int step = 1; step <= 30; ++step)
        pointer->NewDynamicTarget("Spot", engine::Vector3{float(step), 0, 50}, {0, 0, 0, 0}, false);
    RunFrames(1);
    EXPECT_EQ(engine::Scenes::ObjectCount(), objects);
    const auto anchor = engine::Scenes::FindObject("target");
    ASSERT_TRUE(anchor);
    EXPECT_FLOAT_EQ(anchor->GetTransform().Position().x, 30);
    EXPECT_FLOAT_EQ(Entry("Spot")->Position().x, 30);

    pointer->RemoveDynamicTarget("Spot");
    RunFrames(1);
    EXPECT_FALSE(engine::Scenes::FindObject("target"));
    EXPECT_EQ(engine::Scenes::ObjectCount(), objects - 1) << "the arrow stays for reuse, the anchor goes";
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
    // Between the edges ring and size change linearly: 179 is midway between 8 and 350, which
    // gives 11 between 8 and 14, and 1.4 between 2 and 0.8.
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
        // The count is the number of arrows in use. With 1 the size stays at 2 even at 1000 units,
        // while the ring still follows the distance.
        visual.SetCurrentDistance(c.distance, c.count, false);
        EXPECT_NEAR(anchor.GetTransform().LocalPosition().z, c.ring, 1e-4f);
        EXPECT_NEAR(anchor.GetTransform().LocalScale().x, c.scale, 1e-4f);
    }
}

TEST_F(TargetPointerVisualTest, TheTrailFadesInBeyondFortyUnitsAndIsTintedAlikeFromEndToEnd) {
    RegisterGameTypes();
    auto& arrow = engine::SceneObject::Create("Arrow");
    auto& line = engine::SceneObject::Create("Trail", arrow.GetTransform()).AddComponent<engine::LineRenderer>();
    line.startColor = engine::Color(1, 0.5f, 0, 1);
    auto& visual = arrow.AddComponent<TargetPointerVisual>([&](TargetPointerVisual& v) { v.trail = &line; });
    visual.Init();
    // Shown long enough for the trail to have faded in fully.
    for (int frame = 0; frame < 400; ++frame) {
        RunFrames(1);
        visual.SetCurrentDistance(100, 2, true);
    }
    // Alpha climbs from 0 at 40 units to 1 at 70, so 55 gives (55 - 40) / 30 = 0.5. No frame runs
    // between the checks: the distance takes effect within the call.
    for (const auto& [distance, alpha] : {std::pair{30.f, 0.f}, {55.f, 0.5f}, {70.f, 1.f}, {300.f, 1.f}}) {
        SCOPED_TRACE(distance);
        visual.SetCurrentDistance(distance, 2, true);
        EXPECT_NEAR(line.startColor.a, alpha, 1e-4f);
        EXPECT_NEAR(line.endColor.a, alpha, 1e-4f);
        // The test coloured just the start of the line, so the green at its end must come from the
        // visual.
        EXPECT_FLOAT_EQ(line.endColor.g, 0.5f);
    }
}

} // namespace
} // namespace holdvane
