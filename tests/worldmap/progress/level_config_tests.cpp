/*
 * Checks the medal colours at their score boundaries and the rebuilding of the challenge groups
 * from the configured game modes. Both tests change shared singletons, the level configuration in
 * one and the game configuration in the other, and reset them at the end so that later tests start
 * afresh.
 */
#include "match/game_config.h"
#include "worldmap/progress/level_config.h"

#include <gtest/gtest.h>

#include <cmath>

namespace holdvane::VoxelLevel {
namespace {

TEST(LevelConfig, AResultTakesTheColourOfItsMedal) {
    LevelConfig& config = LevelConfig::Instance();
    // Each medal gets its own mix of red, green and blue, because the comparison below ignores
    // alpha.
    config.failedColor = {0, 0, 0, 1};
    config.bronzeColor = {1, 0, 0, 1};
    config.silverColor = {0, 1, 0, 1};
    config.goldColor = {0, 0, 1, 1};
    const struct {
        float progress;
        engine::Color colour;
    } cases[] = {
        {-1, config.failedColor},    {std::nextafter(0.25f, 0.f), config.failedColor},
        {0.25f, config.bronzeColor}, {std::nextafter(0.5f, 0.f), config.bronzeColor},
        {0.5f, config.silverColor},  {0.75f, config.goldColor},
        {1, config.goldColor},
    };
    for (const auto& c : cases) {
        const engine::Color colour = LevelConfig::GetProgressColor(c.progress);
        EXPECT_TRUE(colour.r == c.colour.r && colour.g == c.colour.g && colour.b == c.colour.b) << c.progress;
    }
    config.groups.push_back({.name = "Challenges01"});
    EXPECT_TRUE(config.IsChallengeGroup("Challenges01"));
    EXPECT_FALSE(config.IsChallengeGroup("challenges01"));
    LevelConfig::Reset();
}

TEST(LevelConfig, TheGroupsAreRebuiltFromTheGameModesThatNameThem) {
    auto& modes = GameConfigDataManager::Instance().Config().ModeConfigs;
    for (const char* key : {"Challenges01", "Single_DeathMatch", "Challenges00_Tutorial", "challenges02"})
        modes[key] = std::make_shared<GameModeConfig>();
    LevelConfig config;
    config.groups.push_back({.name = "Old", .unlocked = true, .unlockValue = 50});
    config.GetGroups();
    // The old group is dropped, and so are the modes whose keys do not start with a capitalised
    // "Challenges". The order is that in which the modes were added; sorting would put
    // "Challenges00_Tutorial" first.
    ASSERT_EQ(config.groups.size(), 2u);
    EXPECT_EQ(config.groups[0].name, "Challenges01");
    EXPECT_EQ(config.groups[1].name, "Challenges00_Tutorial");
    EXPECT_FALSE(config.groups[0].unlocked);
    EXPECT_EQ(config.GetAllLevelsCount(), 0) << "no level files in a test";

    ChallengesSelectorAttribute selector;
    // Without a configuration the selector offers an empty list.
    EXPECT_TRUE(selector.Elements().empty());
    selector.config = std::make_shared<LevelConfig>(config);
    EXPECT_EQ(selector.Elements(), (std::vector<std::string>{"Challenges01", "Challenges00_Tutorial"}));
    GameConfigDataManager::Reset();
}

} // namespace
} // namespace holdvane::VoxelLevel
