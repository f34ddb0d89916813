/*
 * Destroys voxels in solid cubes and checks what is removed, what is reported and what is thrown
 * as debris. A position sequence names the voxels in order, a CollapseOperation walks it, and
 * General's calls wrap both with their own checks and queue the result on VoxelCollector. Tests
 * that go through the queue must settle before they read the volume; those that call Perform
 * themselves can look at the operation between its stages. The last tests follow a hit on a car
 * into the text on screen and the match's counts. The debris settings and the gameplay camera are
 * static, so tests that set them restore or clear them at the end.
 */
#include "engine/canvas/rect_transform.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/texts/gameplay_text.h"
#include "hud/texts/screen_position.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/device_performance_settings.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "voxel/objects/destruction/collapse_enumerators.h"
#include "voxel/objects/destruction/collapse_operation.h"
#include "voxel/objects/destruction/damage_report_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/debris_queue_pool.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <cmath>
#include <set>

namespace holdvane {
namespace {

// Drains a sequence into a list, so it returns only if the sequence ends by itself. Next fills the
// position and returns false when none is left.
std::vector<std::array<int, 3>> All(std::unique_ptr<PositionSequence> sequence) {
    std::vector<std::array<int, 3>> positions;
    std::array<int, 3> p;
    while (sequence->Next(p))
        positions.push_back(p);
    return positions;
}

TEST(CollapseEnumerators, WalkTheirShapeInOrderAndStayInsideTheGrid) {
    const CollapseEnumerators::Grid grid{64, 64, 64};
    const auto sphere = All(CollapseEnumerators::Sphere({10.5f, 10.5f, 10.5f}, 2, true, grid));
    ASSERT_FALSE(sphere.empty());
    // The walk begins at x 8, but 8 is already 2.5 from the centre with a radius of 2, so no voxel
    // of that column qualifies and 9 comes first.
    EXPECT_EQ(sphere.front()[0], 9) << "x up from 8, but (8, 12, 8) is too far";
    std::set<int> xs, ys, zs;
    for (const auto& p : sphere) {
        xs.insert(p[0]), ys.insert(p[1]), zs.insert(p[2]);
        const float dx = p[0] - 10.5f, dy = p[1] - 10.5f, dz = p[2] - 10.5f;
        EXPECT_LE(dx * dx + dy * dy + dz * dz, 4.f);
    }
    // 9 and 12 are equally far from 10.5, yet x stops at 11 while y reaches 12. In x the lower end
    // counts and the upper one does not; y runs downwards from its top and is the other way round.
    // The box below shows the same: centre 2 and extent 1 give x 1 and 2, but y 3 and 2.
    EXPECT_EQ(*xs.begin(), 9);
    EXPECT_EQ(*xs.rbegin(), 11);
    EXPECT_EQ(*ys.begin(), 9);
    EXPECT_EQ(*ys.rbegin(), 12);
    EXPECT_GT(sphere[1][1], sphere.back()[1] - 10) << "y runs down within each x";

    const auto upper = All(CollapseEnumerators::Sphere({10.f, 10.f, 10.f}, 3, false, grid));
    for (const auto& p : upper)
        EXPECT_GE(p[1], 10) << "no rows below the centre";
    EXPECT_TRUE(All(CollapseEnumerators::Sphere({5, 5, 5}, 0, true, grid)).empty());

    const auto box = All(CollapseEnumerators::Box({2, 2, 2}, 1, 1, 1, grid));
    // The order matters as well as the set: x rises slowest, y falls within it, and z rises
    // fastest.
    const std::vector<std::array<int, 3>> expected{{1, 3, 1}, {1, 3, 2}, {1, 2, 1}, {1, 2, 2},
                                                   {2, 3, 1}, {2, 3, 2}, {2, 2, 1}, {2, 2, 2}};
    EXPECT_EQ(box, expected);
    const auto top = All(CollapseEnumerators::BoxTopToBottom(2, 2, 1));
    // Here whole layers come first: both voxels at y 1 precede those at y 0, with x rising inside
    // a layer.
    const std::vector<std::array<int, 3>> topFirst{{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(top, topFirst);

    // Wild input from a peer ends at once or stays inside the grid.
    const CollapseEnumerators::Grid small{8, 8, 8};
    EXPECT_TRUE(All(CollapseEnumerators::Sphere({NAN, 0, 0}, 3, true, small)).empty());
    EXPECT_TRUE(All(CollapseEnumerators::Box({INFINITY, 0, 0}, 3, 3, 3, small)).empty());
    // The extent is far larger than the grid, so clipping leaves exactly its 8 * 8 * 8 = 512
    // voxels. The walk must be cut to the grid beforehand for this to end quickly.
    EXPECT_EQ(All(CollapseEnumerators::Sphere({4, 4, 4}, 32767, true, small)).size(), 512u);
    EXPECT_EQ(All(CollapseEnumerators::Box({4, 4, 4}, 32767, 32767, 32767, small)).size(), 512u);
    const auto turned =
        All(CollapseEnumerators::RotatedBox({4, 4, 4}, {1e9f, 1e9f, 1e9f}, engine::FromEuler(0, 45, 0), {4, 4, 4}));
    for (const auto& p : turned)
        ASSERT_TRUE(p[0] >= 0 && p[0] < 4 && p[1] >= 0 && p[1] < 4 && p[2] >= 0 && p[2] < 4);
}

/// A collector with its workers, and solid volumes to destroy.
class DestructionTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
    }

    /// A volume of that size whose voxels all hold `brick`, under the configuration when one is given.
    Volume& SolidVolume(int size, bool isMap, std::uint8_t brick = 1,
                        std::shared_ptr<VoxelManagerConfig> config = nullptr) {
        // Makes a cube and fills every voxel with the same value. With a configuration, each chunk
        // gets its VoxelManager before Initiate is called, and the voxels are written only after
        // that. A brick value of 0 gives a volume with nothing solid in it.
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = size;
        settings.isMap = isMap;
        Volume& volume = Volume::Setup(settings, {}, {}, false, false);
        for (const engine::Ref<Chunk>& chunk : volume.Chunks()) {
            if (config)
                chunk->Object().AddComponent<VoxelManager>([&](VoxelManager& manager) { manager.config = config; });
            chunk->Initiate();
        }
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                for (int z = 0; z < size; ++z)
                    volume.SetValueClean(x, y, z, brick);
        return volume;
    }

    // Waits until the collector's queue is empty, which has to happen before a queued hit can be
    // judged by the volume. A failed ASSERT ends only this helper, not the test that called it.
    void Settle() {
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 5));
    }

    // Uses the x size for all three axes, so it is right for cubes only, which is what SolidVolume
    // builds.
    static int Solid(const Volume& volume) {
        int solid = 0;
        const int size = volume.Config().xSize;
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                for (int z = 0; z < size; ++z)
                    solid += volume.IsEnabled(x, y, z) ? 1 : 0;
        return solid;
    }

    // Writes an asset and loads it back by the same name: "Kinds" is stored as
    // VoxelManagerData/Kinds.asset and loaded as VoxelManagerData/Kinds. The mods are pasted in as
    // JSON text, and doubled braces in the format string stand for single ones.
    std::shared_ptr<VoxelManagerConfig> Config(std::string_view name, std::string_view mods) {
        WriteContent(fmt::format("VoxelManagerData/{}.asset", name),
                     fmt::format(R"({{"$type": "VoxelManagerConfig", "defaultData": {{"mods": [{}]}}}})", mods));
        return engine::Resources::Load<VoxelManagerConfig>(fmt::format("VoxelManagerData/{}", name));
    }
};

TEST_F(DestructionTest, ASphereRemovesItsBallAndOnAMapOnlyTheUpperHalfOfHalfItsSize) {
    struct Case {
        bool isMap;
        int size;
        int removed;
    };
    // Both cases work with radius 3, since a map halves its 6. Rows 0, 1, 2 and 3 above the centre
    // hold 27, 25, 21 and 1 voxels, which makes 74 for the map. The prop adds the rows 1 and 2
    // below with 25 and 21, which makes 120. Row 0 has 27 rather than 29, and the lowest row is
    // missing, because one end of each axis is left out.
    for (const Case& c : {Case{true, 6, 74}, Case{false, 3, 120}}) {
        Volume& volume = SolidVolume(32, c.isMap);
        const int before = Solid(volume);
        General::CollapseSphere(-1, volume, {16, 16, 16}, c.size, true, false, VolumeDamageReport::Map, false);
        Settle();
        EXPECT_EQ(before - Solid(volume), c.removed) << (c.isMap ? "map" : "prop");
        if (c.isMap) {
            // The whole layer just under the centre is checked, so a stray voxel removed outside
            // the ball's outline would show as well.
            for (int x = 0; x < 32; ++x)
                for (int z = 0; z < 32; ++z)
                    ASSERT_TRUE(volume.IsEnabled(x, 15, z)) << "nothing below y 16";
        }
    }
}

TEST_F(DestructionTest, IndestructibleCentresRefuseTheHitAndDurableVoxelsAbsorbHits) {
    // The order of the mods decides the bits of a voxel: enabled is bit 0, indestructible is bit
    // 1, and durability takes the two bits after them. Thus 0b011 is solid and indestructible, and
    // 0b1101 is solid with durability 3.
    const auto config = Config("Kinds", R"({"$type": "VoxelEnabledMod"}, {"$type": "IndestructibleMod"},
                                          {"$type": "DurabilityMod", "Range": 2})");
    ASSERT_TRUE(config);
    Volume& base = SolidVolume(16, false, 0b011, config);
    General::CollapseSphere(-1, base, {8, 8, 8}, 4, true, false, VolumeDamageReport::None, false);
    General::CollapseBox(-1, base, {8, 8, 8}, 2, 2, 2, VolumeDamageReport::None);
    General::CollapseFixedDamage(-1, base, {8, 8, 8}, 10, false, VolumeDamageReport::None, false);
    // Read before Settle on purpose: the calls themselves must refuse the hit, not some operation
    // that runs later and removes nothing.
    EXPECT_EQ(VoxelCollector::GetQueuedActionsCount(), 0) << "nothing is queued for an indestructible centre";
    Settle();
    EXPECT_EQ(Solid(base), 16 * 16 * 16);

    // Durability 3 in bits 2 and 3; each hit does one point of damage.
    Volume& tough = SolidVolume(16, false, 0b1101, config);
    // An extent of 1 covers two voxels on each axis, so the box holds 8. Each hit has to settle
    // before the next, because the stored durability decides what the next one does. The first
    // lowers 3 to 2, and the second removes the voxels.
    General::CollapseBox(-1, tough, {8, 8, 8}, 1, 1, 1, VolumeDamageReport::None);
    Settle();
    EXPECT_EQ(Solid(tough), 16 * 16 * 16) << "the first hit is absorbed";
    EXPECT_EQ(tough.GetValue(8, 8, 8), 0b1001) << "at durability 2";
    General::CollapseBox(-1, tough, {8, 8, 8}, 1, 1, 1, VolumeDamageReport::None);
    Settle();
    EXPECT_EQ(Solid(tough), 16 * 16 * 16 - 8) << "the second one destroys the box";
}

TEST_F(DestructionTest, WildCentresAndSizesAreRefusedOrCutToTheVolume) {
    // The warning about the centre is part of the test, so a recorder of its own takes it here.
    engine::LogRecorder expected;
    Volume& volume = SolidVolume(16, false);
    General::CollapseSphere(-1, volume, {NAN, 8, 8}, 4, true, false, VolumeDamageReport::None, false);
    EXPECT_EQ(VoxelCollector::GetQueuedActionsCount(), 0);
    EXPECT_THAT(expected.Take(engine::LogLevel::Warning), testing::Contains(testing::HasSubstr("not finite")));
    // A size far beyond the volume is allowed and cut to the grid, unlike a centre that is not a
    // number, which stops the call before anything is queued.
    General::CollapseSphere(-1, volume, {8, 8, 8}, 32767, true, false, VolumeDamageReport::None, false);
    Settle();
    EXPECT_EQ(Solid(volume), 0) << "the ball covers the whole volume and ends";
}

// Fixed damage asks for a number of voxels instead of a shape and spreads out from the start. The
// seven taken must include every neighbour named in offsets, while the start stays solid.
TEST_F(DestructionTest, FixedDamageTakesTheNearestSolidVoxels) {
    Volume& volume = SolidVolume(16, false);
    General::CollapseFixedDamage(-1, volume, {8, 8, 8}, 7, false, VolumeDamageReport::None, false);
    Settle();
    EXPECT_EQ(16 * 16 * 16 - Solid(volume), 7);
    EXPECT_TRUE(volume.IsEnabled(8, 8, 8)) << "the start itself is never taken";
    for (const auto& step : CollapseEnumerators::offsets)
        EXPECT_FALSE(volume.IsEnabled(8 + step[0], 8 + step[1], 8 + step[2]));
}

TEST_F(DestructionTest, AWholeVolumeGoesAndAMapCountsWhatWasDestroyed) {
    Volume& volume = SolidVolume(16, false);
    EXPECT_TRUE(General::CollapseEntireVolume(-1, volume, {}, VolumeDamageReport::None));
    Settle();
    EXPECT_EQ(Solid(volume), 0);

    Volume& map = SolidVolume(32, true);
    // Built by hand rather than through General, so that the test keeps the operation and can read
    // its count after the collector has run it. The radius goes straight to the enumerator and is
    // not halved, so 3 here matches size 6 on a map in the sphere test, again 74.
    auto operation = std::make_shared<CollapseOperation>();
    operation->SetVolume(map.Data());
    operation->disableDebris = true;
    operation->positions = CollapseEnumerators::Sphere({16, 16, 16}, 3, false, {32, 32, 32});
    operation->damageReport = VolumeDamageReport::Map;
    VoxelCollector::AddMultithreadOperation(operation);
    Settle();
    EXPECT_EQ(operation->destroyed, 74);
}

// Both bodies keep the id -1 they are created with. The voxels must go all the same, and the error
// names the right id only when a car is found above the body in the hierarchy.
TEST_F(DestructionTest, ACarBodyWithoutItsIdLosesItsVoxelsAndTheErrorNamesTheIdItShouldHave) {
    const auto hitCar = [&](Volume& body) {
        auto operation = std::make_shared<CollapseOperation>();
        operation->SetVolume(body.Data());
        operation->disableDebris = true;
        operation->positions = CollapseEnumerators::Box({4, 4, 4}, 1, 1, 1, {8, 8, 8});
        operation->damageReport = VolumeDamageReport::Car;
        VoxelCollector::AddMultithreadOperation(operation);
        Settle();
        // The report is made after the destruction, so two more frames run before the log is read.
        RunFrames(2);
        EXPECT_EQ(operation->destroyed, 8);
    };
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    car.AddComponent<MultiplayerCarControllerVoxel>([](MultiplayerCarControllerVoxel& c) { c.myID = 7; });
    Volume& body = SolidVolume(8, false);
    body.GetTransform().SetParent(&car.GetTransform());
    hitCar(body);
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"CAR -1, should be 7"});

    // This body has no car above it, so there is no id to suggest. The space at the end belongs to
    // the message.
    hitCar(SolidVolume(8, false));
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"CAR -1 "});
}

TEST_F(DestructionTest, DebrisThrowsEverySoManyVoxelsAndThinsOut) {
    const auto previous = DevicePerformanceSettings::debrisActiveSetting.load();
    struct Case {
        int interval, diminishInterval, diminishAmount;
        std::vector<int> bricks; ///< which destroyed voxels, counted from 0, become bricks
    };
    // In the second case the gap between bricks grows by 1 after every 2 bricks: the gaps are 1,
    // 1, 2, 2 and 3, giving voxels 0, 1, 2, 4, 6 and 9. An interval of 0 throws the first voxel
    // only.
    for (const Case& c : {Case{3, 0, 0, {0, 3, 6, 9}}, Case{1, 2, 1, {0, 1, 2, 4, 6, 9}}, Case{0, 0, 0, {0}}}) {
        auto parameters = std::make_shared<DebrisDensityClassParameters>();
        parameters->spawnInterval = c.interval;
        parameters->diminishInterval = c.diminishInterval;
        parameters->diminishAmount = c.diminishAmount;
        DevicePerformanceSettings::debrisActiveSetting.store(parameters);
        Volume& volume = SolidVolume(16, false);
        auto operation = std::make_shared<CollapseOperation>();
        operation->SetVolume(volume.Data());
        // The grid cuts the box to a single row with x from 0 to 9. Since x rises along the walk,
        // a brick's x equals the number of voxels destroyed before it, and that is what the lists
        // compare.
        operation->positions = CollapseEnumerators::Box({5, 0.5f, 0.5f}, 5, 1, 1, {16, 16, 16});
        // Performed on the test's own thread instead of through the collector, so the debris can
        // still be read from the operation.
        operation->Perform();
        ASSERT_EQ(operation->destroyed, 10) << "a row of ten";
        ASSERT_TRUE(operation->debris);
        std::vector<int> bricks;
        for (const DebrisInfo& info : *operation->debris)
            bricks.push_back(info.x);
        EXPECT_EQ(bricks, c.bricks) << c.interval << " " << c.diminishInterval;
    }
    DevicePerformanceSettings::debrisActiveSetting.store(previous);
    Settle();
}

TEST_F(DestructionTest, ADebrisQueueThatCaughtNoBrickGoesBackToItsPool) {
    VoxelCollector::Instance().InitDebrisQueuePool(4, 16);
    DebrisQueuePool* pool = VoxelCollector::GetDebrisQueuePool();
    ASSERT_TRUE(pool);
    // The pool may start out empty. One stored queue makes sure there is something to take, so
    // that the count can drop by one below.
    if (pool->Count() == 0)
        pool->Store(pool->New());
    const int ready = pool->Count();
    Volume& volume = SolidVolume(16, false, 0);
    // Perform takes a queue from the pool before it knows whether anything will break, and
    // OnPerformed returns it when no brick was caught. Repeating this shows that no round loses a
    // queue or stores one twice.
    for (int round = 0; round < 3; ++round) {
        auto operation = std::make_shared<CollapseOperation>();
        operation->SetVolume(volume.Data());
        operation->positions = CollapseEnumerators::Box({5, 0.5f, 0.5f}, 5, 1, 1, {16, 16, 16});
        operation->Perform();
        ASSERT_EQ(operation->destroyed, 0) << "nothing solid there";
        EXPECT_EQ(pool->Count(), ready - 1) << "taken while the destruction runs";
        operation->OnPerformed();
        EXPECT_EQ(pool->Count(), ready) << "round " << round;
    }
    Settle();
}

TEST_F(DestructionTest, DebrisIsForWhatThePlayerCanSee) {
    // Without a camera every position counts as unseen and as very far away, so no debris is made
    // for it.
    EXPECT_TRUE(MultiplayerInitVoxel::IsPositionOutsidePlayersViewport({0, 0, 10}, 300)) << "no player camera";
    EXPECT_EQ(MultiplayerInitVoxel::DistanceFromCamera({0, 0, 10}), 99999.f);
    engine::Camera& camera = engine::SceneObject::Create("Player Camera").AddComponent<engine::Camera>();
    MultiplayerInitVoxel::GameplayCamera = camera;
    struct Case {
        engine::Vector3 position;
        float maxDistance;
        bool outside;
    };
    // The camera stands at the origin and looks along +z. The first two cases differ only in the
    // limit, 250 being within 300 but not within 200. The third is behind the camera, and the last
    // two lie 500 to one side at a depth of 250, about 63 degrees off the axis.
    for (const Case& c : {Case{{0, 0, 250}, 300, false}, Case{{0, 0, 250}, 200, true}, Case{{0, 0, -5}, 300, true},
                          Case{{0, 500, 250}, 300, true}, Case{{-500, 0, 250}, 300, true}})
        EXPECT_EQ(MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(c.position, c.maxDistance), c.outside)
            << c.position.x << " " << c.position.y << " " << c.position.z << " within " << c.maxDistance;
    EXPECT_FLOAT_EQ(MultiplayerInitVoxel::DistanceFromCamera({0, 0, 10}), 10);
    MultiplayerInitVoxel::GameplayCamera = {};
}

TEST_F(DestructionTest, TheDamageTakenNumberRisesFromThePointHitNotFromTheCarsCentre) {
    auto& host = engine::SceneObject::Create("Match");
    const engine::Ref<GameManager> match = host.AddComponent<GameManager>();
    host.AddComponent<CollectionsManager>();
    ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
    auto& texts = engine::SceneObject::Create("Texts");
    texts.AddComponent<engine::RectTransform>();
    auto& unused = engine::SceneObject::Create("Unused", texts.GetTransform());
    unused.AddComponent<engine::RectTransform>();
    const engine::Ref<GameplayTextManager> manager =
        texts.AddComponent<GameplayTextManager>([&](GameplayTextManager& m) {
            m.unusedContainer = &unused.GetTransform();
            // Every text type needs a template, so all get the plain one first and the type under
            // test is then replaced by its own.
            m.templates.assign(GameplayTextManager::TypeCount, engine::Resources::LoadTemplate("Match/HUD/Texts/Text"));
            m.templates[static_cast<int>(GameplayTextManager::Type::DamageTakenText)] =
                engine::Resources::LoadTemplate("Match/HUD/Texts/DamageTaken");
        });
    engine::Camera& camera = engine::SceneObject::Create("Player Camera").AddComponent<engine::Camera>();
    MultiplayerInitVoxel::GameplayCamera = camera;

    // The player's car 20 m ahead, its body turned round; each voxel is half a metre.
    auto& car = engine::SceneObject::Create("Car");
    car.GetTransform().SetPosition({0, 0, 20});
    auto& controller = car.AddComponent<MultiplayerCarControllerVoxel>([](MultiplayerCarControllerVoxel& c) {
        c.myID = 3;
        c.entityID = 0;
    });
    VolumeConfig settings;
    settings.xSize = settings.ySize = settings.zSize = 8;
    settings.volumeWorldSize = 0.5f;
    Volume& body = Volume::Setup(settings, {}, {}, false, false);
    body.GetTransform().SetParent(&car.GetTransform());
    body.GetTransform().SetLocalPosition({0, 0, 0});
    body.GetTransform().SetLocalEulerAngles({0, 180, 0});
    // The report finds its car through this id, which must equal the controller's myID of 3.
    body.Data()->viewID = 3;
    RunFrames(2);
    ASSERT_EQ(MultiplayerInitVoxel::GetCurrentLocalCar().Get(), &controller);
    controller.SetIsAlive(true);

    auto report = std::make_shared<CarDamageReportOperation>();
    report->SetVolume(body.Data());
    report->damageValue = 12;
    // The position is in voxels of the body, not in metres: 6, 2, 2 times 0.5 gives the 3, 1, 1
    // used below.
    report->position = {6, 2, 2};
    report->currentHP = 0.5f;
    report->Perform();
    ASSERT_TRUE(RunUntil([&] { return !manager->ActiveTexts().empty(); }, 0.5f));
    // The start position is compared because the text moves once it is shown.
    const engine::Vector2 shown = manager->ActiveTexts()[0]->startPos;
    // (3, 1, 1) m into the body, turned round: (-3, 1, -1) from the car.
    const engine::Vector2 hit = ScreenPosition::WorldPositionToScreen({-3, 1, 19});
    EXPECT_NEAR(shown.x, hit.x, 0.5f);
    EXPECT_NEAR(shown.y, hit.y, 0.5f);
    const engine::Vector2 centre = ScreenPosition::WorldPositionToScreen({0, 0, 20});
    // Keeps the test meaningful: the hit and the car's centre must be clearly apart on screen, or
    // a text at the centre could pass too.
    EXPECT_GT(std::abs(shown.x - centre.x), 10.f);
    MultiplayerInitVoxel::GameplayCamera = {};
}

TEST_F(DestructionTest, AKillingHitEndsTheCarBeforeItsHealthIsHeardOfAndCountsOnlyForTheDealer) {
    auto& host = engine::SceneObject::Create("Match");
    const engine::Ref<GameManager> match = host.AddComponent<GameManager>();
    CollectionsManager& ledger = host.AddComponent<CollectionsManager>();
    ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
    // The match has to be loaded first and then set to playing before the hits are counted.
    match->SetState(GameState::Playing);
    const engine::Ref<CarDamageManager> damage =
        engine::SceneObject::Create("CarDamageManager").AddComponent<CarDamageManager>();
    // The return type is written out because a lambda would otherwise return the controller by
    // value instead of a reference to the one in the scene.
    const auto spawn = [](int id) -> MultiplayerCarControllerVoxel& {
        auto& car = engine::SceneObject::Create(fmt::format("Car {}", id));
        auto& controller = car.AddComponent<MultiplayerCarControllerVoxel>([id](MultiplayerCarControllerVoxel& c) {
            c.myID = id;
            c.entityID = id;
        });
        controller.SetIsAlive(true);
        return controller;
    };
    MultiplayerCarControllerVoxel& victim = spawn(3);
    spawn(4);
    VolumeConfig settings;
    settings.xSize = settings.ySize = settings.zSize = 4;
    Volume& body = Volume::Setup(settings, {}, {}, false, false);
    body.Data()->viewID = 3;
    RunFrames(2);
    ASSERT_EQ(MultiplayerInitVoxel::GetCar(3).Get(), &victim);

    std::vector<bool> aliveWhenHeard;
    // Notes whether the victim is alive at the very moment its health change is announced. Asking
    // after the hit would not show which of the two came first.
    damage->CarHealthChange.Add(damage.Get(), [&](int id, float) {
        if (id == 3)
            aliveWhenHeard.push_back(victim.IsAlive());
    });
    const auto hit = [&](int dealer, int voxels, float health) {
        auto report = std::make_shared<CarDamageReportOperation>();
        report->SetVolume(body.Data());
        report->SetID(dealer);
        report->damageValue = voxels;
        report->currentHP = health;
        report->Perform();
    };
    // The first hit comes from car 4 and the second from the victim itself, which makes 30 dealt
    // by car 4 and 30 + 5 = 35 taken by car 3. Damage to oneself is never counted as dealt.
    hit(4, 30, 0.5f);
    hit(3, 5, 0.4f);
    EXPECT_EQ(ledger.GetCarCollectionCount(4, "DamageDealt"), 30);
    EXPECT_EQ(ledger.GetCarCollectionCount(3, "DamageTaken"), 35) << "its own damage counts as taken only";
    EXPECT_EQ(ledger.GetCarCollectionCount(3, "DamageDealt"), 0);
    // A health of 0.005 already counts as death although it is above zero. The dealer gets the 20
    // voxels, 30 + 20 = 50, while the victim's count stays at 35, and the listener finds the car
    // already dead.
    hit(4, 20, 0.005f);
    EXPECT_EQ(ledger.GetCarCollectionCount(4, "DamageDealt"), 50);
    EXPECT_EQ(ledger.GetCarCollectionCount(3, "DamageTaken"), 35) << "a killing hit is not taken";
    EXPECT_EQ(aliveWhenHeard, (std::vector<bool>{true, true, false}));
}

} // namespace
} // namespace holdvane
