#pragma once

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/ad_queue.h"
#include "ads/crosspromo/web_view_ad.h"
#include "engine/reflect/type_builder.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

/// One promoted game of a web view's click or impression event.
struct WebEventData {
    std::vector<std::string> links;
    std::string platformId;
    static void Describe(engine::TypeBuilder<WebEventData>& type);
};
struct WebAppImpressEvent {
    std::vector<WebEventData> data;
    static void Describe(engine::TypeBuilder<WebAppImpressEvent>& type);
};

/// "true" or "false" in any letter case, blanks around allowed; none for anything else.
std::optional<bool> ParseEventBool(std::string_view data);
/// As `ParseEventBool`, with anything else read as false.
bool ReadEventBool(std::string_view data);
/// The content map of a full-screen page: the video's file address, the removed pause call and the platform.
std::string FullscreenContentMap(const std::string& localContentAssetUrl, const std::string& appName = {});

/// A full-screen page of a promotion, shown by the web view. Its outcome comes through the unit's controller.
class Interstitial : public WebViewAd, public ISplitAd, public std::enable_shared_from_this<Interstitial> {
public:
    using WebViewAd::Impress;
    using WebViewAd::WebViewAd;

    void Show() override;
    void Click() override;
    void Click(const std::string& appId, std::vector<std::string> clickEndpoints) override;
    void Hide() override;
    void Destroy() override { isDestroyed = true; }
    void Impress(const std::string& appId, std::vector<std::string> impressionEndpoints) override;
    void OnAdExecuted(bool success);
    bool CanBeUsed() const;

protected:
    AdUnit Unit() const override { return AdUnit::Interstitial; }
    virtual std::string_view Kind() const { return "interstitial"; }
};

/// A full-screen page that rewards the player when the page says it was watched to the end.
class Rewarded : public Interstitial {
public:
    using Interstitial::Interstitial;
    /// Same as closing without the reward.
    void Hide() override { HideWithResult(false); }
    void HideWithResult(bool grantReward);
    bool GrantReward() const { return grantReward; }
    engine::Event<bool> HiddenWithResult;

protected:
    AdUnit Unit() const override { return AdUnit::Rewarded; }
    std::string_view Kind() const override { return "rewarded"; }

private:
    bool grantReward = false;
};

/// The controller of the interstitial or rewarded unit: makes the ads, keeps those on screen by identifier and turns
/// the web view's events into calls on them.
class FullscreenWebViewController : public AdUnitControllerBase, public IFullscreenAdController {
public:
    void Initialize() override;
    void Deinitialize() override;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    bool IsCurrentlyDisplayingFullscreenAd() const override { return displaying; }

    void HandleEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    void OnAdClicked(const std::string& adId, const std::string& rawData);
    void OnAdHidden(const std::string& adId, bool grantReward);
    void OnAdImpress(const std::string& adId, const std::string& rawData);
    void OnAdExecuted(const std::string& adId, bool success);

    const std::map<std::string, std::shared_ptr<Interstitial>>& ActiveAds() const { return activeAds; }

protected:
    virtual bool IsRewarded() const = 0;
    std::string_view Kind() const { return IsRewarded() ? "rewarded" : "interstitial"; }

    std::map<std::string, std::shared_ptr<Interstitial>> activeAds;
    bool displaying = false;
};

class InterstitialController : public FullscreenWebViewController {
public:
    ~InterstitialController() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Interstitial; }
    void Initialize() override;
    void Deinitialize() override;
    /// The web view's listener.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static InterstitialController* Current();

protected:
    bool IsRewarded() const override { return false; }
};

class RewardedController : public FullscreenWebViewController {
public:
    ~RewardedController() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Rewarded; }
    void Initialize() override;
    void Deinitialize() override;
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static RewardedController* Current();

protected:
    bool IsRewarded() const override { return true; }
};

} // namespace Velmoran::CrossPromo
