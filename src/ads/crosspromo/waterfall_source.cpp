/*
 * Fetches queues of promoted games from a server and hands them to the ad controllers as waterfall
 * entries. Initialize picks the server and follows the advertising consent, whose status decides
 * which identifier goes into the request and when it is sent. The answer is parsed on a worker,
 * replaced by a kept file if need be, split by ad unit and converted item by item. Work that
 * outlives a call checks the shared flag `alive` before it touches the source again.
 */
#include "ads/crosspromo/waterfall_source.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/more_games_source.h"
#include "ads/crosspromo/network_handler.h"
#include "engine/canvas/screen.h"
#include "engine/core/job_pool.h"
#include "engine/core/kinds_told.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/task.h"
#include "engine/engine.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/services/application_metadata_service.h"
#include "framework/util/file_utility.h"
#include "services/consent/consent_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace Velmoran::CrossPromo::WaterfallSource {

namespace {

constexpr std::string_view P = CrossPromoWaterfallSource::LogPreamble;

using Utils = CrossPromoWaterfallSourceUtils;

/// A queue answer as parsed, or why it is none.
struct ParsedAnswer {
    // Null when the text was refused; `why` then holds the reason.
    std::shared_ptr<CrossPromoWaterfallResponse> response;
    std::string why;
};

/// Parses a queue answer on a worker, so that no frame waits for a long one; done on the main thread.
engine::Task<ParsedAnswer> ParseAside(std::string text, std::string source) {
    // The task is returned at once and completed through this source, which the worker's function
    // carries along by copy.
    const engine::TaskSource<ParsedAnswer> done;
    engine::Engine::Jobs().Submit([done, text = std::move(text), source = std::move(source)] {
        // Held by a shared pointer, so handing the result to the main thread does not copy a long
        // answer.
        auto parsed = std::make_shared<ParsedAnswer>();
        parsed->response = ParseWaterfallResponse(text, &parsed->why, source);
        engine::MainThread::Post([done, parsed] { done.Succeed(std::move(*parsed)); });
    });
    return done.GetTask();
}

/// A malformed ad is told once a kind, in `told`.
void TellMalformed(engine::KindsTold& told, std::string_view kind, const std::string& whole) {
    // The first of a kind is logged in full; later ones give a short line with a count or nothing
    // at all. `kind` must therefore be a fixed text: with an id in it, each ad would count as new.
    const engine::KindsTold::Line line = told.Next(kind);
    if (line.telling == engine::KindsTold::Telling::Whole)
        Log::Warning(whole);
    else if (line.telling == engine::KindsTold::Telling::Again)
        Log::Warning(engine::KindsTold::Brief(fmt::format("{0} {1}", P, kind), line.count));
}

/// A queue's name as it may stand in a file name.
bool IsPlainName(std::string_view name) {
    // Letters, digits, "_" and "-" only, 1 to 64 of them. Without dots and slashes a name cannot
    // point outside the cache directory: "default" passes, "../x" does not.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The pointers lead into `assets`, in its order, and hold only while that vector lives unchanged.
std::vector<const QueueAsset*> OfFormat(const std::vector<QueueAsset>& assets, std::string_view format) {
    std::vector<const QueueAsset*> found;
    for (const auto& asset : assets)
        if (asset.adUnitFormat == format)
            found.push_back(&asset);
    return found;
}

/// The assets of the first format that has any.
std::vector<const QueueAsset*> FirstFormatPresent(const std::vector<QueueAsset>& assets,
                                                  std::initializer_list<std::string_view> formats) {
    // The order of `formats` is the preference, and formats are not mixed: with one asset of the
    // first and two of the second, only the one is returned.
    for (const auto format : formats)
        if (auto found = OfFormat(assets, format); !found.empty())
            return found;
    return {};
}

std::string_view UnitDisplayName(AdUnit unit) {
    switch (unit) {
    case AdUnit::Banner: return "Banner";
    case AdUnit::EmbeddedSquare: return "EmbeddedSquare";
    case AdUnit::InteractiveIcon: return "InteractiveIcon";
    case AdUnit::Interstitial: return "Interstitial";
    case AdUnit::Rewarded: return "Rewarded";
    case AdUnit::MoreGames: return "MoreGames";
    }
    // Reached only by a value outside the enum.
    return "Unknown";
}

std::shared_ptr<CrossPromoWaterfallSourceConfigNode> ReadConfigNode() {
    if (!Core::Config)
        return nullptr;
    return Core::Config->GetConfigNode<CrossPromoWaterfallSourceConfigNode>(
        CrossPromoWaterfallSourceConfigNode::ConfigNodeKey);
}

} // namespace

CrossPromoWaterfallSource::CrossPromoWaterfallSource() = default;

// Running queries hold their own copy of the flag, so they can read false after the source is gone
// and stop before using its members.
CrossPromoWaterfallSource::~CrossPromoWaterfallSource() {
    *alive = false;
}

// Shared by all sources and kept for the life of the program. A missing entry means the queue was
// not asked for; an empty one means it was, with nothing usable so far.
std::map<std::string, std::optional<std::string>>& CrossPromoWaterfallSource::CachedWaterfallsResponses() {
    static std::map<std::string, std::optional<std::string>> responses;
    return responses;
}

// Does not check the name; callers go through IsPlainName first. "default" gives
// "cross-promo-default-cached-response.json".
std::string CrossPromoWaterfallSource::CacheFileName(const std::string& queueName) {
    return "cross-promo-" + queueName + "-cached-response.json";
}

void CrossPromoWaterfallSource::Initialize(AdControllerGetter getter) {
    getAdController = std::move(getter);
    configNode = ReadConfigNode();
    // Default settings stand in for missing ones, so the rest of the method can rely on a node.
    if (!configNode)
        configNode = std::make_shared<CrossPromoWaterfallSourceConfigNode>();
    // Comes before the address is chosen, so whatever it changes in the node counts for that
    // choice.
    configNode->ApplyEnvironment();
    const std::string address = configNode->useProductionServer
                                    ? std::string(CrossPromoWaterfallSourceConfigNode::ProductionServerUrl)
                                    : configNode->customServerUrl;
    // The custom address counts only with the production server off; left empty, it switches
    // everything off. No consent listener is then added and no query is sent.
    switchedOff = address.empty();
    if (switchedOff) {
        Log::Info(fmt::format("{0} No cross-promotion server is set, so cross-promotion is switched off.", P));
        return;
    }
    NetworkHandler::SetTrustedAuthority(configNode->trustedAuthorityFile);

    const auto metadata = Core::GetService<ApplicationMetadata::IApplicationMetadataService>();
    // An empty store identifier counts as none and gives way to the built-in application
    // identifier.
    if (metadata && metadata->StoreApplicationIdentifier() && !metadata->StoreApplicationIdentifier()->empty())
        appId = *metadata->StoreApplicationIdentifier();
    else
        appId = std::string(ApplicationMetadata::ApplicationIdentifier);
    idfv.clear();
    // Lets the first status after this pass even if it equals the last one, so initializing again
    // sends a query again.
    isFirstConsentCallback = true;

    const auto consent = Core::GetService<Privacy::IConsentService>();
    const auto advertisingIds = Core::GetService<Privacy::IAdvertisingIdService>();
    // With either service missing there is no status to follow, so the query starts here and no
    // listener is added.
    if (!consent || !advertisingIds) {
        Log::Warning(fmt::format("{0} Consent Service implementation is not available in project. App might be liable "
                                 "for using IDFA w/o consent.",
                                 P));
        GetIdfaAndRequestAds();
        return;
    }
    // Asked early so that the identifier is at hand once consent allows it; the answer itself is read later.
    advertisingIds->GetAdvertisingIdInfoAsync();
    // Removing first keeps a second Initialize from leaving two listeners, each sending its own
    // query.
    consent->ConsentChanged.RemoveAll(&consentListener);
    consent->ConsentChanged.Add(&consentListener, [this](Privacy::ConsentType type) {
        if (type == Privacy::ConsentType::AdvertisingIdentifier)
            ProcessConsentStatus(AdvertisingConsentStatus());
    });
    // The present status is processed right away, as no change event may follow. It comes after
    // subscribing, so no change can fall between the two.
    ProcessConsentStatus(AdvertisingConsentStatus());
}

// No service and an empty list both give Unknown; of several consents the first one counts.
std::int32_t CrossPromoWaterfallSource::AdvertisingConsentStatus() {
    const auto consent = Core::GetService<Privacy::IConsentService>();
    if (!consent)
        return static_cast<std::int32_t>(Privacy::ConsentStatus::Unknown);
    const std::vector<Privacy::Consent> consents = consent->GetConsents(Privacy::ConsentType::AdvertisingIdentifier);
    return static_cast<std::int32_t>(consents.empty() ? Privacy::ConsentStatus::Unknown : consents.front().Status);
}

// Does not cancel running queries. An answer that comes later finds no configNode and is dropped
// in ProcessQueueResponse.
void CrossPromoWaterfallSource::Deinitialize() {
    if (const auto consent = Core::GetService<Privacy::IConsentService>())
        consent->ConsentChanged.RemoveAll(&consentListener);
    getAdController = nullptr;
    configNode.reset();
}

void CrossPromoWaterfallSource::ProcessConsentStatus(std::int32_t status) {
    // A change event can repeat the same status; without this check each repeat would send another
    // query.
    if (status == lastConsentStatus && !isFirstConsentCallback) {
        Log::Info(fmt::format("{0} consent status not actually changed", P));
        return;
    }
    isFirstConsentCallback = false;
    lastConsentStatus = status;
    Log::Info(fmt::format("{0} Processing consent status change, new status is {1}.", P, status));
    if (!configNode)
        return;
    // 1 fetches the identifier before querying, and 0 sends nothing until a later change. 3 only
    // adds a warning and then joins all other values, which query with ZeroIdfa.
    switch (status) {
    case 1: GetIdfaAndRequestAds(); return;
    case 0:
        Log::Info(fmt::format(
            "{0} Ads will not be initialized yet. Waiting for advertising identifier consent resolution...", P));
        return;
    case 3:
        Log::Warning(fmt::format("{0} Advertising identifier consent is unavailable. Ads will be initialized without "
                                 "advertising identifier.",
                                 P));
        [[fallthrough]];
    default: idfa = std::string(ZeroIdfa); QueryServiceForAds();
    }
}

void CrossPromoWaterfallSource::GetIdfaAndRequestAds() {
    CrossPromoService* service = CrossPromoService::Current();
    // Without the service the identifier cannot be fetched, and the query goes out with whatever
    // `idfa` holds.
    if (!service) {
        QueryServiceForAds();
        return;
    }
    const engine::Task<std::string> task = service->GetAdvertisingId();
    task.Then([this, alive = std::weak_ptr<bool>(alive), task] {
        // The identifier may arrive after the source is gone, so this check comes before any use
        // of `this`.
        if (!alive.lock())
            return;
        try {
            // Result throws if fetching failed. The error is then logged and no query is sent for
            // this status.
            idfa = task.Result();
            QueryServiceForAds();
        } catch (const std::exception& error) {
            Log::Error(fmt::format("{0} Error fetching Advertising Identifier. {1}.", P, error.what()));
        }
    });
}

void CrossPromoWaterfallSource::QueryServiceForAds() {
    Log::Info(fmt::format("{0} Querying service for ads ", P));
    if (appId.empty()) {
        Log::Warning(fmt::format("{0} App Id is not set . Won't query service for ads.", P));
        return;
    }
    if (!configNode || switchedOff)
        return;
    // One request covers all units; GetQuery lists them in it. The query is not waited for and
    // uses no kept file, since `cache` is false.
    if (configNode->queryForEmbeddedSquare || configNode->queryForInterstitials || configNode->queryForRewarded ||
        configNode->queryForInteractiveIcons)
        QueryForAdUnitsQueue(GetQuery("default"), false);
    if (configNode->queryForMoreGames) {
        if (!moreGamesSource)
            moreGamesSource = std::make_shared<MoreGamesWaterfallSource>();
        // Attached before the query, so that the answer finds its controller.
        if (moreGamesController)
            moreGamesSource->AttachController(moreGamesController);
        moreGamesSource->QueryForMoreGames(appId, idfa, idfv);
    }
}

void CrossPromoWaterfallSource::PrepareQueueByName(const std::string& queueName, bool cache) {
    // Checked here because QueryForAdUnitsQueue looks only at the payload and the settings, not at
    // this flag.
    if (switchedOff)
        return;
    QueryForAdUnitsQueue(GetQuery(queueName), cache);
}

// Returns nothing when no unit is configured, which QueryForAdUnitsQueue takes as nothing to do.
std::optional<CrossPromoWaterfallQuery> CrossPromoWaterfallSource::GetQuery(const std::string& queueName) const {
    if (!configNode || configNode->GetSupportedAdUnits().empty()) {
        Log::Info(fmt::format("{0} No ad units were specified in the config node. Won't query service for ads.", P));
        return std::nullopt;
    }
    CrossPromoWaterfallQuery query;
    query.productId = appId;
    query.queueName = queueName;
    // Whatever the consent handling left here, so the query has to be built after it.
    query.idfa = idfa;
    query.idfv = idfv;
    query.userCountry = Utils::RegionCode();
    query.userRegion = query.userCountry;
    const engine::Vector2 size = engine::Screen::Size();
    query.resolution.width = static_cast<std::int32_t>(size.x);
    query.resolution.height = static_cast<std::int32_t>(size.y);
    query.osType = Utils::GetPlatformID();
    query.osVersion = Utils::OperatingSystem();
    query.supportedClickTargets = Utils::GetSupportedClickTargets();
    query.adUnits = configNode->GetSupportedAdUnits();
    query.deviceModel = Utils::DeviceModel();
    return query;
}

// Takes the payload by value, because the coroutine goes on after the caller has returned.
engine::Task<> CrossPromoWaterfallSource::QueryForAdUnitsQueue(std::optional<CrossPromoWaterfallQuery> payload,
                                                               bool cache) {
    if (!payload || !configNode)
        co_return;
    // Copied before the first wait. Later checks read this copy, as the member goes away with the
    // source.
    const std::shared_ptr<bool> living = alive;
    const std::string queueName = payload->queueName;
    // A name unfit for a file only loses the caching; the query is still sent and its answer used.
    const bool mayCache = cache && IsPlainName(queueName);
    if (cache && !mayCache)
        Log::Warning(
            fmt::format("{0} The queue name \"{1}\" cannot name a file, so its answer is not kept.", P, queueName));
    try {
        Log::Info(fmt::format("{0} Querying for ad units, queueName: {1}.", P, queueName));
        const std::string address = configNode->ServiceUrl();
        const std::string json = Json::SerializeToString(*payload);
        // The request counts as pending until its answer, or the kept one, is parsed and handed on.
        ++pending;
        // Lowers the count on every way out, early returns and exceptions included. The count is a
        // member of the source, so it is left alone once the source is gone.
        struct Settled {
            std::shared_ptr<bool> living;
            decltype(pending)* count;
            ~Settled() {
                if (*living)
                    --*count;
            }
        } settled{living, &pending};
        std::optional<std::string> text = co_await std::make_shared<NetworkHandler>()->SendJsonPostAsync(
            address, std::string(CrossPromoWaterfallSourceConfigNode::QueueApiRoute), json, std::string(P), cache);
        // The source can be destroyed during any wait, so this check follows each co_await before
        // members are used.
        if (!*living)
            co_return;
        // Only an answer that parses may replace what was kept: a captive portal's page answers 200 too.
        std::shared_ptr<CrossPromoWaterfallResponse> response;
        if (text) {
            ParsedAnswer parsed = co_await ParseAside(*text, "the queue answer");
            if (!*living)
                co_return;
            response = std::move(parsed.response);
            if (!response) {
                Log::Warning(fmt::format("{0} The answer of queue {1} is not a queue answer and is ignored: {2}.", P,
                                         queueName, parsed.why));
                // From here on a refused answer is treated like none, which opens the way to the
                // kept file.
                text.reset();
            }
        }
        auto& cached = CachedWaterfallsResponses();
        cached[queueName] = text;
        if (text) {
            // Only text that has just been parsed gets this far, so a bad answer does not
            // overwrite a good file.
            if (mayCache)
                FileUtility::WriteTextFile(CacheFileName(queueName), *text, TargetDirectory::PersistentDataPath);
            ProcessQueueResponse(queueName, std::move(response));
            co_return;
        }
        // Reached without a usable answer. Only queues asked for with caching and a plain name
        // have a file to fall back on.
        if (mayCache && FileUtility::FileExists(CacheFileName(queueName), TargetDirectory::PersistentDataPath)) {
            std::optional<std::string> kept =
                FileUtility::ReadTextFile(CacheFileName(queueName), TargetDirectory::PersistentDataPath);
            if (kept) {
                // Parsed with the same checks as a fresh answer, since a file can be damaged; its
                // name then appears in the reason.
                ParsedAnswer parsed = co_await ParseAside(*kept, CacheFileName(queueName));
                if (!*living)
                    co_return;
                response = std::move(parsed.response);
                if (!response) {
                    Log::Warning(fmt::format(
                        "{0} The kept answer {1} cannot be read and is not used: {2}.", P,
                        FileUtility::GetGlobalPathToFile(CacheFileName(queueName), TargetDirectory::PersistentDataPath),
                        parsed.why));
                    kept.reset();
                }
            }
            CachedWaterfallsResponses()[queueName] = kept;
        }
        // With neither an answer nor a usable file nothing is handed on, and the controllers keep
        // the entries they have.
        if (response)
            ProcessQueueResponse(queueName, std::move(response));
    } catch (const std::exception& error) {
        Log::Error(fmt::format("{0} Exception occured while querying for ads. Exception: {1}.", P, error.what()));
    }
}

void CrossPromoWaterfallSource::ProcessQueueResponse(const std::string& queueName,
                                                     std::shared_ptr<CrossPromoWaterfallResponse> response) {
    // Remembered before the checks below, so it is stored even if it is then not processed.
    lastResponses[queueName] = response;
    if (!response) {
        Log::Info(fmt::format("{0} Queue response was successful, but the response body is null!", P));
        return;
    }
    // A different id is only reported; the answer is used all the same.
    if (response->productId != appId)
        Log::Warning(fmt::format("{0} Queue response has a different app id than queried!. Queried: `{1}` Got: `{2}`",
                                 P, appId, response->productId));
    if (!configNode) {
        Log::Warning(fmt::format("{0} Service has been de-initialized before the response has arrived from the server, "
                                 "therefore it cannot be processed.",
                                 P));
        return;
    }
    // Pairs each unit with its setting. More games is not listed, because it has a source of its
    // own.
    const std::pair<AdUnit, bool> units[] = {
        {AdUnit::Banner, configNode->queryForBanners},
        {AdUnit::EmbeddedSquare, configNode->queryForEmbeddedSquare},
        {AdUnit::InteractiveIcon, configNode->queryForInteractiveIcons},
        {AdUnit::Interstitial, configNode->queryForInterstitials},
        {AdUnit::Rewarded, configNode->queryForRewarded},
    };
    for (const auto& [unit, on] : units) {
        if (!on)
            continue;
        const CrossPromoQueue* queue = Utils::GetQueueForAdUnit(*response, unit);
        // An empty or absent queue does not reach the controller, so its earlier entries stay.
        if (queue && !queue->queue.empty())
            ProcessResponse(*queue, unit, response->waterfallId, queueName);
        else
            Log::Warning(fmt::format("{0} No Fill. Response for {1} was successful, but the queue is empty.", P,
                                     UnitDisplayName(unit)));
    }
    // Set once an answer has gone through, even if no unit had anything to show.
    isInitialized = true;
}

void CrossPromoWaterfallSource::ProcessResponse(const CrossPromoQueue& queue, AdUnit adUnit,
                                                const std::string& campaignId, const std::string& queueName) {
    Log::Info(fmt::format("{0} processing {1} response {2} count.", P, UnitDisplayName(adUnit), queue.queue.size()));
    const std::shared_ptr<IAdUnitController> controller = getAdController ? getAdController(adUnit) : nullptr;
    if (!controller) {
        Log::Error(fmt::format("{0} Could not communicate with Ad Controller to set waterfalls data", P));
        return;
    }
    std::vector<WaterfallEntry> entries;
    for (const auto& item : queue.queue) {
        // Caught item by item, so one broken ad costs only itself and the rest of the queue is
        // kept.
        try {
            if (auto entry = ConvertToWaterfallEntry(item.get(), adUnit, campaignId, queueName))
                entries.push_back(std::move(*entry));
        } catch (const std::exception& error) {
            TellMalformed(
                malformedAds, "Malformed ad metadata; the ad is skipped",
                fmt::format("{0} Malformed ad metadata. The ad will be skipped. Error: {1}", P, error.what()));
        }
    }
    Log::Info(fmt::format("{0} {1} processing queue of items {2} found {3} waterfall items.", P,
                          UnitDisplayName(adUnit), queue.queue.size(), entries.size()));
    // Also called when every item was skipped; the controller then receives an empty list, unlike
    // with a queue that came empty.
    controller->SetWaterfallsData(std::move(entries));
}

bool CrossPromoWaterfallSource::IsLandscape() const {
    const engine::Vector2 size = engine::Screen::Size();
    if (size.x != size.y)
        return size.x > size.y;
    // The game is laid out for a landscape screen, and a square window keeps that layout.
    return true;
}

// Builds one entry from one item, or returns nothing if the item lacks something needed to show it
// or to open its store.
std::optional<WaterfallEntry> CrossPromoWaterfallSource::ConvertToWaterfallEntry(const QueueItem* item, AdUnit adUnit,
                                                                                 const std::string& campaignId,
                                                                                 const std::string& queueName) {
    // The queue keeps items the server sent as null, so they have to be caught here.
    if (!item) {
        TellMalformed(malformedAds, "Malformed ad: a missing element",
                      fmt::format("{0} Malformed ad during processing. Queue returned missing element.", P));
        return std::nullopt;
    }
    // Taken at the moment of conversion: turning the screen later does not change the assets
    // already picked.
    const bool landscape = IsLandscape();
    if (item->assets.empty()) {
        TellMalformed(malformedAds, "Malformed ad without assets; the ad is skipped",
                      fmt::format("{0} Malformed ad during processing id: {1}. The ad does not contain assets, "
                                  "therefore it cannot be displayed and will be skipped.",
                                  P, item->productId));
        return std::nullopt;
    }
    // Only banners need the settings here, for their container page, so they are read again if
    // they were released.
    if (adUnit == AdUnit::Banner && !configNode) {
        configNode = ReadConfigNode();
        if (!configNode)
            return std::nullopt;
    }
    const std::string container = configNode ? configNode->bannerHtmlContainer : std::string();
    // Each call makes a new page asset, so no two contents share one.
    const auto containerPage = [&container] {
        auto page = std::make_shared<Asset>();
        page->RemoteUri = container;
        return page;
    };

    std::vector<Content> contents;
    // Joins page and video by position: three pages and two videos give two pairs, and the third
    // page is used only if it is split-screen.
    const auto pairUp = [&](std::string_view html, std::string_view htmlLandscape, std::string_view video,
                            std::string_view videoLandscape) {
        // A landscape screen prefers landscape assets and falls back to portrait ones; a portrait
        // screen does not take landscape ones. Pages and videos fall back separately, so a
        // landscape page can meet a portrait video.
        auto pages = landscape ? FirstFormatPresent(item->assets, {htmlLandscape, html}) : OfFormat(item->assets, html);
        auto videos =
            landscape ? FirstFormatPresent(item->assets, {videoLandscape, video}) : OfFormat(item->assets, video);
        for (std::size_t i = 0; i < std::min(pages.size(), videos.size()); ++i)
            contents.emplace_back(Utils::CreateFromQueueModel(*pages[i]), Utils::CreateFromQueueModel(*videos[i]));
        // A split-screen page also stands alone without a video, even if it was paired above: two
        // pairs with one such page give three contents.
        for (const QueueAsset* page : pages)
            if (page->isSplitScreen)
                contents.emplace_back(Utils::CreateFromQueueModel(*page), nullptr);
    };
    switch (adUnit) {
    case AdUnit::EmbeddedSquare:
        // A square has no page around it, so only the video slot is filled.
        for (const QueueAsset* video : OfFormat(item->assets, EmbeddedVideoFormat))
            contents.emplace_back(nullptr, Utils::CreateFromQueueModel(*video));
        break;
    case AdUnit::Banner:
        // The banner image goes into the second slot, behind the container page; SD assets are
        // used only if there is no HD one.
        for (const QueueAsset* banner : FirstFormatPresent(item->assets, {HdBannerFormat, SdBannerFormat}))
            contents.emplace_back(containerPage(), Utils::CreateFromQueueModel(*banner));
        break;
    case AdUnit::InteractiveIcon:
        for (const QueueAsset* icon : FirstFormatPresent(
                 item->assets, {GifInteractiveIconsFormat, BigInteractiveIconsFormat, SmallInteractiveIconsFormat}))
            contents.emplace_back(containerPage(), Utils::CreateFromQueueModel(*icon));
        break;
    case AdUnit::Interstitial:
        pairUp(HtmlInterstitialFormat, HtmlInterstitialFormatLandscape, VideoInterstitialFormat,
               VideoInterstitialFormatLandscape);
        break;
    case AdUnit::Rewarded:
        pairUp(HtmlRewardedFormat, HtmlRewardedFormatLandscape, VideoRewardedFormat, VideoRewardedFormatLandscape);
        break;
    // Yields no contents, so such an item would be skipped just below.
    case AdUnit::MoreGames: break;
    }

    // Entries that cannot be shown are told once a kind: an answer of hundreds of them costs a few lines, not a
    // line each in the frame that hands the answer on.
    if (contents.empty()) {
        TellMalformed(malformedAds, "The entry does not have video content; the entry is skipped",
                      fmt::format("{0} The entry does not have video content! The entry will be skipped. ProductName: "
                                  "{1}. ProductId: {2} ",
                                  P, item->productName, item->productId));
        return std::nullopt;
    }
    // A single invalid content drops the whole entry, not just that content.
    if (std::any_of(contents.begin(), contents.end(), [](const Content& content) { return !content.IsValid(); })) {
        TellMalformed(malformedAds, "The entry has malformed data; the entry is skipped",
                      fmt::format("{0} The entry has malformed data. The entry will be skipped. ProductName: {1}. "
                                  "ProductId: {2}",
                                  P, item->productName, item->productId));
        return std::nullopt;
    }

    const std::string platform = Utils::GetPlatformID();
    const CrossPromoClickTarget* targets = item->clickTargets.get();
    const CrossPromoAndroidTarget* target = nullptr;
    std::string vendor;
    // A store is chosen only if it fits the platform and the item has a target for it. An "amazon"
    // device without an Amazon target therefore goes on to Google Play below.
    if (targets && platform == "amazon" && targets->amazonStore) {
        target = targets->amazonStore.get();
        vendor = Utils::AmazonAppStoreBundleId;
    } else if (targets && platform == "samsung" && targets->samsungStore) {
        target = targets->samsungStore.get();
        vendor = Utils::SamsungGalaxyStoreBundleId;
    } else {
        vendor = Utils::GooglePlayStoreBundleId;
        // Google Play is the last resort, so without its target the entry has nowhere to lead and
        // is skipped.
        if (!targets || !targets->googlePlay) {
            malformedAds.Tell(
                engine::LogLevel::Error, "There is missing a click target; the entry is skipped",
                [&] {
                    return fmt::format("{0} There is missing a click target. The entry will be skipped! ProductName: "
                                       "{1}. ProductId: {2}",
                                       P, item->productName, item->productId);
                },
                [] { return fmt::format("{0} There is missing a click target; the entry is skipped", P); });
            return std::nullopt;
        }
        target = targets->googlePlay.get();
        if (platform != "android")
            Log::Info(fmt::format("{0} Source platform is {1}, but click targets for this platform were not included. "
                                  "Defaulting to Google Play Store.",
                                  P, platform));
    }

    // Past this point `targets` and `target` are both set, since each branch above checked them.
    // They point into the item, so the entry copies what it needs.
    WaterfallEntry entry;
    entry.internalId = target->bundleId;
    entry.targetPlacement = queueName;
    entry.contents = std::move(contents);
    entry.displayName = item->productName;
    // The container page goes with banners alone; for other units creationId keeps its default.
    if (adUnit == AdUnit::Banner)
        entry.creationId = container;
    entry.mediaType = "app";
    // The app store and web targets are optional and leave their fields unset when absent.
    if (targets->appStore)
        entry.appStoreProductPageId = targets->appStore->productPageId;
    entry.bundleId = target->bundleId;
    entry.vendorBundleId = vendor;
    entry.useDefaultPage = target->useDefaultPage;
    entry.storeUrl = target->url;
    if (targets->web)
        entry.webUrl = targets->web->url;
    entry.utmSource = target->utmSource.empty() ? std::string(DefaultUtm) : target->utmSource;
    // With analytics present both lists exist, even if empty; without it they stay unset, so the
    // two cases can be told apart.
    if (item->analytics) {
        entry.impressionUrls.emplace();
        for (const auto& link : item->analytics->onImpression)
            entry.impressionUrls->push_back(link.uri);
        entry.clickUrls.emplace();
        for (const auto& link : item->analytics->onClick)
            entry.clickUrls->push_back(link.uri);
    }
    entry.adUnit = adUnit;
    entry.campaignId = campaignId;
    entry.creativeId = item->creativeId;
    entry.creativeName = item->creativeName;
    entry.ignoreWhitelist = target->ignoreWhitelist;
    Log::Info(fmt::format("{0} converted waterfall entry {1}.", P, Json::SerializeToString(entry, true)));
    return entry;
}

// Ignores its arguments and returns a task already completed with an empty signature, so a caller
// gets an object and does not wait.
engine::Task<std::shared_ptr<IAdSignature>>
CrossPromoWaterfallSource::GetSkAdNetworkSignatureAsync(const std::string&, AdUnit, std::uint16_t) {
    engine::TaskSource<std::shared_ptr<IAdSignature>> done;
    done.Succeed(std::make_shared<SignResponse>());
    return done.GetTask();
}

// Ignored before Initialize and after Deinitialize, when there are no settings. The controller is
// remembered, and QueryServiceForAds attaches it again before asking; no query starts here.
void CrossPromoWaterfallSource::AttachMoreGamesController(std::shared_ptr<IMoreGamesController> controller) {
    if (!configNode)
        return;
    moreGamesController = std::move(controller);
    if (!moreGamesSource)
        moreGamesSource = std::make_shared<MoreGamesWaterfallSource>();
    moreGamesSource->AttachController(moreGamesController);
}

} // namespace Velmoran::CrossPromo::WaterfallSource
