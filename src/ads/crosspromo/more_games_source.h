#pragma once

#include "ads/crosspromo/crosspromo_contracts.h"
#include "ads/crosspromo/waterfall_protocol.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Velmoran::CrossPromo::WaterfallSource {

/// Fetches the more-games page of the waterfall server, once per process, and hands its address and one ad info per
/// listed game to the more-games controller.
class MoreGamesWaterfallSource {
public:
    static constexpr std::string_view LogPreamble = "[MoreGames Waterfall Source] ";

    MoreGamesWaterfallSource();
    ~MoreGamesWaterfallSource();

    void QueryForMoreGames(const std::string& appId, const std::string& idfa, const std::string& idfv);
    engine::Task<> FetchContent(std::string serverUrl, std::string apiRoute);
    void AttachController(std::shared_ptr<IMoreGamesController> newController);
    bool ContentFetched() const { return response != nullptr; }

    /// Processes an answer text: parses it, makes the ad infos and feeds the controller. Throws when a game is
    /// listed twice; the controller is then not fed.
    void OnContentFetched(const std::string& content);
    /// The store target of a game for this device's store, and that store's package; none when it has none.
    static std::optional<std::pair<const CrossPromoAndroidTarget*, std::string>>
    GetAndroidStoreTarget(const std::string& bundleId, const CrossPromoClickTarget* clickTarget);

    const std::map<std::string, std::shared_ptr<IAdInfo>>& AdInfos() const { return adInfos; }
    const std::optional<CrossPromoWaterfallQuery>& LastQuery() const { return lastQuery; }
    /// The first answer text, kept for the life of the process.
    static std::optional<std::string>& CachedWaterfallsResponse();
    int PendingRequests() const { return pending; }

private:
    std::shared_ptr<IMoreGamesController> controller;
    std::shared_ptr<MoreGamesResponse> response;
    std::map<std::string, std::shared_ptr<IAdInfo>> adInfos;
    std::optional<CrossPromoWaterfallQuery> lastQuery;
    int pending = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace Velmoran::CrossPromo::WaterfallSource
