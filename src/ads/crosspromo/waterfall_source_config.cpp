/*
 * Resolves the address and settings of the cross-promotion service and supplies the words in which
 * the device and ad units are described to it. Environment variables can overwrite the configured
 * server before the service address is read. The store identity flows from the emulation settings,
 * platform and installer through GetPlatformID into the click targets and the vendor bundle id.
 * The ad unit names sent in a query are the same ones used to find a unit's queue in the response,
 * so both spellings must change together.
 */
#include "ads/crosspromo/waterfall_source_config.h"

#include "ads/crosspromo/waterfall_protocol.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/platform.h"
#include "framework/util/system_locale_provider.h"

#include <fmt/format.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace Velmoran::CrossPromo::WaterfallSource {

namespace {

bool OnApplePlayer() {
    const int platform = Platform::Current();
    return platform == Platform::iOS || platform == Platform::tvOS;
}

/// Emulating another store is for development: on a phone only in a development build; the desktop is one.
bool MayEmulateStore() {
    // Platforms other than Android are settled here whatever the build: iOS and tvOS get false,
    // the rest true.
    if (Platform::Current() != Platform::Android)
        return !OnApplePlayer();
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

// The four-iterator std::equal yields false for different lengths, so neither view is read past
// its end. The casts are needed because std::tolower is undefined for negative char values other
// than EOF.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string CrossPromoWaterfallSourceConfigNode::ServiceUrl() const {
    // The flag outranks a filled customServerUrl, which is read only when the flag is off.
    if (useProductionServer)
        return std::string(ProductionServerUrl);
    if (!customServerUrl.empty())
        return customServerUrl;
    Log::Warning("Custom server url is empty. Will use production server url instead.");
    return std::string(ProductionServerUrl);
}

void CrossPromoWaterfallSourceConfigNode::ApplyEnvironment() {
    const char* server = std::getenv(ServerVariable);
    // An empty variable counts as unset, so the configured server stays.
    if (server && *server) {
        std::string address(server);
        // Paths appended below start with a slash, so "host//" is cut to "host" to avoid a doubled
        // one.
        while (!address.empty() && address.back() == '/')
            address.pop_back();
        // Without clearing this flag, ServiceUrl would return before looking at the custom
        // address.
        useProductionServer = false;
        customServerUrl = address;
        bannerHtmlContainer = address + "/assets/banner-container.html";
        Log::Info(
            fmt::format("[CPWaterfallSource] The cross-promotion server is {} (from {}).", address, ServerVariable));
    }
    // Read independently of the server variable: either one may be set alone.
    if (const char* authority = std::getenv(AuthorityVariable); authority && *authority)
        trustedAuthorityFile = authority;
}

std::vector<std::string> CrossPromoWaterfallSourceConfigNode::GetSupportedAdUnits() const {
    std::vector<std::string> units;
    if (queryForBanners)
        units.emplace_back("banner");
    if (queryForEmbeddedSquare)
        units.emplace_back("embedded");
    if (queryForRewarded)
        units.emplace_back("rewarded");
    if (queryForInterstitials)
        units.emplace_back("interstitial");
    if (queryForInteractiveIcons)
        units.emplace_back("interactiveIcons");
    return units;
}

std::string CrossPromoWaterfallSourceUtils::GetPlatformID() {
    // Emulation is decided first and overrides the real platform and installer. A missing
    // configuration or node falls through to the real values.
    if (MayEmulateStore() && Core::Config) {
        const auto node = Core::Config->GetConfigNode<CrossPromoWaterfallSourceConfigNode>(
            CrossPromoWaterfallSourceConfigNode::ConfigNodeKey);
        if (node && node->emulateTargetStore) {
            switch (node->emulatedTargetStore) {
            case EmulatedStore::GooglePlay: return "android";
            case EmulatedStore::AmazonApps: return "amazon";
            case EmulatedStore::SamsungGalaxy: return "samsung";
            }
            // Reached only when the stored number matches no enumerator, such as 3; each known
            // store has returned by now.
            throw std::invalid_argument(
                fmt::format("Could not match store {0}.", static_cast<int>(node->emulatedTargetStore)));
        }
    }
    if (OnApplePlayer())
        return "ios";
    return InstallerName() == AmazonAppStoreBundleId ? "amazon" : "android";
}

std::vector<std::string> CrossPromoWaterfallSourceUtils::GetSupportedClickTargets() {
    std::vector<std::string> targets{Platform::Current() == Platform::iOS ? "ios" : "android"};
    const std::string platform = GetPlatformID();
    // Adds the store only if it differs from the base platform. A desktop emulating Samsung gives
    // "android", "samsung", "web"; without emulation it gives "android", "web".
    if (std::find(targets.begin(), targets.end(), platform) == targets.end())
        targets.push_back(platform);
    targets.emplace_back("web");
    return targets;
}

std::string CrossPromoWaterfallSourceUtils::GetVendorBundleId() {
    // A reported installer wins over the platform, so emulation affects the result only when the
    // installer is empty.
    if (std::string installer = InstallerName(); !installer.empty())
        return installer;
    const std::string platform = GetPlatformID();
    if (platform == "amazon")
        return std::string(AmazonAppStoreBundleId);
    if (platform == "samsung")
        return std::string(SamsungGalaxyStoreBundleId);
    if (platform == "ios")
        return std::string(AppleAppStoreBundleId);
    return std::string(GooglePlayStoreBundleId);
}

std::string CrossPromoWaterfallSourceUtils::GetAdUnitTypeString(AdUnit adUnit) {
    switch (adUnit) {
    case AdUnit::EmbeddedSquare: return "embedded";
    case AdUnit::Banner: return "banner";
    case AdUnit::Interstitial: return "interstitial";
    case AdUnit::Rewarded: return "rewarded";
    case AdUnit::InteractiveIcon: return "interactiveIcons";
    // MoreGames shares "unknown" with values outside the enum. Leaving out a default label lets
    // compiler switch warnings reveal a newly added unit.
    case AdUnit::MoreGames: break;
    }
    return "unknown";
}

// The name match is case-sensitive and the first duplicate wins. The pointer refers into the
// response, so it must not outlive it or a change to its queues; null means no match.
const CrossPromoQueue* CrossPromoWaterfallSourceUtils::GetQueueForAdUnit(const CrossPromoWaterfallResponse& response,
                                                                         AdUnit adUnit) {
    const std::string name = GetAdUnitTypeString(adUnit);
    for (const auto& queue : response.queues)
        if (queue.adUnit == name)
            return &queue;
    return nullptr;
}

// The result points into the caller's vector and is null when no format matches, so do not pass a
// temporary vector and keep the pointer.
const QueueAsset* CrossPromoWaterfallSourceUtils::GetFromAssets(const std::vector<QueueAsset>& assets,
                                                                std::string_view adUnitFormat) {
    for (const auto& asset : assets)
        if (SameIgnoringCase(asset.adUnitFormat, adUnitFormat))
            return &asset;
    return nullptr;
}

std::shared_ptr<Asset> CrossPromoWaterfallSourceUtils::CreateFromQueueModel(const QueueAsset& queueAsset) {
    auto asset = std::make_shared<Asset>();
    asset->RemoteUri = queueAsset.url;
    // Info must exist before the assignments below write through it.
    asset->Info = std::make_shared<AssetInfo>();
    asset->Info->adUnitFormat = queueAsset.adUnitFormat;
    asset->Info->assetId = queueAsset.assetId;
    asset->Info->size = queueAsset.size;
    asset->Info->originalName = queueAsset.originalName;
    asset->Info->isSplitScreen = queueAsset.isSplitScreen;
    return asset;
}

std::string CrossPromoWaterfallSourceUtils::InstallerName() {
    // A desktop build is not installed by a store.
    return {};
}

std::string CrossPromoWaterfallSourceUtils::DeviceModel() {
    utsname name{};
    // A non-zero result means uname failed and its fields cannot be relied on, so the bare word is
    // returned. On success a machine of "x86_64" gives "PC x86_64".
    if (uname(&name) != 0)
        return "PC";
    return fmt::format("PC {}", name.machine);
}

std::string CrossPromoWaterfallSourceUtils::OperatingSystem() {
    utsname name{};
    if (uname(&name) != 0)
        return "Linux";
    return fmt::format("{} {}", name.sysname, name.release);
}

std::string CrossPromoWaterfallSourceUtils::RegionCode() {
    return SystemLocaleProvider::RegionInfo().TwoLetterISORegionName;
}

} // namespace Velmoran::CrossPromo::WaterfallSource
