#pragma once

#include "framework/config/config_node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmoran::Advertisements {

enum class BannerPlacement : std::int32_t { BottomLeft, BottomCenter, BottomRight, TopLeft, TopCenter, TopRight };

/// How a banner context treats the focused window.
enum class WindowContext : std::int32_t {
    None = 0,             ///< any window, or none
    ExcludedWindows = 1,  ///< any window but those listed
    SpecifiedWindows = 2, ///< only the windows listed
};

/// One place where a banner may show: an app state, and which of its windows.
struct BannerContext {
    bool isEnabled = true; ///< read, but every context counts
    std::string stateKey;  ///< the state's identifier
    WindowContext uiWindowContext = WindowContext::None;
    std::vector<std::string> excludedWindows;
    std::vector<std::string> specifiedWindows;

    static void Describe(engine::TypeBuilder<BannerContext>& type);
};

struct BannerConfig {
    BannerPlacement bannerPlacement = BannerPlacement::BottomCenter; ///< read, but the unit's own position is used
    std::vector<BannerContext> contexts;

    static void Describe(engine::TypeBuilder<BannerConfig>& type);
};

/// The banner rules, tried in list order.
struct BannersConfig {
    std::vector<BannerConfig> configs;

    static void Describe(engine::TypeBuilder<BannersConfig>& type);
};

/// The game's ad settings: the no-ads purchase and where banners may show.
class AdvertsConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "advertisements";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The store item whose purchase removes interstitials and banners; empty when there is none.
    std::string noAdsStoreItem;
    bool NoAdsInEditor = false; ///< read, but the desktop build has no editor
    BannersConfig banners;

    static void Describe(engine::TypeBuilder<AdvertsConfigNode>& type);
};

} // namespace Velmoran::Advertisements
