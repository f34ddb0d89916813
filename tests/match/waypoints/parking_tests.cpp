#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "match/match_test.h"
#include "match/waypoints/finish_elements.h"
#include "match/waypoints/parking_point.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

TEST(ParkingPrecision, ScoresDistanceAndHeadingAsTheFinishesDo) {
    struct Case {
        ParkingPrecisionScore score;
        float distance;
        float angle;
        float expected;
    };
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
    EXPECT_FLOAT_EQ(ParkingPrecisionScore::FlatDistance({0, 0, 0}, {3, 50, 4}), 5);
    EXPECT_NEAR(ParkingPrecisionScore::Angle({0, 0, 1}, {1, 0, 1}), 45, 1e-4f);
    EXPECT_FLOAT_EQ(ParkingPrecisionScore::Angle({0, 0, 0}, {1, 0, 0}), 0);
}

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

    match->VehicleLoaded.Raise();
    trailer.EndGameTriggerEntered.Raise({}, 0);
    EXPECT_EQ(finish.TrailersInEndZone(), 1);
    // Set up again for the next car, as a restart does, it hears each trailer once.
    finish.ResetObjectState();
    match->VehicleLoaded.Raise();
    trailer.EndGameTriggerEntered.Raise({}, 0);
    EXPECT_EQ(finish.TrailersInEndZone(), 1);
}

TEST_F(ParkingFinishTest, MeasuresThePlayersCarAgainstItsPlacementAndKeepsTheShares) {
    const engine::Ref<GameManager> match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
    engine::SceneObject& mark = engine::SceneObject::Create("Mark");
    mark.SetTag("TruckPlacement");
    engine::SceneObject& car = engine::SceneObject::Create("Car");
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

} // namespace
} // namespace holdvane
