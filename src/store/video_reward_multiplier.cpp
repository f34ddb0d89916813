/*
 * Works out what a watched rewarded video adds to a reward already paid, and pays it once the
 * video has finished. GetMultiplier and GetCurrency look the entry up in the config by key, then
 * let a remote parameter replace the configured value. Show checks that the key exists, hands it
 * to the ad policy and turns the outcome into one report, which pays first and calls back second.
 * Nothing is cached here, so the figures that count are those at payout, not at the start of the
 * video.
 */
#include "store/video_reward_multiplier.h"

#include "ads/policy/video_behaviour.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "store/store_service_interface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace holdvane {

using namespace Velmoran;

namespace {

/// The entry, and the node that holds it alive.
const VideoRewardMultiplierEntry* Entry(const std::string& key,
                                        std::shared_ptr<VideoRewardMultiplierConfigNode>& holder) {
    // The pointer returned leads into this node's `entries`, so a caller must keep its holder for
    // as long as it reads the entry.
    holder =
        Core::Config
            ? Core::Config->GetConfigNode<VideoRewardMultiplierConfigNode>(VideoRewardMultiplierConfigNode::ConfigKey)
            : nullptr;
    if (!holder)
        return nullptr;
    // The match is exact, upper and lower case included; of two entries with the same key the
    // first wins.
    const auto found = std::ranges::find(holder->entries, key, &VideoRewardMultiplierEntry::key);
    return found == holder->entries.end() ? nullptr : &*found;
}

} // namespace

void VideoRewardMultiplierEntry::Describe(engine::TypeBuilder<VideoRewardMultiplierEntry>& type) {
    type.Field("key", &VideoRewardMultiplierEntry::key);
    type.Field("multiplier", &VideoRewardMultiplierEntry::multiplier);
    type.Field("currencyID", &VideoRewardMultiplierEntry::currencyID);
}

void VideoRewardMultiplierConfigNode::Describe(engine::TypeBuilder<VideoRewardMultiplierConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("entries", &VideoRewardMultiplierConfigNode::entries);
}

float VideoRewardMultiplier::GetMultiplier(const std::string& key) {
    std::shared_ptr<VideoRewardMultiplierConfigNode> node;
    const VideoRewardMultiplierEntry* entry = Entry(key, node);
    if (!entry)
        return -1;
    // Asked only once an entry is found, so a remote parameter alone cannot create an offer. A
    // negative remote value goes out as it is, and ExtraReward treats it like an unknown key.
    if (const auto remote = engine::ParseDouble(VideoSkipTime::OfferParameter("VIDEO_REWARD_MULTIPLIER_", key)))
        return float(*remote);
    return entry->multiplier;
}

std::string VideoRewardMultiplier::GetCurrency(const std::string& key) {
    std::shared_ptr<VideoRewardMultiplierConfigNode> node;
    const VideoRewardMultiplierEntry* entry = Entry(key, node);
    if (!entry)
        return {};
    // A remote currency the store does not know would pay into nothing.
    if (std::string remote = VideoSkipTime::OfferParameter("VIDEO_REWARD_MULTIPLIER_CURRENCY_", key);
        !remote.empty() && Core::Store && Core::Store->GetCurrencyCount(remote) >= 0)
        return remote;
    // Reached when no remote currency is set, no store is there to ask, or the store answers with
    // a negative count. A count of 0 is accepted, so owning none of a currency does not rule it
    // out.
    return entry->currencyID;
}

std::int64_t VideoRewardMultiplier::ExtraReward(const std::string& key, std::int32_t baseReward) {
    const float multiplier = GetMultiplier(key);
    // Without this check an unknown key's -1 and a base of 50 would give -50 - 50 = -100, a
    // deduction.
    if (multiplier < 0)
        return 0;
    // A multiplier of 2.5 on a base of 25 gives 62.5 - 25 = 37.5, so 37 is added; a multiplier of
    // 1 adds nothing.
    return static_cast<std::int64_t>(std::trunc(double(multiplier) * baseReward - baseReward));
}

void VideoRewardMultiplier::Show(const std::string& key, std::int32_t baseReward,
                                 std::function<void(VideoPlaybackResult)> callback) {
    // Heard on a later frame, whatever way the video goes, so that a caller never hears inside its own call.
    const auto answer = [key, baseReward, callback](VideoPlaybackResult result) {
        // Key, base and callback are held by value, because the video ends long after the caller's
        // references may have gone.
        auto report = std::make_shared<std::function<void()>>([key, baseReward, callback, result] {
            // The payment comes before the callback, so that a balance read there already includes
            // it.
            if (result == VideoPlaybackResult::Finished && Core::Store)
                if (const std::int64_t extra = ExtraReward(key, baseReward); extra != 0)
                    Core::Store->AddCurrency(GetCurrency(key), extra);
            if (callback)
                callback(result);
        });
        // Without an engine host there is no later frame to wait for, and the report runs at once.
        if (Core::EngineHost)
            Core::EngineHost->InvokeAfterRealtime(report, 0);
        else
            (*report)();
    };
    std::shared_ptr<VideoRewardMultiplierConfigNode> node;
    if (!Entry(key, node)) {
        Log::ErrorFormat("Video reward multiplier with key '{0}' was not found", key);
        answer(VideoPlaybackResult::Failed);
        return;
    }
    // The cast keeps the number, so the ad policy's results must be numbered like
    // VideoPlaybackResult: 0 finished, 1 failed, 2 canceled.
    VideoBehaviour::ShowWithFailInfo(key, [answer](const std::string&, VideoBehaviour::Result result) {
        answer(static_cast<VideoPlaybackResult>(result));
    });
}

} // namespace holdvane
