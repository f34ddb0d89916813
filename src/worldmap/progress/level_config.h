#pragma once

#include "engine/math/color.h"
#include "framework/config/config_node.h"
#include "framework/util/authoring_attributes.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane::VoxelLevel {

/// One group of challenge levels on the world map, played in order.
struct LevelGroup {
    /// The group's id: its level files' group and the suffix of its stored progress.
    std::string name;
    /// Open before the player has any progress.
    bool unlocked = false;
    /// Localization key of its title.
    std::string displayName;
    /// Recomputed from the level list at start.
    std::int32_t levelsCount = 0;
    /// The "ChallengeProgress" balance that opens it.
    std::int32_t unlockValue = 0;
    /// The crate its levels award.
    std::string defaultCrate;

    static void Describe(engine::TypeBuilder<LevelGroup>& type);
};

class LevelConfig;

/// Marks a field whose value is one of the configured level groups' names, for the authoring tools.
struct ChallengesSelectorAttribute : Velmoran::SelectorAttribute {
    /// The node whose groups are offered; with none set the list is empty.
    std::shared_ptr<LevelConfig> config;
    std::vector<std::string> Elements() const;
};

/// The world map's level groups in map order, and the medal colours of a level's best result.
class LevelConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view configKey = "Level";
    std::string Key() const override { return std::string(configKey); }

    /// Read from the configuration on first use; a node with defaults when there is none.
    static LevelConfig& Instance();
    /// Forgets the node, for a new start.
    static void Reset() { instance.reset(); }

    static engine::Color ColorFailed() { return Instance().failedColor; }
    static engine::Color ColorBronze() { return Instance().bronzeColor; }
    static engine::Color ColorSilver() { return Instance().silverColor; }
    static engine::Color ColorGold() { return Instance().goldColor; }
    /// Failed below 0.25, bronze below 0.5, silver below 0.75, else gold.
    static engine::Color GetProgressColor(float progress);
    /// Exact, case-sensitive.
    bool IsChallengeGroup(const std::string& name) const;

    // For authoring the configuration; the running game does not call these.
    /// The length of the group's level list.
    static std::int32_t GetGroupLevelsCount(const std::string& name);
    /// Replaces `groups` by one default group per game-mode key that contains `searchForGroup`, in key order.
    void GetGroups();
    /// Rebuilds `groups` from the game modes and sums their level lists, dropping the configured groups.
    std::int32_t GetAllLevelsCount();

    std::string currentGroup;
    /// What a game-mode key must contain to count as a level group.
    std::string searchForGroup = "Challenges";
    std::int32_t allLevels = 0;
    std::vector<LevelGroup> groups;
    engine::Color failedColor{0, 0, 0, 0};
    engine::Color bronzeColor{0, 0, 0, 0};
    engine::Color silverColor{0, 0, 0, 0};
    engine::Color goldColor{0, 0, 0, 0};

    static void Describe(engine::TypeBuilder<LevelConfig>& type);

private:
    static inline std::shared_ptr<LevelConfig> instance;
};

} // namespace holdvane::VoxelLevel
