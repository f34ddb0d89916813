/*
 * Runs the cross-promotion units: builds the waterfall source, ad filter and click and impression
 * targets by reflection, and routes requests for ads to the unit controllers. `OnInitialize` must
 * succeed before `PrepareQueues` has a source to start, and that source then reaches the
 * controllers through a callback. Clicks and impressions walk the target lists by falling priority
 * until one reports success. `OnDeinitialize` empties those lists, so work still under way runs on
 * its own copies.
 */
#include "ads/crosspromo/crosspromo_service.h"

#include "ads/crosspromo/android_bridges.h"
#include "ads/crosspromo/banner.h"
#include "ads/crosspromo/crosspromo_stand_ins.h"
#include "ads/crosspromo/icons/interactive_icons.h"
#include "ads/crosspromo/network_handler.h"
#include "ads/crosspromo/square/embedded_square.h"
#include "ads/crosspromo/web_view_ads.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"
#include "platform/social_sharing.h"
#include "services/consent/consent_service.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <stdexcept>

namespace Velmoran::CrossPromo {

namespace {

// The service that `Current` gives out, without owning it. Set at the start of `OnInitialize` and
// cleared by `OnDeinitialize` or the destructor.
CrossPromoService* current = nullptr;

// Makes one object of each type that reflection lists under T, leaving out the excluded ones. A
// type whose instance comes back null is skipped, so the result may be shorter than the list or
// empty.
template <class T>
std::vector<std::shared_ptr<T>> CreateEvery(std::span<const engine::TypeInfo* const> excluding = {}) {
    std::vector<std::shared_ptr<T>> made;
    for (const engine::TypeInfo* type : ReflectionUtility::GetInheritingTypes(engine::TypeOf<T>(), false, excluding))
        if (auto object = std::static_pointer_cast<T>(ReflectionUtility::CreateInstance(*type, engine::TypeOf<T>())))
            made.push_back(std::move(object));
    return made;
}

bool InternetReachable() {
    // Without an engine the network counts as reachable, and the short circuit keeps the platform
    // object from being touched.
    return !engine::Engine::Exists() || holdvane::platform::ISocialSharing::Shared().IsInternetReachable();
}

// Nobody awaits this task, so it logs its own exceptions. The targets come by value, which keeps
// them alive if `OnDeinitialize` clears the service's list during a request.
engine::Task<> RunImpression(std::vector<std::shared_ptr<IImpressionTarget>> targets, AdUnit unit,
                             std::shared_ptr<IAdInfo> info) {
    // The try block surrounds the whole loop: an exception ends the report and the remaining
    // targets are not asked, unlike in `ExecuteClickAsync`, where the next target still gets its
    // turn.
    try {
        for (const auto& target : targets)
            if (co_await target->ExecuteImpression(unit, info))
                break;
    } catch (const std::exception& error) {
        Log::Warning(fmt::format("[cp] Error when processing impression: {0}.", error.what()));
    }
}

engine::Task<> RunSplitImpression(std::vector<std::shared_ptr<IImpressionTarget>> targets,
                                  std::shared_ptr<IAdInfo> info, std::vector<std::string> urls, bool processUrls) {
    try {
        // Each target gets its own copy of `urls`, since a target that reports false is followed
        // by another that needs the same list.
        for (const auto& target : targets)
            if (co_await target->ExecuteImpression(info, urls, processUrls))
                break;
    } catch (const std::exception& error) {
        Log::Warning(fmt::format("[CP] Error when processing impression: {0}.", error.what()));
    }
}

} // namespace

// True means that the node was changed: an empty source name was replaced by the default. A name
// already set is left alone and gives false.
bool CrossPromoConfigNode::Validate() {
    if (!waterfallsSource.empty())
        return false;
    waterfallsSource = std::string(DefaultCrossPromoWaterfallSourceType);
    return true;
}

// The controllers are made here and not in `OnInitialize`, so `GetAdUnitController` has one to
// return even when initialization stopped early.
CrossPromoService::CrossPromoService()
    : embeddedSquareController(std::make_shared<EmbeddedSquareController>()),
      interstitialController(std::make_shared<InterstitialController>()),
      bannerController(std::make_shared<BannerController>()),
      rewardedController(std::make_shared<RewardedController>()),
      interactiveIconsController(std::make_shared<InteractiveIconsController>()),
      moreGamesController(std::make_shared<MoreGamesController>()) {}

CrossPromoService::~CrossPromoService() {
    // Another service may have taken the place since, and its pointer must stay.
    if (current == this)
        current = nullptr;
}

CrossPromoService* CrossPromoService::Current() {
    return current;
}

void CrossPromoService::OnInitialize() {
    current = this;
    // A configuration without the node yields its defaults; only a missing configuration leaves no node at all.
    configNode =
        Core::Config ? Core::Config->GetConfigNode<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigNodeKey) : nullptr;
    if (!configNode) {
        Log::Error(fmt::format("Config {0} was null. This breaks {1} initialization.", "CrossPromoConfigNode",
                               "CrossPromoService"));
        return;
    }
    // Has to come before `waterfallsSource` is read below, as it fills in the name when the
    // configuration left it empty.
    configNode->Validate();
    downloads.SetMaximumActiveDownloads(configNode->maximumConcurrentDownloads);

    waterfallsSource = std::static_pointer_cast<IWaterfallsSource>(
        ReflectionUtility::CreateInstance(configNode->waterfallsSource, engine::TypeOf<IWaterfallsSource>()));
    // Leaving here keeps the target lists empty and the controllers uninitialized; `PrepareQueues`
    // then returns at once because there is no source.
    if (!waterfallsSource) {
        Log::Error("Could not initialize Cross-Promotion service. The waterfall source instance type is not "
                   "assignable to IWaterfallsSource!");
        return;
    }

    CrossPromoStandInsConfigNode::Apply();
    {
        const auto filters = CreateEvery<IAdFilter>();
        // The first filter found is used and the others are dropped. With none, initialization
        // goes on and `CanShowAd` lets promotions through.
        adFilter = filters.empty() ? nullptr : filters.front();
        if (!adFilter)
            Log::Error("Could not find IAdFilter type in cross promotion service.");
    }

    impressionTargets = CreateEvery<IImpressionTarget>();
    for (const auto& target : impressionTargets)
        target->Initialize();
    // Highest priority first. The sort is stable, so targets of equal priority keep the order in
    // which reflection listed them.
    std::stable_sort(impressionTargets.begin(), impressionTargets.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
    if (adFilter)
        adFilter->Initialize();

    // The phone's store target stops at store pages and opens them; the desktop opens a promotion's web address,
    // so only the more-games page, whose games are listed by their store pages, clicks through the store target.
    const engine::TypeInfo* phoneOnly[] = {&engine::TypeOf<ClickTargetAndroid>()};
    clickTargets = CreateEvery<IClickTarget>(phoneOnly);
    // Priorities 0, 99, 0 become 99, 0, 0, with the two zeros in their former order.
    // `ExecuteClickAsync` relies on this order, as it stops at the first success.
    std::stable_sort(clickTargets.begin(), clickTargets.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
    if (clickTargets.empty())
        Log::Error("The platform desktop does not have a proper implementation of IClickTarget!");
    for (const auto& target : clickTargets)
        target->Initialize();

    embeddedSquareController->Initialize();
    bannerController->Initialize();
    interstitialController->Initialize();
    rewardedController->Initialize();
    // The constructor stored a `MoreGamesController` behind the general controller type, which
    // makes the static cast valid. It receives its click target before its own `Initialize` runs.
    std::static_pointer_cast<MoreGamesController>(moreGamesController)
        ->SetClickTarget(std::make_shared<ClickTargetAndroid>());
    moreGamesController->Initialize();
    interactiveIconsController->Initialize();

    // Queues come last because the source fills the controllers, which have to be initialized by
    // then. With the setting off, nothing is requested until someone calls `PrepareQueues`.
    if (configNode->prepareQueuesOnInit) {
        Log::Info("[CP] Initialized.");
        PrepareQueues();
    } else {
        Log::Info("[CP] Initialized without queues.");
    }
}

// Stops the source first, so that the controllers it feeds are shut down after it. The null checks
// matter after an `OnInitialize` that returned early.
void CrossPromoService::OnDeinitialize() {
    if (waterfallsSource)
        waterfallsSource->Deinitialize();
    for (const auto& target : impressionTargets)
        target->Deinitialize();
    // An impression or click still running holds its own copy of the list, so clearing this one
    // does not pull the targets from under it.
    impressionTargets.clear();
    for (const auto& target : clickTargets)
        target->Deinitialize();
    clickTargets.clear();
    embeddedSquareController->Deinitialize();
    bannerController->Deinitialize();
    interstitialController->Deinitialize();
    rewardedController->Deinitialize();
    moreGamesController->Deinitialize();
    interactiveIconsController->Deinitialize();
    if (adFilter)
        adFilter->Deinitialize();
    adFilter.reset();
    downloads.StopAllDownloads();
    // From here on `GetAdUnitConfiguration` returns null for a valid unit, and pointers it gave
    // out earlier no longer have this owner.
    configNode.reset();
    if (current == this)
        current = nullptr;
}

void CrossPromoService::PrepareQueues() {
    // Does nothing without a source, with one that is already initialized, or on a repeated call.
    if (!waterfallsSource || waterfallsSource->IsInitialized() || areQueuesPrepared)
        return;
    Log::Info("[CP] Queues preparation has been requested...");
    // Set before the source starts, so a call that comes back in here during `Initialize` does not
    // start it twice.
    areQueuesPrepared = true;
    // The callback holds a bare `this`, so the source must not use it once the service is gone.
    waterfallsSource->Initialize([this](AdUnit unit) { return GetAdUnitController(unit); });
    // Drops repeated names but keeps the order: "a", "b", "a" prepares "a" and then "b".
    std::vector<std::string> seen;
    if (configNode && configNode->additionalQueues)
        for (const std::string& name : *configNode->additionalQueues)
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
                seen.push_back(name);
                waterfallsSource->PrepareQueueByName(name, false);
            }
    waterfallsSource->PrepareQueueByName(std::string(CrossPromoConfigNode::OfflineQueueName), true);
    // More games is an optional ability of a source, found by a cast at run time; a source without
    // it still serves the other units.
    if (auto moreGames = std::dynamic_pointer_cast<IMoreGamesWaterfallSource>(waterfallsSource))
        moreGames->AttachMoreGamesController(std::dynamic_pointer_cast<IMoreGamesController>(moreGamesController));
    else
        Log::Info("[CP] current waterfallSource does not support MoreGames.");
}

bool CrossPromoService::IsAdAvailable(AdUnit unit, std::optional<std::string> placement) {
    // A missing placement and an empty one differ: the missing one takes the unit's configured
    // default, or "default" when there is no configuration, while an empty name gives false below.
    std::string name = placement ? *placement : "";
    if (!placement) {
        const AdUnitConfiguration* configuration = GetAdUnitConfiguration(unit);
        name = configuration ? configuration->defaultPlacementIdentifier : "default";
    }
    if (name.empty())
        return false;
    // Replaces the name only after the empty check, so an empty placement is refused offline too.
    if (IsAppOffline())
        name = std::string(CrossPromoConfigNode::OfflineQueueName);
    return GetAdUnitController(unit)->IsAdAvailableForPlacement(name);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit unit, std::optional<std::string> placement) {
    std::string name;
    if (placement) {
        name = *placement;
    } else {
        const AdUnitConfiguration* configuration = GetAdUnitConfiguration(unit);
        name = configuration ? configuration->defaultPlacementIdentifier : "default";
    }
    // Without a connection the offline queue replaces even a placement that was asked for by name.
    if (!InternetReachable())
        name = std::string(CrossPromoConfigNode::OfflineQueueName);
    return GetAdUnitController(unit)->GetAdForPlacement(name);
}

// Controllers that do not implement `IFullscreenAdController` fail the cast and are passed over,
// so a new fullscreen unit has to implement it and be added to this list.
bool CrossPromoService::IsFullscreenAdCurrentlyDisplayed() const {
    for (const auto& controller : {embeddedSquareController, interstitialController, bannerController,
                                   rewardedController, interactiveIconsController, moreGamesController})
        if (const auto fullscreen = std::dynamic_pointer_cast<IFullscreenAdController>(controller))
            if (fullscreen->IsCurrentlyDisplayingFullscreenAd())
                return true;
    return false;
}

engine::Task<std::string> CrossPromoService::GetAdvertisingId() {
    const auto ids = Core::GetService<Privacy::IAdvertisingIdService>();
    // Without the service the caller still gets an answer: the id held so far.
    if (!ids) {
        Log::Info("[CP] Advertisement service was not available.");
        co_return cachedAdvertisingId;
    }
    const engine::Task<Privacy::AdvertisingIdInfo> answer = ids->GetAdvertisingIdInfoAsync();
    const Privacy::AdvertisingIdInfo info = co_await answer;
    // A limited or failed answer keeps the id held so far, the zero id until a usable one came.
    if (info.IsSupported && info.ErrorMessage.empty() && !info.Id.empty())
        cachedAdvertisingId = info.Id;
    co_return cachedAdvertisingId;
}

bool CrossPromoService::IsAppOffline() {
    return NetworkHandler::Offline();
}

bool CrossPromoService::CanShowAd(const AdData& ad) const {
    // The promotion's own flag goes before the filter, which is then not asked at all.
    if (ad.ignoreWhitelist)
        return true;
    return CanShowAd(AdFilterArgs(ad.internalIdentifier, "", ad.name));
}

bool CrossPromoService::CanShowAd(const IAdFilterArgs& args) const {
    // No filter means no restriction. With one, the promotion shows only while the filter reports
    // its game as not installed.
    return !adFilter || adFilter->IsTargetAppNotInstalled(args);
}

engine::Task<bool> CrossPromoService::ExecuteClickAsync(AdUnit unit, std::shared_ptr<IAdInfo> info) {
    // A copy, because `OnDeinitialize` may clear the member while a target is being awaited, which
    // would invalidate the loop.
    const auto targets = clickTargets;
    for (const auto& target : targets) {
        // Inside the loop, so a target that throws is logged and counts as a failure, and the next
        // one is tried. False comes back when none succeeded or the list is empty.
        try {
            if (co_await target->ExecuteClick(unit, info))
                co_return true;
        } catch (const std::exception& error) {
            Log::Warning(fmt::format("[CP] Click aborted with error: {0}", error.what()));
        }
    }
    co_return false;
}

engine::Task<bool> CrossPromoService::ExecuteClickAsync(AdUnit unit, std::shared_ptr<IAdInfo> info, std::string appId,
                                                        std::vector<std::string> trackingUrls) {
    const auto targets = clickTargets;
    for (const auto& target : targets) {
        try {
            // Starts again from the raw links for each target, because the processed list is moved
            // away in the call. `info` must not be null here.
            std::vector<std::string> urls = trackingUrls;
            if (const auto events = info->GetTrackingEvents())
                urls = events->ProcessUrls(urls);
            if (co_await target->ExecuteClick(unit, info, appId, std::move(urls)))
                co_return true;
        } catch (const std::exception& error) {
            Log::Warning(fmt::format("[CP] Click aborted with error: {0}", error.what()));
        }
    }
    co_return false;
}

void CrossPromoService::ExecuteImpression(AdUnit unit, std::shared_ptr<IAdInfo> info, bool doAdvanceQueue) {
    // The queue moves on before the report and whatever its outcome. `info` is read here, so it
    // must not be null when advancing, and it is moved away only afterwards.
    if (doAdvanceQueue)
        GetAdUnitController(unit)->AdvanceQueue(info->PlacementIdentifier());
    RunImpression(impressionTargets, unit, std::move(info));
}

void CrossPromoService::ExecuteImpression(std::shared_ptr<IAdInfo> info, std::vector<std::string> trackingUrls,
                                          bool processUrls) {
    // Leaves the queue alone; advancing belongs to the overload that takes a unit.
    RunSplitImpression(impressionTargets, std::move(info), std::move(trackingUrls), processUrls);
}

// Compares exact types, so a class derived from one of these ad classes does not match and ends in
// the exception.
AdUnit CrossPromoService::ConvertTypeToAdUnit(const std::type_info& adType) {
    if (adType == typeid(Banner))
        return AdUnit::Banner;
    if (adType == typeid(EmbeddedSquare))
        return AdUnit::EmbeddedSquare;
    if (adType == typeid(Interstitial))
        return AdUnit::Interstitial;
    if (adType == typeid(Rewarded))
        return AdUnit::Rewarded;
    if (adType == typeid(MoreGames))
        return AdUnit::MoreGames;
    if (adType == typeid(InteractiveIcons::InteractiveIcon))
        return AdUnit::InteractiveIcon;
    int status = 0;
    // `__cxa_demangle` returns a buffer from `malloc`, hence `std::free` as the deleter. If it
    // fails, the message falls back to the raw type name.
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(adType.name(), nullptr, nullptr, &status), &std::free);
    throw ArgumentError(
        fmt::format("Unsupported ad type: {0}", status == 0 && readable ? readable.get() : adType.name()));
}

std::shared_ptr<IAdUnitController> CrossPromoService::GetAdUnitController(AdUnit unit) const {
    switch (unit) {
    case AdUnit::EmbeddedSquare: return embeddedSquareController;
    case AdUnit::Banner: return bannerController;
    case AdUnit::Interstitial: return interstitialController;
    case AdUnit::Rewarded: return rewardedController;
    case AdUnit::MoreGames: return moreGamesController;
    case AdUnit::InteractiveIcon: return interactiveIconsController;
    }
    // Reached by a number cast to `AdUnit` that has no enumerator, such as 6.
    throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'adUnit')");
}

const AdUnitConfiguration* CrossPromoService::GetAdUnitConfiguration(AdUnit unit) const {
    // Checked before the configuration, so an invalid unit throws even when none is loaded, while
    // a valid one then gives null. The bounds 0 and 5 are `EmbeddedSquare` and `InteractiveIcon`;
    // a new unit has to raise the upper one and get a case below.
    if (static_cast<std::int32_t>(unit) < 0 || static_cast<std::int32_t>(unit) > 5)
        throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'adUnit')");
    if (!configNode)
        return nullptr;
    switch (unit) {
    // The pointer leads into `configNode`, so callers should use it at once and not keep it past
    // `OnDeinitialize`.
    case AdUnit::EmbeddedSquare: return &configNode->embeddedSquareConfiguration;
    case AdUnit::Banner: return &configNode->bannerConfiguration;
    case AdUnit::Interstitial: return &configNode->interstitialConfiguration;
    case AdUnit::Rewarded: return &configNode->rewardedConfiguration;
    case AdUnit::MoreGames: return &configNode->moreGamesConfiguration;
    case AdUnit::InteractiveIcon: return &configNode->interactiveIconsConfiguration;
    }
    // No unit that passed the range check gets here, as the cases cover 0 to 5.
    return nullptr;
}

// The strings are the registered names, written apart from the members, so renaming a member does
// not change the name it is known by.
void AdUnitConfiguration::Describe(engine::TypeBuilder<AdUnitConfiguration>& type) {
    type.Field("defaultPlacementIdentifier", &AdUnitConfiguration::defaultPlacementIdentifier);
    type.Field("adsDownloadedInAdvance", &AdUnitConfiguration::adsDownloadedInAdvance);
}

void EmbeddedSquareAdUnitConfiguration::Describe(engine::TypeBuilder<EmbeddedSquareAdUnitConfiguration>& type) {
    // The placement and download fields are registered by the base's own `Describe`, which leaves
    // just the two additions here.
    type.Base<AdUnitConfiguration>();
    type.Field("behaviourOnClick", &EmbeddedSquareAdUnitConfiguration::behaviourOnClick);
    type.Field("nextVideoDelay", &EmbeddedSquareAdUnitConfiguration::nextVideoDelay);
}

void CrossPromoConfigNode::Describe(engine::TypeBuilder<CrossPromoConfigNode>& type) {
    // A setting added to the node has to be registered below as well, or reflection does not know
    // it.
    type.Base<Config::ConfigNode>();
    type.Field("waterfallsSource", &CrossPromoConfigNode::waterfallsSource);
    type.Field("prepareQueuesOnInit", &CrossPromoConfigNode::prepareQueuesOnInit);
    type.Field("embeddedSquareConfiguration", &CrossPromoConfigNode::embeddedSquareConfiguration);
    type.Field("bannerConfiguration", &CrossPromoConfigNode::bannerConfiguration);
    type.Field("interstitialConfiguration", &CrossPromoConfigNode::interstitialConfiguration);
    type.Field("rewardedConfiguration", &CrossPromoConfigNode::rewardedConfiguration);
    type.Field("moreGamesConfiguration", &CrossPromoConfigNode::moreGamesConfiguration);
    type.Field("interactiveIconsConfiguration", &CrossPromoConfigNode::interactiveIconsConfiguration);
    type.Field("iosSchemaTranslationUrl", &CrossPromoConfigNode::iosSchemaTranslationUrl);
    type.Field("maximumConcurrentDownloads", &CrossPromoConfigNode::maximumConcurrentDownloads);
    type.Field("editorEventBehaviour", &CrossPromoConfigNode::editorEventBehaviour);
    type.Field("additionalQueues", &CrossPromoConfigNode::additionalQueues);
}

void CrossPromoService::Describe(engine::TypeBuilder<CrossPromoService>& type) {
    // Registers the base alone: the service's controllers, targets and cached id are run-time
    // state and stay out of reflection.
    type.Base<CoreService>();
}

} // namespace Velmoran::CrossPromo
