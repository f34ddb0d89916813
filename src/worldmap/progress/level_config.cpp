/*
 * Gives access to the world map's level configuration and derives small facts from it. `Instance`
 * loads one shared node on first use, and the colour getters and `GetProgressColor` read through
 * it. The authoring half rebuilds `groups` from the game modes and counts levels through
 * `LevelDataManager`.
 */
#include "worldmap/progress/level_config.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "match/game_config.h"
#include "match/level_data_manager.h"

#include <algorithm>

namespace holdvane::VoxelLevel {

void LevelGroup::Describe(engine::TypeBuilder<LevelGroup>& type) {
    type.Name("VoxelLevel.LevelGroup");
    type.Field("name", &LevelGroup::name);
    type.Field("unlocked", &LevelGroup::unlocked);
    type.Field("displayName", &LevelGroup::displayName);
    type.Field("levelsCount", &LevelGroup::levelsCount);
    type.Field("unlockValue", &LevelGroup::unlockValue);
    type.Field("defaultCrate", &LevelGroup::defaultCrate);
}

void LevelConfig::Describe(engine::TypeBuilder<LevelConfig>& type) {
    type.Name("VoxelLevel.LevelConfig");
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("currentGroup", &LevelConfig::currentGroup);
    type.Field("searchForGroup", &LevelConfig::searchForGroup);
    type.Field("allLevels", &LevelConfig::allLevels);
    type.Field("groups", &LevelConfig::groups);
    type.Field("failedColor", &LevelConfig::failedColor);
    type.Field("bronzeColor", &LevelConfig::bronzeColor);
    type.Field("silverColor", &LevelConfig::silverColor);
    type.Field("goldColor", &LevelConfig::goldColor);
}

LevelConfig& LevelConfig::Instance() {
    // Whichever node is found first stays until `Reset`, the default one included, so a
    // configuration that loads later is not picked up before then.
    if (!instance && Velmoran::Core::Config)
        instance = Velmoran::Core::Config->GetConfigNode<LevelConfig>(configKey);
    if (!instance)
        instance = std::make_shared<LevelConfig>();
    return *instance;
}

engine::Color LevelConfig::GetProgressColor(float progress) {
    // Each limit belongs to the better colour: exactly 0.25 is bronze, 0.5 silver and 0.75 gold.
    // Values above 1 are gold too.
    if (progress < 0.25f)
        return ColorFailed();
    if (progress < 0.5f)
        return ColorBronze();
    if (progress < 0.75f)
        return ColorSilver();
    return ColorGold();
}

bool LevelConfig::IsChallengeGroup(const std::string& name) const {
    return std::ranges::any_of(groups, [&](const LevelGroup& group) { return group.name == name; });
}

std::int32_t LevelConfig::GetGroupLevelsCount(const std::string& name) {
    return static_cast<std::int32_t>(LevelDataManager::Instance().GetLevelList(name).size());
}

void LevelConfig::GetGroups() {
    groups.clear();
    for (const auto& [key, mode] : GameConfigDataManager::Instance().Config().ModeConfigs) {
        // The text may stand anywhere in the key, with case respected: for "Challenges", a key
        // "IceChallenges2" matches and "icechallenges" does not.
        if (key.find(searchForGroup) != std::string::npos)
            groups.push_back({.name = key});
    }
}

std::int32_t LevelConfig::GetAllLevelsCount() {
    // Must run first, as the sum goes over the rebuilt list; two groups with 20 and 15 levels give
    // 35.
    GetGroups();
    std::int32_t count = 0;
    for (const LevelGroup& group : groups)
        count += GetGroupLevelsCount(group.name);
    return count;
}

std::vector<std::string> ChallengesSelectorAttribute::Elements() const {
    std::vector<std::string> names;
    if (config) {
        for (const LevelGroup& group : config->groups)
            names.push_back(group.name);
    }
    return names;
}

} // namespace holdvane::VoxelLevel
