/*
 * Pays the player currency for watching a rewarded video. Offers are looked up by video key in the
 * config node on each call, so nothing is cached here. GetVideoReward answers with the configured
 * base amount, while Show plays the video and credits that amount multiplied by the player's
 * progress.
 */
#include "store/video_for_currency.h"

#include "ads/policy/video_behaviour.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "progression/records/experience_module.h"
#include "store/store_service_interface.h"

#include <algorithm>
#include <memory>

namespace holdvane {

using namespace Velmoran;

namespace {

// Null without a config service, so callers test the result before using it.
std::shared_ptr<VideoForCurrencyConfigNode> Node() {
    return Core::Config ? Core::Config->GetConfigNode<VideoForCurrencyConfigNode>(VideoForCurrencyConfigNode::ConfigKey)
                        : nullptr;
}

} // namespace

void VideoForCurrencyOffer::Describe(engine::TypeBuilder<VideoForCurrencyOffer>& type) {
    type.Field("key", &VideoForCurrencyOffer::key);
    type.Field("currencyID", &VideoForCurrencyOffer::currencyID);
    type.Field("reward", &VideoForCurrencyOffer::reward);
}

void VideoForCurrencyConfigNode::Describe(engine::TypeBuilder<VideoForCurrencyConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("offers", &VideoForCurrencyConfigNode::offers);
}

std::int64_t VideoForCurrency::GetVideoReward(const std::string& videoKey) {
    const auto node = Node();
    if (!node || node->offers.empty())
        return 0;
    // An unknown key falls back to the first offer: with rewards 50 and 80 it gives 50. The empty
    // check above keeps front() valid.
    const auto found = std::ranges::find(node->offers, videoKey, &VideoForCurrencyOffer::key);
    return found == node->offers.end() ? node->offers.front().reward : found->reward;
}

void VideoForCurrency::Show(const std::string& videoKey, std::function<void(VideoPlaybackResult)> callback) {
    Log::InfoFormat("Show video for currency '{0}'", videoKey);
    const auto node = Node();
    const VideoForCurrencyOffer* offer = nullptr;
    if (node) {
        const auto found = std::ranges::find(node->offers, videoKey, &VideoForCurrencyOffer::key);
        offer = found == node->offers.end() ? nullptr : &*found;
    }
    if (!offer) {
        Log::ErrorFormat("Video For Currency with key '{0}' was not found", videoKey);
        if (callback)
            callback(VideoPlaybackResult::Failed);
        return;
    }
    // The offer is copied into the lambda because the pointer leads into the node's vector, which
    // this function's shared_ptr keeps alive only until it returns.
    VideoBehaviour::Show(videoKey, [offer = *offer, callback](const std::string&, VideoBehaviour::Result result) {
        // The cast goes by number, so both enums must keep matching values.
        const auto mine = static_cast<VideoPlaybackResult>(static_cast<int>(result));
        // The reward grows with the best car owned, as the offer's button shows it.
        const int progress = GameProgress::Instance ? std::max(1, GameProgress::Instance->gameProgress) : 1;
        // Only a finished video pays. A reward of 50 at progress 3 adds 150; progress 0 counts as
        // 1 and adds 50.
        if (mine == VideoPlaybackResult::Finished && Core::Store)
            Core::Store->AddCurrency(offer.currencyID, offer.reward * progress);
        if (callback)
            callback(mine);
    });
}

} // namespace holdvane
