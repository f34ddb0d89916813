/*
 * Works out what a stake level costs the current player and whether it is open, and registers the
 * level's fields by name for reflection. A level opens either through the player's level or
 * through a flag in the data service, which SetUnlocked writes and IsUnlocked reads under a key
 * built from levelId. Changing a level's id therefore loses sight of its stored unlock.
 */
#include "async/modes/stake_level.h"

#include "async/client/player_profile.h"
#include "async/modes/betting_manager.h"
#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

#include <algorithm>

namespace QORVX {

StakeLevel::StakeLevel(bool isNoStakeLevel, std::optional<std::string> id) : isNoStakeLevel(isNoStakeLevel) {
    if (id)
        levelId = std::move(*id);
    // A level with a stake takes only the id here and keeps the member defaults for the rest.
    if (!isNoStakeLevel)
        return;
    stakeAmount = 0;
    // Copied at construction, so a later change to the settings doesn't reach this level.
    baseExperienceGain = Betting::Config().noStakeLevelExperienceGain;
    if (levelId.empty())
        levelId = noStakeLevelID;
    tax = 0;
}

std::int32_t StakeLevel::currentStakeAmount() const {
    if (!prestigeStakes)
        return stakeAmount;
    const std::string prestige = BettingManager::currentPrestige();
    // The first entry for the prestige wins, even with a stake of 0; stakeAmount is used only when
    // no entry matches.
    const auto found = std::ranges::find(*prestigeStakes, prestige, &PrestigeStake::prestigeID);
    return found == prestigeStakes->end() ? stakeAmount : found->stakeAmount;
}

bool StakeLevel::IsUnlocked() const {
    // Checked before the stored flag, so SetUnlocked(false) can't close a level the player has
    // already reached.
    if (PlayerProfile::level() >= requiredLevelToUnlock)
        return true;
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return false;
    const auto property = data->GetProperty<bool>(std::string(unlockSaveKey) + levelId, false,
                                                  Velmoran::IDataService::ContainerKey(Betting::DataContainerKey()));
    return property && property->Value();
}

void StakeLevel::SetUnlocked(bool value) const {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return;
    // Key, default and container must match those in IsUnlocked, or the stored flag won't be
    // found; for the id "noStake" the key is "STAKE_LEVEL_UNLOCKED_noStake".
    if (const auto property =
            data->GetProperty<bool>(std::string(unlockSaveKey) + levelId, false,
                                    Velmoran::IDataService::ContainerKey(Betting::DataContainerKey())))
        property->SetValue(value);
}

void PrestigeStake::Describe(engine::TypeBuilder<PrestigeStake>& type) {
    type.Field("prestigeID", &PrestigeStake::prestigeID);
    type.Field("stakeAmount", &PrestigeStake::stakeAmount);
}

void CustomStakeParameter::Describe(engine::TypeBuilder<CustomStakeParameter>& type) {
    type.Field("ParameterName", &CustomStakeParameter::ParameterName);
    type.Field("Mode", &CustomStakeParameter::Mode);
    type.Field("Value", &CustomStakeParameter::Value);
}

// levelSprite is left out because it is loaded, not authored.
void StakeLevel::Describe(engine::TypeBuilder<StakeLevel>& type) {
    using S = StakeLevel;
    type.Field("stakeAmount", &S::stakeAmount);
    type.Field("prestigeStakes", &S::prestigeStakes);
    type.Field("baseExperienceGain", &S::baseExperienceGain);
    type.Field("levelId", &S::levelId);
    type.Field("levelName", &S::levelName);
    type.Field("forceBot", &S::forceBot);
    type.Field("isAvailableByVideoAd", &S::isAvailableByVideoAd);
    type.Field("unlockForCurrency", &S::unlockForCurrency);
    type.Field("currencyID", &S::currencyID);
    type.Field("amountToUnlock", &S::amountToUnlock);
    type.Field("levelPictureName", &S::levelPictureName);
    type.Field("requiredLevelToUnlock", &S::requiredLevelToUnlock);
    type.Field("tax", &S::tax);
    type.Field("customParameters", &S::customParameters);
    type.Field("isNoStakeLevel", &S::isNoStakeLevel);
}

} // namespace QORVX
