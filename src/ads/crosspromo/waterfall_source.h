#pragma once

#include "ads/crosspromo/crosspromo_contracts.h"
#include "ads/crosspromo/waterfall_protocol.h"
#include "ads/crosspromo/waterfall_source_config.h"
#include "engine/core/kinds_told.h"
#include "engine/core/ref.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Velmoran::CrossPromo::WaterfallSource {

class MoreGamesWaterfallSource;

/// The client of the cross-promotion waterfall server: asks which promotions to show for each unit, turns the
/// answer into waterfall entries and hands each unit's list to its controller. The answer of a queue asked with
/// caching is kept in a file, and played back when the server cannot be reached; it is only ever replaced by an
/// answer that parses.
class CrossPromoWaterfallSource : public IWaterfallsSource, public IMoreGamesWaterfallSource {
public:
    static constexpr std::string_view LogPreamble = "[CPWaterfallSource]";
    static constexpr std::string_view DefaultUtm = "quarnel_crosspromo";
    static constexpr std::string_view ZeroIdfa = "00000000-0000-0000-0000-000000000000";

    static constexpr std::string_view EmbeddedVideoFormat = "hdEmbeddedFormat";
    static constexpr std::string_view HdBannerFormat = "hdBannerFormat";
    static constexpr std::string_view SdBannerFormat = "sdBannerFormat";
    static constexpr std::string_view HtmlInterstitialFormat = "htmlInterstitialFormat";
    static constexpr std::string_view HtmlInterstitialFormatLandscape = "htmlInterstitialFormatLandscape";
    static constexpr std::string_view VideoInterstitialFormat = "videoInterstitialFormat";
    static constexpr std::string_view VideoInterstitialFormatLandscape = "videoInterstitialFormatLandscape";
    static constexpr std::string_view HtmlRewardedFormat = "htmlRewardedFormat";
    static constexpr std::string_view HtmlRewardedFormatLandscape = "htmlRewardedFormatLandscape";
    static constexpr std::string_view VideoRewardedFormat = "videoRewardedFormat";
    static constexpr std::string_view VideoRewardedFormatLandscape = "videoRewardedFormatLandscape";
    static constexpr std::string_view GifInteractiveIconsFormat = "gifInteractiveIconFormat";
    static constexpr std::string_view BigInteractiveIconsFormat = "bigInteractiveIconsFormat";
    static constexpr std::string_view SmallInteractiveIconsFormat = "smallInteractiveIconsFormat";

    CrossPromoWaterfallSource();
    ~CrossPromoWaterfallSource() override;

    bool IsInitialized() const override { return isInitialized; }
    void Initialize(AdControllerGetter getAdController) override;
    void PrepareQueueByName(const std::string& queueName, bool cache) override;
    void Deinitialize() override;
    engine::Task<std::shared_ptr<IAdSignature>>
    GetSkAdNetworkSignatureAsync(const std::string& promotedAppId, AdUnit adUnit, std::uint16_t fidelityType) override;
    void AttachMoreGamesController(std::shared_ptr<IMoreGamesController> controller) override;

    const AdControllerGetter& GetAdController() const { return getAdController; }
    void SetGetAdController(AdControllerGetter value) { getAdController = std::move(value); }

    /// Consent statuses: Unknown 0, Granted 1, Denied 2, Unavailable 3.
    void ProcessConsentStatus(std::int32_t status);
    /// The query of a queue; none without a configuration or without a unit switched on.
    std::optional<CrossPromoWaterfallQuery> GetQuery(const std::string& queueName) const;
    /// The entry of one served item, or none when it cannot be shown (logged).
    std::optional<WaterfallEntry> ConvertToWaterfallEntry(const QueueItem* item, AdUnit adUnit,
                                                          const std::string& campaignId, const std::string& queueName);
    void ProcessQueueResponse(const std::string& queueName, std::shared_ptr<CrossPromoWaterfallResponse> response);

    const std::string& Idfa() const { return idfa; }
    const std::string& AppId() const { return appId; }
    const std::shared_ptr<MoreGamesWaterfallSource>& MoreGamesSource() const { return moreGamesSource; }
    const std::map<std::string, std::shared_ptr<CrossPromoWaterfallResponse>>& LastResponses() const {
        return lastResponses;
    }
    /// The last raw answer per queue name, for the whole process.
    static std::map<std::string, std::optional<std::string>>& CachedWaterfallsResponses();
    /// The cache file of a queue, under the persistent data folder.
    static std::string CacheFileName(const std::string& queueName);

    /// Answers that have not arrived yet.
    int PendingRequests() const { return pending; }

    static void Describe(engine::TypeBuilder<CrossPromoWaterfallSource>& type);

private:
    void GetIdfaAndRequestAds();
    /// The first advertising-identifier consent that the consent service holds, or `Unknown`.
    static std::int32_t AdvertisingConsentStatus();
    void QueryServiceForAds();
    engine::Task<> QueryForAdUnitsQueue(std::optional<CrossPromoWaterfallQuery> payload, bool cache);
    void ProcessResponse(const CrossPromoQueue& queue, AdUnit adUnit, const std::string& campaignId,
                         const std::string& queueName);
    bool IsLandscape() const;

    AdControllerGetter getAdController;
    std::shared_ptr<CrossPromoWaterfallSourceConfigNode> configNode;
    std::string idfa = std::string(ZeroIdfa);
    std::string idfv;
    std::string appId;
    std::int32_t lastConsentStatus = 0;
    bool isFirstConsentCallback = true;
    std::shared_ptr<IMoreGamesController> moreGamesController;
    /// Made with the first need of the more-games page: a query or a controller to feed.
    std::shared_ptr<MoreGamesWaterfallSource> moreGamesSource;
    std::map<std::string, std::shared_ptr<CrossPromoWaterfallResponse>> lastResponses;
    bool isInitialized = false;
    /// No server address is set: nothing is asked.
    bool switchedOff = false;
    int pending = 0;
    /// The kinds of malformed ad told so far: a hostile or broken answer may hold hundreds, each answer again.
    engine::KindsTold malformedAds;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    /// Owns the consent-change handler, which goes with the source.
    engine::Tracked consentListener;
};

} // namespace Velmoran::CrossPromo::WaterfallSource
