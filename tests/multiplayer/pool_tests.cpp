/*
 * Checks object pooling at three levels: a single pool of copies made from a template, a plain
 * free list of networked objects, and spawn managers that share one pool between users of the same
 * template file name. The fixture registers the types and writes small templates, and its Pool
 * helper creates a pool, gives it a count and runs the frame in which it fills. The tests then
 * take copies, recycle them and read the counts, while CountingCopy records how often a copy was
 * set up and reset. Filling, start-up and timeouts happen as frames run, so the place of each
 * RunFrames or RunSeconds call matters.
 */
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/session/session_object.h"
#include "game_types.h"
#include "level/spawn_manager.h"
#include "match/game_manager.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "multiplayer/recycle_after_time.h"
#include "presentation/performance/device_performance_settings.h"
#include "support/engine_test.h"
#include "voxel/objects/debris/pool_container_parameters.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

/// A pooled copy that counts what its pool asks of it.
class CountingCopy : public PoolObject {
public:
    // Neither override calls the base class, so a call from the pool shows up here as a count and
    // nothing else.
    void Init() override { ++inits; }
    void Reset() override { ++resets; }
    int inits = 0;
    int resets = 0;
    static void Describe(engine::TypeBuilder<CountingCopy>& type) { type.Base<PoolObject>(); }
};

// Gives each test freshly registered types and a few templates, and puts the shared debris setting
// back afterwards. Counting works only on copies whose template lists CountingCopy.
class PoolTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // CountingCopy is local to these tests, so RegisterGameTypes does not know it; it has to
        // be added before a template that names it is instantiated.
        engine::TypeRegistry::Add<CountingCopy>();
        WriteContent("Prefabs/Thing.template", R"({"name": "Thing", "components": {"CountingCopy": {}}})");
        // Same file name as the template above but in another folder and without components; the
        // spawn manager test uses the pair to show that the folder does not count.
        WriteContent("Other/Thing.template", R"({"name": "Thing", "components": {}})");
        WriteContent("Prefabs/Plain.template", R"({"name": "Plain", "components": {}})");
    }
    void TearDown() override {
        // The setting is static and outlives the test. The brick test replaces it, so a default
        // object is put back here, before the engine's own teardown.
        DevicePerformanceSettings::debrisActiveSetting = std::make_shared<const DebrisDensityClassParameters>();
        EngineTest::TearDown();
    }

    /// A pool of `count` copies, filled at its start.
    PoolContainer& Pool(const std::string& path, int count) {
        const engine::Ref<PoolContainer> pool = PoolContainer::CreatePool(path, {});
        EXPECT_TRUE(pool);
        // Set between the creation and the first frame: the store fills when the pool starts, so a
        // count given after RunFrames would come too late.
        pool->preWarmCount = count;
        RunFrames(1);
        return *pool;
    }

    // The cast is to a reference, so a copy without CountingCopy throws std::bad_cast here instead
    // of giving a null to check.
    static CountingCopy& Counting(const engine::Ref<IPoolObject>& copy) { return dynamic_cast<CountingCopy&>(*copy); }
};

// The store works as a stack. Ten copies are stored as 0 to 9, so the first one handed out is 9,
// and once recycled it is the next to go out again.
TEST_F(PoolTest, FillsInCreationOrderAndHandsOutTheLastRecycledFirst) {
    PoolContainer& pool = Pool("Prefabs/Thing", 10);
    ASSERT_EQ(pool.Count(), 10);
    for (int i = 0; i < 10; ++i) {
        // GetWithIndex looks a copy up without taking it out: after ten such calls Get still finds
        // copy 9 in the store.
        const engine::Ref<IPoolObject> copy = pool.GetWithIndex(i);
        EXPECT_EQ(copy->ObjectIndex(), i);
        EXPECT_EQ(Counting(copy).inits, 1);
        EXPECT_EQ(Counting(copy).resets, 0) << "filling the store resets nothing";
        EXPECT_EQ(copy->PoolSceneObject().Name(), "Thing") << "no clone suffix";
    }

    const engine::Ref<IPoolObject> first = pool.Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ObjectIndex(), 9);
    EXPECT_FALSE(first->PoolSceneObject().ActiveSelf()) << "the caller activates it";
    first->SetActive(true);

    // The second call finds the copy already stored. It resets the copy again, hence two resets,
    // but does not list it twice: the free count is 10, not 11.
    first->PoolRecycle();
    first->PoolRecycle();
    EXPECT_EQ(pool.FreeCount(), 10) << "recycled twice, stored once";
    EXPECT_EQ(Counting(first).resets, 2);
    EXPECT_FALSE(first->PoolSceneObject().ActiveSelf());
    EXPECT_EQ(pool.Get()->ObjectIndex(), 9);
}

TEST_F(PoolTest, AnEmptyStoreFailsWhenAllowedAndOtherwiseMakesACopy) {
    PoolContainer& pool = Pool("Prefabs/Thing", 1);
    // The second argument allows the request to fail. The one stored copy goes out first, then the
    // same request comes back empty instead of growing the pool.
    ASSERT_TRUE(pool.Get(nullptr, true));
    EXPECT_FALSE(pool.Get(nullptr, true));
    EXPECT_EQ(pool.Count(), 1) << "no copy made";

    int heard = 0;
    // Without that permission the pool grows: the filled copy had index 0, so the new one gets 1.
    // It reaches the caller twice, through the callback and as the result.
    const engine::Ref<IPoolObject> made = pool.Get([&](IPoolObject&) { ++heard; });
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ObjectIndex(), 1);
    EXPECT_EQ(heard, 1);
}

TEST_F(PoolTest, ACopyThatIsNotReadyStaysInTheStoreWhileANewOneIsMade) {
    PoolContainer& pool = Pool("Prefabs/Thing", 1);
    const engine::Ref<IPoolObject> busy = pool.GetWithIndex(0);
    // A copy marked as not ready is passed over but not removed. The pool makes copy 1 for the
    // caller, and copy 0 is handed out as soon as it is ready again.
    busy->SetReadyToUse(false);
    const engine::Ref<IPoolObject> given = pool.Get();
    EXPECT_EQ(given->ObjectIndex(), 1);
    EXPECT_EQ(pool.FreeCount(), 1) << "the busy copy waits";
    busy->SetReadyToUse(true);
    EXPECT_EQ(pool.Get()->ObjectIndex(), 0);
}

TEST_F(PoolTest, RefusesBadRequests) {
    // The empty path is refused silently: the list of errors compared below holds just the message
    // about the wrong type.
    EXPECT_FALSE(PoolContainer::CreatePool("", {}));
    EXPECT_FALSE(PoolContainer::CreatePool("Prefabs/Thing", {}, &engine::TypeOf<engine::Component>()));
    EXPECT_EQ(log.Take(engine::LogLevel::Error),
              std::vector<std::string>{"Invalid IPoolObject-type \"Component\" for prefab \"Prefabs/Thing\""});

    PoolContainer& pool = Pool("Prefabs/Thing", 2);
    // With two copies the valid indices are 0 and 1. The values on either side each give an empty
    // result and one error.
    EXPECT_FALSE(pool.GetWithIndex(-1));
    EXPECT_FALSE(pool.GetWithIndex(2));
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 2u);

    // A template that does not exist still yields a pool, but one that stays empty; Get then fails
    // even though the caller did not allow failing.
    PoolContainer& missing = Pool("Prefabs/Nothing", 3);
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_FALSE(missing.Get());
}

// The free list is read from the front: two destroyed entries are dropped with a warning each, the
// third is handed out and the fourth stays listed.
TEST_F(PoolTest, AFreeListOfNetworkedObjectsSkipsTheDestroyedAndPlacesTheFirstThatIsLeft) {
    NetworkObjectPool pool;
    std::vector<engine::Ref<engine::SessionObject>> objects;
    for (const char* name : {"Gone", "AlsoGone", "Kept", "Next"}) {
        objects.push_back(engine::SceneObject::Create(name).AddComponent<engine::SessionObject>());
        pool.ReturnToPool(objects.back());
    }
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(objects[0]->Object()));
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(objects[1]->Object()));
    engine::Transform& parent = engine::SceneObject::Create("Parent").GetTransform();
    parent.SetPosition({100, 0, 0});
    // Throws away what was logged so far, so that the two warnings counted below come from
    // GetFromPool alone.
    log.Take(engine::LogLevel::Warning);

    const engine::Ref<engine::SessionObject> taken =
        pool.GetFromPool({1, 2, 3}, engine::FromEuler(0, 90, 0), engine::Ref<engine::Transform>(parent));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Object().Name(), "Kept");
    EXPECT_EQ(log.Take(engine::LogLevel::Warning).size(), 2u);
    EXPECT_EQ(taken->GetTransform().Parent().Get(), &parent);
    // The requested position is in world space. With the parent at x = 100, a position taken as
    // local would have put the object at x = 101.
    EXPECT_NEAR(engine::Distance(taken->GetTransform().Position(), {1, 2, 3}), 0, 1e-4f);
    ASSERT_EQ(pool.free.size(), 1u);

    // Clear empties the list at once, but the objects themselves go later, which is why a frame
    // runs before the references are checked.
    pool.Clear();
    EXPECT_TRUE(pool.free.empty());
    EXPECT_TRUE(log.Contains("Destroying pooled object: Next"));
    RunFrames(1);
    EXPECT_FALSE(objects[3]) << "what was listed is destroyed";
    EXPECT_TRUE(taken) << "what was taken is the user's";
    EXPECT_FALSE(pool.GetFromPool({}, engine::Quaternion(1, 0, 0, 0), {}));
}

// The Plain template has no components, so the pool has to add the PoolObject itself and link it
// back to the pool.
TEST_F(PoolTest, ATemplateWithoutAPooledComponentGetsOneAddedToEachCopy) {
    PoolContainer& pool = Pool("Prefabs/Plain", 2);
    const engine::Ref<IPoolObject> copy = pool.Get();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->PoolSceneObject().GetComponent<PoolObject>());
    EXPECT_EQ(copy->GetPoolContainer().Get(), &pool);
}

TEST_F(PoolTest, ACopyRecyclesItselfAfterItsTime) {
    PoolContainer& pool = Pool("Prefabs/Thing", 1);
    const engine::Ref<IPoolObject> copy = pool.Get();
    copy->SetActive(true);
    int told = 0;
    // Due after 0.5 s: at 0.4 s the copy is still out, at 0.6 s it is back in the store and the
    // callback has run once.
    Counting(copy).TimedRecycle(0.5f, [&] { ++told; });
    RunSeconds(0.4f);
    EXPECT_EQ(pool.FreeCount(), 0);
    RunSeconds(0.2f);
    EXPECT_EQ(pool.FreeCount(), 1);
    EXPECT_EQ(told, 1);
}

TEST_F(PoolTest, AnEffectGoesBackASecondAfterEachEnablingAndALooseOneSwitchesOff) {
    WriteContent("Prefabs/Effect.template",
                 R"({"name": "Effect", "components": {"CountingCopy": {}, "RecycleAfterTime": {}}})");
    PoolContainer& pool = Pool("Prefabs/Effect", 1);
    // Two rounds on the same copy show that the time starts afresh at each enabling: still out
    // after 0.9 s, back after 1.1 s.
    for (int round = 0; round < 2; ++round) {
        const engine::Ref<IPoolObject> copy = pool.Get();
        copy->SetActive(true);
        RunSeconds(0.9f);
        EXPECT_EQ(pool.FreeCount(), 0) << round;
        RunSeconds(0.2f);
        EXPECT_EQ(pool.FreeCount(), 1) << round;
    }
    auto& loose = engine::SceneObject::Create("Loose");
    // This object belongs to no pool, so when its 0.5 s are over there is nowhere to return it and
    // it is switched off instead.
    loose.AddComponent<RecycleAfterTime>([](RecycleAfterTime& after) { after.timeout = 0.5f; });
    RunSeconds(0.6f);
    EXPECT_FALSE(loose.ActiveSelf());
}

// The template's 0.3 s must survive instantiation. The copy is back by 0.4 s, when one on the
// default timeout would still be out.
TEST_F(PoolTest, AnEffectTemplateKeepsItsOwnRecycleTimeout) {
    WriteContent("Prefabs/Spark.template",
                 R"({"name": "Spark", "components": {"CountingCopy": {}, "RecycleAfterTime": {"_timeout": 0.3}}})");
    PoolContainer& pool = Pool("Prefabs/Spark", 1);
    pool.Get()->SetActive(true);
    RunSeconds(0.2f);
    EXPECT_EQ(pool.FreeCount(), 0);
    RunSeconds(0.2f);
    EXPECT_EQ(pool.FreeCount(), 1);
}

TEST_F(PoolTest, WholePoolOperationsReachEveryCopy) {
    PoolContainer& pool = Pool("Prefabs/Thing", 3);
    // Copies 2 and 1 go out and 0 stays behind, so RecycleAll meets both kinds. Copy 2 is reset on
    // its return and again by ResetAll, which makes two.
    pool.Get()->SetActive(true);
    pool.Get()->SetActive(true);
    pool.RecycleAll();
    EXPECT_EQ(pool.FreeCount(), 3);
    pool.ResetAll();
    EXPECT_EQ(Counting(pool.GetWithIndex(2)).resets, 2) << "recycled once, then reset";
    pool.DestroyAll();
    EXPECT_EQ(pool.Count(), 0);
    // Failing is allowed here on purpose, since a plain Get could make a new copy after
    // DestroyAll.
    EXPECT_FALSE(pool.Get(nullptr, true));
}

// Adds nothing to PoolTest; it gives the spawn manager tests a suite name of their own.
class SpawnManagerTest : public PoolTest {};

// Managers are found by file name without folder, so both paths lead to "Thing". The second
// request adds a user and raises spawnAmount to 3 + 2 = 5, yet the pool still fills with 3.
TEST_F(SpawnManagerTest, UsersOfOneFileNameShareOnePool) {
    engine::Ref<SpawnManager> first, second;
    ASSERT_TRUE(SpawnManager::GetSpawnManager(first, "Prefabs/Thing", {}, 3));
    ASSERT_TRUE(SpawnManager::GetSpawnManager(second, "Other/Thing", {}, 2));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->ID, "Thing");
    EXPECT_EQ(first->RegisteredUsers(), 2);
    EXPECT_EQ(first->spawnAmount, 5);
    EXPECT_EQ(first->Object().GetTransform().Parent()->Object().Name(), "SpawnManagers");
    RunFrames(1);
    EXPECT_EQ(first->GetPoolContainer()->Count(), 3) << "the pool keeps the count it was made with";

    engine::Ref<SpawnManager> none;
    EXPECT_FALSE(SpawnManager::GetSpawnManager(none, "", {}, 1));
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
    EXPECT_FALSE(SpawnManager::FindSpawnManager("Nothing"));
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
    EXPECT_EQ(SpawnManager::FindSpawnManager("Thing"), first);
}

TEST_F(SpawnManagerTest, HandsOutCopiesByResultOrByCallback) {
    engine::Ref<SpawnManager> manager;
    // A count of 0 leaves the pool empty, so each copy handed out below has to be made on request.
    ASSERT_TRUE(SpawnManager::GetSpawnManager(manager, "Prefabs/Thing", {}, 0));
    RunFrames(1);
    EXPECT_FALSE(manager->GetSpawn(true, {})) << "an empty pool with failing allowed";
    EXPECT_EQ(manager->GetPoolContainer()->Count(), 0);

    int delivered = 0;
    EXPECT_FALSE(manager->GetSpawn([&](IPoolObject&) { ++delivered; })) << "a callback takes the copy";
    EXPECT_EQ(delivered, 1);
    const engine::Ref<engine::SceneObject> copy = manager->GetSpawn();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "Thing");
}

// The three managers cover the flag settings: untouched flags recycle, the destroy flag empties
// the pool, and with both off a copy in use stays in use.
TEST_F(SpawnManagerTest, ALevelResetRecyclesOrDestroysAsEachPoolSays) {
    engine::Ref<SpawnManager> recycling, destroying, keeping;
    SpawnManager::GetSpawnManager(recycling, "Prefabs/Thing", {}, 1);
    SpawnManager::GetSpawnManager(destroying, "Prefabs/Plain", {}, 1);
    destroying->cleanUpOnLevelReset = false;
    destroying->destroyOnLevelReset = true;
    WriteContent("Prefabs/Kept.template", R"({"name": "Kept", "components": {}})");
    SpawnManager::GetSpawnManager(keeping, "Prefabs/Kept", {}, 1);
    keeping->cleanUpOnLevelReset = false;
    RunFrames(1);
    for (const auto& manager : {recycling, destroying, keeping})
        manager->GetSpawn()->SetActive(true);

    SpawnManager::RecycleAllSpawns();
    EXPECT_EQ(recycling->GetPoolContainer()->FreeCount(), 1);
    EXPECT_EQ(destroying->GetPoolContainer()->Count(), 0);
    EXPECT_EQ(keeping->GetPoolContainer()->FreeCount(), 0) << "both flags off: the copy stays out";
}

TEST_F(SpawnManagerTest, PoolsThatNobodyAskedForGoWhenTheLevelHasLoaded) {
    auto& match = engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
    auto& placed = engine::SceneObject::Create("Placed").AddComponent<SpawnManager>();
    placed.templatePath = "Prefabs/Thing";
    auto& fixed = engine::SceneObject::Create("Fixed").AddComponent<SpawnManager>();
    fixed.templatePath = "Prefabs/Plain";
    fixed.staticSpawner = true;
    engine::Ref<SpawnManager> asked;
    SpawnManager::GetSpawnManager(asked, "Prefabs/Kept", {}, 1);
    // GetSpawnManager counted one user, so two removals lead to -1. Such a manager is dropped like
    // one with no users.
    asked->UnregisterUser();
    asked->UnregisterUser();
    EXPECT_EQ(asked->RegisteredUsers(), -1);
    engine::Ref<SpawnManager> placedRef = placed, fixedRef = fixed;
    RunFrames(1);

    // The event decides which managers go, and the frame after it lets them be destroyed. Only the
    // one marked staticSpawner stays registered.
    match.LevelLoaded.Raise();
    RunFrames(1);
    EXPECT_FALSE(placedRef);
    EXPECT_FALSE(asked) << "a negative count goes too";
    EXPECT_TRUE(fixedRef);
    EXPECT_EQ(SpawnManager::RegisteredSpawnManagers().size(), 1u);
}

TEST_F(SpawnManagerTest, BrickPoolsHoldAThousandBricksOnlyWhereDebrisIsMadeAsObjects) {
    WriteContent("Prefabs/Brick.template", R"({"name": "Brick", "components": {"BrickPoolTimedObject": {}}})");
    for (const bool entities : {true, false}) {
        auto debris = std::make_shared<DebrisDensityClassParameters>();
        // With the flag on, the pool keeps the requested 4; with it off, the brick pool is raised
        // to 1000.
        debris->UseECS = entities;
        DevicePerformanceSettings::debrisActiveSetting = debris;
        auto& brick = engine::SceneObject::Create("Brick").AddComponent<SpawnManager>();
        brick.templatePath = "Prefabs/Brick";
        brick.brickPool = true;
        brick.spawnAmount = 4;
        RunFrames(1);
        EXPECT_EQ(SpawnManager::registeredBrickManager.Get(), &brick);
        EXPECT_EQ(brick.GetPoolContainer()->Count(), entities ? 4 : 1000);
        // Destroyed within the round, so that the next round's manager can become the registered
        // brick manager.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(brick.Object()));
    }
}

TEST_F(PoolTest, PooledPropsShareTheirPoolsDataAndComeBackWhole) {
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
        collector.colorsConfig = ColorPalette::Default();
    });
    VoxelCollector::Recollect();
    PoolContainer& pool = Pool("Props/Crate", 3);
    ASSERT_EQ(pool.Count(), 3);
    const auto shared = std::dynamic_pointer_cast<VolumeCachePoolContainerParameters>(pool.PoolParameters);
    ASSERT_TRUE(shared && shared->Data) << "the first copy leaves the data with the pool";

    const engine::Ref<IPoolObject> copy = pool.Get();
    auto& prop = dynamic_cast<VolumeCachePoolObject&>(*copy);
    copy->SetActive(true);
    // Waits up to 10 s until the collector's queue is empty, then runs two more frames, because
    // the volume is asserted to exist only after that.
    ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 10));
    RunFrames(2);
    ASSERT_TRUE(prop.GetVolume());
    Volume& volume = *prop.GetVolume();
    ASSERT_TRUE(volume.IsEnabled(2, 2, 2));
    // Writing 0 removes the voxel. This is the damage that recycling has to undo from the data the
    // pool keeps for its copies.
    volume.SetValue(2, 2, 2, 0);
    RunFrames(2);
    EXPECT_FALSE(volume.IsEnabled(2, 2, 2));

    copy->PoolRecycle();
    RunFrames(2);
    EXPECT_TRUE(volume.IsEnabled(2, 2, 2)) << "reset from the shared data on its way back";
    VoxelCollector::KillRebuilder();
}

} // namespace
} // namespace holdvane
