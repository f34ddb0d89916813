#include "async/modes/qorvx_config.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

namespace QORVX {

const BettingConfig& Betting::Config() {
    if (!config && Velmoran::Core::Config) {
        const auto& tree = *Velmoran::Core::Config;
        const std::string_view key = tree.ContainsPropertyTreeKey(QORVXConfig::ConfigKey)
                                         ? QORVXConfig::ConfigKey
                                         : BettingConfig::LegacyConfigKey;
        config = Velmoran::Core::Config->GetConfigNode<BettingConfig>(key);
    }
    if (!config)
        config = std::make_shared<BettingConfig>();
    return *config;
}

std::string Betting::DataContainerKey() {
    if (const auto& key = Config().dataContainerKey; key && !key->empty())
        return *key;
    return Velmoran::Core::Data ? Velmoran::Core::Data->DefaultContainerKey() : std::string();
}

void QORVXConfig::Describe(engine::TypeBuilder<QORVXConfig>& type) {
    using C = QORVXConfig;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("enviroment", &C::enviroment);
    type.Field("testApplicationId", &C::testApplicationId);
    type.Field("testApplicationCode", &C::testApplicationCode);
    type.Field("productionApplicationId", &C::productionApplicationId);
    type.Field("productionApplicationCode", &C::productionApplicationCode);
    type.Field("localApplicationId", &C::localApplicationId);
    type.Field("localApplicationCode", &C::localApplicationCode);
    type.Field("localhost", &C::localhost);
    type.Field("dataContainerKey", &C::dataContainerKey);
    type.Field("waitingForOpponentTimeOut", &C::waitingForOpponentTimeOut);
    type.Field("forcedBotWaitingTime", &C::forcedBotWaitingTime);
    type.Field("isMatchmakingBotWithNoInternetEnabled", &C::isMatchmakingBotWithNoInternetEnabled);
    type.Field("bettingCurrency", &C::bettingCurrency);
    type.Field("bettingSecondaryCurrency", &C::bettingSecondaryCurrency);
    type.Field("isLevellingEnabled", &C::isLevellingEnabled);
    type.Field("dailySpinIntervalInSeconds", &C::dailySpinIntervalInSeconds);
    type.Field("botFbAvatarProbability", &C::botFbAvatarProbability);
    type.Field("dontUseFacebookAvatars", &C::dontUseFacebookAvatars);
    type.Field("dontUseFakeBotNames", &C::dontUseFakeBotNames);
    type.Field("dontUseGameCenterNames", &C::dontUseGameCenterNames);
    type.Field("shopWindowKey", &C::shopWindowKey);
    type.Field("noStakeLevelExperienceGain", &C::noStakeLevelExperienceGain);
    type.Field("showRewardsAsSum", &C::showRewardsAsSum);
    type.Field("displayInvitationPopupForRematches", &C::displayInvitationPopupForRematches);
    type.Field("disableInvitationQueue", &C::disableInvitationQueue);
    type.Field("categories", &C::categories);
    type.Field("allowHighscoreLowering", &C::allowHighscoreLowering);
    type.Field("leagueManagedByClient", &C::leagueManagedByClient);
    type.Field("leaguesBadgesPath", &C::leaguesBadgesPath);
    type.Field("setFbPhotoAsAvatarAutomaticaly", &C::setFbPhotoAsAvatarAutomaticaly);
}

void BettingConfig::Describe(engine::TypeBuilder<BettingConfig>& type) {
    type.Base<QORVXConfig>();
}

} // namespace QORVX
