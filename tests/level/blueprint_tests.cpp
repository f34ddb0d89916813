/*
 * Checks how level blueprints turn into voxel volumes and how a states blueprint keeps its
 * targets, states and paste positions. A volume blueprint takes its place and size from its
 * transform in InitBlueprint, and the volume is looked at after a further frame. What a blueprint
 * works from, such as its cache or its stored record, has to be set before that call. The tests
 * that bake a mesh or edit voxels first put a VoxelCollector with a palette into the scene.
 */
#include "engine/render/mesh.h"
#include "engine/resources/resources.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "level/blueprints/states_blueprint.h"
#include "level/blueprints/volume_blueprint.h"
#include "support/engine_test.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

class BlueprintTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
    VolumeBlueprint& Volume(engine::Vector3 at, engine::Vector3 scale) {
        auto& object = engine::SceneObject::Create("VolumeBlueprint");
        object.GetTransform().SetPosition(at);
        object.GetTransform().SetLocalScale(scale);
        // The settings are filled in by the callback, while the component is being added; without
        // them it would log an error and take the defaults.
        return object.AddComponent<VolumeBlueprint>([](VolumeBlueprint& blueprint) { blueprint.config.emplace(); });
    }
};

TEST_F(BlueprintTest, AVolumeTakesItsPlaceAndSizeFromTheBlueprintRoundedHalfToEvenAndKeepsAScaleOfOne) {
    VolumeBlueprint& blueprint = Volume({2.5f, 3.5f, -2.5f}, {31.5f, 8, 16.5f});
    blueprint.InitBlueprint();
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The size
    // follows the same rule, with 31.5 giving 32 and 16.5 giving 16.
    EXPECT_EQ(blueprint.volumeStart, (Int3{2, 4, -2}));
    EXPECT_EQ(blueprint.volumeSize, (Int3{32, 8, 16}));
    EXPECT_EQ(blueprint.volumeRotation, (Int3{0, 0, 0}));
    RunFrames(1);
    ASSERT_TRUE(blueprint.volume);
    const engine::Transform& volume = blueprint.volume->GetTransform();
    EXPECT_EQ(volume.Parent().Get(), &blueprint.GetTransform());
    // The volume stands at the blueprint's exact position; the rounded one is kept in volumeStart.
    EXPECT_EQ(volume.Position(), engine::Vector3(2.5f, 3.5f, -2.5f));
    // The blueprint's scale is a size in voxels. It goes into the volume's configuration, as xSize
    // shows, and must not stretch the volume as well.
    EXPECT_EQ(volume.LocalScale(), engine::Vector3(1));
    EXPECT_EQ(blueprint.volume->Config().xSize, 32);
    EXPECT_EQ(blueprint.volume->Config().chunkSizeX, 16) << "without a cache";
    EXPECT_EQ(blueprint.volume->Object().Layer(), engine::Layers::Index("Destructible"));
}

TEST_F(BlueprintTest, ABlueprintWithoutSettingsTakesTheDefaultsAndSaysSo) {
    // Must exist before the component is added, since the message is logged during AddComponent.
    engine::LogRecorder log;
    auto& object = engine::SceneObject::Create("VolumeBlueprint");
    VolumeBlueprint& blueprint = object.AddComponent<VolumeBlueprint>();
    EXPECT_TRUE(blueprint.config);
    EXPECT_TRUE(log.Contains("replacing CONFIG"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(BlueprintTest, AStatesBlueprintFindsItsTargetsByTheirStoredPlaceAndStoresThemBack) {
    VolumeBlueprint& first = Volume({0, 0, 0}, {16, 16, 16});
    VolumeBlueprint& second = Volume({32, 0, 0}, {16, 16, 16});
    first.InitBlueprint();
    second.InitBlueprint();
    // Places and turns are stored as flat lists with three numbers to a target, so nine numbers
    // make three targets: one at (32, 0, 0), one at the origin and one at (7, 7, 7).
    auto record = std::make_shared<LevelElementSerializable>();
    (*record->ElementParameters)[engine::Boxed::Of(std::string("volumesPositions"))] =
        engine::Boxed::Of(std::vector<int>{32, 0, 0, 0, 0, 0, 7, 7, 7});
    (*record->ElementParameters)[engine::Boxed::Of(std::string("volumesRotations"))] =
        engine::Boxed::Of(std::vector<int>(9, 0));
    auto& object = engine::SceneObject::Create("States");
    StatesBlueprint& states = object.AddComponent<StatesBlueprint>();
    // InitBlueprint looks the targets up from this record, so the record has to be there first.
    states.SetElementSerializable(record);
    states.InitBlueprint();
    ASSERT_EQ(states.volumesToPasteTo.size(), 3u);
    // Targets keep the order of the record and not that in which the volumes were made.
    EXPECT_EQ(states.volumesToPasteTo[0].Get(), &second);
    EXPECT_EQ(states.volumesToPasteTo[1].Get(), &first);
    // A place without a volume keeps an empty entry, so that the indices still match the record.
    EXPECT_FALSE(states.volumesToPasteTo[2]) << "nothing stands there";

    states.volumesToPasteTo.pop_back();
    // Held in a local because the pointer taken below reaches into its parameters.
    const LevelElementSerializable saved = states.ElementSerializable();
    const auto* positions = saved.ElementParameters->find(engine::Boxed::Of(std::string("volumesPositions")))
                                ->second.As<std::vector<int>>();
    ASSERT_TRUE(positions);
    // Two targets are left, which makes six numbers, in the same order as they were read.
    EXPECT_EQ(*positions, (std::vector<int>{32, 0, 0, 0, 0, 0}));
}

TEST_F(BlueprintTest, RemovingTheLastStateOrPositionLeavesNoListAtAll) {
    auto& object = engine::SceneObject::Create("States");
    StatesBlueprint& states = object.AddComponent<StatesBlueprint>();
    states.AddStateToPaste(VoxelState());
    states.AddStateToPaste(VoxelState());
    states.AddPositionToPaste({{1, 2, 3}, {0, 1, 0}, {4, 4, 4}});
    // Differs from the one before in the last vector alone, which does not count when duplicates
    // are sought.
    states.AddPositionToPaste({{1, 2, 3}, {0, 1, 0}, {8, 8, 8}});
    ASSERT_EQ((*states.statesToPaste)[0].pastePositions->size(), 1u) << "the same place and turns once";
    states.RemovePositionToPaste(0);
    // Removing the last position clears the list itself instead of leaving an empty one, and the
    // same holds for the states below.
    EXPECT_FALSE((*states.statesToPaste)[0].pastePositions);
    // The higher index goes first, so that one state remains and the list can be seen to survive
    // until the last is removed.
    states.RemoveStateToPaste(1);
    ASSERT_TRUE(states.statesToPaste);
    states.RemoveStateToPaste(0);
    EXPECT_FALSE(states.statesToPaste);
}

TEST_F(BlueprintTest, TheChosenStateIsTakenOnceSizesTheEditZoneAndIsPreviewedUpTo4096Voxels) {
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
        collector.colorsConfig = engine::Resources::Load<ColorPalette>("ColorPalettes/Default");
    });
    auto& object = engine::SceneObject::Create("States");
    StatesBlueprint& states = object.AddComponent<StatesBlueprint>();
    StateCache& cache = engine::SceneObject::Create("Cache").AddComponent<StateCache>();
    // The two sizes lie on either side of the limit: 16 x 16 x 16 is 4096 voxels and 16 x 16 x 17
    // is 4352.
    for (const int zSize : {16, 17}) {
        VoxelState state;
        state.xSize = state.ySize = 16;
        state.zSize = zSize;
        // The list needs one value per voxel, so its length has to agree with the three sizes.
        state.copiedStates.assign(static_cast<std::size_t>(16 * 16 * zSize), 1);
        state.containsStates = true;
        cache.AddState(&state);
    }
    states.AddCache(engine::Ref<StateCache>(&cache));
    // Index into the states of the cache; AddState and BakeMeshForSelection both work on the state
    // it picks.
    states.selectedState = 0;
    states.AddState();
    states.AddState();
    ASSERT_TRUE(states.statesToPaste);
    EXPECT_EQ(states.statesToPaste->size(), 1u) << "the same state of the cache once";
    // The zone has taken the 16 x 16 x 16 size of the chosen state.
    EXPECT_EQ(ModificationZoneManager::Instance().GetTransform().LocalScale(), engine::Vector3(16, 16, 16));

    states.BakeMeshForSelection();
    ASSERT_TRUE(states.selectedMesh);
    EXPECT_GT(states.selectedMesh->VertexCount(), 0);
    EXPECT_EQ(object.GetTransform().ChildCount(), 0) << "the volume it was built in is gone";
    states.selectedState = 1;
    // Cleared so that a mesh left from the first state cannot be taken for one baked from the
    // second.
    states.selectedMesh.reset();
    states.BakeMeshForSelection();
    EXPECT_FALSE(states.selectedMesh) << "16 x 16 x 17 voxels is too big";
}

TEST_F(BlueprintTest, ADelayedResetGivesTheVolumeItsPrebuiltContentBackAFrameLater) {
    engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
        collector.colorsConfig = engine::Resources::Load<ColorPalette>("ColorPalettes/Default");
    });
    const std::vector<std::uint8_t> bricks(16 * 16 * 16, 1), colors(bricks.size(), 1);
    // Packs a solid block of 4096 filled voxels into the stored form that a cache is loaded from.
    const std::vector<std::uint8_t> stored =
        VolumeCacheData::Build(VolumeConfig{}, 16, 16, 16, bricks, colors)->Serialize();
    WriteContent("Props/Block.voxcache", std::string(stored.begin(), stored.end()));
    // The path leaves out the ".voxcache" ending that the file was written with.
    VolumeCache& cache = engine::SceneObject::Create("Block").AddComponent<VolumeCache>(
        [](VolumeCache& c) { c.cachedDataPath = "Props/Block"; });
    VolumeBlueprint& blueprint = Volume({0, 0, 0}, {16, 16, 16});
    blueprint.cache = cache;
    blueprint.InitBlueprint();
    RunFrames(1);
    ASSERT_TRUE(blueprint.volume);
    // Proves that the content came from the cache before the edit below changes it.
    ASSERT_EQ(blueprint.volume->GetValue(3, 4, 5), 1);
    blueprint.volume->SetValue(3, 4, 5, 0);
    // Edits go through the collector's queue. It has to be empty before the reset, or a late edit
    // could be mistaken for a reset that failed.
    ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 5));
    ASSERT_EQ(blueprint.volume->GetValue(3, 4, 5), 0);

    blueprint.StartRoutine(blueprint.DelayedResetVolume());
    // The routine's first stretch may already have run inside StartRoutine, but it must wait
    // before it touches the volume.
    EXPECT_EQ(blueprint.volume->GetValue(3, 4, 5), 0) << "not in the frame it was started";
    RunFrames(2);
    EXPECT_EQ(blueprint.volume->GetValue(3, 4, 5), 1);
}

} // namespace
} // namespace holdvane
