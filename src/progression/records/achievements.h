#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_node.h"
#include "framework/util/authoring_attributes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Sprite;
}
namespace Velmoran {
template <class T>
class SmartProperty;
}
namespace holdvane {
class CarCollection;
}

namespace holdvane::VoxelAchievements {

class Achievement;

/// Marks the field that says which feed updates an achievement, for the authoring tools.
struct AchievementSelectorAttribute : Velmoran::SelectorAttribute {
    std::vector<std::string> Elements() const;
};
/// Marks the field that names an achievement's counter, for the authoring tools: the match's counters, the power-ups
/// and the menu counters that the match may also hold.
struct CollectibleSelectorAttribute : Velmoran::SelectorAttribute {
    std::vector<std::string> Elements() const;
};

/// What one reached tier pays: an amount of a store currency.
struct AchievementPrize {
    std::string prizeID;
    std::int32_t ammount = 0;

    static void Describe(engine::TypeBuilder<AchievementPrize>& type);
};

/// One step of an achievement: reached once the counted value gets to `accomplishValue`.
struct Tier {
    std::int32_t accomplishValue = 0;
    AchievementPrize prize;

    static void Describe(engine::TypeBuilder<Tier>& type);
};

/// The stored progress of one achievement: the counted value, the tiers reached and the tier prizes claimed, each an
/// int of the player's cloud data. Claimed never passes reached, and reached never passes the number of tiers.
class AchievementProgress : public engine::Tracked {
public:
    explicit AchievementProgress(Achievement& achievement);

    int CurrentValue() const;
    int CurrentTier() const;
    int CollectedTier() const;
    void SetCollectedTier(int value);
    /// The threshold of the next tier to reach, or of the last one once all are reached; 0 without tiers.
    int AimValue() const;
    /// Adds a positive `val` and climbs every tier that the value reaches; a completed achievement holds its value
    /// at the last threshold.
    void Update(int val);
    /// The value and the tiers reached go back to 0; the claimed tiers stay.
    void ResetProgress();

    Achievement& Owner() const { return achievement; }

    /// A tier was reached.
    static inline engine::Event<Achievement&> AchievementCompleted;

private:
    void TierChanged(int tier);
    void ValChanged(int value);
    void ReportProgress(int value);
    void TierReached();

    Achievement& achievement;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> val, tier, collectedTier;
};

/// One configured goal with tiers. It counts one counter, its `collection`: a key of the match's per-car counters
/// ("Gameplay") or a menu counter of `AchievementMenu` ("Menu").
class Achievement {
public:
    /// The sprite of `icon` from the default atlas, looked up once.
    std::shared_ptr<engine::Sprite> Icon();
    /// Every listed feature is on.
    bool IsValid() const;
    /// The prize of tier `i`, or of the last tier past the list; null without tiers.
    const AchievementPrize* GetPrize(int i) const;
    bool IsPrizeToCollect() const;
    int PrizesToCollectCount() const;
    /// Pays the oldest unclaimed tier prize, once; nothing when none waits.
    void CollectPrize();
    void AddPrize(int i);
    int TierCount() const { return static_cast<int>(tiers.size()); }

    AchievementProgress* Progress() const { return progress.get(); }
    /// Binds the stored progress to this achievement, which must then keep its address.
    void CreateProgress();

    std::string ID;
    std::string icon;
    std::string achievementType;
    std::string collection;
    std::string description;
    std::string name;
    std::vector<Tier> tiers;
    std::vector<std::string> features;

    static constexpr std::string_view GameplayType = "Gameplay";
    static constexpr std::string_view MenuType = "Menu";
    /// The one achievement mirrored by a first kill rather than by its progress, and allowed fewer tiers.
    static constexpr std::string_view DeathmatchChampName = "achiev_DeathmatchChamp";

    static void Describe(engine::TypeBuilder<Achievement>& type);

private:
    std::shared_ptr<engine::Sprite> iconSprite;
    bool iconLooked = false;
    /// Shared by copies only until the copy makes its own; the handler's copies of the configured list do.
    std::shared_ptr<AchievementProgress> progress;
};

/// The ids of the menu counters, the `collection` of "Menu" achievements.
struct AchievementMenu {
    static constexpr std::string_view CarBought = "[Menu]CarBought";
    static constexpr std::string_view CarUpgradeBought = "[Menu]CarUpgradeBought";
    static constexpr std::string_view WheelUpgradeBought = "[Menu]WheelUpgradeBought";
    static constexpr std::string_view ChallengesCompleted = "[Menu]ChallengesCompleted";
    static constexpr std::string_view ChallengesUnlocked = "[Menu]ChallengesUnlocked";
    static constexpr std::string_view ChallengesFailed = "[Menu]ChallengesFailed";
    static constexpr std::string_view ChallengesWonPerfect = "[Menu]ChallengesWonPerfect";
    static constexpr std::string_view BattlesWon = "[Menu]BattlesWon";
    static constexpr std::string_view DeathMatchWon = "[Menu]DeathMatchWon";
    static constexpr std::string_view RaceWon = "[Menu]RaceWon";
    static constexpr std::string_view LMSWon = "[Menu]LMSWon";
    static constexpr std::string_view Score = "[Menu]ScoreWon";
    static constexpr std::string_view DailyChallengesParticipatedIn = "[Menu]DailyChallengesParticipatedIn";
    static constexpr std::string_view OpenChests = "[Menu]OpenChests";
    static constexpr std::string_view SoftCurrency = "[Menu]SoftCurrency";
    static constexpr std::string_view ModsCollected = "[Menu]ModsCollected";
    static constexpr std::string_view WheelsCollected = "[Menu]WheelsCollected";
    static constexpr std::string_view HubsCollected = "[Menu]HubsCollected";
};

} // namespace holdvane::VoxelAchievements

namespace holdvane {

/// The achievements and their tier marks, under "holdvane_achievementsConfig".
class AchievementsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_achievementsConfig";
    static constexpr std::string_view DefaultFileName = "AchievementsConfig";
    std::string Key() const override { return std::string(ConfigKey); }
    bool SupportsGoogleSheets() const override { return true; }

    /// The node read first, else the one of the configuration tree; an empty node without one.
    static std::shared_ptr<AchievementsConfigNode> Instance();
    /// The tier mark's sprite id of `tier`, the last one past the list; "" without marks.
    std::string GetTierID(int tier) const;
    static std::shared_ptr<engine::Sprite> GetSprite(const std::string& spriteID);
    static void Reset() { instance.reset(); }

    /// Sprite ids of the default atlas, by tier.
    std::vector<std::string> tiers;
    std::vector<VoxelAchievements::Achievement> achievements;
    /// Columns of the spreadsheet that fills the node; the game does not read them.
    std::vector<std::string> ID, Icon, AchievementType, Collection, Description, Name, Tiers, Features;

    static void Describe(engine::TypeBuilder<AchievementsConfigNode>& type);

private:
    static inline std::shared_ptr<AchievementsConfigNode> instance;
};

/// The module that owns the usable achievements and counts what the game reports to them. The list is built once,
/// at the module's start, from the achievements whose features are on; the manager and the screens share it.
class AchievementsHandler : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;
    ~AchievementsHandler() override;

    static std::span<const std::shared_ptr<VoxelAchievements::Achievement>> Achievements() { return achievements; }
    /// The counts of the local player's car, each added to the gameplay achievements on its key.
    static void UpdateGameplayAchievements(std::span<const std::unique_ptr<CarCollection>> playersCollections);
    static void UpdateMenuAchievements(std::string_view collectionType, int value);
    static VoxelAchievements::Achievement* GetAchievement(std::string_view ID);
    /// The prizes waiting over every achievement.
    static int PrizesToCollect();

    static inline AchievementsHandler* Instance = nullptr;

    static void Describe(engine::TypeBuilder<AchievementsHandler>& type);

private:
    static inline std::vector<std::shared_ptr<VoxelAchievements::Achievement>> achievements;
};

} // namespace holdvane
