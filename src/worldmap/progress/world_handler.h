#pragma once

#include "foundation/modules/delayed_core_module.h"
#include "worldmap/progress/level_config.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane::VoxelLevel {

/// The player's progress in one level group: whether it is open and the best result of each level, 0..1.
class ChallengesSettings {
public:
    static constexpr std::string_view CHALLENGES_CURRENCY = "ChallengeProgress";

    explicit ChallengesSettings(const LevelGroup& group);

    /// Resizes the stored results to the group's level count, keeping the results both have.
    void CheckArray(const LevelGroup& group);
    /// Writes one result in place; it is stored with the container's next save.
    void SetPercentage(int levelIndex, float accomplished);
    float Percentage(int levelIndex) const;
    /// The stored results have an entry for that level.
    bool HasResult(int levelIndex) const;
    bool Unlocked() const;
    void SetUnlocked(bool value);
    /// Every result back to 0, with the same length.
    void ClearResults();

    std::string name;
    LevelGroup levelGroup;
    int lastLevelIndex = 0;
    std::string displayName;

private:
    std::shared_ptr<Velmoran::SmartProperty<bool>> unlocked;
    /// Shared, so that results written in place reach the next save.
    std::shared_ptr<Velmoran::SmartProperty<std::shared_ptr<std::vector<float>>>> percentage;
};

/// The player's progress on the world map: the group the map reopens on, the group unlocked last, the number of
/// completed challenges and each group's state. While a first-run tutorial is still ahead every start resets it.
class WorldHandler : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;
    void Deinitialize() override;

    static int GetLastGroup();
    static int CurrentGroupIndex() { return GetLastGroup(); }
    static void LastGroup(int index);
    static int LastUnlockedGroupIndex();
    static void SetLastUnlockedGroupIndex(int index);
    static int ChallengesCompleted();
    static void SetChallengesCompleted(int count);
    static ChallengesSettings* LastChallengeSelected() { return lastChallengeSelected; }
    static void SetLastChallengeSelected(ChallengesSettings* settings) { lastChallengeSelected = settings; }

    /// Null for a name that no group has.
    static ChallengesSettings* GetGroupSettings(const std::string& groupName);
    static bool isGroupUnlocked(const LevelGroup& group);
    /// Whether the group at the stored last group index is open; false when the index fits no group.
    static bool GroupUnlocked();
    static void UnlockGroupImmediately(const LevelGroup& group);
    /// For a configured challenge group only: it becomes the group being played, at that level (-1 when absent).
    static void SetLastChallenge(const std::string& levelGroup, const std::string& levelName);
    /// Every group back to its configured lock and without results; the last unlocked group is kept.
    static void ResetWorld();
    static void AddChallengesCurrency(int amount);
    static void UnlockCurrentGroup();
    /// For developers: opens every locked group.
    static void UnlockAllGroups();
    /// The title key of the group at the stored last group index; empty when the index fits no group.
    static const std::string& LevelGroupName();
    static const std::vector<std::unique_ptr<ChallengesSettings>>& Settings() { return challengesSettings; }

    static void Describe(engine::TypeBuilder<WorldHandler>& type);

private:
    static ChallengesSettings* AtLastGroup();
    /// Tells a shown world frame, whose map piece plays the unlock.
    static void AnnounceUnlock(const LevelGroup& group);

    static inline std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> lastGroup;
    static inline std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> lastUnlockedGroup;
    static inline std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> challengesCompleted;
    static inline std::vector<std::unique_ptr<ChallengesSettings>> challengesSettings;
    static inline ChallengesSettings* lastChallengeSelected = nullptr;
};

} // namespace holdvane::VoxelLevel
