#pragma once

#include "framework/config/config_node.h"
#include "store/video_skip_time.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace holdvane {

/// One reward that a rewarded video multiplies: watched to the end, it pays `multiplier` times the base reward of
/// `currencyID` in all.
struct VideoRewardMultiplierEntry {
    std::string key;
    float multiplier = 2;
    std::string currencyID;
    static void Describe(engine::TypeBuilder<VideoRewardMultiplierEntry>& type);
};

class VideoRewardMultiplierConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "videoRewardMultiplier";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<VideoRewardMultiplierEntry> entries;

    static void Describe(engine::TypeBuilder<VideoRewardMultiplierConfigNode>& type);
};

/// The video offers that multiply a reward already paid. Remote parameters, when they parse, override the
/// configured multiplier ("VIDEO_REWARD_MULTIPLIER_" and the key in capitals) and currency ("..._CURRENCY_").
class VideoRewardMultiplier {
public:
    /// -1 for an unknown key.
    static float GetMultiplier(const std::string& key);
    /// The currency the entry pays in; "" for an unknown key.
    static std::string GetCurrency(const std::string& key);
    /// What a watched video adds to `baseReward` already paid: (multiplier x base - base), towards zero.
    static std::int64_t ExtraReward(const std::string& key, std::int32_t baseReward);
    /// Plays the entry's rewarded video; watched to the end, it adds `ExtraReward` of the entry's currency before
    /// `callback` hears the result. An unknown key reports `Failed`, on a later frame.
    static void Show(const std::string& key, std::int32_t baseReward,
                     std::function<void(VideoPlaybackResult)> callback);
};

} // namespace holdvane
