#pragma once

#include "ads/crosspromo/ad_filter.h"
#include "ads/crosspromo/ad_queue.h"
#include "ads/crosspromo/asset_downloads.h"
#include "ads/crosspromo/crosspromo_contracts.h"
#include "ads/crosspromo/more_games.h"
#include "framework/config/config_node.h"
#include "framework/core/core_service.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Velmoran::CrossPromo {

struct AdUnitConfiguration {
    std::string defaultPlacementIdentifier = "default";
    std::int32_t adsDownloadedInAdvance = 1;
    virtual ~AdUnitConfiguration() = default;
    static void Describe(engine::TypeBuilder<AdUnitConfiguration>& type);
};
enum class EmbeddedSquareBehaviourOnClick : std::int32_t { DoNothing = 0, ShowNextVideo = 1, Hide = 2 };
struct EmbeddedSquareAdUnitConfiguration : AdUnitConfiguration {
    EmbeddedSquareAdUnitConfiguration() { adsDownloadedInAdvance = 2; }
    EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
    float nextVideoDelay = 0.5f;
    static void Describe(engine::TypeBuilder<EmbeddedSquareAdUnitConfiguration>& type);
};
enum class EditorEventBehaviour : std::int32_t { SendSuccessEvents = 0, SendFailedEvents = 1, DoNotSendEvents = 2 };

/// The "CrossPromo" settings.
class CrossPromoConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigNodeKey = "CrossPromo";
    static constexpr std::string_view VideoPauseJsCallString = "document.getElementById('main_video').pause();";
    static constexpr std::string_view OfflineQueueName = "offline";
    static constexpr std::string_view DefaultCrossPromoWaterfallSourceType =
        "Velmoran.CrossPromo.WaterfallSource.CrossPromoWaterfallSource";

    std::string waterfallsSource = std::string(DefaultCrossPromoWaterfallSourceType);
    bool prepareQueuesOnInit = true;
    EmbeddedSquareAdUnitConfiguration embeddedSquareConfiguration;
    AdUnitConfiguration bannerConfiguration;
    AdUnitConfiguration interstitialConfiguration;
    AdUnitConfiguration rewardedConfiguration;
    AdUnitConfiguration moreGamesConfiguration;
    AdUnitConfiguration interactiveIconsConfiguration;
    std::string iosSchemaTranslationUrl;
    std::int32_t maximumConcurrentDownloads = 3;
    EditorEventBehaviour editorEventBehaviour = EditorEventBehaviour::SendSuccessEvents;
    std::optional<std::vector<std::string>> additionalQueues;

    std::string Key() const override { return std::string(ConfigNodeKey); }
    /// An empty waterfall source goes back to the default one.
    bool Validate() override;
    static void Describe(engine::TypeBuilder<CrossPromoConfigNode>& type);
};

/// Promotes the maker's other games: one controller per unit, the waterfall source that fills their queues, the
/// click and impression targets and the downloads of the creatives' files.
class CrossPromoService : public CoreService {
public:
    static constexpr std::string_view ZeroId = "00000000-0000-0000-0000-000000000000";

    CrossPromoService();
    ~CrossPromoService() override;

    /// Asks the waterfall source for every queue, once in the service's life.
    void PrepareQueues();
    /// Without a placement, the unit's default one; an empty one is false.
    bool IsAdAvailable(AdUnit unit, std::optional<std::string> placement = std::nullopt);
    /// A new ad of the unit, or null; the "offline" queue while the internet cannot be reached.
    std::shared_ptr<IAd> GetAd(AdUnit unit, std::optional<std::string> placement = std::nullopt);
    /// The unit whose ads are of the class T, whatever the placement.
    template <class T>
    bool IsAdAvailable(std::optional<std::string> placement = std::nullopt) {
        return IsAdAvailable(ConvertTypeToAdUnit(typeid(T)), std::move(placement));
    }
    /// A new ad of the unit of T; null when none came or the one that came is of another class.
    template <class T>
    std::shared_ptr<T> GetAd(std::optional<std::string> placement = std::nullopt) {
        return std::dynamic_pointer_cast<T>(GetAd(ConvertTypeToAdUnit(typeid(T)), std::move(placement)));
    }
    /// `count` ads of the default placement of T's unit, one after another; a place for which no ad of type T came is
    /// null.
    template <class T>
    std::vector<std::shared_ptr<T>> GetAdsInBulk(int count) {
        const AdUnit unit = ConvertTypeToAdUnit(typeid(T));
        std::vector<std::shared_ptr<T>> ads;
        ads.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            ads.push_back(std::dynamic_pointer_cast<T>(GetAd(unit)));
        return ads;
    }
    /// The unit of an ad class; any class but the six units' own fails with an `ArgumentError`.
    static AdUnit ConvertTypeToAdUnit(const std::type_info& adType);
    bool IsFullscreenAdCurrentlyDisplayed() const;
    engine::Task<std::string> GetAdvertisingId();
    static bool IsAppOffline();
    /// An ad whose promotion ignores the filter always; otherwise while its game is not installed.
    bool CanShowAd(const AdData& ad) const;
    /// Whether the promoted game is not installed; true without a filter.
    bool CanShowAd(const IAdFilterArgs& args) const;
    /// The platform's installed-game filter, made at initialization; none before.
    const std::shared_ptr<IAdFilter>& AdFilter() const { return adFilter; }

    engine::Task<bool> ExecuteClickAsync(AdUnit unit, std::shared_ptr<IAdInfo> info);
    engine::Task<bool> ExecuteClickAsync(AdUnit unit, std::shared_ptr<IAdInfo> info, std::string appId,
                                         std::vector<std::string> trackingUrls);
    void ExecuteImpression(AdUnit unit, std::shared_ptr<IAdInfo> info, bool doAdvanceQueue);
    void ExecuteImpression(std::shared_ptr<IAdInfo> info, std::vector<std::string> trackingUrls,
                           bool processUrls = true);

    /// A value outside the six units is a programming error.
    std::shared_ptr<IAdUnitController> GetAdUnitController(AdUnit unit) const;
    const AdUnitConfiguration* GetAdUnitConfiguration(AdUnit unit) const;

    const std::shared_ptr<IWaterfallsSource>& WaterfallsSource() const { return waterfallsSource; }
    AssetsDownloveRivevod& Downloads() { return downloads; }
    const std::string& CachedAdvertisingId() const { return cachedAdvertisingId; }
    const std::shared_ptr<CrossPromoConfigNode>& ConfigNode() const { return configNode; }
    const std::vector<std::shared_ptr<IClickTarget>>& ClickTargets() const { return clickTargets; }

    /// The running service, or null.
    static CrossPromoService* Current();

    static void Describe(engine::TypeBuilder<CrossPromoService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    std::shared_ptr<CrossPromoConfigNode> configNode;
    std::shared_ptr<IAdUnitController> embeddedSquareController, interstitialController, bannerController,
        rewardedController, interactiveIconsController, moreGamesController;
    std::shared_ptr<IWaterfallsSource> waterfallsSource;
    std::shared_ptr<IAdFilter> adFilter;
    std::string cachedAdvertisingId = std::string(ZeroId);
    std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets;
    /// Highest priority first.
    std::vector<std::shared_ptr<IClickTarget>> clickTargets;
    bool areQueuesPrepared = false;
    AssetsDownloveRivevod downloads;
};

} // namespace Velmoran::CrossPromo
