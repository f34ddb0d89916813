/*
 * Checks the challenge groups of the world map against the level data behind them, in the launched
 * game once its menu is active. The test walks the groups in their stored order, asks the level
 * data manager for each group's levels, and looks up the scenery and data of each level. A helper
 * unpacks the objectives stored in that data, and the test adds up their score rewards. Sums and
 * flags gathered on the way are checked after the last group.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/menu_state.h"
#include "engine/resources/resources.h"
#include "foundation/util/object_serializer.h"
#include "framework/serialization/binary_serializer.h"
#include "level/voxel_level_element_container.h"
#include "match/game_config.h"
#include "match/level_data.h"
#include "match/level_data_manager.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "worldmap/progress/level_config.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {
namespace {

using VoxelLevel::LevelConfig;

class ChallengeGroupsTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        // Reset before the base class takes the launched game down.
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
};

/// The objectives that a challenge level stores with its element container.
std::vector<std::shared_ptr<GameplayObjective>> Objectives(const LevelData& data) {
    std::vector<std::shared_ptr<GameplayObjective>> all;
    const auto containers = data.Elements.find("Level/VoxelLevelElementContainer");
    // A level without this container yields an empty list, which the test then reports as 0 points
    // instead of 100.
    if (containers == data.Elements.end())
        return all;
    for (const auto& element : containers->second) {
        if (!element->ElementParameters)
            continue;
        // The parameters are keyed by boxed values, so the key is boxed as a std::string and not
        // as a character pointer.
        const auto stored = element->ElementParameters->find(engine::Boxed::Of(std::string("gObj_2")));
        const engine::Bytes* bytes =
            stored == element->ElementParameters->end() ? nullptr : stored->second.As<engine::Bytes>();
        // Both a missing entry and one that holds something other than bytes end up null here and
        // are skipped.
        if (!bytes)
            continue;
        // The data is nested twice: the bytes hold a list of blobs, and each blob holds a list of
        // objectives. All of them are flattened into one list, in stored order.
        for (const engine::Bytes& blob : Velmoran::BinarySerializer::Deserialize<std::vector<engine::Bytes>>(*bytes))
            for (auto& objective :
                 Velmoran::ObjectSerializer::DeserializeBinary<std::vector<std::shared_ptr<GameplayObjective>>>(blob))
                all.push_back(std::move(objective));
    }
    return all;
}

/// What the world map promises a player: a first group open at once, groups that open one after another as the
/// progress grows, and in each group challenges of its own, dressed in an existing scenery, whose best result
/// reaches 100 % and no more.
TEST_F(ChallengeGroupsTest, EveryGroupOfTheMapHoldsChallengesOfItsOwnThatAddUpToAHundredPoints) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    const auto& groups = LevelConfig::Instance().groups;
    ASSERT_GE(groups.size(), 6u);
    EXPECT_TRUE(groups.front().unlocked);
    EXPECT_EQ(groups.front().unlockValue, 0);
    bool opensAt150 = false;
    const GameConfig& config = GameConfigDataManager::Instance().Config();
    int total = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        // The first group has no predecessor to compare with. Since it opens at 0, the strict
        // growth also keeps every later value above 0.
        if (i > 0) {
            EXPECT_GT(group.unlockValue, groups[i - 1].unlockValue) << group.name;
        }
        opensAt150 = opensAt150 || group.unlockValue == 150;
        const auto& levels = LevelDataManager::Instance().GetLevelList(group.name);
        EXPECT_GE(levels.size(), 4u) << group.name;
        for (const std::string& level : levels) {
            const std::string name = group.name + "/" + level;
            std::string scenery;
            ASSERT_TRUE(config.TryGetSceneryName(group.name, level, scenery)) << name;
            EXPECT_TRUE(engine::Resources::FindFile("Scenes/game_" + scenery, ".scene")) << name << " " << scenery;
            const auto data = LevelDataManager::Instance().GetLevelData(level, group.name);
            ASSERT_TRUE(data) << name;
            EXPECT_GT(data->Settings.TargetTime, 0) << name;
            int points = 0;
            bool main = false;
            for (const auto& objective : Objectives(*data)) {
                ASSERT_TRUE(objective) << name;
                // Only rewards paid in score count: 60 and 40 make 100, while an objective with
                // another reward ID adds nothing.
                if (objective->rewardID == GameplayObjective::ObjectivesScoreID)
                    points += objective->rewardAmount;
                // One objective that is not optional is enough.
                main = main || !objective->isOptional;
            }
            EXPECT_EQ(points, 100) << name;
            EXPECT_TRUE(main) << name;
            ++total;
        }
    }
    EXPECT_TRUE(opensAt150);
    // Six groups of four levels, the least that the checks above accept, make 24.
    EXPECT_GE(total, 24);
}

} // namespace
} // namespace holdvane
