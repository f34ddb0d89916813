/*
 * Asks a server which games to list and turns the answer into ad infos for the more-games
 * controller. QueryForMoreGames fills lastQuery and starts FetchContent, which takes the
 * process-wide cached text or posts the query; either way the text goes through OnContentFetched,
 * which builds adInfos and feeds the controller. A controller attached after the answer is fed by
 * AttachController instead, so the two may come in either order. A shared alive flag lets a
 * waiting fetch notice that its source was destroyed.
 */
#include "ads/crosspromo/more_games_source.h"

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/network_handler.h"
#include "ads/crosspromo/waterfall_source_config.h"
#include "engine/canvas/screen.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"

#include <fmt/format.h>

namespace Velmoran::CrossPromo::WaterfallSource {

namespace {

constexpr std::string_view P = MoreGamesWaterfallSource::LogPreamble;
using Utils = CrossPromoWaterfallSourceUtils;

// Never returns null: without a config, or without this node in it, a default node is used.
// ApplyEnvironment runs on both, so it has the last word over configured values.
std::shared_ptr<CrossPromoWaterfallSourceConfigNode> ReadConfigNode() {
    std::shared_ptr<CrossPromoWaterfallSourceConfigNode> node =
        Core::Config ? Core::Config->GetConfigNode<CrossPromoWaterfallSourceConfigNode>(
                           CrossPromoWaterfallSourceConfigNode::ConfigNodeKey)
                     : nullptr;
    if (!node)
        node = std::make_shared<CrossPromoWaterfallSourceConfigNode>();
    node->ApplyEnvironment();
    return node;
}

std::vector<std::string> Uris(const std::vector<CrossPromoAnalyticsItem>& items) {
    std::vector<std::string> uris;
    uris.reserve(items.size());
    for (const auto& item : items)
        uris.push_back(item.uri);
    return uris;
}

} // namespace

MoreGamesWaterfallSource::MoreGamesWaterfallSource() = default;

MoreGamesWaterfallSource::~MoreGamesWaterfallSource() {
    *alive = false;
}

// The static is shared by all instances, and the returned reference lets callers fill or reset it.
std::optional<std::string>& MoreGamesWaterfallSource::CachedWaterfallsResponse() {
    static std::optional<std::string> cached;
    return cached;
}

void MoreGamesWaterfallSource::QueryForMoreGames(const std::string& appId, const std::string& idfa,
                                                 const std::string& idfv) {
    const std::shared_ptr<CrossPromoWaterfallSourceConfigNode> node = ReadConfigNode();
    CrossPromoWaterfallQuery query;
    query.productId = appId;
    query.idfa = idfa;
    query.idfv = idfv;
    query.userRegion = Utils::RegionCode();
    // No separate country is looked up; both fields carry the region code.
    query.userCountry = query.userRegion;
    query.osType = Utils::GetPlatformID();
    query.supportedClickTargets = Utils::GetSupportedClickTargets();
    query.adUnits = {"moreGames"};
    const engine::Vector2 size = engine::Screen::Size();
    // The cast drops any fraction: 1079.9 becomes 1079.
    query.resolution.width = static_cast<std::int32_t>(size.x);
    query.resolution.height = static_cast<std::int32_t>(size.y);
    query.deviceModel = Utils::DeviceModel();
    // Must be stored before the fetch starts, because FetchContent serializes lastQuery and not an
    // argument.
    lastQuery = std::move(query);
    FetchContent(node->MoreGamesServiceUrl(), std::string(CrossPromoWaterfallSourceConfigNode::MoreGamesApiRoute));
}

engine::Task<> MoreGamesWaterfallSource::FetchContent(std::string serverUrl, std::string apiRoute) {
    const std::shared_ptr<bool> living = alive;
    try {
        std::optional<std::string>& cached = CachedWaterfallsResponse();
        // A cached text is processed anew, which lets another instance fill its own map without a
        // request. On an instance that already holds these games, the duplicate check in
        // OnContentFetched throws, and the handler below logs it.
        if (cached) {
            OnContentFetched(*cached);
            co_return;
        }
        // The fallback covers a direct call of FetchContent before any query was made.
        const std::string json = lastQuery ? Json::SerializeToString(*lastQuery) : std::string("{}");
        ++pending;
        // The handler must be owned by a shared_ptr, as it calls shared_from_this to stay alive
        // through the request. The last argument, returnEarly, is false, so a missing connection
        // is retried and not reported back at once.
        std::optional<std::string> text = co_await std::make_shared<NetworkHandler>()->SendJsonPostAsync(
            std::move(serverUrl), std::move(apiRoute), json, std::string(P), false);
        // Members, the counter included, may be used only if this source outlived the wait.
        if (!*living)
            co_return;
        --pending;
        // A request that brought no text stores nullopt, so the next fetch asks the server again.
        CachedWaterfallsResponse() = text;
        if (text)
            OnContentFetched(*text);
    } catch (const std::exception& error) {
        if (!*living)
            co_return;
        Log::Error(
            fmt::format("{0} Exception occured while querying for ads (More Games). Exception: {1}.", P, error.what()));
    }
}

void MoreGamesWaterfallSource::OnContentFetched(const std::string& content) {
    std::shared_ptr<MoreGamesResponse> parsed;
    try {
        const auto tree = Json::GetPropertyTreeFromJson(content);
        // A tree with a sequential layout is not deserialized; parsed stays null and is reported
        // below.
        if (tree && !tree->HasSequentialLayout)
            parsed = Json::DeserializeFromPropertyTree<MoreGamesResponse>(tree);
    } catch (const std::exception& error) {
        Log::Error(fmt::format("{0} Error deserializing response. Error message: {1}.", P, error.what()));
        return;
    }
    if (!parsed) {
        Log::Error(fmt::format("{0} Error on parsing response. Response is null.", P));
        return;
    }
    // Also keeps the parsed click targets alive: the target pointers used in the loop point into
    // this object.
    response = parsed;
    for (const auto& [bundleId, clickTarget] : response->clickTargets) {
        const auto analytics = response->analytics.find(bundleId);
        const auto target = GetAndroidStoreTarget(bundleId, &clickTarget);
        // Only this game is dropped; the others are still listed.
        if (!target)
            continue;
        auto info = std::make_shared<DisplayedAdInfo>();
        // Analytics are optional. A game without them is still listed, with no tracking addresses
        // set here.
        if (analytics != response->analytics.end()) {
            info->clickTrackingUrls = Uris(analytics->second.onClick);
            info->impressionTrackingUrls = Uris(analytics->second.onImpression);
        }
        // This id comes from the store target, while the map key stays the id under which the
        // server listed the game; the page's events are looked up by that key.
        info->bundleId = target->first->bundleId;
        info->vendorBundleId = target->second;
        info->useDefaultPage = target->first->useDefaultPage;
        info->storeUrl = target->first->url;
        info->utmSource = target->first->utmSource;
        // A game is listed once: the same game again means this answer was already taken.
        if (!adInfos.emplace(bundleId, std::move(info)).second)
            throw ArgumentError(fmt::format("An item with the same key has already been added. Key: {0}", bundleId));
    }
    if (controller)
        controller->SetMoreGamesData(response->htmlUrl, adInfos);
}

// The device's own store wins, and Google Play is the fallback. On "samsung" with only a
// googlePlay target the result is that target with the Google Play package; on "amazon" with only
// a samsungStore target it is nullopt. The returned pointer belongs to clickTarget and is valid
// only as long as that is.
std::optional<std::pair<const CrossPromoAndroidTarget*, std::string>>
MoreGamesWaterfallSource::GetAndroidStoreTarget(const std::string& bundleId, const CrossPromoClickTarget* clickTarget) {
    const std::string platform = Utils::GetPlatformID();
    if (platform == "amazon" && clickTarget && clickTarget->amazonStore)
        return std::pair{clickTarget->amazonStore.get(), std::string(Utils::AmazonAppStoreBundleId)};
    if (platform == "samsung" && clickTarget && clickTarget->samsungStore)
        return std::pair{clickTarget->samsungStore.get(), std::string(Utils::SamsungGalaxyStoreBundleId)};
    if (!clickTarget || !clickTarget->googlePlay) {
        Log::Error(fmt::format("{0} There is missing a click target. The entry will be skipped!. ProductId: {1}", P,
                               bundleId));
        return std::nullopt;
    }
    if (platform != "android")
        Log::Info(fmt::format("{0} Source platform is {1}, but click targets for this platform were not included. "
                              "Defaulting to Google Play Store.",
                              P, platform));
    return std::pair{clickTarget->googlePlay.get(), std::string(Utils::GooglePlayStoreBundleId)};
}

// Passing null detaches the controller. With an answer already present, each attach hands over the
// page again.
void MoreGamesWaterfallSource::AttachController(std::shared_ptr<IMoreGamesController> newController) {
    controller = std::move(newController);
    if (response && controller)
        controller->SetMoreGamesData(response->htmlUrl, adInfos);
}

} // namespace Velmoran::CrossPromo::WaterfallSource
