#pragma once

#include "framework/config/config_node.h"

#include <functional>
#include <string>
#include <vector>

namespace holdvane {

enum class VideoPlaybackResult { Finished = 0, Failed = 1, Canceled = 2 };

/// One way to shorten a timer: a rewarded video worth `skipTime` minutes, or hard currency at `costPerMinute`.
struct VideoSkipTimeEntry {
    std::string key;
    float skipTime = 30;     ///< min
    float costPerMinute = 2; ///< hard currency per remaining minute
    static void Describe(engine::TypeBuilder<VideoSkipTimeEntry>& type);
};

class VideoSkipTimeConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "videoSkipTime";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<VideoSkipTimeEntry> entries;

    static void Describe(engine::TypeBuilder<VideoSkipTimeConfigNode>& type);
};

/// The skip offers of timers. Remote parameters, when they parse, override the configured figures.
class VideoSkipTime {
public:
    /// Minutes that one video takes off; 0 for an unknown key.
    static float GetSkipTime(const std::string& key);
    /// Hard currency per remaining minute; 0 for an unknown key.
    static float GetSkipTimePerMinuteCost(const std::string& key);
    /// Plays the entry's rewarded video; `callback` always gets the result, on a later frame. Without an entry or a
    /// video to show the result is `Failed`.
    static void Show(const std::string& key, std::function<void(VideoPlaybackResult)> callback);

    /// The remote parameter of a video offer: `prefix` and the offer's key in capitals; "" when none is set.
    static std::string OfferParameter(std::string_view prefix, const std::string& key);

    /// Forgets the cached remote figures, for a new start.
    static void Reset();
};

} // namespace holdvane
