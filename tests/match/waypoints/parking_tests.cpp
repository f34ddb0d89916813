/*
 * Checks how parking is scored and what the score sets off: first the plain arithmetic of distance
 * and angle, then the finish that measures the player's car and hears its trailers, then the
 * checkpoint on a route. The checkpoint counts down for as long as the car stands near enough to
 * its mark, and starts again when the car moves. Match, route and car are built in code and joined
 * through the game manager, so they have to exist before the finish or checkpoint is asked to
 * measure.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "hud/minimap/translate_position.h"
#include "match/game_manager.h"
#include "match/match_test.h"
#include "match/waypoints/checkpoint.h"
#include "match/waypoints/finish_elements.h"
#include "match/waypoints/parking_point.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "ui/controls/label.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

// The expected values fit one formula: the distance share times (0.5 + 0.5 * angle share). The
// distance share is 1 - distance / widest distance, and the angle share is 1.05 - angle / widest
// angle, held between 0 and 1. So 30 of 30 degrees leaves an angle share of 0.05 and scores 0.5 +
// 0.025 = 0.525.
TEST(ParkingPrecision, ScoresDistanceAndHeadingAsTheFinishesDo) {
    struct Case {
        ParkingPrecisionScore score;
        float distance;
        float angle;
        float expected;
    };
    // The first number is the distance in metres at which nothing is left to score, the second the
    // angle in degrees that the angle share is divided by.
    const ParkingPrecisionScore finish{5, 30, true};
    const ParkingPrecisionScore checkpoint{20, 20, false};
    const ParkingPrecisionScore headedCheckpoint{20, 20, true};
    for (const Case c : {
             Case{finish, 1, 0, 0.8f},            // the angle share is clamped from 1.05
             Case{finish, 0, 30, 0.525f},         // on the mark, at the widest angle: just over a half
             Case{finish, 0, 40, 0.5f},           // past 31.5 degrees only the distance counts, halved
             Case{checkpoint, 6, 0, 0.7f},        // the farthest a car may stand for the default 0.7
             Case{headedCheckpoint, 0, 1, 1.f},   // a degree off still scores whole
             Case{headedCheckpoint, 0, 21, 0.5f}, // 21 degrees off scores only the distance
         })
        EXPECT_NEAR(c.score.Precision(c.distance, c.angle), c.expected, 1e-5f) << c.distance << " m, " << c.angle;
}

TEST(ParkingPrecision, MeasuresFlatDistancesAndAnglesBetweenDirections) {
    // The 50 m of height are dropped, which leaves a 3-4-5 triangle.
    EXPECT_FLOAT_EQ(ParkingPrecisionScore::FlatDistance({0, 0, 0}, {3, 50, 4}), 5);
    EXPECT_NEAR(ParkingPrecisionScore::Angle({0, 0, 1}, {1, 0, 1}), 45, 1e-4f);
    // A zero vector points nowhere, so the answer is a plain 0 rather than the NaN that
    // normalizing it could give.
    EXPECT_FLOAT_EQ(ParkingPrecisionScore::Angle({0, 0, 0}, {1, 0, 0}), 0);
}

// The demand starts at 0.6 and grows by 0.01 a level up to 0.7: level 9 asks for 0.69, while level
// 12 would come to 0.72 and is held at 0.7.
TEST(ParkingPrecision, TheFirstLevelsOfAGroupAskForLess) {
    EXPECT_FLOAT_EQ(PreciseParkingFinish::RequiredPrecisionFor(0), 0.6f);
    EXPECT_FLOAT_EQ(PreciseParkingFinish::RequiredPrecisionFor(5), 0.65f);
    EXPECT_NEAR(PreciseParkingFinish::RequiredPrecisionFor(9), 0.69f, 1e-6f);
    EXPECT_FLOAT_EQ(PreciseParkingFinish::RequiredPrecisionFor(12), 0.7f);
}

class ParkingFinishTest : public MatchTest {};

TEST_F(ParkingFinishTest, HearsTheTrailersOfTheCarThatComesAfterTheLevelIsPlaced) {
    const engine::Ref<GameManager> match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
    auto& finish = engine::SceneObject::Create("Finish").AddComponent<PreciseParkingFinish>();
    auto& trailer = engine::SceneObject::Create("Trailer").AddComponent<Trailer>();
    trailer.EndGameTriggerEntered.Raise({}, 0);
    EXPECT_EQ(finish.TrailersInEndZone(), 0) << "the player's car has not come yet";

    // This event is what makes the finish listen to the trailers, so the same trigger that went
    // unheard above is counted from here on.
    match->VehicleLoaded.Raise();
    trailer.EndGameTriggerEntered.Raise({}, 0);
    EXPECT_EQ(finish.TrailersInEndZone(), 1);
    // Set up again for the next car, as a restart does, it hears each trailer once.
    finish.ResetObjectState();
    match->VehicleLoaded.Raise();
    // The reset has put the count back to 0. A subscription left over from the first car would
    // hear this one event twice and make it 2.
    trailer.EndGameTriggerEntered.Raise({}, 0);
    EXPECT_EQ(finish.TrailersInEndZone(), 1);
}

TEST_F(ParkingFinishTest, MeasuresThePlayersCarAgainstItsPlacementAndKeepsTheShares) {
    const engine::Ref<GameManager> match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
    engine::SceneObject& mark = engine::SceneObject::Create("Mark");
    // The finish is handed no mark, so the tag is what leads it to this one.
    mark.SetTag("TruckPlacement");
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    // 0.6 and 0.8 make one flat metre, since 0.36 + 0.64 = 1; the 3 m of height must not count.
    car.GetTransform().SetPosition({0.6f, 3, 0.8f});
    match->SetVehicle(car.AddComponent<Vehicle>());
    auto& finish = engine::SceneObject::Create("Finish").AddComponent<PreciseParkingFinish>();

    // A metre off the mark, heading its way: the angle's share is held at 1 from 1.05.
    EXPECT_NEAR(finish.CalculatePrecisionMultiplayer(), 0.8f, 1e-5f);
    EXPECT_NEAR(finish.distances[0], 1, 1e-5f) << "measured flat";
    EXPECT_FLOAT_EQ(finish.distances[1], 0) << "no trailer";
    EXPECT_NEAR(finish.distanceMultiplier, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(finish.angleMultiplier, 1);

    car.GetTransform().SetPosition({0, 0, 0});
    car.GetTransform().SetRotation(engine::FromEuler(0, 30, 0));
    EXPECT_NEAR(finish.CalculatePrecisionMultiplayer(), 0.525f, 1e-4f);
    EXPECT_NEAR(finish.alignment, 30, 1e-3f);
    EXPECT_NEAR(finish.angleMultiplier, 0.05f, 1e-4f);
}

/// A route of one checkpoint with a countdown label, and the player's car standing on its mark.
class CheckpointTest : public MatchTest {
protected:
    // The checkpoint is made last because its initializer points at the label object and the mark.
    // The handlers are added before the first frame runs, so no event raised in that frame is
    // missed, and the match starts waiting for the player only after the route has had its frame.
    void SetUp() override {
        MatchTest::SetUp();
        match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
        waypoints = engine::SceneObject::Create("Waypoints").AddComponent<WaypointManager>();
        engine::SceneObject::Create("Group").AddComponent<WaypointGroup>();
        engine::SceneObject& car = engine::SceneObject::Create("Car");
        body = car.AddComponent<engine::Rigidbody>();
        // Nothing holds the car up here, so gravity would set it moving, and a car that moves does
        // not count down.
        body->SetUseGravity(false);
        match->SetVehicle(car.AddComponent<Vehicle>());
        engine::SceneObject& label = engine::SceneObject::Create("Timer");
        templateLabel = engine::SceneObject::Create("Text", &label.GetTransform()).AddComponent<Velmoran::UI::Label>();
        engine::SceneObject& mark = engine::SceneObject::Create("Mark");
        checkpoint = engine::SceneObject::Create("Checkpoint").AddComponent<Checkpoint>([&](Checkpoint& made) {
            made.checkpointTime = 2;
            made.timerObj = &label;
            made.truckPlacement = &mark.GetTransform();
        });
        checkpoint->ShowBusIndicator.Add(&owner, [this](Checkpoint&) { ++shown; });
        checkpoint->HideBusIndicator.Add(&owner, [this](Checkpoint&) { ++hidden; });
        checkpoint->ParkingStarted.Add(&owner, [this](Checkpoint&) { ++parked; });
        checkpoint->WaypointVisited.Add(&owner, [this](Waypoint&) { ++visited; });
        RunFrames(1);
        match->StartWaitingForPlayer();
    }

    engine::Ref<GameManager> match;
    engine::Ref<WaypointManager> waypoints;
    engine::Ref<engine::Rigidbody> body;
    /// What the checkpoint's own label was last given to show.
    std::string Shown() const {
        // The checkpoint shows its text on a label of its own and not on the template, so the
        // first label that is not the template is the one to read. With no such label the answer
        // is an empty string.
        for (const auto& label : engine::Scenes::FindComponents<Velmoran::UI::Label>())
            if (label != templateLabel)
                return label->nonLocalizedText;
        return {};
    }

    engine::Ref<Velmoran::UI::Label> templateLabel;
    engine::Ref<Checkpoint> checkpoint;
    // How often each of the checkpoint's events was raised since the set-up.
    int shown = 0, hidden = 0, parked = 0, visited = 0;
};

TEST_F(CheckpointTest, CountsDownOnTheMatchClockWhileTheCarStandsAndStartsAgainWhenItMoves) {
    ASSERT_EQ(waypoints->ActiveWaypoint().Get(), checkpoint.Get());
    checkpoint->SetEnabled(true);
    checkpoint->VisitWaypoint();
    EXPECT_EQ(parked, 1) << "the active waypoint";
    EXPECT_EQ(Shown(), "STOP!");

    // Creeping below 0.22 m/s counts as standing: the first frame measures the place, the next ones count.
    body->SetVelocity({0, 0, 0.21f});
    RunSeconds(0.6f);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Shown(), "2");
    // About 1.4 of the 2 seconds remain, which the label rounds up to 2. The tolerance leaves room
    // for the first frame, which does not count.
    EXPECT_NEAR(checkpoint->TimeLeft(), 2 - 0.6f, 0.1f);

    body->SetVelocity({0, 0, 0.22f});
    RunFrames(1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Shown(), "STOP!");
    EXPECT_FLOAT_EQ(checkpoint->TimeLeft(), 2) << "a move starts the countdown again";

    body->SetVelocity({0, 0, 0});
    RunSeconds(1.5f);
    // Half a second remains, again rounded up.
    EXPECT_EQ(Shown(), "1");
    EXPECT_EQ(visited, 0);
    EXPECT_EQ(shown, 2);
    // 1.5 and 0.6 s add up to 2.1, just past the 2 s countdown, so the visit falls into this
    // stretch.
    RunSeconds(0.6f);
    EXPECT_EQ(Shown(), "GO!");
    EXPECT_EQ(visited, 1);
    EXPECT_FALSE(checkpoint->Enabled()) << "done";
    log.Take(engine::LogLevel::Error);
}

TEST_F(CheckpointTest, ItsLabelRidesOverItShrinkingWithDistanceFarInFrontOfTheHudCamera) {
    engine::Ref<TranslatePosition> tracker;
    // Only the template and the checkpoint's own label are expected, so passing over the template
    // finds the tracker.
    for (const auto& label : engine::Scenes::FindComponents<Velmoran::UI::Label>())
        if (label != templateLabel)
            tracker = label->GetComponent<TranslatePosition>();
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker->worldTarget.Get(), &checkpoint->GetTransform());
    EXPECT_TRUE(tracker->scaleWithDistance);
    EXPECT_FLOAT_EQ(tracker->guiCamDepthOffset, 32);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CheckpointTest, ACarTooFarFromTheMarkNeverStartsTheCountdown) {
    checkpoint->SetEnabled(true);
    // The square root of 16 + 20.25 is 6.02, and 1 - 6.02 / 20 = 0.699.
    match->Vehicle()->GetTransform().SetPosition({4, 0, 4.5f}); // 6.02 m off: just under the 0.7 asked
    RunSeconds(1);
    EXPECT_EQ(shown, 0);
    EXPECT_LT(checkpoint->ParkingPrecision(), checkpoint->RequiredPrecision());
    match->Vehicle()->GetTransform().SetPosition({3.6f, 0, 4.5f}); // 5.76 m
    // At 5.76 m the score is 0.712, so the countdown starts, but one second of its two is not
    // enough for a visit.
    RunSeconds(1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(visited, 0);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CheckpointTest, TheFirstCarColliderInVisitsAndTheZoneEmptiesWhenTheLastIsOut) {
    const auto collider = [](const char* name, const char* layer) -> engine::Collider& {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        object.SetLayer(engine::Layers::Index(layer));
        return object.AddComponent<engine::BoxCollider>();
    };
    // This local hides the fixture's member of the same name: within this test it is a collider,
    // not the car's rigidbody.
    engine::Collider& body = collider("Body", "FakeCarCollider");
    engine::Collider& trailer = collider("Trailer", "FakeCarCollider");
    engine::Collider& other = collider("Rock", "Default");
    // Calling the trigger handlers directly through the component type needs no physics step and
    // no overlapping shapes.
    engine::Component& gate = *checkpoint;
    // Switched off first, so that finding it enabled later shows that an entry was accepted.
    checkpoint->SetEnabled(false);

    gate.OnTriggerEnter(other);
    EXPECT_FALSE(checkpoint->Enabled()) << "not a car";
    gate.OnTriggerEnter(body);
    gate.OnTriggerEnter(trailer);
    EXPECT_TRUE(checkpoint->Enabled());
    EXPECT_EQ(parked, 1) << "one visit for the car and its trailer";
    EXPECT_TRUE(checkpoint->IsInFinishZone());
    // Two car colliders are inside, so the first exit leaves one and the zone stays occupied. The
    // rock's entry was not counted, and its exit must not be taken for the trailer's.
    gate.OnTriggerExit(body);
    EXPECT_TRUE(checkpoint->IsInFinishZone());
    gate.OnTriggerExit(other);
    gate.OnTriggerExit(trailer);
    EXPECT_FALSE(checkpoint->IsInFinishZone());
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
