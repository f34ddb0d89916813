/*
 * Plays the level picker and checks the shipped deathmatch and race levels against the rules a car
 * needs to start well. The fixture writes a framework configuration, starts the framework over an
 * empty profile and stops it again; both steps answer through callbacks, so frames must run while
 * it waits. The level checks walk the lists from LevelDataManager and compare each spawn point's
 * position and heading with the voxel ground of a freshly built arena. Picks and counters live in
 * the profile, and so the restart helper has to save before it stops anything.
 */
#include "data/service/data_service_interface.h"
#include "engine/io/crypto.h"
#include "engine/math/scalar.h"
#include "engine/resources/resources.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "level/hazards/force_elements.h"
#include "match/game_manager.h"
#include "match/game_rules_commands.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match_test.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/storage/volume.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

namespace holdvane {
namespace {

using Velmoran::Core;

/// A started framework over an empty profile, on the shipped levels.
class BattleLevelTest : public MatchTest {
protected:
    // Both configuration files are written before the base set-up and before the framework starts.
    void SetUp() override {
        // Shared by the two data containers. It is passed to the formatter as an argument, so its
        // braces stay single, while those in the format text are doubled.
        const std::string container = R"("dataContainerDefinitionHistory": [{
            "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
            "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
            "dataSerializerTypeName": "Velmoran.Data.Serialization.BinaryDataSerializer"}])";
        const std::string config = fmt::format(
            R"({{"servicesFacade": {{"initializeCoreAutomatically": false}}, "data": {{
                "defaultCloudDataContainerKey": "Cloud", "dataContainers": [
                {{"key": "Local", "uniqueDataIdentifier": "0", {0}}},
                {{"key": "Cloud", "uniqueDataIdentifier": "1", {0}}}]}}}})",
            container);
        WriteContent("Core/config.json", Velmoran::WithoutOutsideTimeServers(config));
        // The hash is taken over exactly the text written above; change one and the other must
        // follow.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(Velmoran::WithoutOutsideTimeServers(config)));
        MatchTest::SetUp();
        Initialize();
        GameRules::SetGameModeType(GameModeType::DeathMatch);
    }
    // The framework is stopped first, because stopping it needs frames and therefore a running
    // engine.
    void TearDown() override {
        Stop();
        MatchTest::TearDown();
    }
    // The optional stays empty until the callback comes, so the wait ends on an answer of either
    // kind and fails only when none arrives.
    void Initialize() {
        Core::Setup();
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 5));
    }
    // Can be called when the framework is not running: the wait then ends at once. The core is
    // reset only after the shutdown has been reported, and the cached configuration is dropped so
    // that the next start reads it again.
    void Stop() {
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
    }
    /// The yard that the battle levels are laid in, or the race levels' track, as its level element builds it.
    const Volume* Yard(const std::string& model = "Voxels/Arenas/First") {
        ShapeModelVolume& arena = engine::SceneObject::Create("Arena").AddComponent<ShapeModelVolume>(
            [&](ShapeModelVolume& component) { component.model = model; });
        // The volume is asked for only after these frames, which give the component time to build
        // it.
        RunFrames(2);
        // The component in the scene owns the volume, so the pointer is good only as long as that
        // object lives.
        return arena.GetVolume().Get();
    }
    /// The height of the ground at a place: one above the top solid voxel of its column.
    static int Ground(const Volume& volume, const engine::Vector3& at) {
        // Floor and not a plain cast: a cast would turn -0.5 into column 0, where floor gives -1.
        const int column = static_cast<int>(std::floor(at.x)), row = static_cast<int>(std::floor(at.z));
        // Searches downwards, so the first hit is the top voxel: a column solid up to y = 12 gives
        // 13. A column with nothing in it gives 0.
        for (int y = 47; y >= 0; --y)
            if (volume.IsEnabled(column, y, row))
                return y + 1;
        return 0;
    }
    // Saving has to finish before the shutdown, or the new run would start from a profile without
    // the latest picks. The same profile is then read by a new engine and framework.
    void Restart() {
        bool saved = false;
        Core::Data->SaveAll([&](auto&&...) { saved = true; }, true);
        ASSERT_TRUE(RunUntil([&] { return saved; }, 5));
        Stop();
        StartEngine();
        Initialize();
    }
    // The command returns nothing here; its choice is read from the gameplay settings and joined
    // as "group/level".
    static std::string Pick() {
        GameRulesCommands::PickRandomBattleLevel(true, 0, false);
        return GameplaySettings::LevelGroup.Value() + "/" + GameplaySettings::LevelName.Value();
    }
};

// The first three picks are fixed. The restart falls between the second and the third, so level07
// shows that the progress came from the saved profile; a lost one would begin with level10 again.
TEST_F(BattleLevelTest, ANewProfilePlaysTheIntroductionLevelsFirstAndThenRandomOnesAcrossRestarts) {
    EXPECT_EQ(Pick(), "Single_DeathMatch/level10");
    EXPECT_EQ(Pick(), "Single_DeathMatch/level18");
    Restart();
    EXPECT_EQ(Pick(), "Single_DeathMatch/level07");
    const auto& shipped = LevelDataManager::Instance().GetLevelList("Single_DeathMatch");
    std::set<std::string> seen;
    for (int pick = 0; pick < 40; ++pick) {
        const std::string level = Pick();
        // "Single_DeathMatch/" has 18 characters, so the rest of the text from there on is the
        // level's name.
        ASSERT_EQ(level.substr(0, 18), "Single_DeathMatch/");
        ASSERT_NE(std::ranges::find(shipped, level.substr(18)), shipped.end()) << level;
        seen.insert(level);
    }
    // Random picks may repeat, so only a second different level in forty is asked for.
    EXPECT_GT(seen.size(), 1u);
}

// Checks the data of each listed level without loading it into a scene.
TEST_F(BattleLevelTest, EveryShippedDeathmatchArenaHasAScenerySceneAndNineNumberedSpawnPoints) {
    const GameConfig& config = GameConfigDataManager::Instance().Config();
    EXPECT_EQ(config.TimeSettings.TimeFlow, TimeFlow::Decrease);
    EXPECT_FALSE(config.GameModeOrder.empty());
    const auto& levels = LevelDataManager::Instance().GetLevelList("Single_DeathMatch");
    // Includes the three introduction levels that the picker names outright.
    for (const char* needed : {"level01", "level07", "level10", "level18"})
        EXPECT_NE(std::ranges::find(levels, needed), levels.end()) << needed;
    for (const std::string& level : levels) {
        std::string scenery;
        ASSERT_TRUE(config.TryGetSceneryName("Single_DeathMatch", level, scenery)) << level;
        EXPECT_TRUE(engine::Resources::FindFile("Scenes/game_" + scenery, ".scene")) << level << " " << scenery;
        const auto data = LevelDataManager::Instance().GetLevelData(level, "Single_DeathMatch");
        ASSERT_TRUE(data) << level;
        const auto spawns = data->Elements.find("Spawn/SpawnPoint");
        ASSERT_NE(spawns, data->Elements.end()) << level;
        // Gathers the numbers in a set, so the order of the points in the file doesn't matter. A
        // point without an index adds nothing, and its number is then missing from the comparison.
        std::set<int> indices;
        for (const auto& point : spawns->second)
            if (const auto found = point->ElementParameters->find(engine::Boxed::Of(std::string("index")));
                found != point->ElementParameters->end())
                indices.insert(*found->second.As<int>());
        // Eight for the eight cars, and the player's own in the open.
        EXPECT_EQ(indices, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << level;
        const auto arena = data->Elements.find("Arenas/ToyboxYard");
        ASSERT_NE(arena, data->Elements.end()) << level;
        EXPECT_EQ(arena->second.size(), 1u) << level;
        EXPECT_GE(data->Elements.size(), 4u) << level; // the arena, the spawn points and props
    }
}

TEST_F(BattleLevelTest, EveryDeathmatchSpawnPointFacesOpenGroundACarCanDriveOnto) {
    const Volume* yard = Yard();
    ASSERT_TRUE(yard);
    // Only x and z choose the column, so the height passed is of no account.
    const auto ground = [&](float x, float z) { return Ground(*yard, {x, 0, z}); };
    for (const std::string& level : LevelDataManager::Instance().GetLevelList("Single_DeathMatch")) {
        const auto data = LevelDataManager::Instance().GetLevelData(level, "Single_DeathMatch");
        ASSERT_TRUE(data) << level;
        for (const auto& point : data->Elements.at("Spawn/SpawnPoint")) {
            const engine::Vector3 at = point->TransformValue.position;
            // The heading is stored in degrees about the vertical axis. At 0 the car faces +z and
            // its side is +x; at 90 it faces +x and its side is -z.
            const float yaw = point->TransformValue.rotation.y * engine::degreesToRadians;
            const engine::Vector3 forward(std::sin(yaw), 0, std::cos(yaw)), side(forward.z, 0, -forward.x);
            const int start = ground(at.x, at.z);
            // A car's width and its first few metres ahead rise no more than a voxel: no step or wall to face.
            int highest = start;
            // Seventeen steps of half a metre from 0 to 8, three columns wide. Half steps are
            // exact in a float, so the last step at 8 is reached.
            for (float ahead = 0; ahead <= 8; ahead += 0.5f)
                for (float across : {-1.f, 0.f, 1.f}) {
                    const engine::Vector3 probe = at + forward * ahead + side * across;
                    highest = std::max(highest, ground(probe.x, probe.z));
                }
            // The highest column starts at the car's own, so only a rise counts. From ground 5 a
            // column of 6 passes and one of 7 fails; a drop passes.
            EXPECT_LE(highest - start, 1) << level << " spawn at " << at.x << ", " << at.z;
        }
    }
}

// Stricter than the deathmatch check: all nine columns under the car must have exactly the height
// of the point, so the road there has to be level.
TEST_F(BattleLevelTest, EveryRaceStartPointStandsOnTheRoadUnderItsCar) {
    // A car comes onto the grid above its start point, and one that falls the last metre lands hard. A start point
    // stands on the ground under the whole car, as a gate's foot does.
    const Volume* yard = Yard("Voxels/Arenas/RaceYard");
    ASSERT_TRUE(yard);
    const auto& levels = LevelDataManager::Instance().GetLevelList("Single_Race");
    // An empty list would let the loop below pass without checking anything.
    EXPECT_GE(levels.size(), 2u);
    for (const std::string& level : levels) {
        const auto data = LevelDataManager::Instance().GetLevelData(level, "Single_Race");
        ASSERT_TRUE(data) << level;
        ASSERT_TRUE(data->Elements.contains("Arenas/RaceYard")) << level;
        const auto& points = data->Elements.at("Spawn/SpawnPoint");
        EXPECT_GE(points.size(), 4u) << level;
        for (const auto& point : points) {
            const engine::Vector3 at = point->TransformValue.position;
            const float yaw = point->TransformValue.rotation.y * engine::degreesToRadians;
            const engine::Vector3 forward(std::sin(yaw), 0, std::cos(yaw)), side(forward.z, 0, -forward.x);
            // From the nose to the tail and across the wheels.
            for (const float along : {-2.f, 0.f, 2.f})
                for (const float across : {-1.f, 0.f, 1.f})
                    EXPECT_FLOAT_EQ(at.y, static_cast<float>(Ground(*yard, at + forward * along + side * across)))
                        << level << " start at " << at.x << ", " << at.z;
        }
    }
}

TEST_F(BattleLevelTest, NoDeathmatchSpawnPointStandsInAWhirlpoolsReach) {
    // A whirlpool speeds up whatever stays in its sphere, from the start lights on: a car that starts there is
    // thrown off the yard before it can drive. Its reach is the sphere and half a car beyond it.
    const auto whirlpool = engine::Resources::LoadTemplate("Prefabs/PerLevel/Hazards/Whirlpool");
    ASSERT_TRUE(whirlpool);
    // The radius comes from the template itself, so the check follows when the whirlpool is
    // resized.
    const auto force = whirlpool->GetComponent<CarCollisionReversedForce>();
    ASSERT_TRUE(force);
    // A radius of 5, for example, asks for more than 8 between the centre and the spawn point.
    const float reach = force->radius + 3;
    int whirlpools = 0;
    for (const std::string& level : LevelDataManager::Instance().GetLevelList("Single_DeathMatch")) {
        const auto data = LevelDataManager::Instance().GetLevelData(level, "Single_DeathMatch");
        ASSERT_TRUE(data) << level;
        const auto found = data->Elements.find("Hazards/Whirlpool");
        // A level without whirlpools is no failure; the count at the end makes sure that at least
        // one was examined.
        if (found == data->Elements.end())
            continue;
        for (const auto& pool : found->second) {
            ++whirlpools;
            const engine::Vector3 centre = pool->TransformValue.position;
            for (const auto& point : data->Elements.at("Spawn/SpawnPoint")) {
                const engine::Vector3 at = point->TransformValue.position;
                // Measured on the ground plane, leaving height out: 6 across and 8 along make a
                // distance of 10.
                EXPECT_GT(std::hypot(at.x - centre.x, at.z - centre.z), reach)
                    << level << " spawn at " << at.x << ", " << at.z;
            }
        }
    }
    EXPECT_GT(whirlpools, 0);
}

// The end is reported twice, and the counter in the profile must still rise only from 0 to 1.
TEST_F(BattleLevelTest, TheNormalEndCountsThePlayedLevelOnce) {
    engine::SceneObject& object = engine::SceneObject::Create("Match");
    GameManager& manager = object.AddComponent<GameManager>();
    manager.SetState(GameState::Playing);
    manager.FinishMultiplayerGame();
    manager.FinishMultiplayerGame();
    // Asks for the property with a default of 0 in the cloud container or, failing that, the
    // default one.
    const auto played = Core::Data->GetProperty<int>("TotalLevelsPlayed", 0, Core::Data->CloudOrDefaultContainer());
    ASSERT_TRUE(played);
    EXPECT_EQ(played->Value(), 1);
    // The recorder belongs to the fixture here; errors logged by finishing a bare match are taken
    // without being checked.
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
