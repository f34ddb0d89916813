#pragma once

#include "ads/mediation/level_play_provider_base.h"
#include "platform/ad_mediation.h"

namespace Velmoran::Advertisements {

namespace detail {
inline constexpr char InterstitialResultName[] = "LevelPlayInterstitialAdResult";
inline constexpr char RewardedResultName[] = "LevelPlayRewardedAdResult";
} // namespace detail

/// A full-screen result with the SDK's record of the shown ad; `Name` is its printed type.
template <class Base, const char* Name>
class LevelPlayAdResult : public Base {
public:
    using Base::Base;
    std::optional<holdvane::platform::MediationAdInfo> adInfo;

protected:
    std::string_view TypeName() const override { return Name; }
};

using LevelPlayInterstitialAdResult = LevelPlayAdResult<InterstitialAdResult, detail::InterstitialResultName>;
using LevelPlayRewardedAdResult = LevelPlayAdResult<RewardedAdResult, detail::RewardedResultName>;

/// What the interstitial and rewarded providers share: their results carry the record of the shown ad, each SDK
/// callback may store it there, and the SDK answers whether a placement is capped. Each subclass names its SDK
/// events and handlers once, in `Wire`, which both binds and unbinds them.
template <class T, class Result>
class LevelPlayFullscreenProvider : public LevelPlayProviderBase<T>, public IPlacementCap {
public:
    std::shared_ptr<Result> ResultAsLevelPlay() const {
        return std::dynamic_pointer_cast<Result>(this->CurrentResult());
    }

protected:
    std::shared_ptr<T> CreateResult(const std::string& placement) const override {
        return std::make_shared<Result>(placement);
    }
    void BindEvents() override { Wire(true); }
    void UnbindEvents() override { Wire(false); }
    /// Subscribes (`on`) or unsubscribes every SDK callback of the provider, each through `this->Hook`.
    virtual void Wire(bool on) = 0;

    void SetAdInto(const std::optional<holdvane::platform::MediationAdInfo>& adInfo) {
        if (const auto result = ResultAsLevelPlay())
            result->adInfo = adInfo;
    }
};

/// Interstitials from the ad-mediation SDK.
class LevelPlayInterstitialProvider
    : public LevelPlayFullscreenProvider<IInterstitialAdResult, LevelPlayInterstitialAdResult> {
public:
    bool IsReady() const override;
    bool IsCapped(const std::string& placement) const override;
    std::string TypeName() const override { return "LevelPlayInterstitialProvider"; }

    static void Describe(engine::TypeBuilder<LevelPlayInterstitialProvider>& type);

protected:
    void PrepareInternal(const std::string& placement) override;
    void ShowInternal(const std::string& placement) override;
    void Wire(bool on) override;

private:
    void OnInterstitialAdReadyEvent(const holdvane::platform::MediationAdInfo& adInfo);
    void OnInterstitialAdLoadFailedEvent(const holdvane::platform::MediationError& error);
    void OnInterstitialAdShowSucceededEvent(const holdvane::platform::MediationAdInfo& adInfo);
    void OnInterstitialAdShowFailedEvent(const std::optional<holdvane::platform::MediationError>& error,
                                         const std::optional<holdvane::platform::MediationAdInfo>& adInfo);
    void OnInterstitialAdClickedEvent(const holdvane::platform::MediationAdInfo& adInfo);
    void OnInterstitialAdOpenedEvent(const holdvane::platform::MediationAdInfo& adInfo);
    void OnInterstitialAdClosedEvent(const holdvane::platform::MediationAdInfo& adInfo);
};

/// Rewarded videos from the ad-mediation SDK. The SDK may tell of the reward before or after the close, so a closed
/// video finishes only once its reward is heard, or when none came within `RewardWaitSeconds` of the close.
class LevelPlayRewardedProvider : public LevelPlayFullscreenProvider<IRewardedAdResult, LevelPlayRewardedAdResult> {
public:
    /// How long after the close a late reward still counts (unscaled s).
    static constexpr float RewardWaitSeconds = 2.f;

    bool IsReady() const override;
    bool IsCapped(const std::string& placement) const override;
    std::string TypeName() const override { return "LevelPlayRewardedProvider"; }

    static void Describe(engine::TypeBuilder<LevelPlayRewardedProvider>& type);

protected:
    void PrepareInternal(const std::string& placement) override;
    void ShowInternal(const std::string& placement) override;
    void Wire(bool on) override;

private:
    void OnRewardedVideoAdOpenedEvent(const holdvane::platform::MediationAdInfo& adInfo);
    void OnRewardedVideoAdClosedEvent(const holdvane::platform::MediationAdInfo& adInfo);
    void OnRewardedReadyEvent(const holdvane::platform::MediationAdInfo& adInfo);
    void OnRewardedVideoAvailabilityChangedEvent(const holdvane::platform::MediationAdInfo& adInfo);
    void OnRewardedVideoAdRewardedEvent(const holdvane::platform::MediationPlacement& placement,
                                        const holdvane::platform::MediationAdInfo& adInfo);
    void OnRewardedVideoAdShowFailedEvent(const std::optional<holdvane::platform::MediationError>& error,
                                          const std::optional<holdvane::platform::MediationAdInfo>& adInfo);
    void OnRewardedVideoAdClickedEvent(const holdvane::platform::MediationPlacement& placement,
                                       const holdvane::platform::MediationAdInfo& adInfo);
    void FinishClosedVideo();

    // Set from the close until the video finishes; a wait for a late reward holds it weakly, so a reward, a new
    // show or the end of the provider ends that wait.
    std::shared_ptr<int> awaitingReward;
};

/// The bottom banner from the ad-mediation SDK: loaded hidden, shown on request, a show before the load queued.
class LevelPlayBannerProvider : public LevelPlayProviderBase<IBannerAdResult>,
                                public IHideableAdProvider,
                                public IDestroyableAdProvider {
public:
    /// Until a load fails: only the first preparation loads, and a show of an unloaded banner loads the next. After a
    /// failed load the provider is not ready until a banner arrives, so that a selector tries it again or takes
    /// another provider's banner instead of showing none.
    bool IsReady() const override { return bannerLoaded || !loadFailed; }
    void Hide() override;
    void Destroy() override;
    std::string TypeName() const override { return "LevelPlayBannerProvider"; }

    bool BannerLoaded() const { return bannerLoaded; }
    bool ShowAfterLoad() const { return showAfterLoad; }

    static void Describe(engine::TypeBuilder<LevelPlayBannerProvider>& type);

protected:
    std::shared_ptr<IBannerAdResult> CreateResult(const std::string& placement) const override;
    void PrepareInternal(const std::string& placement) override;
    void ShowInternal(const std::string& placement) override;
    void BindEvents() override { Wire(true); }
    void UnbindEvents() override { Wire(false); }

private:
    /// Subscribes (`on`) or unsubscribes the six banner callbacks.
    void Wire(bool on);
    void OnBannerAdLoaded(const holdvane::platform::MediationAdInfo& adInfo);
    void OnBannerAdLoadFailed(const holdvane::platform::MediationError& error);
    void OnBannerAdClicked(const holdvane::platform::MediationAdInfo& adInfo);
    void OnBannerAdScreenPresented(const holdvane::platform::MediationAdInfo& adInfo);
    void OnBannerAdScreenDismissed(const holdvane::platform::MediationAdInfo& adInfo);
    void OnBannerAdLeftApplication(const holdvane::platform::MediationAdInfo& adInfo);

    bool bannerLoaded = false;
    bool showAfterLoad = false;
    bool hideRequested = false;
    bool loadFailed = false; ///< the last load failed and no banner arrived since
};

} // namespace Velmoran::Advertisements
