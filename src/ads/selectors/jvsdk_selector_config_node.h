#pragma once

#include "framework/config/config_node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Velmoran::Advertisements::Selectors {

/// How the cross-promotion provider takes part; stored with a unit's settings, which choose by `cpAdInterval` alone.
enum class CrossPromoAdMode : std::int32_t { Disabled = 0, NoFillOnly = 1, Interval = 2 };

/// The waterfall selector's settings for one kind of ad.
class JvsdkSelectorAdUnitConfig {
public:
    std::int32_t mediationTimeout = 15000; ///< ms of every single preparation attempt
    std::int32_t retryCount = 3;           ///< cycles of each retry loop
    /// -1: no cross-promotion; 0: cross-promotion only when the mediation provider does not fill; n: cross-promotion
    /// preferred once n mediation impressions followed the last cross-promotion one.
    std::int32_t cpAdInterval = 0;
    std::int32_t crossPromoMaxNumber = 0; ///< cross-promotion impressions in one run; below 1 no cap
    bool crossPromoPossibleFirst = true;  ///< cross-promotion may come before the first mediation impression
    double revenueThreshold = 0.0;        ///< per thousand impressions; a mediation ad below it is passed over
    CrossPromoAdMode crossPromoAdMode = CrossPromoAdMode::NoFillOnly;

    static void Describe(engine::TypeBuilder<JvsdkSelectorAdUnitConfig>& type);
};

/// The waterfall selector's settings: one record per kind of ad and what they share.
class JvsdkSelectorConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "JvsdkSelectorConfigNode";
    static constexpr std::string_view DefaultNodeFileName = "JVSDK Selector Config Node";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Each selector overrides its record from the remote values when it is made.
    bool importFirebaseConfig = true;
    std::int32_t firebaseConfigWaitTimeoutMs = 10000; ///< longest wait of one selection for the remote values
    std::shared_ptr<JvsdkSelectorAdUnitConfig> interstitialConfiguration;
    std::shared_ptr<JvsdkSelectorAdUnitConfig> rewardedVideoConfiguration;
    std::shared_ptr<JvsdkSelectorAdUnitConfig> bannerConfiguration;
    std::int32_t waitBeforeRetry = 100; ///< ms between two cycles of the retry loop

    /// The record of the kind of ad named by its result ("IInterstitialAdResult"); null for none. The record is
    /// shared, so that remote values reach every holder.
    std::shared_ptr<JvsdkSelectorAdUnitConfig> RecordFor(std::string_view resultName) const;

    static void Describe(engine::TypeBuilder<JvsdkSelectorConfigNode>& type);
};

} // namespace Velmoran::Advertisements::Selectors
