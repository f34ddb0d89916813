#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/input/injected_input.h"
#include "engine/io/bytes.h"
#include "engine/physics/collider.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/serialization/binary_serializer.h"
#include "level/scripting/actions/spawn_modification.h"
#include "level/scripting/custom_object.h"
#include "level/scripting/patterns/spawn_pattern.h"
#include "level/voxel_level_element_container.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "match/level_data.h"
#include "match/level_data_manager.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/objects/states/state_cache.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace holdvane {
namespace {

/// The yard's ramps as a player meets them: the free-drive yard's spawn faces one.
class YardRampsTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        engine::InjectedInput::Key(engine::Key::W, false);
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
};

TEST_F(YardRampsTest, ACarDrivesUpARampOntoItsPlateauInsteadOfStoppingAtItsFirstStep) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    GameRules::SetGameModeType(GameModeType::FreeDrive);
    GameplayCommands::UseLevel("Freedrive/level02");
    Velmoran::States::StateService::Current()->SwitchState("gameplay");
    ASSERT_TRUE(RunUntil(
        [&] { return GameManager::Instance() && GameManager::Instance()->State() == GameState::Playing; }, 40));
    const auto car = engine::Scenes::FindObject("PlayerCar");
    ASSERT_TRUE(car);
    const float start = car->GetTransform().Position().y;
    engine::InjectedInput::Key(engine::Key::W, true);
    // The plateau stands 6 m above the lawn; a car stopped by a step never rises a metre.
    float highest = start;
    for (int frame = 0; frame < 180; ++frame) {
        RunFrames(1);
        highest = std::max(highest, car->GetTransform().Position().y);
    }
    EXPECT_GT(highest, 9.5f) << "started at " << start;
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

/// Calls `visit` with every level of every group under the levels folder that places the yard, and where it places
/// it; returns how many there are.
int ForEachYardLevel(
    const std::function<void(const std::string& name, const LevelData& data, const engine::Vector3& yard)>& visit) {
    std::set<std::string> groups;
    const std::string folder = std::string(LevelDataManager::LevelsFolder) + "/";
    for (const std::string& path : engine::Resources::List(LevelDataManager::LevelsFolder))
        if (path.starts_with(folder) && path.find('/', folder.size()) != std::string::npos)
            groups.insert(path.substr(folder.size(), path.find('/', folder.size()) - folder.size()));
    EXPECT_GE(groups.size(), 5u);
    int count = 0;
    for (const std::string& group : groups)
        for (const std::string& level : LevelDataManager::Instance().GetLevelList(group)) {
            const auto data = LevelDataManager::Instance().GetLevelData(level, group);
            EXPECT_TRUE(data) << group << "/" << level;
            if (!data)
                continue;
            auto placed = data->Elements.find("Arenas/ToyboxYard");
            if (placed == data->Elements.end())
                placed = data->Elements.find("Arenas/RaceYard");
            if (placed == data->Elements.end() || placed->second.empty())
                continue;
            ++count;
            visit(fmt::format("{}/{}", group, level), *data, placed->second.front()->TransformValue.position);
        }
    return count;
}

/// Where a level puts things, each with what it is: its placed elements, its scripted objects and every point of
/// the patterns those objects spawn along (a ring of coins, say), relative to the yard.
std::vector<std::pair<std::string, engine::Vector3>> PlacedPoints(const LevelData& data, const engine::Vector3& yard) {
    std::vector<std::pair<std::string, engine::Vector3>> points;
    for (const auto& [path, elements] : data.Elements)
        for (const auto& element : elements) {
            if (path == "Arenas/ToyboxYard" || path == "Arenas/RaceYard")
                continue;
            points.emplace_back(path, element->TransformValue.position - yard);
            if (!element->ElementParameters)
                continue;
            const auto stored = element->ElementParameters->find(
                engine::Boxed::Of(std::string(VoxelLevelElementContainer::CustomSpawnsKey)));
            const engine::Bytes* bytes =
                stored == element->ElementParameters->end() ? nullptr : stored->second.As<engine::Bytes>();
            if (!bytes)
                continue;
            for (const CustomSpawnSerialized& spawn :
                 Velmoran::BinarySerializer::Deserialize<std::vector<CustomSpawnSerialized>>(*bytes)) {
                const engine::Vector3 at = spawn.position.ToVector3();
                points.emplace_back(spawn.idKey, at - yard);
                for (const auto& action : spawn.customActions)
                    if (const auto spawner = std::dynamic_pointer_cast<SpawnModification>(action);
                        spawner && spawner->defaultPattern)
                        spawner->defaultPattern->Iterate(
                            at, spawn.rotation.ToQuaternion(), nullptr, 0, [&](const SpawnPointInfo& point) {
                                points.emplace_back(spawn.idKey + "/" + spawner->idKey, point.position - yard);
                            });
            }
        }
    return points;
}

/// A car drives on a ramp's deck, so whatever a level places on a ramp must stand on the deck, not under it in the
/// steps, where nothing reaches it.
TEST_F(YardRampsTest, NoLevelPlacesAnythingUnderARampsDeck) {
    const engine::Ref<engine::SceneObject> yard = engine::Resources::LoadTemplate("Arenas/First");
    ASSERT_TRUE(yard);
    const auto decks = yard->GetComponentsInChildren<engine::BoxCollider>(engine::Inactive::Include);
    ASSERT_EQ(decks.size(), 4u);
    const int yardLevels =
        ForEachYardLevel([&](const std::string& name, const LevelData& data, const engine::Vector3& yard) {
            for (const auto& [what, at] : PlacedPoints(data, yard))
                for (const auto& deck : decks) {
                    const engine::Vector3 local = deck->GetTransform().InverseTransformPoint(at);
                    const engine::Vector3 half = deck->Size() / 2.f;
                    const bool over = std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
                    // A hundredth of a metre for positions written to two places.
                    EXPECT_FALSE(over && local.y < half.y - 0.02f)
                        << name << ": " << what << " at " << at.x << ", " << at.y << ", " << at.z << " lies "
                        << half.y - local.y << " m under " << deck->Object().Name();
                }
        });
    EXPECT_GT(yardLevels, 10);
}

/// A car that starts inside the yard's voxels is thrown out of them and hurt, so every spawn point of a yard level
/// leaves room for a car: nothing solid within a metre to its sides nor two metres up.
TEST_F(YardRampsTest, EverySpawnPointLeavesRoomForACarInTheYardsVoxels) {
    const auto model = engine::Resources::Load<ShapeModel>("Voxels/Arenas/First");
    ASSERT_TRUE(model);
    VoxelState voxels = model->state.Clone();
    ASSERT_TRUE(voxels.Decompress());
    const auto solid = [&](int x, int y, int z) {
        const bool inside = x >= 0 && y >= 0 && z >= 0 && x < voxels.xSize && y < voxels.ySize && z < voxels.zSize;
        return inside && voxels.copiedStates[static_cast<std::size_t>(voxels.Index(x, y, z))] != 0;
    };
    int spawns = 0;
    ForEachYardLevel([&](const std::string& name, const LevelData& data, const engine::Vector3& yard) {
        const auto points = data.Elements.find("Spawn/SpawnPoint");
        if (points == data.Elements.end())
            return;
        for (const auto& point : points->second) {
            ++spawns;
            const engine::Vector3 at = point->TransformValue.position - yard;
            int blocked = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = 0; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz)
                        blocked +=
                            solid(static_cast<int>(std::floor(at.x)) + dx, static_cast<int>(std::floor(at.y)) + dy,
                                  static_cast<int>(std::floor(at.z)) + dz);
            EXPECT_EQ(blocked, 0) << name << ": the spawn point at " << at.x << ", " << at.y << ", " << at.z;
        }
    });
    EXPECT_GT(spawns, 4);
}

/// A player holds the throttle from the green light on, from whichever place on the grid the start gave: every
/// start point of a race leads straight through the first gate on the road's tarmac, which no car's body breaks, and
/// clear of the ramps' decks, whose feet reach onto the road beside the gates and stop a car that meets their sides.
TEST_F(YardRampsTest, EveryRaceStartLeadsStraightOnTarmacThroughTheFirstGateClearOfTheDecks) {
    const auto model = engine::Resources::Load<ShapeModel>("Voxels/Arenas/RaceYard");
    ASSERT_TRUE(model);
    VoxelState voxels = model->state.Clone();
    ASSERT_TRUE(voxels.Decompress());
    const engine::Ref<engine::SceneObject> track = engine::Resources::LoadTemplate("Arenas/RaceYard");
    ASSERT_TRUE(track);
    const auto decks = track->GetComponentsInChildren<engine::BoxCollider>(engine::Inactive::Include);
    ASSERT_EQ(decks.size(), 4u);
    constexpr std::uint8_t indestructibleBit = 2;
    constexpr int lawn = 4;             // the road's top
    constexpr float halfWidth = 1.2f;   // m: half a car's width, and a little
    constexpr float stepHeight = 0.15f; // m of a deck's side that a wheel rolls over
    int starts = 0;
    for (const std::string& level : LevelDataManager::Instance().GetLevelList("Single_Race")) {
        const auto data = LevelDataManager::Instance().GetLevelData(level, "Single_Race");
        ASSERT_TRUE(data) << level;
        ASSERT_TRUE(data->Elements.contains("Arenas/RaceYard")) << level;
        const auto& gates = data->Elements.at("Waypoints/Waypoint");
        const auto first = std::ranges::find_if(gates, [](const std::shared_ptr<LevelElementSerializable>& gate) {
            const auto index = gate->ElementParameters->find(engine::Boxed::Of(std::string("index")));
            return index != gate->ElementParameters->end() && *index->second.As<int>() == 0;
        });
        ASSERT_NE(first, gates.end()) << level;
        const engine::Vector3 gate = (*first)->TransformValue.position;
        for (const auto& point : data->Elements.at("Spawn/SpawnPoint")) {
            ++starts;
            const engine::Vector3 at = point->TransformValue.position;
            const float yaw = point->TransformValue.rotation.y * engine::degreesToRadians;
            const engine::Vector3 forward(std::sin(yaw), 0, std::cos(yaw)), side(forward.z, 0, -forward.x);
            const float reach = engine::Dot(gate - at, forward);
            ASSERT_GT(reach, 0) << level << ": the first gate lies behind the start at " << at.x << ", " << at.z;
            // Through the gate's 16 m opening, a car's width inside it.
            EXPECT_LT(std::abs(engine::Dot(gate - at, side)), 8 - halfWidth)
                << level << " start at " << at.x << ", " << at.z;
            for (float ahead = -2; ahead <= reach + 8; ahead += 0.5f)
                for (const float across : {-halfWidth, 0.f, halfWidth}) {
                    const engine::Vector3 probe = at + forward * ahead + side * across;
                    const int x = static_cast<int>(std::floor(probe.x)), z = static_cast<int>(std::floor(probe.z));
                    const std::uint8_t road =
                        voxels.copiedStates[static_cast<std::size_t>(voxels.Index(x, lawn - 1, z))];
                    ASSERT_TRUE(road & indestructibleBit)
                        << level << " start at " << at.x << ", " << at.z << ": lawn at " << probe.x << ", " << probe.z;
                    for (const auto& deck : decks) {
                        const engine::Vector3 local =
                            deck->GetTransform().InverseTransformPoint(engine::Vector3(probe.x, lawn, probe.z));
                        const engine::Vector3 half = deck->Size() / 2.f;
                        const bool under = std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
                        // The deck's top over this spot, above the road, as the deck's own height rises.
                        const engine::Vector3 top = deck->GetTransform().TransformPoint({local.x, half.y, local.z});
                        EXPECT_FALSE(under && top.y - lawn > stepHeight)
                            << level << " start at " << at.x << ", " << at.z << " meets " << deck->Object().Name()
                            << " at " << probe.x << ", " << probe.z << ", " << top.y - lawn << " m above the road";
                    }
                }
        }
    }
    EXPECT_GE(starts, 8);
}

/// The yard's outer wall bounds every level on it, a race's road included: beyond it lies nothing a car can come back
/// from, so no hit may open it.
TEST_F(YardRampsTest, TheYardsOuterWallCannotBeBrokenThrough) {
    const auto model = engine::Resources::Load<ShapeModel>("Voxels/Arenas/First");
    ASSERT_TRUE(model);
    VoxelState voxels = model->state.Clone();
    ASSERT_TRUE(voxels.Decompress());
    constexpr std::uint8_t solidBit = 1, indestructibleBit = 2;
    int wall = 0, breakable = 0;
    constexpr int lawn = 4; // the floor's top; the indestructible base lies under the floor
    for (int x = 0; x < voxels.xSize; ++x)
        for (int y = lawn; y < voxels.ySize; ++y)
            for (int z = 0; z < voxels.zSize; ++z) {
                const bool edge = x < 2 || z < 2 || x >= voxels.xSize - 2 || z >= voxels.zSize - 2;
                const std::uint8_t brick = voxels.copiedStates[static_cast<std::size_t>(voxels.Index(x, y, z))];
                if (!edge || !(brick & solidBit))
                    continue;
                ++wall;
                breakable += !(brick & indestructibleBit);
            }
    EXPECT_GE(wall, 4 * 126 * 2 * 6) << "six metres of wall, two thick, round the yard";
    EXPECT_EQ(breakable, 0) << "of " << wall << " voxels along the yard's edge";
}

} // namespace
} // namespace holdvane
