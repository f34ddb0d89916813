#pragma once

#include "engine/core/event.h"
#include "platform/stand_in.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace holdvane::platform {

/// What the mediation layer tells of one loaded or shown ad.
struct MediationAdInfo {
    std::string adUnit; ///< "interstitial", "rewarded_video" or "banner"
    std::string adNetwork;
    std::string instanceName;
    std::string placement;
    /// Earned by one impression, in dollars; none when the network did not say.
    std::optional<double> revenue;

    /// One line for logs: unit, network, instance, placement and revenue.
    std::string ToString() const;
};

/// Why a load or a show failed.
struct MediationError {
    std::int32_t code = 0;
    std::string description;
};

/// The reward of a rewarded placement.
struct MediationPlacement {
    std::string placementName;
    std::string rewardName;
    std::int32_t rewardAmount = 0;
};

/// One impression, sent after each show.
struct MediationImpression {
    std::string placement;
    std::optional<double> revenue;
    std::string adNetwork;
    std::string adUnit;
    std::string instanceName;
};

/// The kinds of ad that the mediation layer serves.
enum class MediationFormat { Interstitial, Rewarded, Banner };
std::string_view NameOf(MediationFormat format);

/// The phone's ad-mediation SDK: starts once with the application key, then loads and shows interstitials and
/// rewarded videos, and loads, shows, hides and destroys one bottom banner. Every outcome arrives as one of the events
/// below on a later frame, on the main thread; nothing is answered within a call.
class IAdMediation {
public:
    virtual ~IAdMediation() = default;

    // Start-up. What is set before `Init` applies to it; consent and meta-data may change at any time.
    virtual void ValidateIntegration() = 0;
    virtual void SetMetaData(const std::string& key, const std::string& value) = 0;
    virtual void SetConsent(bool granted) = 0;
    /// With manual loading on, rewarded videos load only when asked; otherwise the SDK keeps one loaded.
    virtual void SetManualLoadRewardedVideo(bool manual) = 0;
    virtual void SetAdaptersDebug(bool enabled) = 0;
    virtual void SetSegment(const std::string& segmentName) = 0;
    virtual void ShouldTrackNetworkState(bool track) = 0;
    /// The user id under which impressions are counted; never logged.
    virtual void SetUserId(const std::string& userId) = 0;
    /// `InitializationCompleted` follows after a short delay; a second call before then starts nothing new.
    virtual void Init(const std::string& appKey) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void LaunchTestSuite() = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;
    virtual bool IsInterstitialPlacementCapped(const std::string& placement) const = 0;

    virtual void LoadRewardedVideo() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo(const std::string& placement) = 0;
    virtual bool IsRewardedVideoPlacementCapped(const std::string& placement) const = 0;

    /// The standard banner size at the bottom of the screen.
    virtual void LoadBanner(const std::string& placement) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;

    engine::Event<> InitializationCompleted;
    engine::Event<MediationImpression> ImpressionDataReady;

    struct InterstitialEvents {
        engine::Event<MediationAdInfo> Ready;
        engine::Event<MediationError> LoadFailed;
        engine::Event<MediationAdInfo> Opened;
        engine::Event<MediationAdInfo> ShowSucceeded;
        /// Either may be missing, as a device's SDK sometimes sends.
        engine::Event<std::optional<MediationError>, std::optional<MediationAdInfo>> ShowFailed;
        engine::Event<MediationAdInfo> Clicked;
        engine::Event<MediationAdInfo> Closed;
    } Interstitial;

    struct RewardedEvents {
        engine::Event<MediationAdInfo> Opened;
        engine::Event<MediationAdInfo> Closed;
        /// A video was loaded (manual loading).
        engine::Event<MediationAdInfo> Ready;
        /// The SDK holds a video again (automatic loading).
        engine::Event<MediationAdInfo> Available;
        engine::Event<MediationPlacement, MediationAdInfo> Rewarded;
        engine::Event<std::optional<MediationError>, std::optional<MediationAdInfo>> ShowFailed;
        engine::Event<MediationPlacement, MediationAdInfo> Clicked;
    } Rewarded;

    struct BannerEvents {
        engine::Event<MediationAdInfo> Loaded;
        engine::Event<MediationError> LoadFailed;
        engine::Event<MediationAdInfo> Clicked;
        engine::Event<MediationAdInfo> ScreenPresented;
        engine::Event<MediationAdInfo> ScreenDismissed;
        engine::Event<MediationAdInfo> LeftApplication;
    } Banner;

    /// The desktop stand-in of the running engine.
    static IAdMediation& Shared();
};

/// The mediation vendor's ad-quality SDK, which only hears who the user is.
class IAdQuality {
public:
    virtual ~IAdQuality() = default;
    virtual void Initialize(const std::string& appKey, const std::string& userId) = 0;
    virtual void ChangeUserId(const std::string& userId) = 0;

    static IAdQuality& Shared();
};

/// The social network's audience SDK, of which only the data-processing options are set.
class IAudienceNetwork {
public:
    virtual ~IAudienceNetwork() = default;
    virtual void SetDataProcessingOptions(const std::vector<std::string>& options, std::int32_t country,
                                          std::int32_t state) = 0;

    static IAudienceNetwork& Shared();
};

/// The tunable behaviour of the desktop mediation stand-in. Outcomes of its calls ("LoadInterstitial",
/// "ShowInterstitial", "LoadRewardedVideo", "ShowRewardedVideo", "LoadBanner") and its delays are those of
/// `StandIn::Configure`; "Init" always completes, after `initSeconds`, or the late delay when it is "late".
struct MediationStandInSettings {
    /// When the player's reward comes, when there is one.
    enum class Reward { BeforeClose, AfterClose, Skip };

    double initSeconds = 0.5; ///< unscaled s from `Init` to its completion
    double adSeconds = 5;     ///< unscaled s a full-screen ad plays, unseen or as the window's countdown
    Reward reward = Reward::AfterClose;
    bool clickAds = false; ///< an unseen ad is clicked once while it shows
    std::string adNetwork = "standin";
    double interstitialRevenue = 0.004; ///< per impression, dollars
    double rewardedRevenue = 0.012;
    double bannerRevenue = 0.0005;
    std::int32_t failureCode = 509;
    std::string failureText = "No ads to show";
    /// Shows left per placement in this run; a placement not named is never capped.
    std::map<std::string, std::int32_t> placementCaps;
    std::string rewardName = "Coins";
    std::int32_t rewardAmount = 1;
};

/// What the player sees of a full-screen stand-in ad, for the game's window that draws it.
struct StandInAdView {
    MediationFormat format = MediationFormat::Interstitial;
    std::string placement;
    std::string adNetwork;
    double seconds = 5; ///< before the close button may be used
};

/// The desktop stand-in of the mediation SDK and its two recorders. Loads fill or fail by the settings' outcomes; an
/// ad plays unseen for `adSeconds`, or, while `StandIn::WindowsShown` and a window listens to `FullscreenAdOpened`,
/// until the player closes that window. A banner exists only as the state below, which a window draws.
class DesktopAdMediation : public StandIn, public IAdMediation, public IAdQuality, public IAudienceNetwork {
public:
    DesktopAdMediation();

    void Apply(const MediationStandInSettings& settings);
    const MediationStandInSettings& Settings() const { return settings; }

    void ValidateIntegration() override;
    void SetMetaData(const std::string& key, const std::string& value) override;
    void SetConsent(bool granted) override;
    void SetManualLoadRewardedVideo(bool manual) override;
    void SetAdaptersDebug(bool enabled) override;
    void SetSegment(const std::string& segmentName) override;
    void ShouldTrackNetworkState(bool track) override;
    void SetUserId(const std::string& userId) override;
    void Init(const std::string& appKey) override;
    bool IsInitialized() const override { return initialized; }
    void LaunchTestSuite() override;

    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitialLoaded; }
    void ShowInterstitial(const std::string& placement) override;
    bool IsInterstitialPlacementCapped(const std::string& placement) const override;

    void LoadRewardedVideo() override;
    bool IsRewardedVideoAvailable() const override { return rewardedLoaded; }
    void ShowRewardedVideo(const std::string& placement) override;
    bool IsRewardedVideoPlacementCapped(const std::string& placement) const override;

    void LoadBanner(const std::string& placement) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    void Initialize(const std::string& appKey, const std::string& userId) override;
    void ChangeUserId(const std::string& userId) override;
    void SetDataProcessingOptions(const std::vector<std::string>& options, std::int32_t country,
                                  std::int32_t state) override;

    // For the game's windows.

    /// A full-screen ad begins; a window that listens shows it and calls `CloseFullscreenAd` when the player closes it.
    engine::Event<StandInAdView> FullscreenAdOpened;
    /// The full-screen ad is over, however it ended.
    engine::Event<> FullscreenAdClosed;
    /// The banner came on screen (true) or went off it (false).
    engine::Event<bool> BannerVisibilityChanged;
    /// The ad on screen, or none.
    const std::optional<StandInAdView>& FullscreenAd() const { return fullscreenAd; }
    /// The player closed the window; a rewarded video closed before its countdown ended pays no reward.
    void CloseFullscreenAd();
    /// The player pressed the ad (or the banner).
    void ClickAd();
    bool BannerLoaded() const { return bannerLoaded; }
    bool BannerVisible() const { return bannerVisible; }
    const std::string& BannerPlacement() const { return bannerPlacement; }

    // For tests and the tester's panels.

    const std::map<std::string, std::string, std::less<>>& MetaData() const { return metaData; }
    std::optional<bool> Consent() const { return consent; }
    const std::string& Segment() const { return segment; }
    bool ManualRewardedLoading() const { return manualRewarded; }
    bool HasUserId() const { return !userId.empty(); }
    int TestSuiteLaunches() const { return CountOf("LaunchTestSuite"); }

private:
    void Load(MediationFormat format);
    void Show(MediationFormat format, const std::string& placement);
    void Play();
    void EndFullscreen(bool completed);
    void SetBannerVisible(bool visible);
    void SendImpression(const MediationAdInfo& info);
    MediationAdInfo InfoFor(MediationFormat format, const std::string& placement) const;
    MediationError Failure() const;
    void FailShow(MediationFormat format, MediationError error, const std::string& placement);
    bool Capped(const std::string& placement) const;

    MediationStandInSettings settings;
    bool initStarted = false;
    bool initialized = false;
    bool interstitialLoading = false;
    bool interstitialLoaded = false;
    bool rewardedLoading = false;
    bool rewardedLoaded = false;
    bool manualRewarded = false;
    bool bannerLoading = false;
    bool bannerLoaded = false;
    bool bannerDisplayed = true; ///< the SDK shows a banner as it loads unless it was hidden
    bool bannerVisible = false;
    std::string bannerPlacement;
    std::optional<StandInAdView> fullscreenAd;
    double fullscreenStarted = 0;
    int fullscreenNumber = 0; ///< tells a timer of an ad over from one of the ad on screen
    bool fullscreenSeen = false;
    std::map<std::string, std::int32_t, std::less<>> shows;
    std::map<std::string, std::string, std::less<>> metaData;
    std::optional<bool> consent;
    std::string segment;
    std::string userId;
};

} // namespace holdvane::platform
