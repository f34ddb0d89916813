#pragma once

#include "framework/config/config_node.h"
#include "store/video_skip_time.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace holdvane {

/// A rewarded video that pays currency: watched to the end, it adds `reward` of `currencyID`.
struct VideoForCurrencyOffer {
    std::string key;
    std::string currencyID = "Coins";
    std::int64_t reward = 100;
    static void Describe(engine::TypeBuilder<VideoForCurrencyOffer>& type);
};

class VideoForCurrencyConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "videoForCurrency";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<VideoForCurrencyOffer> offers;

    static void Describe(engine::TypeBuilder<VideoForCurrencyConfigNode>& type);
};

/// Videos that pay currency, by offer key.
class VideoForCurrency {
public:
    /// The currency the offer pays; that of the first offer when no offer has the key, 0 without any offer.
    static std::int64_t GetVideoReward(const std::string& videoKey);
    /// Plays the offer's video through the ad policy and, once it was watched to the end, adds the reward.
    /// `callback` always hears the result; an unknown key reports `Failed`.
    static void Show(const std::string& videoKey, std::function<void(VideoPlaybackResult)> callback);
};

} // namespace holdvane
