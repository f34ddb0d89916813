#include "worldmap/progress/level_config.h"

#include <gtest/gtest.h>

#include <cmath>

namespace holdvane::VoxelLevel {
namespace {

TEST(LevelConfig, AResultTakesTheColourOfItsMedal) {
    LevelConfig& config = LevelConfig::Instance();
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

} // namespace
} // namespace holdvane::VoxelLevel
