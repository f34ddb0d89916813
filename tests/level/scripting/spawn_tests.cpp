/*
 * Tests spawning from the geometry up: patterns yield points, sequences choose a template for each
 * draw, and the spawn action joins the two by placing objects on free points. The pattern and
 * sequence tests need no scene, while the action tests run frames because placing and removing are
 * spread over time. The last group covers actions that work on already spawned objects, by walking
 * their tiers, broadcasting to their listeners or hooking their trigger callbacks. Actions are
 * configured before the scripted object is made, or afterwards through its live copy, as the
 * object does not share the originals.
 */
#include "engine/physics/collider.h"
#include "engine/reflect/type_of.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"
#include "framework/serialization/json.h"
#include "level/scripting/actions/spawn_listeners.h"
#include "level/scripting/actions/spawn_modification.h"
#include "level/scripting/patterns/spawn_pattern.h"
#include "level/scripting/patterns/spawn_sequence.h"
#include "level/scripting/spawn_callback_listener.h"
#include "match/rules/collection_object.h"
#include "progression/loot/custom_random.h"
#include "scripting_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

// Absorbs the rounding of sines, cosines and rotations in the expected positions.
constexpr float tolerance = 1e-3f;

// The record is made by hand here, so its class has to agree with the pattern type set above it. A
// pattern whose type and record disagree yields no points.
std::shared_ptr<SpawnPattern> Ring(int amount, float spread, float arc = 1, bool centred = false) {
    auto pattern = std::make_shared<SpawnPattern>();
    pattern->spawnPatternType = SpawnPatternType::Ring;
    auto ring = std::make_shared<RingSpawnPatternData>();
    ring->spawnAmount = amount;
    ring->spread = spread;
    ring->ringArc = arc;
    ring->centerOut = centred;
    pattern->spawnPatternData = ring;
    return pattern;
}

// ChangeDataType creates the record that fits the type, so it must follow the type and come before
// DataAs. The untouched defaults give three by three cells, 7.5 apart.
std::shared_ptr<SpawnPattern> Grid(ArrayTransversionsTypes traversal = ArrayTransversionsTypes::Basic,
                                   bool centred = false) {
    auto pattern = std::make_shared<SpawnPattern>();
    pattern->spawnPatternType = SpawnPatternType::Grid;
    pattern->ChangeDataType();
    pattern->DataAs<GridSpawnPatternData>()->traversionType = traversal;
    pattern->DataAs<GridSpawnPatternData>()->centerOut = centred;
    return pattern;
}

/// The points of a chain iterated without a parent: world space, no anchors.
std::vector<SpawnPointInfo> WorldPoints(SpawnPattern& pattern) {
    std::vector<SpawnPointInfo> points;
    // The 1 in the quaternion is its w part, so the walk starts without any rotation and the
    // points come out in plain world axes.
    pattern.Iterate(engine::Vector3(0), engine::Quaternion(1, 0, 0, 0), nullptr, 0,
                    [&](const SpawnPointInfo& point) { points.push_back(point); });
    return points;
}

void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(SpawnPatternTest, RingsStartAtTheOriginOfTheirSquareOrAtTheCentreAndCoverTheirArc) {
    // Eight points lie 45 degrees apart, starting at +z and turning towards +x. Point 2 is at 90
    // degrees, (20, 0, 0) from the centre. Uncentred rings have their centre at (20, 0, 20), which
    // makes it (40, 0, 20).
    auto ring = WorldPoints(*Ring(8, 20));
    ASSERT_EQ(ring.size(), 8u);
    ExpectNear(ring[0].position, {20, 0, 40});
    ExpectNear(ring[2].position, {40, 0, 20});
    auto centred = WorldPoints(*Ring(8, 20, 1, true));
    ExpectNear(centred[0].position, {0, 0, 20});
    ExpectNear(centred[2].position, {20, 0, 0});

    auto half = Ring(4, 10, 0.5f);
    half->applyDirection = true;
    const auto raw = SpawnPattern::PatternIterator(*half);
    // The raw walk gives two vectors per point, a position and then its angles, hence 8 for 4
    // points. Half an arc is 180 degrees, shared by 4 points as 45 each: 0, 45, 90 and 135, so the
    // far end itself gets no point.
    ASSERT_EQ(raw.size(), 8u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(raw[i * 2 + 1].y, 45.f * i, tolerance);
}

TEST(SpawnPatternTest, GridTraversalsPickTheirCellsWhileTheCountStaysTheBlock) {
    struct Case {
        ArrayTransversionsTypes traversal;
        bool centred;
        std::size_t points;
        // The coordinates a point may have on x and on z. Centring shifts them by half the extent
        // of 15.
        std::vector<float> axis;
    };
    for (const Case& c : {Case{ArrayTransversionsTypes::Basic, false, 9, {0, 7.5f, 15}},
                          Case{ArrayTransversionsTypes::Basic, true, 9, {-7.5f, 0, 7.5f}},
                          Case{ArrayTransversionsTypes::BoundingBox, false, 8, {0, 7.5f, 15}},
                          Case{ArrayTransversionsTypes::Cross, false, 5, {0, 7.5f, 15}}}) {
        auto grid = Grid(c.traversal, c.centred);
        // The count is that of the full three by three block whichever traversal is chosen. It is
        // therefore an upper bound and can exceed the points really walked, such as 5 for the
        // cross.
        EXPECT_EQ(grid->GetSpawnCount(), 9);
        const auto points = WorldPoints(*grid);
        EXPECT_EQ(points.size(), c.points) << static_cast<int>(c.traversal);
        for (const auto& point : points) {
            EXPECT_NEAR(point.position.y, 0, tolerance);
            const auto on = [&](float v) {
                return std::any_of(c.axis.begin(), c.axis.end(), [&](float a) { return std::abs(a - v) < tolerance; });
            };
            EXPECT_TRUE(on(point.position.x) && on(point.position.z));
        }
    }
    // The bounding box leaves the centre out.
    for (const auto& point : WorldPoints(*Grid(ArrayTransversionsTypes::BoundingBox)))
        EXPECT_FALSE(std::abs(point.position.x - 7.5f) < tolerance && std::abs(point.position.z - 7.5f) < tolerance);
}

TEST(SpawnPatternTest, OffsetsMoveBeforeTheyTurnAndEasedGridsTurnWithDistance) {
    // An untouched pattern is a single point. Its offset (10, 0, 0) is turned by 90 degrees about
    // y and lands at (0, 0, -10). If the turn did not act on the offset, the point would stay at
    // (10, 0, 0).
    SpawnPattern single;
    single.positionOffset = Velmoran::Float3(10, 0, 0);
    single.rotationOffset = Velmoran::Float3(0, 90, 0);
    const auto points = WorldPoints(single);
    ASSERT_EQ(points.size(), 1u);
    ExpectNear(points[0].position, {0, 0, -10});
    ExpectNear(points[0].rotation * engine::Vector3(0, 0, 1), {1, 0, 0});

    GridMod mod;
    mod.rotation = Velmoran::Float3(0, 90, 0);
    const auto forward = [&](engine::Vector3 cell) {
        // Translate also updates CurrentRotation, so it has to run before the rotation is read.
        mod.Translate(cell);
        return mod.CurrentRotation * engine::Vector3(0, 0, 1);
    };
    ExpectNear(forward({0, 0, 0}), {0, 0, 1});
    // The turn grows with the distance from the first cell: half way along gives 45 of the 90
    // degrees, the far cell all 90.
    ExpectNear(forward({0.5f, 0, 0}), {std::sin(glm::radians(45.f)), 0, std::cos(glm::radians(45.f))});
    ExpectNear(forward({1, 0, 0}), {1, 0, 0});
    // The far cell lies 15 along x, and its own turn of 90 degrees swings that to -15 along z.
    ExpectNear(mod.Translate({1, 0, 0}), {0, 0, -15});
}

TEST(SpawnPatternTest, SplinesPlacePointsAtTheirDensityLookingAlongThePath) {
    auto path = std::make_shared<Velmoran::BezierSplineSerializable>();
    path->Reset(); // one straight curve from the origin to (30, 0, 0), walked at 4 points
    SpawnPattern pattern;
    pattern.spawnPatternType = SpawnPatternType::Spline;
    pattern.ChangeDataType();
    ASSERT_TRUE(pattern.DataAs<SplineSpawnPatternData>());
    // A new spline record holds no path yet, which counts as zero points and not as an error.
    EXPECT_EQ(pattern.GetSpawnCount(), 0);
    EXPECT_TRUE(WorldPoints(pattern).empty());

    pattern.DataAs<SplineSpawnPatternData>()->spawnSpline = path;
    pattern.applyDirection = true;
    pattern.positionOffset = Velmoran::Float3(0, 1, 0);
    EXPECT_EQ(pattern.GetSpawnCount(), 4);
    const auto points = WorldPoints(pattern);
    ASSERT_EQ(points.size(), 4u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Four points over a length of 30 include both ends, so they are 10 apart. The offset
        // lifts each of them by 1 without tilting the direction.
        ExpectNear(points[i].position, {10.f * static_cast<float>(i), 1, 0});
        ExpectNear(points[i].rotation * engine::Vector3(0, 0, 1), {1, 0, 0});
    }

    // Stored data without the walk's settings places nothing instead of failing.
    path->density.clear();
    // The pattern shares the path object with the test, so clearing its density takes effect
    // without assigning the path again.
    EXPECT_EQ(pattern.GetSpawnCount(), 0);
    EXPECT_TRUE(WorldPoints(pattern).empty());
}

TEST(SpawnSequenceTest, EntriesTakeTurnsByTheirCallsAndChancesPickByRunningSum) {
    SpawnSequence sequence;
    SpawnSequenceEntry a, b;
    a.calls = 2;
    a.subentries = {{"A", 1}};
    b.subentries = {{"B", 1}, {"C", 1}, {"D", 2}};
    sequence.sequenceEntries = {a, b};
    // Chances are weights until this call divides them by their sum: 1, 1 and 2 out of 4 become
    // 0.25, 0.25 and 0.5.
    sequence.NormalizeSpawnChances();
    const auto& picks = (*sequence.sequenceEntries)[1];
    EXPECT_THAT(std::vector<float>(
                    {(*picks.subentries)[0].chance, (*picks.subentries)[1].chance, (*picks.subentries)[2].chance}),
                ElementsAre(0.25f, 0.25f, 0.5f));
    // The running sums are 0.25, 0.5 and 1. A draw equal to a sum still belongs to that sub-entry,
    // so 0.25 is B, while 0.3 passes on to C and 0.6 to D.
    EXPECT_EQ(picks.Pick(0.25f)->name, "B");
    EXPECT_EQ(picks.Pick(0.3f)->name, "C");
    EXPECT_EQ(picks.Pick(0.6f)->name, "D");

    SpawnSequenceEntry zero;
    zero.subentries = {{"X", 0}, {"Y", 0}};
    SpawnSequence equal;
    equal.sequenceEntries = {zero};
    // Weights that add up to zero cannot be divided by their sum, so the sub-entries share
    // equally, here 0.5 each.
    equal.NormalizeSpawnChances();
    EXPECT_FLOAT_EQ((*(*equal.sequenceEntries)[0].subentries)[1].chance, 0.5f);
    // Past the sum of stored chances the last sub-entry is taken; a lone one is taken whatever its chance.
    SpawnSequenceEntry half;
    half.subentries = {{"P", 0.25f}, {"Q", 0.25f}};
    EXPECT_EQ(half.Pick(0.7f)->name, "Q");
    SpawnSequenceEntry lone;
    lone.subentries = {{"L", 0}};
    EXPECT_EQ(lone.Pick(0.9f)->name, "L");

    // Entry order over five counted draws: A, A, B, A, A. With no pools every draw is empty but counts.
    SpawnSequence order;
    SpawnSequenceEntry first, second;
    first.calls = 2;
    second.calls = 1;
    order.sequenceEntries = {first, second};
    auto draws = order.SpawnSequenceIterator(5, true, "order");
    engine::Ref<engine::SceneObject> drawn;
    int count = 0;
    // Next answers whether a draw took place, not whether it found an object. Testing the drawn
    // reference instead would end the loop at the first empty draw.
    while (draws.Next(drawn))
        ++count;
    EXPECT_EQ(count, 5);
    // A limit of zero ends the iterator before its first draw.
    auto none = order.SpawnSequenceIterator(0, true, "none");
    EXPECT_FALSE(none.Next(drawn));
}

/// A scripted object with one spawn action that places the shipped coins.
class SpawnActionTest : public ScriptingTest {
protected:
    // Offers two templates and by default draws only the coin. The sub-entries pick a template by
    // its object name, the last part of the prefab path. The limit is passed apart from the
    // pattern's size, so tests can leave points free or ask for more than fit.
    static std::shared_ptr<SpawnModification> CoinSpawner(std::shared_ptr<SpawnPattern> pattern, int limit,
                                                          std::vector<SpawnSequenceSubEntry> choices = {{"Coin", 1}}) {
        auto action = Element<SpawnModification>("Spawn0");
        action->spawnsData = {{nullptr, nullptr, "Prefabs/PerLevel/Collectibles/Coin", -1},
                              {nullptr, nullptr, "Prefabs/PerLevel/Collectibles/SignificantCoin", -1}};
        action->defaultPattern = std::move(pattern);
        action->defaultLimit = limit;
        SpawnSequenceEntry entry;
        entry.subentries = std::move(choices);
        action->defaultSequence->sequenceEntries = {entry};
        return action;
    }

    engine::Tracked owner;

    // Returns the copy the object runs, to which event handlers and later changes must go. It
    // dereferences the search result unchecked, so the object has to hold a spawn action with the
    // id "Spawn0".
    SpawnModification& Live(CustomObject& object) { return *Find<SpawnModification>(object, "Spawn0"); }

    // Names are listed in the order of the points, with "-" for a free one, so a comparison covers
    // where objects were placed as well as how many.
    static std::vector<std::string> PlacedNames(const SpawnModification& action) {
        std::vector<std::string> names;
        for (const auto& point : action.ObjectPoints())
            names.push_back(point->spawn ? point->spawn->Name() : "-");
        return names;
    }
};

TEST_F(SpawnActionTest, APatternKeepsItsKindsRecordUnderOneFieldAndARecordOfAnotherKindGivesNoPoints) {
    // The record's type name is written with it, which is how reading restores a ring record
    // behind the general data field.
    const std::string text = Velmoran::Json::SerializeToString(*Ring(6, 10));
    EXPECT_NE(text.find("\"spawnPatternData\""), std::string::npos) << text;
    EXPECT_NE(text.find("Holdvane.RingSpawnPatternData"), std::string::npos) << text;
    const auto read = Velmoran::Json::DeserializeFromString<SpawnPattern>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetSpawnCount(), 6);
    EXPECT_EQ(WorldPoints(*read).size(), 6u);

    // Changing the type alone leaves the ring record in place. Only ChangeDataType below replaces
    // it, and the grid then starts from its defaults with 9 cells.
    read->spawnPatternType = SpawnPatternType::Grid;
    EXPECT_EQ(read->GetSpawnCount(), 0) << "a ring's record does not make a grid";
    EXPECT_TRUE(WorldPoints(*read).empty());
    read->ChangeDataType();
    EXPECT_EQ(read->GetSpawnCount(), 9);
}

TEST_F(SpawnActionTest, ARingOfEightPlacesCoinsAndACollectedCoinFreesItsPoint) {
    CustomObject& object = Make("Coins", {}, {}, {CoinSpawner(Ring(8, 20), 8)}, {5, 0, 5});
    SpawnModification& action = Live(object);
    int despawned = 0, collected = 0, posted = 0;
    action.Despawned.Add(&owner, [&] { ++despawned; });
    action.Collected.Add(&owner, [&] { ++collected; });
    action.PostApplied.Add(&owner, [&] { ++posted; });
    action.ApplyModification(nullptr, nullptr);
    RunFrames(2);

    ASSERT_EQ(action.ObjectPoints().size(), 8u);
    EXPECT_EQ(action.PlacedCount(), 8u);
    EXPECT_EQ(posted, 1);
    // Bound to the point itself and used to the end of the test, so the checks see the same point
    // filled, freed and filled again.
    const auto& third = action.ObjectPoints()[2];
    ASSERT_TRUE(third->spawn);
    EXPECT_EQ(third->spawn->Name(), "Coin");
    // The object stands at (5, 0, 5) and the ring's third point is at (40, 0, 20) from it.
    ExpectNear(third->spawn->GetTransform().Position(), engine::Vector3(45, 0, 25));

    auto* coin = third->spawn->GetComponent<CollectionObject>().Get();
    ASSERT_NE(coin, nullptr);
    coin->WasCollected(0);
    RunFrames(1);
    // Being collected is one way of leaving the scene, so a single coin raises both events, once
    // each.
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(despawned, 1);
    EXPECT_FALSE(third->spawn);
    EXPECT_EQ(action.PlacedCount(), 7u);

    // The next apply fills exactly the freed point.
    action.defaultLimit = 1;
    action.ApplyModification(nullptr, nullptr);
    RunFrames(2);
    EXPECT_TRUE(third->spawn);
    EXPECT_EQ(action.PlacedCount(), 8u);
}

TEST_F(SpawnActionTest, ARingOfFourWithAGridBelowMakesFourAnchorsAndThirtySixPointsInTheirFrames) {
    auto ring = Ring(4, 20, 1, true);
    ring->applyDirection = true;
    ring->subPattern = Grid();
    // Counts multiply down the chain: 4 ring points with 9 grid cells each.
    EXPECT_EQ(ring->GetSpawnCount(), 36);
    CustomObject& object = Make("Chain", {}, {}, {CoinSpawner(ring, 36)});
    SpawnModification& action = Live(object);
    // Tier 0 is the object itself, tier 1 the four ring anchors and tier 2 the grid points where
    // coins go. The anchors and points already exist here, before anything has been applied.
    EXPECT_EQ(action.GetTiersCount(), 3);
    const auto anchors = action.ActiveSpawnsIterator(1);
    ASSERT_EQ(anchors.size(), 4u);
    ASSERT_EQ(action.ObjectPoints().size(), 36u);
    for (const auto& point : action.ObjectPoints()) {
        EXPECT_EQ(point->tier, 2);
        ASSERT_TRUE(point->parent);
        // Grid points hang under an anchor and not directly under the object, so they follow the
        // direction their anchor faces.
        EXPECT_NE(point->parent.Get(), &object.GetTransform());
    }
    // Each anchor faces away from the ring's centre.
    for (const auto& anchor : anchors) {
        const engine::Vector3 out =
            glm::normalize(anchor->GetTransform().Position() - object.GetTransform().Position());
        ExpectNear(anchor->GetTransform().Forward(), out);
    }
    action.ApplyModification(nullptr, nullptr);
    RunFrames(2);
    EXPECT_EQ(action.PlacedCount(), 36u);
    // Asked for the last tier, the iterator gives the placed coins, where tier 1 gave anchors.
    EXPECT_EQ(action.ActiveSpawnsIterator(2).size(), 36u);
}

TEST_F(SpawnActionTest, LimitsMinimumsAndThePositionIndexDecideWhatIsPlacedWhere) {
    // Holds one setup and the points expected after a first and a second apply. The second
    // continues from the first, so objects already placed stay in its list.
    struct Case {
        int limit, minimum;
        bool globalCount, onlyNext;
        std::vector<std::string> first, second;
    };
    const std::string C = "Coin", _ = "-"; // placed, free
    for (const Case& c : {
             // The first row places 4 and then 4 more. The second has no limit to place by, so its
             // minimum of 3 decides. The third asks for 20 on 10 points and stops when they are
             // full.
             Case{4, 0, true, false, {C, C, C, C, _, _, _, _, _, _}, {C, C, C, C, C, C, C, C, _, _}},
             Case{0, 3, true, false, {C, C, C, _, _, _, _, _, _, _}, {C, C, C, C, C, C, _, _, _, _}},
             Case{0, 20, true, false, std::vector<std::string>(10, C), std::vector<std::string>(10, C)},
             Case{3, 0, false, false, {C, C, C, _, _, _, _, _, _, _}, {C, C, C, C, C, C, _, _, _, _}},
             Case{3, 0, true, true, {_, C, _, C, _, C, _, _, _, _}, {_, C, _, C, C, C, C, _, C, _}},
         }) {
        // In the row with onlyNextPosition, positions advance by two within an apply and are not
        // moved to the first free point. Counted from zero, the first apply takes 1, 3 and 5 and
        // the second 4, 6 and 8.
        CustomObject& object = Make("Limits", {}, {}, {CoinSpawner(Ring(10, 5), c.limit)});
        SpawnModification& action = Live(object);
        action.defaultMinimumRequired = c.minimum;
        action.globalCount = c.globalCount;
        action.onlyNextPosition = c.onlyNext;
        action.ApplyModification(nullptr, nullptr);
        RunFrames(25);
        EXPECT_EQ(PlacedNames(action), c.first) << c.limit << " " << c.minimum;
        action.ApplyModification(nullptr, nullptr);
        RunFrames(25);
        EXPECT_EQ(PlacedNames(action), c.second) << c.limit << " " << c.minimum;
        // Removes the object and its coins before the next row builds another object with the same
        // id.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&object.Object()));
    }
}

TEST_F(SpawnActionTest, EmptyDrawsThatNeverCountAndPatternsWithoutPointsEndTheApply) {
    // Every draw is "None" and none counts: the apply gives up instead of drawing for ever.
    CustomObject& empty = Make("Empty", {}, {}, {CoinSpawner(Ring(4, 5), 4, {{"None", 1}})});
    SpawnModification& never = Live(empty);
    never.defaultCountEmpty = false;
    int posted = 0;
    never.PostApplied.Add(&owner, [&] { ++posted; });
    never.ApplyModification(nullptr, nullptr);
    RunFrames(2);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(never.PlacedCount(), 0u);
    // Each draw moves the position index even if nothing comes of it, so the index shows that the
    // apply stopped exactly at the cap on empty draws in a row.
    EXPECT_EQ(never.globalPositionIndex, SpawnModification::maxEmptyDrawsInARow);

    // Authored points that are all gone: nothing is placed and the apply still reports its end.
    auto pointsless = std::make_shared<SpawnPattern>();
    pointsless->spawnPatternType = SpawnPatternType::CustomPoints;
    pointsless->ChangeDataType();
    CustomObject& bare = Make("Bare", {}, {}, {CoinSpawner(pointsless, 5)});
    SpawnModification& none = Live(bare);
    // A minimum that can never be met must not keep the apply running when there are no points at
    // all.
    none.defaultMinimumRequired = 3;
    int ended = 0;
    none.PostApplied.Add(&owner, [&] { ++ended; });
    none.ApplyModification(nullptr, nullptr);
    RunFrames(2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(none.PlacedCount(), 0u);

    // Without spawn data there is nothing to place and no routine to end.
    auto missing = Element<SpawnModification>("Spawn0");
    CustomObject& unset = Make("Unset", {}, {}, {missing});
    int started = 0, finished = 0;
    Live(unset).PreApplied.Add(&owner, [&] { ++started; });
    Live(unset).PostApplied.Add(&owner, [&] { ++finished; });
    Live(unset).ApplyModification(nullptr, nullptr);
    RunFrames(2);
    // PreApplied is raised before the spawn data is looked at, so handlers cannot count on a
    // PostApplied for each PreApplied.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0);
}

TEST_F(SpawnActionTest, ClearingReportsOnlyForAllOrTheLastObjectAndPacedRemovalTakesItsTime) {
    CustomObject& object = Make("Clear", {}, {}, {CoinSpawner(Ring(4, 5), 4)});
    SpawnModification& action = Live(object);
    int pre = 0, post = 0;
    action.PreCleared.Add(&owner, [&] { ++pre; });
    action.PostCleared.Add(&owner, [&] { ++post; });
    action.ApplyModification(nullptr, nullptr);
    RunFrames(2);

    auto& stranger = engine::SceneObject::Create("Stranger");
    // An object the action did not place is ignored. Clearing one placed coin below removes it,
    // but raises no event while others remain, so 3 of 4 are left and both counters stay at zero.
    action.ClearModification(engine::Ref<engine::SceneObject>(&stranger), nullptr);
    action.ClearModification(action.ObjectPoints()[0]->spawn, nullptr);
    EXPECT_EQ(action.PlacedCount(), 3u);
    EXPECT_EQ(pre + post, 0);

    // With an interval set, a full clear becomes a routine: PreCleared is raised inside the call,
    // the three coins go half a second apart, and PostCleared follows once the last is gone. Some
    // must remain after 0.8 s and none after 2 s.
    action.despawnInterval = 0.5f;
    action.ClearModification(nullptr, nullptr);
    EXPECT_EQ(pre, 1);
    RunSeconds(0.8f);
    EXPECT_GT(action.PlacedCount(), 0u);
    RunSeconds(1.2f);
    EXPECT_EQ(action.PlacedCount(), 0u);
    EXPECT_EQ(post, 1);
    for (const auto& point : action.ObjectPoints())
        EXPECT_FALSE(point->spawn);
}

TEST_F(SpawnActionTest, EachSequenceEntryServesItsCallsBeforeTheNextTakesOver) {
    // The sequence is replaced before Make, as the object takes its copy there.
    auto action = CoinSpawner(Ring(6, 5), 5);
    SpawnSequenceEntry a, b;
    a.calls = 2;
    a.subentries = {{"Coin", 1}};
    b.subentries = {{"SignificantCoin", 1}};
    action->defaultSequence->sequenceEntries = {a, b};
    CustomObject& object = Make("Turns", {}, {}, {action});
    Live(object).ApplyModification(nullptr, nullptr);
    RunFrames(2);
    // Entry a serves two draws, b its default of one, then a is due again for two. That uses up
    // the limit of 5 and leaves the sixth point free.
    EXPECT_EQ(PlacedNames(Live(object)),
              (std::vector<std::string>{"Coin", "Coin", "SignificantCoin", "Coin", "Coin", "-"}));
}

TEST_F(SpawnActionTest, PeersWithOneMatchSeedDrawTheSameTemplates) {
    const auto play = [&] {
        // Seeding comes before the object is built, so everything random in building and applying
        // draws from the same start in both runs.
        CustomRandom::GameplaySeed(1234);
        CustomObject& object =
            Make("Mixed", {}, {}, {CoinSpawner(Ring(12, 10), 12, {{"Coin", 1}, {"SignificantCoin", 1}})});
        SpawnModification& action = Live(object);
        action.ApplyModification(nullptr, nullptr);
        RunFrames(2);
        std::vector<std::string> names = PlacedNames(action);
        std::vector<std::string> seeds;
        for (const auto& point : action.ObjectPoints())
            seeds.push_back(point->spawn->GetComponent<ICollectionObject>()->Seed());
        // The first object and its coins are gone, with a frame to settle, before the second run
        // uses the same ids.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&object.Object()));
        RunFrames(1);
        return std::pair(names, seeds);
    };
    const auto first = play();
    const auto second = play();
    EXPECT_EQ(first, second);
    // Both templates must occur, since two runs that placed nothing but coins would be equal
    // without proving that the draws agree.
    EXPECT_NE(std::count(first.first.begin(), first.first.end(), "Coin"), 0);
    EXPECT_NE(std::count(first.first.begin(), first.first.end(), "SignificantCoin"), 0);
    // A spawned object's seed starts with the ids of its scripted object and its action, so
    // renaming either changes the seed.
    EXPECT_EQ(first.second[0], "MixedSpawn0::00");
}

/// A part of a spawned object that notes what it hears.
struct NoteListener : engine::Component, ISpawnCallbackListener {
    void Apply(engine::SceneObject& object) override { heard.push_back("+" + object.Name()); }
    void Clear(engine::SceneObject& object) override { heard.push_back("-" + object.Name()); }
    std::vector<std::string> heard;
    static void Describe(engine::TypeBuilder<NoteListener>& type) {
        type.Name("Test.NoteListener");
        type.Base<engine::Component>();
    }
};

/// The own trigger of a listener action, firing the reporting action "Note" on whatever it is given.
std::shared_ptr<CustomTrigger> NoteTrigger() {
    auto trigger = std::make_shared<CustomTrigger>();
    // The action is named by its id, so the scripted object must also hold an element "Note" for
    // the trigger to have an effect.
    trigger->triggeredIDs = std::vector<std::string>{"Note"};
    trigger->actionParameters.emplace();
    return trigger;
}

class SpawnListenerTest : public SpawnActionTest {
protected:
    void SetUp() override {
        SpawnActionTest::SetUp();
        engine::TypeRegistry::Add<NoteListener>();
    }

    /// Notes the names of what the action "Note" of `object` is applied (+) and cleared (-) to.
    std::vector<std::string>& Notes(CustomObject& object) {
        auto note = Find<CustomAction>(object, "Note");
        // Call this once per test, as each call adds another pair of handlers and events would be
        // noted twice. The handlers read the target's name, so they need a target that exists. The
        // returned list is the member itself and keeps growing as events arrive.
        note->PostApplied.Add(&owner, [this](TargetObject target) { notes.push_back("+" + target->Name()); });
        note->PostCleared.Add(&owner, [this](TargetObject target) { notes.push_back("-" + target->Name()); });
        return notes;
    }

    std::vector<std::string> notes;
};

TEST_F(SpawnListenerTest, AnIterationWalksTheChosenTiersAndSkipsOtherTemplatesOfTheLastOne) {
    auto ring = Ring(4, 20, 1, true);
    ring->subPattern = Grid();
    ring->subPattern->DataAs<GridSpawnPatternData>()->rows = 1; // three points per anchor
    auto spawn = CoinSpawner(ring, 12, {{"Coin", 1}, {"SignificantCoin", 1}});
    auto iterate = Element<SpawnIterationModification>("Walk");
    iterate->spawnerIDs = std::vector<std::string>{"Spawn0"};
    iterate->trigger = NoteTrigger();
    iterate->interval = 0.5f;
    auto record = std::make_shared<SpawnerParameters>();
    // One flag per tier, from the object itself down: skip it, visit the anchors, visit the placed
    // objects.
    record->tiers = std::vector<bool>{false, true, true};
    // Names filter the last tier alone. The anchors are called "SpawnAnchor", which is not listed,
    // and are visited all the same.
    record->objectNames = std::vector<std::string>{"Coin"};
    iterate->parameters["Spawn0"] = record;
    auto none = Element<SpawnIterationModification>("Idle");
    none->spawnerIDs = iterate->spawnerIDs;
    none->trigger = NoteTrigger();
    auto off = std::make_shared<SpawnerParameters>();
    // With no tier chosen there is nothing to visit, yet the action still reports its end once.
    off->tiers = std::vector<bool>{false, false, false};
    none->parameters["Spawn0"] = off;
    CustomObject& object = Make("Walker", {}, {}, {spawn, iterate, none, Element<ReportAction>("Note")});
    Live(object).ApplyModification(nullptr, nullptr);
    RunFrames(2);
    const auto names = PlacedNames(Live(object));
    const auto coins = std::count(names.begin(), names.end(), "Coin");
    // The draw has to contain both templates, otherwise skipping the other one would not be put to
    // the test.
    ASSERT_GT(coins, 0);
    ASSERT_LT(coins, 12);
    auto& heard = Notes(object);

    int edges = 0;
    Find<CustomAction>(object, "Idle")->PostApplied.Add(&owner, [&] { ++edges; });
    Find<CustomAction>(object, "Idle")->ApplyModification(nullptr, nullptr);
    Find<CustomAction>(object, "Walk")->ApplyModification(nullptr, nullptr);
    RunFrames(3);
    EXPECT_EQ(edges, 1);
    ASSERT_EQ(heard.size(), 1u); // the first anchor at once, the rest half a second apart
    // The first visit happens at once, so 4 + coins visits need one interval less than this. The
    // spare interval absorbs frame timing.
    RunSeconds(0.5f * static_cast<float>(4 + coins));
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(4 + coins));
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(heard[i], i < 4 ? "+SpawnAnchor" : "+Coin");
}

TEST_F(SpawnListenerTest, ABroadcastReachesTheListenersOfPlacedObjectsUntilTheyAreRemoved) {
    auto broadcast = Element<SpawnBroadcastModification>("Tell");
    broadcast->spawnerIDs = std::vector<std::string>{"Spawn0"};
    auto record = std::make_shared<SpawnerParameters>();
    record->objectNames = std::vector<std::string>{"Coin"};
    broadcast->parameters["Spawn0"] = record;
    CustomObject& object = Make("Teller", {}, {}, {CoinSpawner(Ring(2, 5), 2), broadcast});
    SpawnModification& spawn = Live(object);
    auto& tell = *Find<SpawnBroadcastModification>(object, "Tell");

    // Stand-ins for placed objects that carry listener parts, reported as placed by the spawn action.
    auto& first = engine::SceneObject::Create("Coin");
    auto& second = engine::SceneObject::Create("Coin");
    auto& stranger = engine::SceneObject::Create("Crate");
    NoteListener& a = first.AddComponent<NoteListener>();
    // This listener sits on a child, which shows that a broadcast searches below the placed object
    // as well as on it.
    NoteListener& b = engine::SceneObject::Create("Part", engine::Ref<engine::Transform>(&second.GetTransform()))
                          .AddComponent<NoteListener>();
    NoteListener& c = stranger.AddComponent<NoteListener>();
    // A plain ring has its placed objects in tier 1, the last one, where the name filter applies.
    // The crate is therefore reported but never told anything.
    for (engine::SceneObject* placed : {&first, &second, &stranger})
        spawn.OnSpawned(1, engine::Ref<engine::SceneObject>(placed));

    auto& car = engine::SceneObject::Create("Car");
    tell.ApplyModification(engine::Ref<engine::SceneObject>(&car), nullptr);
    EXPECT_THAT(a.heard, ElementsAre("+Car"));
    EXPECT_THAT(b.heard, ElementsAre("+Car"));
    EXPECT_TRUE(c.heard.empty());
    // Once reported as removed, the first object misses the clear that follows, although it still
    // exists in the scene.
    spawn.OnDespawned(1, engine::Ref<engine::SceneObject>(&first));
    tell.ClearModification(engine::Ref<engine::SceneObject>(&car), nullptr);
    EXPECT_THAT(a.heard, ElementsAre("+Car"));
    EXPECT_THAT(b.heard, ElementsAre("+Car", "-Car"));
}

TEST_F(SpawnListenerTest, ATriggerCallbacksBodyColliderAndBroadcasterCanBeSetInSceneData) {
    // Scene data finds fields by these exact names, so renaming one in the class without its
    // description would lose stored values.
    for (const std::string_view name : {"rigid", "_collider", "collBroadcast", "triggerOnEnter", "triggerOnExit"})
        EXPECT_NE(engine::TypeOf<TriggerCallback>().FindField(name).info, nullptr) << name;
}

TEST_F(SpawnListenerTest, ATriggerCallbackReportsCarsEnteringAndLeavingToTheActionThatHookedIt) {
    auto hook = Element<SpawnCallbackModification>("Hook");
    hook->trigger = NoteTrigger();
    CustomObject& object = Make("Hooks", {}, {}, {hook, Element<ReportAction>("Note")});
    auto& callbackAction = *Find<SpawnCallbackModification>(object, "Hook");
    auto& heard = Notes(object);

    auto& pad = engine::SceneObject::Create("Pad");
    pad.GetTransform().SetPosition({0, 0, 40});
    pad.AddComponent<engine::SphereCollider>([](engine::SphereCollider& sphere) {
        sphere.SetRadius(3);
        sphere.SetTrigger(true);
    });
    pad.AddComponent<TriggerCallback>([](TriggerCallback& callback) {
        // The callback decides which half of the hooked action runs: entering applies it and is
        // noted as "+", leaving clears it and is noted as "-".
        callback.triggerOnEnter = TriggerActionType::Apply;
        callback.triggerOnExit = TriggerActionType::Clear;
    });
    RunFrames(2);
    const engine::Ref<engine::SceneObject> padRef(&pad);
    // The target of this action is the object carrying the callback. Applying hooks the callback
    // there, and the car only becomes a target later, when the trigger runs "Note".
    callbackAction.ApplyModification(padRef, nullptr);

    // Something on another layer is not a car.
    auto& crate = engine::SceneObject::Create("Crate");
    crate.GetTransform().SetPosition({0, 0, 40});
    crate.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
    // The crate stands in the middle of the sphere for these frames, so the silence is due to what
    // it is and not to a missed contact.
    RunFrames(3);
    EXPECT_TRUE(heard.empty());

    MultiplayerCarControllerVoxel& car = Car({0, 0, 40});
    RunFrames(3);
    // The name noted is that of the car, not of its "ZoneCollider" child, and it comes once
    // although the car has two colliders inside.
    EXPECT_THAT(heard, ElementsAre("+Car"));
    car.GetTransform().SetPosition({0, 0, 80});
    RunFrames(3);
    EXPECT_THAT(heard, ElementsAre("+Car", "-Car"));

    // Unhooked, the callback's reports run nothing.
    callbackAction.ClearModification(padRef, nullptr);
    // The car enters again after the unhooking. The two earlier notes stay the only ones.
    car.GetTransform().SetPosition({0, 0, 40});
    RunFrames(3);
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
} // namespace holdvane
