/*
 * Follows the voxels a car loses and gets back, from the hit on its body to its health. Workers
 * empty the voxels and enter each as a loss in the CarDamageState registered under the volume's
 * viewID; the main thread then reports the new health fraction. Healing takes losses off again,
 * latest first, and refills their voxels. A car is registered and given its body before the hit,
 * and Settle runs before results are read. Baking stores such states in the preferences and reads
 * them back.
 */
#include "engine/io/preferences.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/object_serializer.h"
#include "game_types.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <thread>
#include <vector>

namespace holdvane {
namespace {

class CarDamageTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        manager = engine::SceneObject::Create("CarDamageManager").AddComponent<CarDamageManager>();
        // With a threshold of 0.4, health is the other 0.6 of the body: 2000 voxels give 1200.
        CarDamageManager::Init(0.4f);
    }

    /// A solid cube body belonging to the car `viewID`.
    Volume& CarBody(int size, int viewID) {
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = size;
        Volume& volume = Volume::Setup(settings, {}, {}, false, false);
        for (const engine::Ref<Chunk>& chunk : volume.Chunks())
            chunk->Initiate();
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                for (int z = 0; z < size; ++z)
                    volume.SetValueClean(x, y, z, 1);
        // This id leads from a voxel lost here to the car's state, so it has to equal the one
        // given to RegisterMultiplayerCar.
        volume.Data()->viewID = viewID;
        return volume;
    }

    /// Until the workers are done, and a frame more or two for the reports that they leave for the main thread.
    void Settle() {
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 5));
        RunFrames(2);
    }

    static int Solid(const Volume& volume) {
        int solid = 0;
        const int size = volume.Config().xSize;
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                for (int z = 0; z < size; ++z)
                    solid += volume.IsEnabled(x, y, z) ? 1 : 0;
        return solid;
    }

    engine::Ref<CarDamageManager> manager;
};

TEST_F(CarDamageTest, HealthIsTheThresholdShareOfTheBodyAndASecondRegistrationIsRefused) {
    struct Case {
        int voxels;
        float multiplier;
        int health;
    };
    // A fully upgraded player car, a tier-3 bot, and a tier-0 bot whose product is not exact in float.
    const Case cases[] = {{2000, 1.f, 1200},
                          {1000, CarDamageManager::BotHealthMultiplier(3), 600},
                          {1000, CarDamageManager::BotHealthMultiplier(0), 510}};
    int id = 1;
    // Health is 0.6 x voxels x multiplier, so tier 3 works out at a multiplier of 1 and tier 0 at
    // 0.85. The last case must give 510, where cutting off an inexact product could give 509.
    for (const Case& c : cases) {
        CarDamageState* state = manager->RegisterMultiplayerCar(id, c.voxels, c.multiplier);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->carMaxHealth, c.health) << c.voxels << " x " << c.multiplier;
        EXPECT_EQ(state->carCurrHealth, c.health);
        ++id;
    }

    engine::LogRecorder log;
    // This loss is still counted after the refused registration, so the second call neither
    // replaced nor reset the first state.
    manager->GetCarByViewID(1)->NewDamageEntry(0, 0);
    EXPECT_EQ(manager->RegisterMultiplayerCar(1, 50, 1), nullptr);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains(testing::HasSubstr("already registered: 1")));
    EXPECT_EQ(manager->GetCarByViewID(1)->carMaxHealth, 1200) << "the first state stays";
    EXPECT_EQ(manager->GetDamageTaken(1), 1);

    EXPECT_EQ(manager->GetCarByViewID(99), nullptr);
    EXPECT_EQ(manager->GetDamageTaken(99), 0);
    manager->UnregisterMultiplayerCar(1);
    EXPECT_EQ(manager->GetCarByViewID(1), nullptr);
}

TEST_F(CarDamageTest, AskedForWhenNoneIsRegisteredItLogsAndFindsNone) {
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(manager->Object()));
    engine::LogRecorder log;
    EXPECT_FALSE(CarDamageManager::Instance());
    // The whole list is compared, so Instance() has to log this one error and no other.
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"FOOOOOT"});
    EXPECT_FALSE(CarDamageManager::Exists());
}

TEST_F(CarDamageTest, LosingMoreThanTheHealthKeepsTheFractionAtZeroAndResetRestoresIt) {
    CarDamageState state(10);
    for (int i = 0; i < 14; ++i)
        state.NewDamageEntry(0, i);
    // Health itself may run below zero, 10 - 14 = -4; only the fraction is held at zero.
    EXPECT_EQ(state.carCurrHealth, -4);
    EXPECT_EQ(state.GetPercentageHealth(), 0.f);
    EXPECT_EQ(state.DamageCount(), 14) << "every lost voxel is kept, not every hit";
    state.ResetDamage();
    EXPECT_FALSE(state.IsDamaged());
    EXPECT_EQ(state.GetPercentageHealth(), 1.f);
    EXPECT_EQ(CarDamageState().GetPercentageHealth(), 0.f) << "no maximum yet: no division by zero";
}

TEST_F(CarDamageTest, AHitOnTheBodyCostsHealthReportsItAndHealingPutsTheLatestVoxelsBack) {
    Volume& body = CarBody(16, 7);
    CarDamageState* state = manager->RegisterMultiplayerCar(7, Solid(body), 1);
    manager->SetCarBody(7, body.Data());
    const int health = state->carMaxHealth;
    std::vector<std::pair<int, float>> changes;
    // Reports arrive on the main thread while Settle runs its frames, so a plain vector can
    // collect them without a lock.
    manager->CarHealthChange.Add(manager.Get(), [&](int id, float fraction) { changes.emplace_back(id, fraction); });

    General::CollapseSphere(3, body, {8, 8, 8}, 3, true, false, VolumeDamageReport::Car, false);
    Settle();
    // The loss is counted from the gaps in the cube, not assumed from the sphere's radius, and
    // health must fall by just that number.
    const int lost = 16 * 16 * 16 - Solid(body);
    ASSERT_GT(lost, 0);
    EXPECT_EQ(state->carCurrHealth, health - lost);
    EXPECT_EQ(manager->GetDamageTaken(7), lost);
    ASSERT_EQ(changes.size(), 1u) << "one report per hit";
    EXPECT_EQ(changes[0].first, 7);
    EXPECT_FLOAT_EQ(changes[0].second, static_cast<float>(health - lost) / static_cast<float>(health));

    // GetNextHealingPosition also writes chunk. With nothing left to heal it gives -1 and a zero
    // vector; go by the -1, since zero is a voxel position too.
    int chunk = 0;
    const engine::Vector3 next = manager->GetNextHealingPosition(*body.Data(), chunk);
    EXPECT_EQ(chunk, state->newDamage.chunkIndex);
    EXPECT_FALSE(body.IsEnabled(static_cast<int>(next.x), static_cast<int>(next.y), static_cast<int>(next.z)))
        << "the spot of the latest loss, which is empty";

    // Part of the loss first: the latest voxel comes back.
    manager->HealCar(7, 5, false, true);
    Settle();
    EXPECT_TRUE(body.IsEnabled(static_cast<int>(next.x), static_cast<int>(next.y), static_cast<int>(next.z)));
    EXPECT_EQ(manager->GetDamageTaken(7), lost - 5);
    // More than is left to heal restores only what was lost, never above the maximum.
    manager->HealCar(7, lost + 50, false, true);
    Settle();
    EXPECT_EQ(Solid(body), 16 * 16 * 16);
    EXPECT_EQ(state->carCurrHealth, health);
    // One report for the hit and one for each of the two heals, however many voxels they moved.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes.back().second, 1.f);

    // Nothing left to heal, an unknown car, or nothing to restore: no report.
    manager->HealCar(7, 10, false, true);
    manager->HealCar(42, 10, false, true);
    manager->HealCar(7, 0, false, true);
    Settle();
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(manager->GetNextHealingPosition(*body.Data(), chunk), engine::Vector3(0));
    EXPECT_EQ(chunk, -1);
}

TEST_F(CarDamageTest, AnAwardedHealCountsForTheHealedCarInPlayAndAnUnawardedOneDoesNot) {
    auto& host = engine::SceneObject::Create("Match");
    GameManager& match = host.AddComponent<GameManager>();
    CollectionsManager& ledger = host.AddComponent<CollectionsManager>();
    ASSERT_TRUE(RunUntil([&] { return match.IsLevelLoaded(); }, 5));
    match.SetState(GameState::Playing);
    Volume& body = CarBody(8, 7);
    manager->RegisterMultiplayerCar(7, Solid(body), 1);
    manager->SetCarBody(7, body.Data());
    General::CollapseSphere(3, body, {4, 4, 4}, 3, true, false, VolumeDamageReport::Car, false);
    Settle();
    // The two heals below ask for 3 + 4 = 7 voxels, so with at least 10 lost neither is cut short.
    ASSERT_GE(8 * 8 * 8 - Solid(body), 10);

    // The last argument decides whether a heal is credited. The uncredited one goes first, while
    // both counts are still zero. Of the credited one, HealingRecieved counts the 4 voxels and
    // HealsCount the single heal.
    manager->HealCar(7, 3, false, false);
    Settle();
    EXPECT_EQ(ledger.GetCarCollectionCount(7, "HealsCount"), 0);
    EXPECT_EQ(ledger.GetCarCollectionCount(7, "HealingRecieved"), 0);
    manager->HealCar(7, 4, false, true);
    Settle();
    EXPECT_EQ(ledger.GetCarCollectionCount(7, "HealingRecieved"), 4);
    EXPECT_EQ(ledger.GetCarCollectionCount(7, "HealsCount"), 1);
}

// A body of several volumes loses voxels on several workers at once while healing pops on another.
TEST(CarDamageStateTest, LossesFromSeveralWorkersAtOnceAreAllKept) {
    constexpr int workers = 4;
    constexpr int lossesEach = 20000;
    // Starting health equals the losses to come, 4 x 20000 = 80000, so what is left at the end is
    // what was healed. With 15000 healed, 65000 entries and a health of 15000 remain.
    CarDamageState state(workers * lossesEach);
    std::vector<std::thread> threads;
    for (int worker = 0; worker < workers; ++worker)
        threads.emplace_back([&state, worker] {
            for (int i = 0; i < lossesEach; ++i)
                state.NewDamageEntry(worker, i);
        });
    int healed = 0;
    threads.emplace_back([&state, &healed] {
        CarDamageInstance entry;
        // PopDamage returns false on an empty list, so healed may end below 20000. Only this
        // thread writes it, and the test reads it after the join.
        for (int i = 0; i < lossesEach; ++i)
            if (state.PopDamage(entry)) {
                state.Heal();
                ++healed;
            }
    });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(state.DamageCount(), workers * lossesEach - healed);
    EXPECT_EQ(state.carCurrHealth.load(), healed);
}

TEST_F(CarDamageTest, BakingCountsEachCarsBodyOnceStoresItAndReadsItBackTheNextTime) {
    engine::Preferences& preferences = engine::Preferences::Shared();
    // Baking is a routine spread over frames, so frames are run until it reports its end, for up
    // to 5 seconds.
    const auto bake = [&](std::vector<std::string> ids) {
        const engine::Routine baking = manager->StartRoutine(manager->BakeInitStates(std::move(ids)));
        ASSERT_TRUE(RunUntil([&] { return baking.IsFinished(); }, 5));
    };
    bake({"Buggy", "NoSuchCar"});
    // A car's place in the id list is its place in CarStates and the number ending its preference
    // key. An id with no template still takes its place, with a health of -1 and nothing stored.
    ASSERT_EQ(manager->CarStates.size(), 2u);
    const int whole = manager->CarStates[0].carMaxHealth;
    EXPECT_GT(whole, 1000) << "the buggy's body voxels";
    EXPECT_EQ(manager->CarStates[1].carMaxHealth, -1) << "no template, no state";
    EXPECT_TRUE(preferences.Has("Prefabs/PerLevel/Vehicles/0"));
    EXPECT_FALSE(preferences.Has("Prefabs/PerLevel/Vehicles/1"));
    EXPECT_EQ(preferences.GetString("StatesBaked"), "TRUE");
    EXPECT_FALSE(engine::Scenes::FindObject("Buggy(Clone)", engine::Inactive::Include)) << "the made car is gone again";

    // A stored state is read back, not made again: here one that lost a voxel since.
    StoredCarDamageState stored = manager->CarStates[0].Stored();
    // The added loss is voxel 5 of chunk 0. Health is lowered to match, because both are read back
    // as stored.
    stored.damageQueue.push_back({0, 5});
    stored.carCurrHealth = whole - 1;
    preferences.SetString("Prefabs/PerLevel/Vehicles/0", *Velmoran::ObjectSerializer::SerializeToString(stored));
    bake({"Buggy"});
    EXPECT_EQ(manager->CarStates[0].DamageCount(), 1);
    EXPECT_EQ(manager->CarStates[0].carCurrHealth, whole - 1);

    // Its losses cleared in a body, straight in its bricks.
    Volume& body = CarBody(8, 3);
    // currentCar picks the state and currentCarVolume the body that ReapplyDamage works on. Bit 0
    // of a brick marks its voxel as present, so clearing it makes Solid count one fewer.
    manager->currentCar = 0;
    manager->currentCarVolume = body;
    ASSERT_TRUE(body.ChunkAt(0)->Data()->BrickUnlocked(5) & 1);
    manager->ReapplyDamage();
    EXPECT_FALSE(body.ChunkAt(0)->Data()->BrickUnlocked(5) & 1);
    EXPECT_EQ(Solid(body), 8 * 8 * 8 - 1);
}

} // namespace
} // namespace holdvane
