/*
 * Holds the mediation settings as reflected config nodes and passes the desktop ones on to the
 * desktop mediation. LevelPlayConfigNode supplies default segments and puts the configured ones in
 * order during Validate. MediationStandInConfigNode::ApplyToStandIn works in two stages: outcome,
 * calls and delays go to Configure as a JSON object, then the remaining fields go to Apply as a
 * settings record. Bad values surface as a ContentError that begins with the node's key.
 */
#include "ads/mediation/level_play_config_node.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "platform/ad_mediation.h"

#include <fmt/format.h>

#include <algorithm>

namespace Velmoran::Advertisements {

// Both numbers fall from row to row (300, 130, 70 and 300, 150, 90, down to 0), so the sort in
// Validate leaves this order as it is.
std::vector<DynamicSegment> LevelPlayConfigNode::DefaultSegments() {
    return {{"HighestValuable", 300, 300}, {"HigherValuable", 130, 150}, {"HighValuable", 70, 90}, {"Valuable", 50, 60},
            {"LowValuable", 30, 30},       {"LowerValuable", 20, 20},    {"LowestValuable", 0, 0}};
}

// Orders the segments from the highest `appleThreshold` to the lowest before the base check runs:
// 50, 300, 0 becomes 300, 50, 0. `androidThreshold` plays no part, so a list whose Android values
// rank differently still follows the Apple order. Segments with equal Apple values keep their
// configured order.
bool LevelPlayConfigNode::Validate() {
    std::stable_sort(
        dynamicSegments.begin(), dynamicSegments.end(),
        [](const DynamicSegment& a, const DynamicSegment& b) { return a.appleThreshold > b.appleThreshold; });
    return ConfigNode::Validate();
}

void DynamicSegment::Describe(engine::TypeBuilder<DynamicSegment>& type) {
    type.Field("segmentName", &DynamicSegment::segmentName);
    type.Field("appleThreshold", &DynamicSegment::appleThreshold);
    type.Field("androidThreshold", &DynamicSegment::androidThreshold);
}

void AdapterUseChoice::Describe(engine::TypeBuilder<AdapterUseChoice>& type) {
    type.Field("adapterName", &AdapterUseChoice::adapterName);
    type.Field("use", &AdapterUseChoice::use);
    type.Field("isRequired", &AdapterUseChoice::isRequired);
    type.Field("isDefault", &AdapterUseChoice::isDefault);
}

// The names are plain strings apart from the members, so renaming a member does not rename its
// field here.
void LevelPlayConfigNode::Describe(engine::TypeBuilder<LevelPlayConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("appleAdapters", &LevelPlayConfigNode::appleAdapters);
    type.Field("androidAdapters", &LevelPlayConfigNode::androidAdapters);
    type.Field("appKey", &LevelPlayConfigNode::appKey);
    type.Field("adMobAppId", &LevelPlayConfigNode::adMobAppId);
    type.Field("segmentName", &LevelPlayConfigNode::segmentName);
    type.Field("enableTestSuite", &LevelPlayConfigNode::enableTestSuite);
    type.Field("enableMediationLogs", &LevelPlayConfigNode::enableMediationLogs);
    type.Field("serviceId", &LevelPlayConfigNode::serviceId);
    type.Field("shouldTrackNetworkState", &LevelPlayConfigNode::shouldTrackNetworkState);
    type.Field("automaticRewardedLoading", &LevelPlayConfigNode::automaticRewardedLoading);
    type.Field("interstitialDynamicSegmentation", &LevelPlayConfigNode::interstitialDynamicSegmentation);
    type.Field("rewardedDynamicSegmentation", &LevelPlayConfigNode::rewardedDynamicSegmentation);
    type.Field("dynamicSegments", &LevelPlayConfigNode::dynamicSegments);
}

void MediationStandInConfigNode::ApplyToStandIn() const {
    using holdvane::platform::MediationStandInSettings;
    engine::JsonValue::Members callMembers;
    // Each entry becomes a member of a nested object, so the per-call outcomes travel under
    // "calls" beside the general "outcome".
    for (const auto& [call, outcomeText] : calls)
        callMembers.emplace_back(call, engine::JsonValue(outcomeText));
    engine::JsonValue::Members members;
    members.emplace_back("outcome", engine::JsonValue(outcome));
    members.emplace_back("calls", engine::JsonValue(std::move(callMembers)));
    members.emplace_back("delay", engine::JsonValue(delay));
    members.emplace_back("lateDelay", engine::JsonValue(lateDelay));
    auto& standIn = engine::Engine::System<holdvane::platform::DesktopAdMediation>();
    try {
        standIn.Configure(engine::JsonValue(std::move(members)));
    } catch (const engine::ContentError& error) {
        // Puts the node's key in front of the message, so the error tells which config node holds
        // the bad value. Only ContentError is caught; other exceptions pass unchanged.
        throw engine::ContentError(fmt::format("{}: {}", ConfigKey, error.what()));
    }
    MediationStandInSettings settings;
    // Zero is accepted. An `adSeconds` of -0.5 throws with a message ending in ".adSeconds: a time
    // is not negative". `delay` and `lateDelay` do not pass through this check; they went to
    // Configure above.
    const auto seconds = [](double value, std::string_view field) {
        if (value < 0)
            throw engine::ContentError(fmt::format("{}.{}: a time is not negative", ConfigKey, field));
        return value;
    };
    settings.initSeconds = seconds(initSeconds, "initSeconds");
    settings.adSeconds = seconds(adSeconds, "adSeconds");
    // The match is exact, letter case included: "AfterClose" or an empty text throws, and the
    // message quotes the value and lists the accepted ones.
    if (reward == "afterClose")
        settings.reward = MediationStandInSettings::Reward::AfterClose;
    else if (reward == "beforeClose")
        settings.reward = MediationStandInSettings::Reward::BeforeClose;
    else if (reward == "skip")
        settings.reward = MediationStandInSettings::Reward::Skip;
    else
        throw engine::ContentError(
            fmt::format("{}.reward: \"{}\" is none of afterClose, beforeClose and skip", ConfigKey, reward));
    settings.clickAds = clickAds;
    settings.adNetwork = adNetwork;
    settings.interstitialRevenue = interstitialRevenue;
    settings.rewardedRevenue = rewardedRevenue;
    settings.bannerRevenue = bannerRevenue;
    settings.failureCode = failureCode;
    settings.failureText = failureText;
    settings.placementCaps = placementCaps;
    // Comes last, so a negative time or an unknown reward throws before any of these settings are
    // applied. Configure has already run by then, so its part is not held back by such an error.
    standIn.Apply(settings);
}

// Covers the fields of both stages, those sent through Configure and those sent through Apply; a
// new setting also needs its line in ApplyToStandIn to have an effect there.
void MediationStandInConfigNode::Describe(engine::TypeBuilder<MediationStandInConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("outcome", &MediationStandInConfigNode::outcome);
    type.Field("calls", &MediationStandInConfigNode::calls);
    type.Field("delay", &MediationStandInConfigNode::delay);
    type.Field("lateDelay", &MediationStandInConfigNode::lateDelay);
    type.Field("initSeconds", &MediationStandInConfigNode::initSeconds);
    type.Field("adSeconds", &MediationStandInConfigNode::adSeconds);
    type.Field("reward", &MediationStandInConfigNode::reward);
    type.Field("clickAds", &MediationStandInConfigNode::clickAds);
    type.Field("adNetwork", &MediationStandInConfigNode::adNetwork);
    type.Field("interstitialRevenue", &MediationStandInConfigNode::interstitialRevenue);
    type.Field("rewardedRevenue", &MediationStandInConfigNode::rewardedRevenue);
    type.Field("bannerRevenue", &MediationStandInConfigNode::bannerRevenue);
    type.Field("failureCode", &MediationStandInConfigNode::failureCode);
    type.Field("failureText", &MediationStandInConfigNode::failureText);
    type.Field("placementCaps", &MediationStandInConfigNode::placementCaps);
}

} // namespace Velmoran::Advertisements
