/*
 * Exercises car models split into chunks at two levels: whole divided models inside the launched
 * game, and the growth of single chunks fed by hand. The fixture launches the game, waits for the
 * menu and instantiates the divided model of the first obtainable car, so its tests share one data
 * entry and one controller. Flags in the entry say which chunks are held; the controller shows
 * those, Disperse moves the others away and Collect flies them home over simulated time. The chunk
 * tests need no game and build their own divider.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "foundation/util/smart_bool_array.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/widgets/voxel_model_divider.h"
#include "garage/widgets/voxel_model_divider_controller.h"
#include "progression/loot/car_chunk_handler.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

namespace holdvane {
namespace {

using engine::Vector3;

/// The shipped game at its menu, with the divided model of a car not owned yet.
class DividedCarTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGame();
        // A fatal assertion in SetUp keeps GoogleTest from running the test body, so the tests use
        // entry and controller without checking them again.
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        ASSERT_FALSE(CarChunkHandler::ObtainableCars().empty());
        entry = VoxelModelDividerData::Instance()->GetCar(CarChunkHandler::ObtainableCars().front());
        ASSERT_TRUE(entry && entry->obtainedChunks);
        const engine::Ref<engine::SceneObject> model = entry->GetInstance(true);
        ASSERT_TRUE(model);
        controller = model->GetComponent<VoxelModelDividerController>().Get();
        ASSERT_TRUE(controller);
        // Takes out the errors logged during launch, so they don't mix with those a test causes.
        log.Take(engine::LogLevel::Error);
    }
    bool Shown(std::size_t chunk) const { return controller->objects[chunk].gameObject->ActiveSelf(); }
    Vector3 At(std::size_t chunk) const { return controller->objects[chunk].gameObject->GetTransform().Position(); }

    std::shared_ptr<VoxelModelDividerDataEntry> entry;
    // Not owned: it points into the instance that GetInstance made. A test that calls
    // ClearInstance on this car must not use it afterwards.
    VoxelModelDividerController* controller = nullptr;
};

TEST_F(DividedCarTest, EveryChunkedCarIsBakedIntoItsChunksEachAModelOfItsOwn) {
    for (const auto& car : VoxelModelDividerData::Instance()->carsData) {
        const engine::Ref<engine::SceneObject> model = car->GetInstance(true);
        ASSERT_TRUE(model) << car->ID;
        const auto divided = model->GetComponent<VoxelModelDividerController>();
        ASSERT_TRUE(divided) << car->ID;
        EXPECT_EQ(divided->ID, car->ID);
        ASSERT_EQ(static_cast<int>(divided->objects.size()), car->chunksCount) << car->ID;
        for (const VoxelModelChunk& chunk : divided->objects) {
            ASSERT_TRUE(chunk.gameObject) << car->ID;
            EXPECT_GT(chunk.size, 0) << car->ID;
            // Checked on a fresh instance, before ActivateObjects has run: chunks start out
            // inactive.
            EXPECT_FALSE(chunk.gameObject->ActiveSelf()) << "a chunk shows once it is held";
            EXPECT_EQ(chunk.gameObject->GetTransform().ChildCount(), 1) << car->ID;
        }
        car->ClearInstance();
    }
}

TEST_F(DividedCarTest, OnlyHeldChunksShowAndCompletingFliesInOnlyTheMissingOnesToTheirHome) {
    // Chunks 0 to 3 are indexed below without a bounds check.
    ASSERT_GE(controller->objects.size(), 4u);
    entry->obtainedChunks->SetValue(0, true);
    entry->obtainedChunks->SetValue(2, true);
    // Chunk 1 is both missing and marked hidden, which sets it apart from chunk 3, missing but
    // free to appear later.
    controller->objects[1].hide = true;
    controller->ActivateObjects(true);
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(3));
    EXPECT_EQ(controller->ObtainedText(), fmt::format("2/{}", controller->objects.size()));

    // Both positions are read before Disperse, the only moment when chunk 3 is known to be at
    // home.
    const Vector3 held = At(0), home = At(3);
    controller->Disperse(true);
    EXPECT_EQ(At(0), held) << "a held chunk stays in place";
    const float rise = At(3).y - home.y;
    EXPECT_GE(rise, 8);
    EXPECT_LE(rise, 48);
    controller->Collect(true);
    // Only the two held chunks stay out. The hidden chunk 1 still counts as a flight: with 10
    // chunks, 8 flights run, though chunk 1 stays invisible throughout.
    EXPECT_EQ(controller->FlightsRunning(), static_cast<int>(controller->objects.size()) - 2);
    EXPECT_FALSE(Shown(1)) << "a hidden chunk never shows";
    EXPECT_TRUE(Shown(3));
    // The entry counts nothing as missing as soon as Collect returns, while the flights are still
    // running.
    EXPECT_EQ(entry->MissingChunksCount(), 0);
    // Home moves during the flight: the chunk still lands on it.
    engine::Transform& root = controller->GetTransform();
    RunSeconds(1);
    root.SetPosition(root.Position() + Vector3(1, 0, 0));
    root.SetRotation(engine::FromEuler(Vector3(0, 40, 0)));
    RunSeconds(1.2f);
    EXPECT_EQ(controller->FlightsRunning(), 0);
    // Home is the root's own position, so a landed chunk has no offset from it even after the root
    // moved and turned.
    EXPECT_LT(engine::Length(At(3) - root.Position()), 1e-4f);
    EXPECT_EQ(controller->objects[3].gameObject->GetTransform().Parent().Get(), &root);
}

TEST_F(DividedCarTest, TheChunksFlyHomeEvenWhenTheSharedSchedulerStandsOnACarPutAway) {
    // The garage puts the car shown before away, and with it any scheduler on it that the game's routines share.
    engine::SceneObject& away = engine::SceneObject::Create("Car put away");
    Velmoran::TimingUpdate& scheduler = away.AddComponent<Velmoran::TimingUpdate>();
    Velmoran::TimingUpdate::SetInstance(scheduler);
    // The scheduler becomes the shared instance first and is switched off second, so a flight that
    // depended on it would stand still.
    away.SetActive(false);

    controller->Disperse(true);
    controller->Collect(true);
    // Without this check, a Collect that started nothing would also end with no flights running.
    ASSERT_GT(controller->FlightsRunning(), 0);
    RunSeconds(2.5f);
    EXPECT_EQ(controller->FlightsRunning(), 0);
    for (const VoxelModelChunk& chunk : controller->objects)
        EXPECT_LT(engine::Length(chunk.gameObject->GetTransform().Position() - controller->GetTransform().Position()),
                  1e-4f);
}

TEST_F(DividedCarTest, ACarWhoseLastChunkCameInShowsWholeAtOnceWithNothingLeftToFly) {
    const engine::Ref<GarageVehicle> car = GarageVehiclesList::Instance()->LoadVehicle(entry->ID);
    ASSERT_TRUE(car);
    car->Object().SetActive(true);
    for (int chunk = 0; chunk < entry->chunksCount; ++chunk)
        entry->obtainedChunks->SetValue(chunk, true);
    car->AnimatedRefreshVisual();
    // Three frames leave no time for a flight, so carObject can be empty here only if nothing was
    // waited for.
    RunFrames(3);
    EXPECT_FALSE(entry->carObject) << "the divided model gives way to the car's own";
}

TEST(DividerChunkTest, AChunkDrawsItsNextVoxelFromTheBestHalfOfItsCandidates) {
    using engine::Vector3Int;
    const auto taken = [](std::vector<float> scores) {
        std::set<int> seen;
        // Two hundred seeds make it all but certain that each candidate within reach of the draw
        // turns up at least once.
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            VoxelModelDivider divider(seed);
            DividerChunk chunk(divider, {0, 0, 0});
            for (std::size_t i = 0; i < scores.size(); ++i) {
                const Vector3Int at(static_cast<int>(i) + 1, 5, 5);
                // The list, the score map and the sum in range have to agree, since the draw works
                // on all three. Scores are passed best first, the order the chunk itself keeps.
                chunk.possibilities.push_back(at);
                chunk.possibilitiesScore[at] = scores[i];
                chunk.range += scores[i];
            }
            EXPECT_TRUE(chunk.ExpandChunk());
            // Candidate i was placed at x = i + 1, so taking 1 off gives its index back.
            seen.insert(chunk.positions.back().x - 1);
        }
        return seen;
    };
    // The draw reaches half the candidates' sum at most: with 8, 1, 1 the best is taken whatever the draw.
    EXPECT_EQ(taken({8, 1, 1}), (std::set<int>{0}));
    // The sum is 8 and half of it 4, which the first two candidates cover with 2 + 2; indices 2
    // and 3 are out of reach.
    EXPECT_EQ(taken({2, 2, 2, 2}), (std::set<int>{0, 1}));

    VoxelModelDivider divider;
    DividerChunk lone(divider, {0, 0, 0});
    EXPECT_FALSE(lone.ExpandChunk()) << "no candidate, no growth";
}

TEST(DividerChunkTest, ANewVoxelOffersItsFreeNeighboursWithinReachScoredByTheCubeOfWhatIsLeft) {
    using engine::Vector3Int;
    VoxelModelDivider divider;
    divider.multiplierRange = 3;
    for (int x = -3; x <= 3; ++x)
        divider.openList.insert({x, 0, 0});
    // The start voxel is no longer free once the chunk stands on it.
    divider.openList.erase({0, 0, 0});
    DividerChunk chunk(divider, {0, 0, 0});
    EXPECT_EQ(chunk.possibilities, (std::vector<Vector3Int>{{-1, 0, 0}, {1, 0, 0}}));
    // Reach 3 less distance 1 leaves 2, and 2 cubed is 8. Distance 2 would give 1, distance 3
    // gives 0.
    EXPECT_FLOAT_EQ(chunk.possibilitiesScore.at({1, 0, 0}), 8);
    chunk.AddPosition({2, 0, 0});
    // (3, 0, 0) lies at the reach's very end, scores 0 and is left out; the best stay first.
    EXPECT_EQ(chunk.possibilities, (std::vector<Vector3Int>{{-1, 0, 0}, {1, 0, 0}}));
    chunk.RemoveFromPossibilities({1, 0, 0});
    // Two candidates of 8 made 16; removing one must also take its score off the sum, or later
    // draws would overshoot the list.
    EXPECT_FLOAT_EQ(chunk.range, 8);
    // The box spans voxel positions 0 to 2 on x, without half a voxel of margin, hence the zero
    // extents on y and z.
    const engine::Bounds box = chunk.CalculateBounds();
    EXPECT_EQ(box.center, Vector3(1, 0, 0));
    EXPECT_EQ(box.extents, Vector3(1, 0, 0));
}

} // namespace
} // namespace holdvane
