/*
 * Keeps the settings entry of each ad kind and decides which selector type serves it. Entries are
 * matched by the kind's result name, such as "IRewardedAdResult". InitializeTypes completes the
 * list from AdTypeCatalogue, after which the two lookups read it; FindType checks selector names
 * against the same catalogue.
 */
#include "ads/core/advertisements_config_node.h"

#include "ads/service/ad_type_catalogue.h"
#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <stdexcept>

namespace Velmoran::Advertisements {

namespace {
constexpr std::string_view Namespace = "Velmoran.Advertisements.";

// Only the error texts use this longer form; entries are compared with the bare result name.
std::string FullName(std::string_view resultName) {
    return std::string(Namespace) + std::string(resultName);
}
} // namespace

// Returns a copy, so changing it does not touch the node. A kind without an entry gets a
// default-constructed one and a log line, and of duplicates the first wins.
AdvertisementsAdUnitConfiguration AdvertisementsConfigNode::GetConfigForAdUnit(std::string_view resultName) const {
    const auto found = std::find_if(adUnitConfigs.begin(), adUnitConfigs.end(),
                                    [&](const auto& entry) { return entry.adUnitResultType == resultName; });
    if (found != adUnitConfigs.end())
        return *found;
    Log::Info("[AdvertisementsConfigNode] No config found for " + std::string(resultName) + ", default will be used.");
    return {};
}

// Stricter than GetConfigForAdUnit: a missing entry or an empty selector name throws. A name that
// is set but not in the catalogue is only logged and replaced by the default.
std::string AdvertisementsConfigNode::GetSelectorTypeForAdUnit(std::string_view resultName) const {
    const auto found = std::find_if(adUnitConfigs.begin(), adUnitConfigs.end(),
                                    [&](const auto& entry) { return entry.adUnitResultType == resultName; });
    if (found == adUnitConfigs.end())
        throw std::runtime_error("No config found for type " + FullName(resultName) + " in " + Key());
    if (found->selectorType.empty())
        throw std::runtime_error("No selector type set for type " + FullName(resultName) + " in " + Key());
    if (std::string type = FindType(found->selectorType); !type.empty())
        return type;
    Log::ErrorFormat("[Advertisements:{0}] Could not find selector type {1}, returning default {2}",
                     "GetSelectorTypeForAdUnit", found->selectorType, DefaultFallbackSelector);
    // Goes through FindType as well, so the result is empty if the catalogue lacks the fallback
    // too.
    return FindType(DefaultFallbackSelector);
}

// Adds an entry for each catalogued kind that has none. Controllers and selectors must be in the
// catalogue by the first call, because the flag is set before the work and later calls return at
// once.
void AdvertisementsConfigNode::InitializeTypes() {
    if (std::exchange(initializeTypesRun, true))
        return;
    // The preferred selector is taken only if the catalogue has it; the choice is made once for
    // all the entries added below.
    const std::string selector(FindType(DefaultSelector).empty() ? DefaultFallbackSelector : DefaultSelector);
    for (const AdTypeCatalogue::Kind& kind : AdTypeCatalogue::KindsWithControllers()) {
        const auto found = std::find_if(adUnitConfigs.begin(), adUnitConfigs.end(),
                                        [&](const auto& entry) { return entry.adUnitResultType == kind.resultName; });
        if (found != adUnitConfigs.end()) {
            // Rewrites the old name in the entry itself. Any other stored choice is kept, even an
            // empty one, which GetSelectorTypeForAdUnit then rejects.
            if (found->selectorType == OldFirstReadySelector)
                found->selectorType = DefaultFallbackSelector;
            continue;
        }
        AdvertisementsAdUnitConfiguration entry;
        entry.adUnitResultType = kind.resultName;
        entry.adUnitName = kind.unitName;
        // The cross-promotion lists have no mediation to fall back on.
        const bool ownAdsOnly = kind.resultName == "IMoreGamesAdResult" || kind.resultName == "IEmbeddedSquareAdResult";
        // With DefaultSelector in the catalogue, a new "IRewardedAdResult" entry gets it, while
        // "IMoreGamesAdResult" still gets the fallback.
        entry.selectorType = ownAdsOnly ? std::string(DefaultFallbackSelector) : selector;
        adUnitConfigs.push_back(std::move(entry));
    }
}

// Returns the name to use, or an empty string when the catalogue has no such selector.
std::string AdvertisementsConfigNode::FindType(std::string_view typeName) {
    // The first-ready selector was once stored without its folder's namespace; both names mean it.
    if (typeName == OldFirstReadySelector)
        typeName = DefaultFallbackSelector;
    return AdTypeCatalogue::HasSelector(typeName) ? std::string(typeName) : std::string();
}

void AdvertisementsAdUnitConfiguration::Describe(engine::TypeBuilder<AdvertisementsAdUnitConfiguration>& type) {
    type.Field("adUnitName", &AdvertisementsAdUnitConfiguration::adUnitName);
    // The key that the lookups compare; adUnitName plays no part in them.
    type.Field("adUnitResultType", &AdvertisementsAdUnitConfiguration::adUnitResultType);
    type.Field("selectorType", &AdvertisementsAdUnitConfiguration::selectorType);
    type.Field("autoPrepare", &AdvertisementsAdUnitConfiguration::autoPrepare);
}

void AdvertisementsConfigNode::Describe(engine::TypeBuilder<AdvertisementsConfigNode>& type) {
    using N = AdvertisementsConfigNode;
    type.Base<Config::ConfigNode>();
    type.Field("adUnitConfigs", &N::adUnitConfigs);
    type.Field("bannerRefreshTimeMs", &N::bannerRefreshTimeMs);
    type.Field("timeoutPrepareAfterMs", &N::timeoutPrepareAfterMs);
    type.Field("useDummyProvidersOnDevice", &N::useDummyProvidersOnDevice);
    type.Field("destroyBannersOnFocusLost", &N::destroyBannersOnFocusLost);
    type.Field("debugProviderStateChanges", &N::debugProviderStateChanges);
    type.Field("desktopStandIn", &N::desktopStandIn);
    type.AfterRead(&N::FinishReading);
}

} // namespace Velmoran::Advertisements
