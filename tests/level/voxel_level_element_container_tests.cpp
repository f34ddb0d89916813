#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "level/spawn_manager.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"
#include "match/match_test.h"
#include "match/scenery_data_manager.h"
#include "multiplayer/pool_container.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

engine::Boxed Key(const char* name) {
    return engine::Boxed::Of(std::string(name));
}

VoxelLevelElementEntry Entry(std::string name, engine::Vector3 at) {
    VoxelLevelElementEntry entry;
    entry.name = std::move(name);
    entry.position = Velmoran::Float3(at);
    return entry;
}

/// A running voxel world, and a level whose container holds three crates and a barrel.
class ContainerTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = engine::Resources::Load<ColorPalette>("ColorPalettes/Default");
        });
        WriteContent("Prefabs/PerLevel/Level/Container.template",
                     R"({"name": "Container", "components": {"VoxelLevelElementContainer": {}}})");
        RunFrames(1);
    }

    static std::shared_ptr<LevelElementSerializable> Holding(const std::vector<VoxelLevelElementEntry>& props) {
        auto record = std::make_shared<LevelElementSerializable>();
        (*record->ElementParameters)[Key("ve_2")] = engine::Boxed::Of(Velmoran::BinarySerializer::Serialize(props));
        return record;
    }
    static std::shared_ptr<LevelData> Level(const std::vector<VoxelLevelElementEntry>& props) {
        auto level = std::make_shared<LevelData>();
        level->Settings.LevelName = "L";
        level->Elements["Level/Container"] = {Holding(props)};
        return level;
    }
    static std::vector<engine::Ref<VoxelLevelElement>> Props() {
        return engine::Scenes::FindComponents<VoxelLevelElement>();
    }
    static std::vector<engine::Vector3> PropPositions() {
        std::vector<engine::Vector3> positions;
        for (const auto& prop : Props())
            positions.push_back(prop->GetTransform().Position());
        std::ranges::sort(positions, [](auto a, auto b) { return a.x < b.x; });
        return positions;
    }
    static engine::Ref<VoxelLevelElementContainer> Container() {
        return engine::Scenes::FindComponent<VoxelLevelElementContainer>();
    }

    const std::vector<VoxelLevelElementEntry> crates{Entry("Crate", {10, 5, 0}), Entry("Barrel", {20, 5, 0}),
                                                     Entry("Crate", {30, 5, 0}), Entry("Crate", {40, 5, 0})};
};

TEST_F(ContainerTest, PropsComeFromOnePoolPerNameAndStandAFrameAfterTheStart) {
    LevelDataManager::Instance().LoadLevel(Level(crates));
    RunFrames(1);
    const auto container = Container();
    ASSERT_TRUE(container);
    EXPECT_EQ(VoxelLevelElement::container, container) << "a level's own container hosts the level";
    EXPECT_TRUE(Props().empty()) << "nothing stands at the start";
    ASSERT_EQ(container->SpawnedObjects().size(), 2u);
    const auto crate = container->SpawnedObjects()[0]->GetComponent<SpawnManager>();
    const auto barrel = container->SpawnedObjects()[1]->GetComponent<SpawnManager>();
    EXPECT_EQ(crate->ID, "Crate");
    EXPECT_EQ(crate->spawnAmount, 3);
    EXPECT_EQ(barrel->ID, "Barrel");
    EXPECT_EQ(barrel->spawnAmount, 1);
    EXPECT_THAT(container->UniqueElements()[0].indexes, ElementsAre(0, 2, 3));

    RunFrames(1);
    EXPECT_THAT(PropPositions(), ElementsAre(engine::Vector3(10, 5, 0), engine::Vector3(20, 5, 0),
                                             engine::Vector3(30, 5, 0), engine::Vector3(40, 5, 0)));
    EXPECT_EQ(crate->GetPoolContainer()->Count(), 3);
    EXPECT_EQ(barrel->GetPoolContainer()->Count(), 1);

    // A restart sends every copy back and places the same copies again.
    SceneryDataManager::Instance().ClearElementsOfAllTypes();
    EXPECT_TRUE(Props().empty());
    EXPECT_EQ(crate->GetPoolContainer()->FreeCount(), 3);
    EXPECT_EQ(barrel->GetPoolContainer()->FreeCount(), 1);
    RunFrames(1);
    EXPECT_FALSE(VoxelLevelElement::container);
    LevelDataManager::Instance().LoadLevel();
    RunFrames(3);
    EXPECT_EQ(Props().size(), 4u);
    EXPECT_EQ(crate->GetPoolContainer()->Count(), 3);
    EXPECT_EQ(crate->RegisteredUsers(), 1);
}

} // namespace
} // namespace holdvane
