/*
 * Maps a result name to its settings record and binds the names of the stored fields to the
 * members that hold them.
 */
#include "ads/selectors/jvsdk_selector_config_node.h"

#include "ads/core/ad_results.h"
#include "engine/reflect/type_builder.h"

namespace Velmoran::Advertisements::Selectors {

// Returns the shared pointer itself, not a copy of the record, so a change through one holder is
// seen by the others. Null can also come back for a known kind, because the three pointers start
// out null; callers have to check.
std::shared_ptr<JvsdkSelectorAdUnitConfig> JvsdkSelectorConfigNode::RecordFor(std::string_view resultName) const {
    if (resultName == IInterstitialAdResult::ResultName)
        return interstitialConfiguration;
    if (resultName == IRewardedAdResult::ResultName)
        return rewardedVideoConfiguration;
    if (resultName == IBannerAdResult::ResultName)
        return bannerConfiguration;
    return nullptr;
}

// The quoted names are separate from the member names: renaming a member in C++ leaves its text
// name as it is, while changing the text changes the name the field is registered under.
void JvsdkSelectorAdUnitConfig::Describe(engine::TypeBuilder<JvsdkSelectorAdUnitConfig>& type) {
    type.Field("mediationTimeout", &JvsdkSelectorAdUnitConfig::mediationTimeout);
    type.Field("retryCount", &JvsdkSelectorAdUnitConfig::retryCount);
    type.Field("cpAdInterval", &JvsdkSelectorAdUnitConfig::cpAdInterval);
    type.Field("crossPromoMaxNumber", &JvsdkSelectorAdUnitConfig::crossPromoMaxNumber);
    type.Field("crossPromoPossibleFirst", &JvsdkSelectorAdUnitConfig::crossPromoPossibleFirst);
    type.Field("revenueThreshold", &JvsdkSelectorAdUnitConfig::revenueThreshold);
    type.Field("crossPromoAdMode", &JvsdkSelectorAdUnitConfig::crossPromoAdMode);
}

void JvsdkSelectorConfigNode::Describe(engine::TypeBuilder<JvsdkSelectorConfigNode>& type) {
    // Names the base type, so that the node is described as a ConfigNode too.
    type.Base<Config::ConfigNode>();
    type.Field("importFirebaseConfig", &JvsdkSelectorConfigNode::importFirebaseConfig);
    type.Field("firebaseConfigWaitTimeoutMs", &JvsdkSelectorConfigNode::firebaseConfigWaitTimeoutMs);
    type.Field("interstitialConfiguration", &JvsdkSelectorConfigNode::interstitialConfiguration);
    type.Field("rewardedVideoConfiguration", &JvsdkSelectorConfigNode::rewardedVideoConfiguration);
    type.Field("bannerConfiguration", &JvsdkSelectorConfigNode::bannerConfiguration);
    type.Field("waitBeforeRetry", &JvsdkSelectorConfigNode::waitBeforeRetry);
}

} // namespace Velmoran::Advertisements::Selectors
