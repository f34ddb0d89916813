#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Sprite;
template <class T>
class TypeBuilder;
} // namespace engine

namespace QORVX {

/// The stake of a stake level for one prestige.
struct PrestigeStake {
    std::string prestigeID;
    std::int32_t stakeAmount = 0;

    static void Describe(engine::TypeBuilder<PrestigeStake>& type);
};

/// A free-form parameter that a game attaches to a stake level.
struct CustomStakeParameter {
    std::string ParameterName;
    std::string Mode;
    std::string Value;

    static void Describe(engine::TypeBuilder<CustomStakeParameter>& type);
};

/// One stake level of the stake mode: what a game on it costs, the experience it is worth and when it unlocks.
struct StakeLevel {
    static constexpr std::string_view unlockSaveKey = "STAKE_LEVEL_UNLOCKED_";
    static constexpr std::string_view noStakeLevelID = "noStake";

    StakeLevel() = default;
    /// A level without a stake has no stake and no tax, the configured no-stake experience and, without an id,
    /// the id "noStake".
    StakeLevel(bool isNoStakeLevel, std::optional<std::string> levelId);
    /// A level with a stake, as code builds one.
    StakeLevel(std::string levelId, std::int32_t baseExperienceGain, std::int32_t stakeAmount = 0)
        : stakeAmount(stakeAmount), baseExperienceGain(baseExperienceGain), levelId(std::move(levelId)) {}

    std::int32_t stakeAmount = 0;
    std::optional<std::vector<PrestigeStake>> prestigeStakes;
    std::int32_t baseExperienceGain = 0;
    std::string levelId;
    std::string levelName;
    /// Games on this level always get a bot.
    bool forceBot = false;
    bool isAvailableByVideoAd = false;
    bool unlockForCurrency = false;
    std::string currencyID;
    std::int32_t amountToUnlock = 0;
    /// Under the configured stake level pictures folder.
    std::string levelPictureName;
    /// The visible level from which the stake level is open without a stored unlock.
    std::int32_t requiredLevelToUnlock = 0;
    /// Share of the stake withheld from the pot.
    float tax = 0;
    std::optional<std::vector<CustomStakeParameter>> customParameters;
    /// Loaded with the settings; never authored.
    std::shared_ptr<engine::Sprite> levelSprite;
    bool isNoStakeLevel = false;

    /// The stake of the player's current prestige, else `stakeAmount`.
    std::int32_t currentStakeAmount() const;
    /// Open from `requiredLevelToUnlock` on, or once unlocked and stored.
    bool IsUnlocked() const;
    void SetUnlocked(bool value) const;

    static void Describe(engine::TypeBuilder<StakeLevel>& type);
};

} // namespace QORVX
