#pragma once

#include "ads/crosspromo/crosspromo_contracts.h"
#include "framework/config/config_node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo::WaterfallSource {

enum class EmulatedStore : std::int32_t { GooglePlay = 0, AmazonApps = 1, SamsungGalaxy = 2 };

/// The settings of the waterfall client. The game ships no production server: with an empty address
/// cross-promotion stays off.
class CrossPromoWaterfallSourceConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigNodeKey = "CrossPromoWaterfallSourceConfigNode";
    std::string Key() const override { return std::string(ConfigNodeKey); }

    /// The production address of the waterfall service; none is deployed, so it is empty.
    static constexpr std::string_view ProductionServerUrl = "";

    bool useProductionServer = true;
    std::string customServerUrl;
    bool queryForBanners = true;
    bool queryForEmbeddedSquare = true;
    bool queryForInterstitials = true;
    bool queryForRewarded = true;
    bool queryForMoreGames = false;
    bool queryForInteractiveIcons = true;
    bool useDifferentAppIdInEditor = false;
    std::string applicationIdentifier;
    std::string editorIdfa = "11122233-0000-0000-0000-000000000000";
    /// The page that hosts banner and icon media; its address belongs to the deployment.
    std::string bannerHtmlContainer;
    bool emulateTargetStore = false;
    EmulatedStore emulatedTargetStore = EmulatedStore::GooglePlay;
    /// A PEM file of one more certificate authority to trust for the service, beside the system's; for a test
    /// server. Empty trusts only the system's.
    std::string trustedAuthorityFile;

    /// The environment variables that point a developer's or a test's game at a cross-promotion server of its own:
    /// the server's address (its banner container is then the server's `/assets/banner-container.html`) and a PEM
    /// file of the authority that signed its certificate.
    static constexpr const char* ServerVariable = "HOLDVANE_PROMO_SERVER";
    static constexpr const char* AuthorityVariable = "HOLDVANE_PROMO_AUTHORITY";
    /// Takes the server and authority of those variables in place of the configured ones, when they are set.
    void ApplyEnvironment();

    /// The address of the service; empty when none is set, which switches cross-promotion off.
    std::string ServiceUrl() const;
    std::string MoreGamesServiceUrl() const { return ServiceUrl(); }
    static constexpr std::string_view QueueApiRoute = "/api/runtime/queue";
    static constexpr std::string_view MoreGamesApiRoute = "/api/runtime/MoreGamesQueue";
    static constexpr std::string_view SkAdNSignatureApiRoute = "api/get-skad-signature";
    static constexpr std::string_view WhitelistsApiRoute = "api/Whitelists/{productId}";

    /// "banner", "embedded", "rewarded", "interstitial", "interactiveIcons", those switched on, in that order.
    std::vector<std::string> GetSupportedAdUnits() const;

    static void Describe(engine::TypeBuilder<CrossPromoWaterfallSourceConfigNode>& type);
};

struct QueueAsset;
struct CrossPromoQueue;
struct CrossPromoWaterfallResponse;

/// How the device describes itself to the waterfall server.
class CrossPromoWaterfallSourceUtils {
public:
    static constexpr std::string_view AmazonAppStoreBundleId = "com.amazon.venezia";
    static constexpr std::string_view GooglePlayStoreBundleId = "com.android.vending";
    static constexpr std::string_view SamsungGalaxyStoreBundleId = "com.sec.android.app.samsungapps";
    static constexpr std::string_view HuaweiStoreBundleId = "com.huawei.appmarket";
    static constexpr std::string_view XiaomiStoreBundleId = "com.xiaomi.market";
    static constexpr std::string_view AppleAppStoreBundleId = "com.apple.appstore";

    /// "android", "amazon", "samsung" or "ios". Throws `std::invalid_argument` on an emulated store it does not know.
    static std::string GetPlatformID();
    static std::vector<std::string> GetSupportedClickTargets();
    static std::string GetVendorBundleId();
    static std::string GetAdUnitTypeString(AdUnit adUnit);
    static const CrossPromoQueue* GetQueueForAdUnit(const CrossPromoWaterfallResponse& response, AdUnit adUnit);
    /// The first asset of that format, in any case.
    static const QueueAsset* GetFromAssets(const std::vector<QueueAsset>& assets, std::string_view adUnitFormat);
    static std::shared_ptr<Asset> CreateFromQueueModel(const QueueAsset& queueAsset);

    /// The package that installed the game, as the platform reports it; empty on the desktop.
    static std::string InstallerName();
    /// The device's model, the operating system's description and the two-letter region of the system's locale.
    static std::string DeviceModel();
    static std::string OperatingSystem();
    static std::string RegionCode();
};

} // namespace Velmoran::CrossPromo::WaterfallSource
