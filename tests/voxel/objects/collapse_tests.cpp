/*
 * Checks what happens to voxels that lose their support: they leave the map and fall as separate
 * volumes taken from a pool. A test builds shapes from collapsable voxels, lets the work settle,
 * cuts some voxels away, settles again and then counts what is left in the map and what the pieces
 * hold. Cuts are made through the normal voxel write, and the results appear after several frames
 * because the search runs as queued work. Other tests drive the pool directly, or follow the loss
 * through to the damage count of a car.
 */
#include "engine/physics/rigidbody.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/manager/voxel_mods.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

namespace holdvane {
namespace {

constexpr std::uint8_t collapsable = 17; // solid and collapsable under the default configuration

/// A map 32 x 64 x 16 in chunks 16 x 32 x 16 (2 x 2 x 1), every voxel meant by the default configuration.
class CollapseTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
    }

    // Every chunk gets its own VoxelManager, and all of them share one configuration and the same
    // collapse data. With null data a test that needs a pool adds the VolumeManager itself; with
    // allCollapse set, the map has one without that.
    Volume& Map(std::shared_ptr<CollapseData> collapse) {
        VolumeConfig settings;
        settings.xSize = 32, settings.ySize = 64, settings.zSize = 16;
        settings.chunkSizeX = 16, settings.chunkSizeY = 32, settings.chunkSizeZ = 16;
        settings.isMap = true;
        Volume& volume = Volume::Setup(settings, {}, {}, false, false);
        volume.Object().SetName("Tower");
        const auto config = engine::Resources::Load<VoxelManagerConfig>("VoxelManagerData/DefaultSettings");
        // The chunk is initiated before its manager is added, and configuration and collapse data
        // are handed over in the callback of AddComponent.
        for (const engine::Ref<Chunk>& chunk : volume.Chunks()) {
            chunk->Initiate();
            chunk->Object().AddComponent<VoxelManager>([&](VoxelManager& manager) {
                manager.config = config;
                manager.collapseData = collapse;
            });
        }
        return volume;
    }

    // Builds a tower of width x width voxels from y 0 up to height - 1. It stands on the bottom
    // layer, which is what holds it.
    static void Column(Volume& volume, int x, int z, int height, int width = 1) {
        for (int dx = 0; dx < width; ++dx)
            for (int dz = 0; dz < width; ++dz)
                for (int y = 0; y < height; ++y)
                    volume.SetValueClean(x + dx, y, z + dz, collapsable);
    }

    // Takes out one horizontal layer with SetValue, where Column builds with SetValueClean. This
    // write is what the tests rely on to start a collapse.
    static void Cut(Volume& volume, int x, int y, int z, int width = 1) {
        for (int dx = 0; dx < width; ++dx)
            for (int dz = 0; dz < width; ++dz)
                volume.SetValue(x + dx, y, z + dz, 0);
    }

    // The queue can be empty before the work has been queued, so a few frames pass before the wait
    // for zero, and a few more afterwards let the results reach the scene. A failed ASSERT here
    // leaves just this helper; the calling test runs on.
    void Settle() {
        RunFrames(5);
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 10));
        RunFrames(3);
    }

    // Finds pieces by name: the map is called Tower and a piece adds _Collapsed. Inactive volumes
    // are included, so pieces waiting in the pool are in the list too, and callers that want
    // fallen ones must test ActiveSelf.
    static std::vector<engine::Ref<Volume>> Pieces() {
        std::vector<engine::Ref<Volume>> pieces;
        for (const engine::Ref<Volume>& volume : engine::Scenes::FindComponents<Volume>(engine::Inactive::Include))
            if (volume->Object().Name() == "Tower_Collapsed")
                pieces.push_back(volume);
        return pieces;
    }

    static int Solid(const Volume& volume) {
        int solid = 0;
        const VolumeConfig& c = volume.Config();
        for (int x = 0; x < c.xSize; ++x)
            for (int y = 0; y < c.ySize; ++y)
                for (int z = 0; z < c.zSize; ++z)
                    solid += volume.IsEnabled(x, y, z) ? 1 : 0;
        return solid;
    }
};

TEST_F(CollapseTest, ACutTowerFallsAsOnePiecePerChunkThatIsReleasedWhenTheHoleShows) {
    Volume& map = Map(nullptr);
    map.Object().AddComponent<VolumeManager>([](VolumeManager& manager) { manager.RecycleAmount = 4; });
    Column(map, 2, 2, 40, 2); // 2 x 2, up across the chunk border at y 32
    Settle();
    // The cut at y 1 leaves the foot at y 0 and frees y 2 to 39, which is 38 layers of 4 voxels.
    // The chunk border at y 32 splits them into 30 layers (120 voxels) and 8 layers (32 voxels).
    Cut(map, 2, 1, 2, 2);
    Settle();

    EXPECT_EQ(Solid(map), 4) << "only the foot below the cut stays";
    std::vector<int> masses;
    int voxels = 0;
    for (const engine::Ref<Volume>& piece : Pieces()) {
        if (!piece->Object().ActiveSelf())
            continue;
        const int solid = Solid(*piece);
        voxels += solid;
        const engine::Ref<engine::Rigidbody> body = piece->GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(body);
        // The mass is a tenth of the voxel count in whole numbers and at least 1: 120 gives 12,
        // and 32 gives 3.
        EXPECT_FLOAT_EQ(body->Mass(), static_cast<float>(std::max(1, solid / 10)));
        EXPECT_FALSE(body->IsKinematic()) << "released once the source mesh showed the hole";
        EXPECT_TRUE(body->DetectCollisions());
        masses.push_back(static_cast<int>(body->Mass()));
    }
    EXPECT_EQ(voxels, 2 * 2 * 38);
    // Pieces come in no promised order, so the masses are sorted before they are compared.
    std::sort(masses.begin(), masses.end());
    EXPECT_EQ(masses, (std::vector<int>{3, 12})) << "32 voxels above the border, 120 below";
    EXPECT_FALSE(map.GetVolumeManager()->Run()->Get()) << "the run has ended";
}

TEST_F(CollapseTest, SmallGroupsVanishAndAStandingTowerStays) {
    Volume& map = Map(nullptr);
    Column(map, 2, 2, 3, 2);  // after the cut a floating layer of 4 voxels
    Column(map, 8, 8, 12, 1); // stands on the bottom layer, cut only at its top
    Settle();
    Cut(map, 2, 1, 2, 2);
    Cut(map, 8, 11, 8);
    Settle();

    // Of the first column the foot of 4 stays and the floating layer of 4 is gone from the map.
    // The second keeps 11 of its 12 voxels, since the cut took its top and nothing above was left
    // to fall.
    EXPECT_EQ(Solid(map), 4 + 11);
    for (const engine::Ref<Volume>& piece : Pieces())
        EXPECT_FALSE(piece->Object().ActiveSelf()) << "4 voxels are not worth a piece";
}

TEST_F(CollapseTest, PastTheRecycleAmountTheOldestPieceIsReused) {
    auto collapse = std::make_shared<CollapseData>();
    collapse->allCollapse = true; // recycles with RecycleAmount 5
    Volume& map = Map(collapse);
    // The towers stand two apart on x, so they do not touch and each falls as its own group. All
    // six lie in the first chunk.
    for (int i = 0; i < 6; ++i)
        Column(map, 1 + 2 * i, 1 + i, 12);
    Settle();
    const engine::Ref<VolumeManager> manager = map.GetVolumeManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->RecycleAmount, 5);
    EXPECT_EQ(manager->FreeCount(), 5) << "prewarmed";

    // Six towers of different heights fall in one run, largest first.
    for (int i = 0; i < 6; ++i)
        Cut(map, 1 + 2 * i, 1 + i, 1 + i);
    Settle();
    EXPECT_EQ(manager->InstanceCount(), 5);
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 5u);
    int live = 0;
    for (const engine::Ref<Volume>& piece : pieces)
        live += piece->Object().ActiveSelf() ? 1 : 0;
    EXPECT_EQ(live, 5);
    // The first piece took the largest tower (10 voxels) and was then reset for the smallest (5).
    std::vector<int> sizes;
    for (const engine::Ref<Volume>& piece : pieces)
        sizes.push_back(Solid(*piece));
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{5, 6, 7, 8, 9}));

    // All five pieces are in use at this point, so a free count of 5 means that every one was
    // taken back.
    manager->RecoverAndResetAll();
    EXPECT_EQ(manager->FreeCount(), 5);
}

TEST_F(CollapseTest, ABlockAcrossFourChunksFallsWholeOnceEveryReachedChunkHasBeenSearched) {
    // Warned all round, the first chunk passes the search east and up at once; the corner chunk is reached from
    // both, so the run must wait for it and must not drop any group twice.
    auto collapse = std::make_shared<CollapseData>();
    collapse->allCollapse = true;
    collapse->warnAll = true;
    Volume& map = Map(collapse);
    // The block spans x 12 to 19 and y 28 to 35, across the borders at x 16 and y 32, so each of
    // the four chunks holds 4 x 4 x 4 voxels. It does not reach the bottom layer, and cutting one
    // corner voxel leaves 255 to fall.
    for (int x = 12; x < 20; ++x)
        for (int y = 28; y < 36; ++y)
            for (int z = 4; z < 8; ++z)
                map.SetValueClean(x, y, z, collapsable);
    Settle();
    Cut(map, 12, 28, 4);
    Settle();

    EXPECT_EQ(Solid(map), 0) << "nothing holds the block";
    int live = 0, voxels = 0;
    for (const engine::Ref<Volume>& piece : Pieces())
        if (piece->Object().ActiveSelf()) {
            ++live;
            voxels += Solid(*piece);
        }
    EXPECT_EQ(live, 4) << "one piece per chunk";
    EXPECT_EQ(voxels, 8 * 8 * 4 - 1);
}

TEST_F(CollapseTest, ATowerCutWhileAnotherFallsFallsToo) {
    // Two towers in chunks side by side, the second cut a few frames after the first, while the run that the first
    // started still searches or has searched; on another device the same two cuts come at other moments.
    for (const int framesBetween : {0, 1, 3}) {
        SCOPED_TRACE(framesBetween);
        Volume& map = Map(nullptr);
        map.Object().AddComponent<VolumeManager>([](VolumeManager& manager) { manager.RecycleAmount = 4; });
        Column(map, 2, 2, 20, 2);
        Column(map, 20, 2, 20, 2);
        Settle();
        Cut(map, 2, 1, 2, 2);
        RunFrames(framesBetween);
        Cut(map, 20, 1, 2, 2);
        Settle();
        // A second wait leaves room for a further run after the first has ended.
        Settle();

        EXPECT_EQ(Solid(map), 8) << "both towers fall, their feet stay";
        EXPECT_FALSE(map.GetVolumeManager()->Run()->Get());
        // The map and its pieces go before the next round, because Pieces searches all scenes by
        // name and would otherwise return leftovers. It returns its own list, so destroying
        // volumes inside the loop does not disturb the iteration.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(map.Object()));
        for (const engine::Ref<Volume>& piece : Pieces())
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(piece->Object()));
        RunFrames(2);
    }
}

TEST_F(CollapseTest, AQueuedStoreSetsItsPieceAsideInTheQueueItWasGiven) {
    Volume& map = Map(nullptr);
    VolumeManager& pool = map.Object().AddComponent<VolumeManager>();
    const engine::Ref<Volume> piece = pool.GetDynamicVolume(true);
    piece->Object().SetActive(true);
    StoreVolumeOperation store;
    // The operation is given the volume's data, not the volume, and has to find the piece from it.
    store.SetVolume(piece->Data());
    store.Perform();
    EXPECT_FALSE(piece->Object().ActiveSelf());
    ASSERT_EQ(store.stack->size(), 1u);
    EXPECT_EQ(store.stack->front(), piece);

    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(piece->Object()));
    // The one entry is still the one from the first call; the second call adds nothing.
    store.Perform();
    EXPECT_EQ(store.stack->size(), 1u) << "a destroyed volume is not queued";
}

TEST_F(CollapseTest, ThePoolPrewarmsWhatIsMissingAndTakesEveryPieceBackWhenALevelHasLoaded) {
    Volume& map = Map(nullptr);
    GameManager& match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
    VolumeManager& pool = map.Object().AddComponent<VolumeManager>([](VolumeManager& m) { m.PrewarmCount = 2; });
    // The pool fills up to PrewarmCount once a frame has run.
    RunFrames(1);
    EXPECT_EQ(pool.FreeCount(), 2);
    // The argument is the number wanted in the pool, not the number to add: with 2 free, 3 are
    // made.
    pool.PrewarmVolumes(5);
    EXPECT_EQ(pool.FreeCount(), 5) << "3 more";

    // Without recycling new pieces come without limit.
    pool.RecycleCollapseVolumes = false;
    std::vector<engine::Ref<Volume>> taken;
    // Seven requests use up the 5 free pieces and make 2 new ones.
    for (int i = 0; i < 7; ++i) {
        taken.push_back(pool.GetDynamicVolume(true));
        taken.back()->Object().SetActive(true);
    }
    EXPECT_EQ(pool.InstanceCount(), 7);
    EXPECT_EQ(pool.FreeCount(), 0);

    pool.StoreDynamicVolume(taken[0], false);
    pool.StoreDynamicVolume(taken[0], true);
    EXPECT_EQ(pool.FreeCount(), 1) << "stored twice, handed out once";
    pool.StoreDynamicVolume({}, false);
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"Tried to store a NULL volume"});

    // One piece is destroyed, one is already back in the pool and five are still out. After the
    // level has loaded the six living pieces are free, and the one stored before is not counted
    // twice.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(taken[6]->Object()));
    match.NotifyLevelLoaded();
    EXPECT_EQ(pool.InstanceCount(), 6) << "the destroyed piece leaves the list";
    EXPECT_EQ(pool.FreeCount(), 6);
    for (const engine::Ref<Volume>& piece : taken) {
        // The reference to the destroyed piece tests false and is skipped.
        if (piece) {
            EXPECT_FALSE(piece->Object().ActiveSelf());
        }
    }
}

TEST_F(CollapseTest, APartCutLooseFromACarBodyFallsAndEachOfItsVoxelsIsOneReportedLossOfThatCar) {
    const engine::Ref<CarDamageManager> damage =
        engine::SceneObject::Create("CarDamageManager").AddComponent<CarDamageManager>();
    CarDamageManager::Init(0.4f);
    Volume& body = Map(nullptr);
    body.Object().AddComponent<VolumeManager>([](VolumeManager& manager) { manager.RecycleAmount = 4; });
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    car.AddComponent<CarVoxelCollision>([&](CarVoxelCollision& collision) {
        // The same id 7 goes on the collision component and on the body's voxel data, which ties
        // lost voxels to this car.
        collision.viewID = 7;
        collision.carBody = engine::Ref<Volume>(&body);
    });
    body.GetTransform().SetParent(engine::Ref<engine::Transform>(&car.GetTransform()));
    body.Data()->viewID = 7;
    Column(body, 2, 2, 40, 2);
    Settle();
    ASSERT_TRUE(damage->ShareCarByViewID(7)) << "the car registers its body as it starts";
    std::vector<int> reports;
    // The listener is added after the body has been built and settled, so the list holds reports
    // from the cut onwards.
    damage->CarHealthChange.Add(damage.Get(), [&](int id, float) { reports.push_back(id); });

    Cut(body, 2, 1, 2, 2);
    Settle();
    EXPECT_EQ(Solid(body), 4);
    int fallen = 0;
    for (const engine::Ref<Volume>& piece : Pieces())
        if (piece->Object().ActiveSelf())
            fallen += Solid(*piece);
    EXPECT_EQ(fallen, 2 * 2 * 38);
    // The cut itself is no hit on the car; what falls away is, all of it in one report.
    EXPECT_EQ(damage->GetDamageTaken(7), 2 * 2 * 38);
    EXPECT_EQ(reports, (std::vector<int>{7}));
}

} // namespace
} // namespace holdvane
