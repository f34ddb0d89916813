/*
 * Tells how many minutes a rewarded video takes off a timer and what a remaining minute costs, and
 * plays that video. Both figures need a config entry for the key, and a usable remote parameter
 * goes before the configured one. A remote cost is kept after its first reading until Reset, while
 * the skip time is read afresh on each call. Show only reports how the video ended; shortening the
 * timer is left to the callback.
 */
#include "store/video_skip_time.h"

#include "ads/policy/video_behaviour.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

namespace holdvane {

using namespace Velmoran;

namespace {

// Holds remote costs above 0, by offer key. Configured costs are not put in, so a remote figure
// that arrives later can still take over.
std::map<std::string, float>& CostCache() {
    static std::map<std::string, float> cache;
    return cache;
}

// The result points into the node that `holder` keeps, and must not be used after the holder is
// released.
const VideoSkipTimeEntry* Entry(const std::string& key, std::shared_ptr<VideoSkipTimeConfigNode>& holder) {
    holder = Core::Config ? Core::Config->GetConfigNode<VideoSkipTimeConfigNode>(VideoSkipTimeConfigNode::ConfigKey)
                          : nullptr;
    if (!holder)
        return nullptr;
    const auto found = std::ranges::find(holder->entries, key, &VideoSkipTimeEntry::key);
    return found == holder->entries.end() ? nullptr : &*found;
}

std::optional<double> Remote(const std::string& prefix, const std::string& key) {
    const std::string text = VideoSkipTime::OfferParameter(prefix, key);
    // An unset parameter and a text that is no number both come out as nothing, so callers need a
    // single test before they fall back to the config.
    return text.empty() ? std::nullopt : engine::ParseDouble(text);
}

} // namespace

void VideoSkipTimeEntry::Describe(engine::TypeBuilder<VideoSkipTimeEntry>& type) {
    type.Field("key", &VideoSkipTimeEntry::key);
    type.Field("skipTime", &VideoSkipTimeEntry::skipTime);
    type.Field("costPerMinute", &VideoSkipTimeEntry::costPerMinute);
}

void VideoSkipTimeConfigNode::Describe(engine::TypeBuilder<VideoSkipTimeConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("entries", &VideoSkipTimeConfigNode::entries);
}

std::string VideoSkipTime::OfferParameter(std::string_view prefix, const std::string& key) {
    if (!Core::Plugins)
        return {};
    std::string name = std::string(prefix) + key;
    // The key "garage" after "VIDEO_REWARD_SKIP_TIME_" becomes "VIDEO_REWARD_SKIP_TIME_GARAGE";
    // keys that differ only in case therefore share one parameter. The characters pass as unsigned
    // because toupper is undefined for negative values.
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return Core::Plugins->Config().GetParameter(name, "");
}

float VideoSkipTime::GetSkipTime(const std::string& key) {
    std::shared_ptr<VideoSkipTimeConfigNode> node;
    const VideoSkipTimeEntry* entry = Entry(key, node);
    if (!entry)
        return 0;
    // Any number that parses is taken, 0 included, unlike the cost below, which must be above 0.
    if (const auto remote = Remote("VIDEO_REWARD_SKIP_TIME_", key))
        return float(*remote);
    return entry->skipTime;
}

float VideoSkipTime::GetSkipTimePerMinuteCost(const std::string& key) {
    std::shared_ptr<VideoSkipTimeConfigNode> node;
    // The entry is looked up before the cache, so a key that has left the config costs 0 even if a
    // remote cost was cached for it.
    const VideoSkipTimeEntry* entry = Entry(key, node);
    if (!entry)
        return 0;
    auto& cache = CostCache();
    if (const auto cached = cache.find(key); cached != cache.end())
        return cached->second;
    // A remote cost of 0 or less is passed over in favour of the config. The first one accepted
    // stays: after a 3 was read, a later remote 4 is not seen until Reset.
    if (const auto remote = Remote("VIDEO_REWARD_SKIP_TIME_COST_PER_MINUTE_", key); remote && *remote > 0)
        return cache[key] = float(*remote);
    return entry->costPerMinute;
}

void VideoSkipTime::Show(const std::string& key, std::function<void(VideoPlaybackResult)> callback) {
    // The answer always comes on a later frame, also when the ad policy answers at once.
    const auto report = [callback](VideoPlaybackResult result) {
        auto later = std::make_shared<std::function<void()>>([callback, result] {
            if (callback)
                callback(result);
        });
        if (Core::EngineHost)
            Core::EngineHost->InvokeAfterRealtime(later, 0);
        else
            (*later)();
    };
    std::shared_ptr<VideoSkipTimeConfigNode> node;
    // Only the entry's existence matters here; its figures are not read.
    if (!Entry(key, node)) {
        Log::ErrorFormat("Video skip time with key '{0}' was not found", key);
        report(VideoPlaybackResult::Failed);
        return;
    }
    // The result is carried over by number, so both enums must list their outcomes in the same
    // order.
    VideoBehaviour::Show(key, [report](const std::string&, VideoBehaviour::Result result) {
        report(static_cast<VideoPlaybackResult>(static_cast<int>(result)));
    });
}

void VideoSkipTime::Reset() {
    CostCache().clear();
}

} // namespace holdvane
