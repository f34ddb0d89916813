/*
 * Covers Bezier splines from geometry to storage: evaluating and editing curves, walking them
 * point by point, saving and copying them, and marking the object whose spline is being edited. A
 * spline keeps its control points in its own space beside a position and rotation, with three
 * points added for each further curve. Editing must keep points, modes and densities in step, and
 * the iterator turns those densities into visited positions. For storage, the points go into a
 * separate serialized copy, which is dropped again after reading.
 */
#include "engine/reflect/copy.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/bezier_scene_view.h"
#include "foundation/util/bezier_spline.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/serialization/json.h"
#include "game_types.h"
#include "level/scripting/custom_ease.h"
#include "support/engine_test.h"

namespace Velmoran {
namespace {

// Reset gives one curve along x with points at 0, 10, 20 and 30. Even spacing makes the parameter
// proportional to distance, so expected values can be worked out by hand: 0.5 is x = 15.
BezierSplineSerializable Straight() {
    BezierSplineSerializable spline;
    spline.Reset();
    return spline;
}

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_LT(engine::Distance(actual, expected), 1e-4f) << actual.x << " " << actual.y << " " << actual.z;
}

TEST(BezierSpline, EvaluatesAndExtends) {
    BezierSplineSerializable spline = Straight();
    ExpectNear(spline.GetPoint(0.5f, true), {15, 0, 0});
    ExpectNear(spline.GetDirection(0.5f), {1, 0, 0});
    ExpectNear(spline.GetPoint(1.5f), spline.GetPoint(1));
    // GetPoint clamps at the ends, while the unclamped form goes on in a straight line: 1.5 adds
    // half the velocity at 1, and -1 takes off the whole velocity at 0.
    ExpectNear(spline.GetPointUnclamped(1.5f), spline.GetPoint(1) + 0.5f * spline.GetVelocity(1));
    ExpectNear(spline.GetPointUnclamped(-1), spline.GetPoint(0) - spline.GetVelocity(0));
    ExpectNear(spline.GetCenter(true), {15, 0, 0});

    // A turn of 90 degrees about y carries +x to -z, so the end at (30, 0, 0) lands at (0, 5,
    // -30). Setting a point runs this backwards, which turns (0, 5, -60) into (60, 0, 0).
    spline.position = {0, 5, 0};
    spline.rotation = engine::FromEuler(0, 90, 0);
    ExpectNear(spline.GetPoint(1, true), {0, 5, -30});
    spline.SetControlPoint(3, {0, 5, -60}); // given in local space, kept in its own
    ExpectNear(spline.points[3], {60, 0, 0});
}

TEST(BezierSpline, AddsAndRemovesCurves) {
    BezierSplineSerializable spline = Straight();
    // The new curve shares the old end as its first anchor, so only three points are added, at 40,
    // 50 and 60. Seven points make two curves with three anchors, and there is one mode for each
    // anchor.
    spline.AddCurve();
    ASSERT_EQ(spline.ControlPointCount(), 7);
    EXPECT_EQ(spline.points[4].x, 40);
    EXPECT_EQ(spline.points[6].x, 60);
    EXPECT_EQ(spline.modes.size(), 3u);
    spline.SetIndividualDensity(true);
    EXPECT_EQ(spline.density, (std::vector<std::int32_t>{4, 4}));
    spline.density[1] = 2;
    EXPECT_EQ(spline.GetTotalDensity(), 6);

    // Points 20, 30 and 40 go, leaving 0, 10, 50 and 60. The density of 2 goes with the second
    // curve, so densities still match the curve count.
    spline.RemoveSegment(1); // the middle anchor with a handle on each side
    EXPECT_EQ(spline.ControlPointCount(), 4);
    EXPECT_EQ(spline.points[1].x, 10);
    EXPECT_EQ(spline.points[2].x, 50);
    EXPECT_EQ(spline.density, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(spline.modes.size(), 2u);
}

TEST(BezierSpline, AnchorsDragHandlesAndModesHoldThem) {
    BezierSplineSerializable spline = Straight();
    spline.AddCurve();
    // The anchor moves up by 2 and takes both neighbouring handles with it, keeping the shape
    // around it.
    spline.SetControlPoint(3, {30, 2, 0});
    ExpectNear(spline.points[2], {20, 2, 0});
    ExpectNear(spline.points[4], {40, 2, 0});

    spline.SetControlPointMode(3, BezierControlPointMode::Mirrored);
    // The handle is now (-5, 3) from the anchor at (30, 2), so its mirror is at (5, -3) from it:
    // (35, -1).
    spline.SetControlPoint(2, {25, 5, 0});
    ExpectNear(spline.points[4], {35, -1, 0});

    spline.SetControlPointMode(0, BezierControlPointMode::Mirrored); // an open end is never enforced
    spline.SetControlPoint(1, {10, 9, 0});
    ExpectNear(spline.points[1], {10, 9, 0});

    // The handle moved to (25, 5) above lies sqrt(25 + 9) from the anchor. Aligned keeps that
    // length and changes only the direction.
    spline.SetControlPointMode(3, BezierControlPointMode::Aligned);
    spline.SetControlPoint(4, {40, 2, 0});
    // The other handle keeps its own distance from the anchor, and turns to point away from the moved one.
    EXPECT_NEAR(engine::Distance(spline.points[2], spline.points[3]), std::sqrt(34.f), 1e-4);
    ExpectNear(engine::Normalized(spline.points[3] - spline.points[2]), {1, 0, 0});
}

TEST(BezierSpline, LoopingClosesTheChain) {
    BezierSplineSerializable spline = Straight();
    spline.AddCurve();
    // Looping moves the last point onto the first, and from then on setting one sets the other.
    spline.SetLoop(true);
    ExpectNear(spline.points.back(), spline.points.front());
    spline.SetControlPoint(0, {0, 3, 0});
    ExpectNear(spline.points.back(), {0, 3, 0});
    int control = 0;
    EXPECT_TRUE(spline.IsControlBackAvailable(0, control));
    // Points 0 and 6 are now the same anchor, so the handle before point 0 is 5 and the one after
    // point 6 is 1. Once the loop is off, neither exists and control is set to -1.
    EXPECT_EQ(control, 5);
    EXPECT_TRUE(spline.IsControlForwardAvailable(6, control));
    EXPECT_EQ(control, 1);
    spline.SetLoop(false);
    EXPECT_FALSE(spline.IsControlBackAvailable(0, control));
    EXPECT_EQ(control, -1);
    EXPECT_FALSE(spline.IsControlForwardAvailable(6, control));
}

TEST(BezierSpline, ClosestPoint) {
    const BezierSplineSerializable spline = Straight();
    // On the straight curve, x = 12 of 30 gives 0.4. A position behind the start gives 0, and so
    // does a spline without points.
    EXPECT_NEAR(spline.PositionToClosestSplinePoint({12, 4, 0}, 0.5f), 0.4f, 0.01f);
    EXPECT_NEAR(spline.PositionToClosestSplinePoint({-5, 0, 1}, 0.5f), 0, 0.01f);
    EXPECT_EQ(BezierSplineSerializable().PositionToClosestSplinePoint({1, 1, 1}, 1), 0);
}

TEST(BezierSpline, StoredCopiesRebuildThePoints) {
    BezierSplineSerializable spline = Straight();
    spline.position = {1, 2, 3};
    spline.useSpinCurve = true;
    spline.spinCurveData = std::make_shared<AnimationCurveData>();
    spline.Serialize();
    ASSERT_TRUE(spline.pointsSerialized);
    EXPECT_EQ(spline.pointsSerialized->size(), 4u);
    // Live points and position are wiped so that what Deserialize restores can only come from the
    // stored copy. The spin curve is likewise rebuilt from its data.
    spline.points.clear();
    spline.position = {};
    spline.Deserialize();
    EXPECT_FALSE(spline.pointsSerialized);
    EXPECT_EQ(spline.points.size(), 4u);
    EXPECT_EQ(spline.position, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(spline.spinCurve.Evaluate(0.25f), 0.25f);
}

// Walks a copy of the spline and returns the progress of each visited point. The cap on calls ends
// the loop even if the iterator never reports that it is done.
std::vector<float> Walk(const BezierSplineSerializable& spline, int calls) {
    SplineIterator walker(std::make_shared<BezierSplineSerializable>(spline));
    std::vector<float> visited;
    Vector3 position, direction;
    for (int i = 0; i < calls && walker.Iterate(position, direction); ++i)
        visited.push_back(walker.Progress());
    return visited;
}

TEST(SplineIterator, VisitsTheDensity) {
    BezierSplineSerializable spline = Straight();
    // Density is a number of points. When the end is to be reached, 4 points leave three gaps of
    // 1/3, from 0 to 1; otherwise the step is 1/4 and the walk stops at 0.75, leaving the end to
    // whatever follows.
    const auto reaching = Walk(spline, 10);
    ASSERT_EQ(reaching.size(), 4u);
    EXPECT_NEAR(reaching[1], 1.f / 3, 1e-6);
    EXPECT_NEAR(reaching[3], 1, 1e-6);

    spline.reachCurveEnd[0] = false;
    EXPECT_EQ(Walk(spline, 10), (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));

    SplineIterator done(std::make_shared<BezierSplineSerializable>(spline));
    Vector3 position, direction;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(done.Iterate(position, direction));
    // Once finished, Iterate returns false and sets both outputs to zero, so the last position is
    // gone from them.
    EXPECT_FALSE(done.Iterate(position, direction));
    EXPECT_EQ(position, Vector3(0));
    EXPECT_EQ(direction, Vector3(0));

    // A curve's easing spreads its points: quadratic in, they crowd its start.
    spline.easeType[0]->SetType(holdvane::CustomEaseType::QuadIn);
    EXPECT_EQ(Walk(spline, 10), (std::vector<float>{0, 0.0625f, 0.25f, 0.5625f}));
    // A curve added later copies the easing rather than sharing it.
    spline.SetIndividualDensity(true);
    spline.AddCurve();
    ASSERT_EQ(spline.easeType.size(), 2u);
    EXPECT_NE(spline.easeType[0], spline.easeType[1]);
    EXPECT_EQ(spline.easeType[1]->Type(), holdvane::CustomEaseType::QuadIn);
    spline.SetIndividualDensity(false);

    spline.density[0] = 0;
    EXPECT_TRUE(Walk(spline, 10).empty());
}

TEST(SplineIterator, WalksEachCurveAtItsOwnDensity) {
    BezierSplineSerializable spline = Straight();
    spline.AddCurve();
    spline.SetIndividualDensity(true);
    // Progress runs over the whole spline, so the second of two curves covers 0.5 to 1. A density
    // of 0 skips the first curve, and three points reaching the end fall on 0.5, 0.75 and 1.
    spline.density = {0, 3};
    spline.reachCurveEnd = {true, true};
    const auto visited = Walk(spline, 10);
    ASSERT_EQ(visited.size(), 3u);
    EXPECT_NEAR(visited[0], 0.5f, 1e-6);
    EXPECT_NEAR(visited[1], 0.75f, 1e-6);
    EXPECT_NEAR(visited[2], 1, 1e-6);

    SplineIterator walker(std::make_shared<BezierSplineSerializable>(Straight()));
    Vector3 position, direction;
    ASSERT_TRUE(walker.Iterate(position, direction));
    // The direction output holds Euler angles in degrees, not a unit vector as GetDirection
    // returns.
    EXPECT_NEAR(direction.y, 90, 1e-3); // looking along +x
}

} // namespace
} // namespace Velmoran

namespace Velmoran {
namespace {

class SplineStorageTest : public engine::EngineTest {};

TEST_F(SplineStorageTest, SurvivesJsonThroughItsStoredCopies) {
    holdvane::RegisterGameTypes();
    BezierSplineSerializable spline = Straight();
    spline.AddCurve();
    spline.SetIndividualDensity(true);
    // Different values for the two curves, so an order mixed up or a single value used for both
    // would show.
    spline.reachCurveEnd = {true, false};
    spline.position = {4, 5, 6};
    spline.Serialize();
    const std::string json = Json::SerializeToString(spline);
    const auto read = Json::DeserializeFromString<BezierSplineSerializable>(json);
    ASSERT_TRUE(read) << json;
    EXPECT_EQ(read->points, spline.points);
    EXPECT_EQ(read->position, spline.position);
    EXPECT_EQ(read->reachCurveEnd, spline.reachCurveEnd);
    EXPECT_TRUE(read->IndividualDensity());
    EXPECT_FALSE(read->pointsSerialized);
}

// A spline that has been read holds no stored copy any more; every writer and copier must make one, or a level
// baked from text, or a template copied into the scene, comes out with a spline of no points.
TEST_F(SplineStorageTest, ReadSplinesKeepTheirPointsThroughEveryWriter) {
    holdvane::RegisterGameTypes();
    BezierSplineSerializable made = Straight();
    made.AddCurve();
    made.position = {4, 5, 6};
    made.Serialize();
    const auto read = Json::DeserializeFromString<BezierSplineSerializable>(Json::SerializeToString(made));
    ASSERT_TRUE(read);
    ASSERT_FALSE(read->pointsSerialized);

    // Each route starts from the spline that was read, which has no stored copy, and not from the
    // one that still has it.
    const auto binary = Velmoran::BinarySerializer::Deserialize<std::shared_ptr<BezierSplineSerializable>>(
        Velmoran::BinarySerializer::Serialize(*read));
    const auto json = Json::DeserializeFromString<BezierSplineSerializable>(Json::SerializeToString(*read));
    const auto copied = std::make_shared<BezierSplineSerializable>(engine::DeepCopy(*read));
    // Held in a parameter map, as a level element keeps it.
    std::map<std::string, engine::Boxed> parameters{{"spline", engine::Boxed::Of(read)}};
    const auto boxed = Velmoran::BinarySerializer::Deserialize<std::map<std::string, engine::Boxed>>(
                           Velmoran::BinarySerializer::Serialize(parameters))
                           .at("spline")
                           .ShareAs<BezierSplineSerializable>();
    for (const auto& [writer, spline] :
         {std::pair{"binary", binary}, std::pair{"json", json}, std::pair{"copy", copied}, std::pair{"boxed", boxed}}) {
        // Compared with the spline first made rather than the one read, so a loss at any step
        // along the way shows.
        ASSERT_TRUE(spline) << writer;
        EXPECT_EQ(spline->points, made.points) << writer;
        EXPECT_EQ(spline->position, made.position) << writer;
        EXPECT_EQ(spline->CurveCount(), 2) << writer;
    }
}

} // namespace
} // namespace Velmoran

namespace Velmoran {
namespace {

TEST_F(SplineStorageTest, EditedSplinesMarkTheirObject) {
    SceneObject& owner = SceneObject::Create("Track");
    const auto spline = BezierSceneViewManager::NewSpline(owner.GetTransform());
    EXPECT_EQ(spline->ControlPointCount(), 4);
    // Setting a spline puts a BezierDraw component on the object that owns it, and clearing
    // removes it without a frame having to run. The manager is used through static calls and holds
    // one current spline, so it is cleared here before the test ends.
    BezierSceneViewManager::SetSpline(spline);
    EXPECT_TRUE(BezierSceneViewManager::ShouldDraw());
    EXPECT_TRUE(BezierSceneViewManager::IsSplineInUse(spline.get()));
    EXPECT_TRUE(owner.GetComponent<BezierDraw>());
    BezierSceneViewManager::SetSpline(spline); // one marker only
    EXPECT_EQ(owner.GetComponents<BezierDraw>().size(), 1u);
    BezierSceneViewManager::ClearSpline();
    EXPECT_FALSE(owner.GetComponent<BezierDraw>());
    EXPECT_FALSE(BezierSceneViewManager::ShouldDraw());
    EXPECT_FALSE(BezierSceneViewManager::GetSpline());
}

} // namespace
} // namespace Velmoran
