#pragma once

#include "ads/crosspromo/crosspromo_contracts.h"
#include "engine/core/ref.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

class CrossPromoService;

struct MoreGamesClickCallbackData {
    std::string type;
    std::string platformId;
    static void Describe(engine::TypeBuilder<MoreGamesClickCallbackData>& type);
};

struct MoreGamesImpressionCallbackData {
    std::string type;
    std::vector<std::string> platformIds;
    static void Describe(engine::TypeBuilder<MoreGamesImpressionCallbackData>& type);
};

/// The more-games page handed to callers. Showing it goes through the unit's controller; once hidden it is done
/// with, and the controller makes a new one.
class MoreGames : public IAd {
public:
    explicit MoreGames(std::string uid) : uid(std::move(uid)) {}

    std::string uid;
    bool isDestroyed = false;
    bool isHiddenTemporarily = false;

    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override;
    /// Throws `InvalidOperationException` once destroyed.
    void Show() override;
    void Click() override { Clicked.Raise(); }
    void Hide() override {}
    void Destroy() override { isDestroyed = true; }
    void Impress() override {}
    void AddTrackingParam(const std::string& key, const std::string& value) override;
};

/// The more-games unit: one full-screen page listing several of the maker's games. It has no queues; the waterfall
/// client hands it the page's address and one ad info per listed game, keyed by the game's platform id. The page is
/// downloaded, shown in the more-games web view with the games already installed named to it, and its click and
/// impression events become tracking and store opening.
class MoreGamesController : public IAdUnitController, public IMoreGamesController, public IFullscreenAdController {
public:
    static constexpr std::string_view WhitelistKey = "$whitelist_0$";
    static constexpr std::string_view LogPreamble = "[MoreGamesController] ";

    /// The initialized controller, which the web view's events reach; none before `Initialize` and after
    /// `Deinitialize`.
    static MoreGamesController* Current();

    ~MoreGamesController() override;

    bool IsAvailable() const override { return !hostHtmlLocalPath.empty(); }
    void Initialize() override;
    void Deinitialize() override;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    void SetWaterfallsData(std::vector<WaterfallEntry>) override {}
    bool IsAdAvailableForPlacement(const std::string&) override { return IsAvailable(); }
    void AdvanceQueue(const std::string&) override {}
    void SetMoreGamesData(std::string contentUrl, std::map<std::string, std::shared_ptr<IAdInfo>> adInfos) override;
    void SetClickTarget(std::shared_ptr<IClickTarget> target) { clickTarget = std::move(target); }
    bool IsCurrentlyDisplayingFullscreenAd() const override { return isCurrentlyDisplayingFullscreenAd; }

    void ShowMoreGames();
    /// An event of the web view.
    void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    /// The platform ids of the listed games that are installed, joined with ", ".
    std::string CheckLocalFilter() const;
    /// The click of one listed game; done when its click target has answered.
    engine::Task<> HandleClick(std::string productId);

    const std::string& HostHtmlLocalPath() const { return hostHtmlLocalPath; }
    const std::map<std::string, std::shared_ptr<IAdInfo>>& AdInfos() const { return adInfos; }
    bool IsDisplaying() const { return isDisplaying; }
    /// Answers that have not arrived yet: page downloads and clicks.
    int Pending() const { return pending; }

private:
    void OnShown(bool success);
    void OnHidden();
    void OnClick(const std::string& data);
    void OnImpression(const std::string& data);
    /// Fetches the page; `plain` when its server named it with plain HTTP, which is fetched over TLS all the same.
    engine::Task<> DownloadPage(std::string url, bool plain);

    bool isCurrentlyDisplayingFullscreenAd = false;
    std::string hostHtmlLocalPath;
    std::map<std::string, std::shared_ptr<IAdInfo>> adInfos;
    std::shared_ptr<IClickTarget> clickTarget;
    std::shared_ptr<MoreGames> currentAd;
    bool isDisplaying = false;
    CrossPromoService* service = nullptr;
    int pending = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace Velmoran::CrossPromo
