/*
 * Checks the route of gates from end to end: the manager collects and sorts the waypoints, moves
 * the active one on as they are visited, and tells the gates' visuals how strongly to show. A
 * second fixture adds a closed track, from which the bots take their table of points and the route
 * effect its path. Most of this needs a group in the scene, and a frame must run after the gates
 * are added before the route can be relied on. The bots' track is cached statically, so it has to
 * be forgotten between tests.
 */
#include "combat/bots/follow_path_ai.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"
#include "hud/start_lights.h"
#include "match/match_test.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "match/waypoints/waypoint_visual.h"

#include <vector>

namespace holdvane {
namespace {

// Gives each test a manager with an empty route; a test adds the group and the gates it needs and
// then runs a frame.
class WaypointManagerTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        manager = engine::SceneObject::Create("Waypoints").AddComponent<WaypointManager>();
    }

    WaypointGroup& AddGroup() { return engine::SceneObject::Create("Group").AddComponent<WaypointGroup>(); }
    Waypoint& AddWaypoint(int index, engine::Vector3 position = engine::Vector3(0)) {
        engine::SceneObject& object = engine::SceneObject::Create("Gate" + std::to_string(index));
        object.GetTransform().SetPosition(position);
        // The index is set in the initializer, so the route is ordered by it and not by the order
        // in which the gates are created.
        return object.AddComponent<Waypoint>([&](Waypoint& made) { made.index = index; });
    }
    static std::vector<int> Indices(const WaypointManager::Set& set) {
        std::vector<int> indices;
        for (const auto& waypoint : set)
            indices.push_back(waypoint ? waypoint->Index() : -1);
        return indices;
    }

    engine::Ref<WaypointManager> manager;
};

TEST_F(WaypointManagerTest, KeepsTheRouteSortedAndShowsTheNextThreeGates) {
    AddGroup();
    // Added out of order on purpose, so that only sorting can give 0, 1, 2, 3 below.
    for (int index : {2, 0, 3, 1})
        AddWaypoint(index);
    RunFrames(1);

    ASSERT_EQ(manager->Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->Waypoints()[static_cast<std::size_t>(i)]->Index(), i);
    EXPECT_FALSE(manager->VisitedAll());

    // A set has three slots starting at the given gate: from gate 2 of four it holds 2 and 3, and
    // the third slot is empty.
    EXPECT_EQ(Indices(*manager->GetNextWaypointsSet(2)), (std::vector<int>{2, 3, -1}));
    // On any lap but the last the set wraps to the start of the route.
    EXPECT_EQ(Indices(*manager->GetNextMultiplayerWaypointsSet(3, true)), (std::vector<int>{3, 0, 1}));
    // On the last lap nothing follows gate 3, so the other two slots stay empty instead of
    // wrapping.
    EXPECT_EQ(Indices(*manager->GetNextMultiplayerWaypointsSet(3, false)), (std::vector<int>{3, -1, -1}));
}

TEST_F(WaypointManagerTest, ShowsNothingWithoutAGroup) {
    AddWaypoint(0);
    RunFrames(1);
    // Without a group the set itself is null, not a set of empty slots, so callers must check it
    // before they dereference it.
    EXPECT_FALSE(manager->GetNextWaypointsSet(0));
    EXPECT_FALSE(manager->GetNextMultiplayerWaypointsSet(0, true));
    // Marking must survive the missing set: it logs the fact and returns.
    manager->MarkActiveWaypoint();
    EXPECT_TRUE(log.Contains("Visual is empty"));
}

TEST_F(WaypointManagerTest, CountsSinglePlayerVisitsOnlyInOrderAndOnce) {
    AddGroup();
    Waypoint& first = AddWaypoint(0);
    Waypoint& second = AddWaypoint(1);
    RunFrames(1);
    int allVisited = 0;
    std::vector<bool> results;
    manager->allWaypointsVisited = [&] { ++allVisited; };
    manager->WaypointVisited.Add(&owner, [&](Waypoint&, bool result) { results.push_back(result); });

    // Gate 1 is reported while gate 0 is active. The report is dropped whole: the active index
    // stays and no event is raised.
    manager->HandleWaypointWaypointVisited(second, true);
    EXPECT_EQ(manager->ActiveWaypointIndex(), 0);
    EXPECT_TRUE(results.empty());

    // The flag is only passed on to the listeners; a visit reported with false still marks the
    // gate and moves the route on.
    manager->HandleWaypointWaypointVisited(first, false);
    EXPECT_TRUE(first.IsVisited());
    EXPECT_EQ(manager->ActiveWaypoint().Get(), &second);
    manager->HandleWaypointWaypointVisited(second, true);
    EXPECT_TRUE(manager->VisitedAll());
    // After the last gate the active waypoint stays the last one.
    EXPECT_EQ(manager->ActiveWaypoint().Get(), &second);
    // The last gate is still the active one, so being active is not enough to count. This repeat
    // must add neither a third result nor a second call of allWaypointsVisited.
    manager->HandleWaypointWaypointVisited(second, true);

    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(allVisited, 1);
}

TEST_F(WaypointManagerTest, ReEvaluatesTheRouteFromRestoredVisitedFlags) {
    AddGroup();
    Waypoint& first = AddWaypoint(0);
    Waypoint& second = AddWaypoint(1);
    AddWaypoint(2);
    RunFrames(1);
    first.SetIsVisited(true);
    second.SetIsVisited(true);
    // Both flags are already set, and a single call naming the first gate is enough to move the
    // active index past both, to 2.
    manager->WaypointStateChanged(first);
    EXPECT_EQ(manager->ActiveWaypointIndex(), 2);
    EXPECT_FALSE(manager->VisitedAll());

    // Clearing a flag works backwards too: gate 1 is now the earliest unvisited one, so the active
    // waypoint returns from gate 2 to it.
    second.SetIsVisited(false);
    manager->WaypointStateChanged(second);
    EXPECT_EQ(manager->ActiveWaypoint().Get(), &second);
}

TEST_F(WaypointManagerTest, AGroupReadsItsStoredSettingsAndWritesASplineOnlyWhenItHasOne) {
    WaypointGroup& group = AddGroup();
    // The parameters are keyed and valued by boxed objects, so each name must be boxed as a
    // std::string to be found. The stored visit mode is a plain integer, and 1 reads as
    // OrderedAllowSkipping.
    auto record = std::make_shared<LevelElementSerializable>();
    (*record->ElementParameters)[engine::Boxed::Of(std::string("visitMode"))] = engine::Boxed::Of(1);
    (*record->ElementParameters)[engine::Boxed::Of(std::string("groupID"))] = engine::Boxed::Of(4);
    group.SetElementSerializable(record);
    EXPECT_EQ(group.visitMode, WaypointGroup::VisitMode::OrderedAllowSkipping);
    EXPECT_EQ(group.ID(), 4);

    // The group was given no spline, so its record must lack the key altogether rather than hold
    // an empty value.
    const LevelElementSerializable saved = group.ElementSerializable();
    EXPECT_TRUE(saved.ElementParameters->find(engine::Boxed::Of(std::string("spline"))) ==
                saved.ElementParameters->end());
}

/// A square route of eight gates, 40 m a side, and its closed track.
class RaceTrackTest : public WaypointManagerTest {
protected:
    // Eight curves share their end points, which makes 1 + 8 * 3 = 25 control points and 9 entries
    // of modes, one for each curve end. The track is 160 m long and is cut into 40 records, so
    // they lie 4 m apart and a gate comes every fifth record.
    void SetUp() override {
        WaypointManagerTest::SetUp();
        const std::vector<engine::Vector3> corners{{0, 0, 0},   {20, 0, 0},  {40, 0, 0}, {40, 0, 20},
                                                   {40, 0, 40}, {20, 0, 40}, {0, 0, 40}, {0, 0, 20}};
        auto spline = std::make_shared<Velmoran::BezierSplineSerializable>();
        spline->points.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // The modulo joins the last corner back to the first, which closes the track.
            const engine::Vector3 a = corners[i], b = corners[(i + 1) % corners.size()];
            if (i == 0)
                spline->points.push_back(a);
            // Inner control points at one and two thirds of a side make the cubic curve a straight
            // line walked at even speed, so equal steps of the curve are equal distances.
            spline->points.push_back(a + (b - a) / 3.f);
            spline->points.push_back(a + (b - a) * (2.f / 3.f));
            spline->points.push_back(b);
        }
        spline->modes.assign(corners.size() + 1, Velmoran::BezierControlPointMode::Free);
        spline->density = {40};
        spline->reachCurveEnd = {false};
        group = &AddGroup();
        group->spline = spline;
        for (int i = 0; i < 8; ++i)
            AddWaypoint(i, corners[static_cast<std::size_t>(i)] + engine::Vector3(0, 0, 1));
        RunFrames(1);
    }
    // The cached track would otherwise reach the next test, so it is dropped before the base class
    // tears the scene down.
    void TearDown() override {
        FollowPathAI::ForgetSpline();
        WaypointManagerTest::TearDown();
    }

    WaypointGroup* group = nullptr;
};

TEST_F(RaceTrackTest, TheBotsTableMarksEachGateOnItsShareOfTheTrack) {
    FollowPathAI::GetWaypoints();
    const auto& table = FollowPathAI::Table();
    ASSERT_EQ(table.size(), 40u);
    // 40 records shared by 8 gates make 5 records a gate, so gate 3 falls on record 3 * 5 = 15.
    EXPECT_FLOAT_EQ(FollowPathAI::WaypointsFactor(), 5);
    int checkpoints = 0;
    for (const auto& record : table)
        checkpoints += record.checkpoint;
    EXPECT_EQ(checkpoints, 8);
    // Gate 3 stands on record 15, at the gate's own position.
    EXPECT_TRUE(table[15].checkpoint);
    EXPECT_EQ(table[15].index, 15);
    // The gates stand 1 m off the track in z, so 21 shows that the record took the gate's
    // position; the track itself passes here at 20.
    EXPECT_FLOAT_EQ(table[15].position.z, 21);
    EXPECT_FALSE(table[16].checkpoint);
}

TEST_F(RaceTrackTest, ABotAimsAtTheNextGateUntilItDrivesThroughIt) {
    FollowPathAI::GetWaypoints();
    const auto& table = FollowPathAI::Table();
    ASSERT_EQ(table.size(), 40u);
    FollowPathAI& bot = engine::SceneObject::Create("Bot").AddComponent<FollowPathAI>();
    // Gate 1 stands on record 5. Coming near it, even right onto it, does not move the bot on.
    bot.AssignNextWaypoint(table[4]);
    bot.curPos = table[4].position;
    bot.NextWaypoint();
    EXPECT_EQ(bot.index, 5);
    bot.curPos = table[5].position;
    bot.NextWaypoint();
    EXPECT_EQ(bot.index, 5);
    EXPECT_EQ(bot.targetPos, table[5].position);
    // Driving through gate 0 (a car with no player counts from gate 0) aims the bot past it at once.
    bot.ControllerEvent();
    EXPECT_EQ(bot.index, 1);
    EXPECT_EQ(bot.targetPos, table[1].position);
    // Put back on a gate that is not its next one, the bot drives on from it; on its next gate, it aims there.
    struct Case {
        int onRecord;
        int index;
    };
    // Record 5 carries gate 1, so the bot goes on to 6; record 0 carries gate 0, its next gate, so
    // it stays at 0. Both cases use the same bot, and the second starts from what the first left
    // behind.
    for (const Case c : {Case{5, 6}, Case{0, 0}}) {
        bot.GetTransform().SetPosition(table[static_cast<std::size_t>(c.onRecord)].position);
        bot.RefreshTargetOnSpawn();
        EXPECT_EQ(bot.index, c.index) << c.onRecord;
    }
}

TEST_F(RaceTrackTest, TheShippedRouteEffectRunsASparkAlongTheTrackAndLaysGlowsOnIt) {
    const engine::Ref<engine::SceneObject> route = engine::Resources::LoadTemplate("Prefabs/PerLevel/Route/Route");
    ASSERT_TRUE(route);
    group->routeParticle = route;
    manager->InitSplineParticles();
    ASSERT_TRUE(manager->routeParticleInstance);
    RunFrames(2);
    StartLights::OnGreenLights.Raise();
    // Finds effects through their particle systems and returns the parent object whose name starts
    // with the prefix. A parent with several particle systems directly under it would be listed
    // once for each.
    const auto named = [](std::string_view prefix) {
        std::vector<engine::Ref<engine::SceneObject>> found;
        for (const auto& effect : engine::Scenes::FindComponents<engine::ParticleSystem>())
            if (const auto root = effect->GetTransform().Parent(); root && root->Object().Name().starts_with(prefix))
                found.push_back(&root->Object());
        return found;
    };
    RunSeconds(0.5f);
    // One glow at every point of the track's walk, the first on the track's start.
    const auto glows = named("RouteMarker");
    EXPECT_EQ(glows.size(), 40u);
    const auto sparks = named("RouteSpark");
    ASSERT_EQ(sparks.size(), 1u);
    const engine::Vector3 early = sparks[0]->GetTransform().Position();
    RunSeconds(3);
    // A quarter of a 12 s lap on: the spark has gone a quarter of the way round, to the square's far corner.
    const engine::Vector3 later = sparks[0]->GetTransform().Position();
    // 3 s of a 12 s lap cover 40 m of the 160. Even when that path bends round one corner the
    // straight gap is at least 28 m, so 20 leaves room.
    EXPECT_GT(engine::Distance(early, later), 20);
    EXPECT_NEAR(later.x, 40, 3);
    EXPECT_FALSE(log.Contains("CO error"));

    // Loaded again, the level gets a new effect and the old one goes.
    const engine::Ref<engine::SceneObject> first = manager->routeParticleInstance;
    manager->InitSplineParticles();
    // The old effect is gone only after a frame has run; the reference to it then reads as false.
    RunFrames(1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(manager->routeParticleInstance);
}

TEST_F(RaceTrackTest, TheCachedTrackGoesWithTheLevel) {
    EXPECT_EQ(FollowPathAI::GetSpline(), group->spline);
    // The fixture's raw pointer to the group must not be used after this.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&group->Object()));
    EXPECT_EQ(FollowPathAI::GetSpline(), nullptr);
    EXPECT_TRUE(log.Contains("WaypointGroupInstance was null"));
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(WaypointManagerTest, TheActiveGateShowsFullyAndTheNextTwoFaintly) {
    AddGroup();
    std::vector<Waypoint*> gates;
    for (int index = 0; index < 4; ++index) {
        Waypoint& gate = AddWaypoint(index);
        engine::SceneObject& look = engine::SceneObject::Create("Look", &gate.GetTransform());
        gate.waypointVisualInstance = look.AddComponent<ParticleWaypointVisual>();
        // Starts each gate hidden, so the values below come from the marking alone.
        gate.SetActive(0);
        gates.push_back(&gate);
    }
    RunFrames(1);
    manager->MarkActiveWaypoint();
    // The whole fade takes about 0.6 s, so 0.3 s lands in the middle and the further 0.4 s is sure
    // to finish it.
    RunSeconds(0.3f);
    // Half way through the fade.
    EXPECT_GT(gates[0]->Visual()->Visibility(), 0.3f);
    EXPECT_LT(gates[0]->Visual()->Visibility(), 0.9f);
    RunSeconds(0.4f);
    EXPECT_FLOAT_EQ(gates[0]->Visual()->Visibility(), 1);
    EXPECT_FLOAT_EQ(gates[1]->Visual()->Visibility(), 0.25f);
    EXPECT_FLOAT_EQ(gates[2]->Visual()->Visibility(), 0.1f);
    EXPECT_FLOAT_EQ(gates[3]->Visual()->Visibility(), 0);
    EXPECT_FALSE(gates[3]->Visual()->VisualEnabled());

    // The steps of 1, 0.25 and 0.1 move on by one gate: gate 1 becomes the active one, and gate 3,
    // hidden until now, becomes the second after it.
    manager->HandleWaypointWaypointVisited(*gates[0], true);
    RunSeconds(0.7f);
    EXPECT_FLOAT_EQ(gates[0]->Visual()->Visibility(), 0);
    EXPECT_FLOAT_EQ(gates[1]->Visual()->Visibility(), 1);
    EXPECT_FLOAT_EQ(gates[3]->Visual()->Visibility(), 0.1f);
}

TEST_F(WaypointManagerTest, AnOptionalGateNeverShows) {
    AddGroup();
    engine::SceneObject& object = engine::SceneObject::Create("Marker");
    OptionalWaypoint& marker = object.AddComponent<OptionalWaypoint>([](OptionalWaypoint& made) { made.index = 0; });
    engine::SceneObject& look = engine::SceneObject::Create("Look", &object.GetTransform());
    marker.waypointVisualInstance = look.AddComponent<ParticleWaypointVisual>();
    // Full visibility is asked for, and the optional gate must turn it down and keep its visual
    // switched off.
    marker.SetActive(1);
    EXPECT_FLOAT_EQ(marker.Visual()->Visibility(), 0);
    EXPECT_FALSE(marker.Visual()->VisualEnabled());
}

} // namespace
} // namespace holdvane
