#pragma once

#include "framework/config/config_node.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::Advertisements {

/// A user segment chosen by the eCPM of a loaded ad: the entry with the smallest threshold still at least the eCPM.
struct DynamicSegment {
    DynamicSegment() = default;
    DynamicSegment(std::string name, double apple, double android)
        : segmentName(std::move(name)), appleThreshold(apple), androidThreshold(android) {}

    std::string segmentName;
    double appleThreshold = 0;   ///< eCPM bound everywhere but Android; also the sort key
    double androidThreshold = 0; ///< eCPM bound on Android

    static void Describe(engine::TypeBuilder<DynamicSegment>& type);
};

/// One mediation adapter of a build; read by the build, not by the game.
struct AdapterUseChoice {
    std::string adapterName;
    bool use = true;
    bool isRequired = false;
    bool isDefault = false;

    static void Describe(engine::TypeBuilder<AdapterUseChoice>& type);
};

/// The settings of the ad-mediation SDK that the mediation providers share.
class LevelPlayConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "LevelPlayConfigNode";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<AdapterUseChoice> appleAdapters;
    std::vector<AdapterUseChoice> androidAdapters;
    std::string appKey = "invalid";
    std::string adMobAppId = "invalid"; ///< shown in the tester's panel only
    std::string segmentName = "istestwithbid";
    bool enableTestSuite = true;
    bool enableMediationLogs = false;
    /// The consent service's id of the mediation vendor, whose status decides the SDK's consent.
    std::string serviceId = "w4rkTq28x";
    bool shouldTrackNetworkState = true;
    /// Otherwise the rewarded provider loads each video itself.
    bool automaticRewardedLoading = true;
    bool interstitialDynamicSegmentation = false;
    bool rewardedDynamicSegmentation = false;
    /// In descending order of `appleThreshold` once validated.
    std::vector<DynamicSegment> dynamicSegments = DefaultSegments();

    /// Sorts the segments, highest threshold first.
    bool Validate() override;

    static std::vector<DynamicSegment> DefaultSegments();
    static void Describe(engine::TypeBuilder<LevelPlayConfigNode>& type);
};

/// The behaviour of the desktop stand-in of the mediation SDK (`platform::MediationStandInSettings`), with the
/// outcomes and delays of every stand-in.
class MediationStandInConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "mediationStandIn";
    std::string Key() const override { return std::string(ConfigKey); }

    /// "success", "failure" or "late", for every call not named in `calls`.
    std::string outcome = "success";
    /// By call: "Init", "LoadInterstitial", "ShowInterstitial", "LoadRewardedVideo", "ShowRewardedVideo", "LoadBanner".
    std::map<std::string, std::string> calls;
    double delay = 0.5;    ///< unscaled s of an answer
    double lateDelay = 20; ///< unscaled s of a late one
    double initSeconds = 0.5;
    double adSeconds = 5;
    /// "afterClose", "beforeClose" or "skip".
    std::string reward = "afterClose";
    bool clickAds = false;
    std::string adNetwork = "standin";
    double interstitialRevenue = 0.004;
    double rewardedRevenue = 0.012;
    double bannerRevenue = 0.0005;
    std::int32_t failureCode = 509;
    std::string failureText = "No ads to show";
    std::map<std::string, std::int32_t> placementCaps;

    /// Hands the settings to the desktop stand-in; throws `engine::ContentError` naming a value that cannot be used.
    void ApplyToStandIn() const;

    static void Describe(engine::TypeBuilder<MediationStandInConfigNode>& type);
};

} // namespace Velmoran::Advertisements
