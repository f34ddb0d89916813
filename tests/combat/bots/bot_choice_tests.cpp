/*
 * Checks how bots, their cars and their settings are chosen, mostly without a scene: the candidate
 * cars around a window, the lists drawn from a set, the wheels of a car, the number of
 * participants and the yes-or-no chance. Draws take a seeded random source where the function
 * accepts one, and the expectations hold for whatever order it yields. Only the last test starts
 * the engine, since it copies a bot's settings onto a real controller component.
 */
#include "combat/bots/ai_config.h"
#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/ai_spawner.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/device_performance_settings.h"
#include "support/engine_test.h"
#include "vehicle/control/car_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace holdvane {
namespace {

// The expected lists are compared element by element, so the order of the candidates is part of
// the rule, not just which cars are in them.
TEST(CarPossibilitiesTest, WidenRingByRingAroundThePlayersCars) {
    struct Case {
        const char* what;
        int min, max, total, league;
        bool rework;
        std::vector<int> expected;
    };
    // In the first case the list opens with 4 and 5 from inside the window, then steps outwards on
    // both sides: 8 and 2, 1 and 9, 0 and 10. Once the low end has passed 0, only the high end
    // goes on, from 11 to 17, until 15 cars are listed. The league case is the same pattern moved
    // up by 27, and there the high end runs out first, at 39, so the list finishes downwards with
    // 24, 23, 22.
    const Case cases[] = {
        {"a window of 3 to 7 among 40 cars", 3, 7, 40, 0, false, {4, 5, 8, 2, 1, 9, 0, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"league 2 with the rework moves the window to 30..34",
         3,
         7,
         40,
         2,
         true,
         {31, 32, 35, 29, 28, 36, 27, 37, 26, 38, 25, 39, 24, 23, 22}},
        {"without the rework the league changes nothing",
         3,
         7,
         40,
         2,
         false,
         {4, 5, 8, 2, 1, 9, 0, 10, 11, 12, 13, 14, 15, 16, 17}},
        // Fewer cars than the list wants: the widening stops once both ends have left the catalogue.
        {"one car among eight", 0, 0, 8, 0, false, {1, 2, 3, 4, 5, 6, 7}},
        {"a catalogue of one", 0, 0, 1, 0, false, {}},
        {"an empty catalogue", 0, 0, 0, 0, false, {}},
    };
    // The fourth argument is 4 in every case, so the table says nothing about how the length of
    // the list depends on it.
    for (const Case& c : cases)
        EXPECT_EQ(AISpawner::CarPossibilities(c.min, c.max, c.total, 4, c.league, c.rework), c.expected) << c.what;
}

// PrepareCarsList also reorders the set it is given, which is why the test can look at the set
// itself after the draw.
TEST(VehicleSetTest, APreparedListHoldsEachCarOnceAndFillsUpWithDefaults) {
    engine::Random random(7);
    AICarsSet set;
    for (const char* name : {"Buggy", "Van", "MuscleCar"}) {
        AICarID car;
        car.name = name;
        set.cars.push_back(car);
    }
    // Van drops below the other two, which keep their default occurrence, so sorting has to move
    // it from the middle to the end.
    set.cars[1].occurrence = 0.5f;
    const std::vector<AICarID> three = AIVehiclesSetConfig::PrepareCarsList(set, 3, random);
    std::set<std::string> names;
    for (const AICarID& car : three)
        names.insert(car.name);
    // Names are compared as a set because the order of the drawn list depends on the random
    // source.
    EXPECT_EQ(names, (std::set<std::string>{"Buggy", "Van", "MuscleCar"}));
    // The set is put in order of occurrence, highest first, equal ones as they were.
    EXPECT_EQ(set.cars[2].name, "Van");

    for (AICarID& car : set.cars)
        car.occurrence = 0;
    // With every occurrence at 0 no car can be drawn, yet the list still has the requested length:
    // default cars take the empty places.
    const std::vector<AICarID> none = AIVehiclesSetConfig::PrepareCarsList(set, 2, random);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].name, AICarID().name);
}

TEST(VehicleSetTest, TheDevelopersCheckOfTheDrawNamesACarThatAListHoldsTwice) {
    engine::Random random(5);
    AIVehiclesSetConfig config;
    AICarsSet set;
    set.name = "Random";
    for (const char* name : {"Buggy", "Van"}) {
        AICarID car;
        car.name = name;
        set.cars.push_back(car);
    }
    // The config holds a copy of the set from here on, so the cars added later go into carsSets[0]
    // and not into the local set.
    config.carsSets = {set};
    engine::LogRecorder log;
    // Two cars for lists of four: the two default cars that fill each list up are the same car.
    config.DebugSets(random);
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 100u);
    EXPECT_EQ(errors.front(), "Car twice in one list: " + AICarID().name);
    EXPECT_TRUE(log.Contains("Completed Debug"));

    for (const char* name : {"Truck", "MuscleCar"}) {
        AICarID car;
        car.name = name;
        config.carsSets[0].cars.push_back(car);
    }
    // Four different cars now suffice for lists of four, so no default car is needed and no name
    // comes twice. The empty result also relies on the earlier Take having removed the first 100
    // errors from the recorder.
    config.DebugSets(random);
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());

    AIDeathMatchVehicleSet draw = AIVehiclesSetConfig::GetDeathMatchSet(0, random);
    EXPECT_TRUE(draw.cars.empty());
}

// Each list has a single entry, so the outcome doesn't depend on the seed. The first call stores
// its choice in the car, and replacing the list alone doesn't undo it.
TEST(VehicleSetTest, WheelsAreChosenOnceAndAgainAfterBeingCleared) {
    engine::Random random(3);
    AICarID car;
    car.wheels = {{"Offroad", 1}};
    EXPECT_EQ(car.SelectedWheels(random), "Offroad");
    car.wheels = {{"Slick", 1}};
    EXPECT_EQ(car.SelectedWheels(random), "Offroad");
    car.SetSelectedWheels("");
    EXPECT_EQ(car.SelectedWheels(random), "Slick");
}

TEST(VehicleSetTest, DefaultSetsAreNamedByACounter) {
    // The config is const and asked for the same unknown name twice, yet each call returns a new
    // set with a name of its own and four cars.
    const AIVehiclesSetConfig config;
    const AICarsSet first = config.GetSetByName("missing");
    const AICarsSet second = config.GetSetByName("missing");
    EXPECT_NE(first.name, second.name);
    EXPECT_EQ(first.cars.size(), 4u);
}

TEST(AIManagerTest, TheParticipantCountFollowsTheDeviceWithinItsBounds) {
    const AIManagerHandler manager;
    // Strong devices take at least six, others four; nobody more than eight.
    const int base = DeviceInfo::IsStrong ? 6 : 4;
    // The limits reach past both bounds. With a base of 4 they give 4, 5, 7, 8 and 8; with a base
    // of 6 they give 6, 6, 7, 8 and 8.
    for (const int limit : {3, 5, 7, 8, 12}) {
        DevicePerformanceSettings::activeQualitySettings.PlayersMaxCount = limit;
        EXPECT_EQ(manager.MaxPlayers(), std::max(base, std::min(limit, 8))) << limit;
    }
}

TEST(AIManagerTest, AChanceOfNothingNeverHoldsAndAChanceOfOneAlmostAlways) {
    int ones = 0;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(AIManagerHandler::Probability(0));
        ones += AIManagerHandler::Probability(1);
    }
    // Leaves room for at most nine misses in 1000, since a chance of one is not promised to hold
    // each time.
    EXPECT_GT(ones, 990);
}

// CarController is a component, so these tests need a running engine and the game's types
// registered.
class ControllerSettingsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

// A bot's controller takes every setting that it has a field for, the pedal and steering levels too; the speed
// terms of the steering times and the stability strength stay the controller's own.
TEST_F(ControllerSettingsTest, TheBotsSettingsGoOntoItsControllerBarTheFourItKeeps) {
    auto& c = engine::SceneObject::Create("Car").AddComponent<CarController>();
    // These values differ from those the settings carry, such as 0.7 against 5 for veloSteerTime,
    // so a field copied by mistake shows up below. smoothInput starts as false for the opposite
    // reason: it has to be overwritten.
    c.veloSteerTime = 0.7f;
    c.veloSteerReleaseTime = 0.8f;
    c.ESPStrength = 3;
    c.ESPMinVelocity = 40;
    c.smoothInput = false;
    AICarControllerSettings settings;
    settings.brake = 0.25f;
    settings.steering = -0.5f;
    settings.steerAssistanceMinVelo = 7;
    settings.absMinVelocity = 9;
    settings.veloSteerTime = 5;
    settings.espStrength = 6;
    settings.esp = true;
    settings.angle = 12;
    settings.slipDirInput = 0.75f;
    settings.ApplyCarController(c);
    // The pairs hold copies of the controller's values, so the table must be built after
    // ApplyCarController. Entries that the test did not set above, such as throttle 0.1 or force
    // 10, are the defaults of the settings.
    const std::pair<float, float> copied[] = {{c.brake, 0.25f},
                                              {c.throttle, 0.1f},
                                              {c.steering, -0.5f},
                                              {c.maxThrottleInReverse, 0.6f},
                                              {c.steerReleaseTime, 0.35f},
                                              {c.SteerAssistanceMinVelocity, 7},
                                              {c.ABSMinVelocity, 9},
                                              {c.force, 10},
                                              {c.driftFixedSteerMinVelo, 5},
                                              {c.driftHelperFactor, 0.2f},
                                              {c.optimalAngle, 25},
                                              {c.steerCorrectionFactor, 1},
                                              {c.angle, 12},
                                              {c.slipDirInput, 0.75f}};
    for (std::size_t i = 0; i < std::size(copied); ++i)
        EXPECT_FLOAT_EQ(copied[i].first, copied[i].second) << "copied value " << i;
    EXPECT_TRUE(c.ESP);
    EXPECT_TRUE(c.smoothInput);
    // The four that the controller keeps. The ESP switch itself is copied; only its strength and
    // minimum velocity stay.
    EXPECT_FLOAT_EQ(c.veloSteerTime, 0.7f);
    EXPECT_FLOAT_EQ(c.veloSteerReleaseTime, 0.8f);
    EXPECT_FLOAT_EQ(c.ESPStrength, 3);
    EXPECT_FLOAT_EQ(c.ESPMinVelocity, 40);
}

} // namespace
} // namespace holdvane
