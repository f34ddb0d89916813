/*
 * Declares the shared provider as a template over the result type, with banner, interstitial and
 * rewarded subclasses that supply their unit, type name and result object. The base holds one ad,
 * one result and one placement at a time, and ad events move it from state to state. Shown and
 * Hidden go to virtual handlers, where a subclass adds its own step around the base one.
 */
#pragma once

#include "ads/core/ad_unit_contracts.h"
#include "ads/crosspromo/crosspromo_contracts.h"

#include <map>
#include <memory>
#include <string>

namespace Velmoran::CrossPromo::AdvertisementsProvider {

/// The providers that serve the maker's own promotions through the advertisements service: each asks the
/// cross-promotion service for an ad of its unit, waits in the background while none is ready, and turns the ad's
/// events into states and result fields.
template <class T>
class CrossPromoProviderBase : public Advertisements::StateEventBase,
                               public Advertisements::IAdUnitProvider<T>,
                               public Advertisements::ICrossPromoProvider {
public:
    // In milliseconds; WaitForAdReady converts it to seconds for the delay between polls.
    static constexpr int RetryDelayMs = 500;

    ~CrossPromoProviderBase() override;
    std::shared_ptr<T> CurrentResult() const override;
    void Initialize() override {}
    void Deinitialize() override {}
    void Prepare(const std::string& placement) override;
    bool IsReady() const override;
    double ExpectedRevenue() const override { return 0; }
    void AddTrackingParameter(const std::string& key, const std::string& value) override;
    void Show(const std::string& placement) override;
    // The qualified call is needed: a plain State() would call this override again without end.
    Advertisements::AdState State() const override { return StateEventBase::State(); }
    engine::Event<Advertisements::AdState>& StateChanged() override { return StateEventBase::StateChanged(); }

    // Selects which kind of ad is asked of the service, both for the readiness check and for
    // fetching.
    virtual AdUnit Unit() const = 0;
    const std::shared_ptr<IAd>& CurrentAd() const { return currentAd; }
    const std::map<std::string, std::string>& TrackingParams() const { return trackingParams; }
    bool IsWaiting() const { return waiting; }

protected:
    // Called by CurrentResult whenever no result is held, with the placement current at that
    // moment.
    virtual std::shared_ptr<T> CreateResult(const std::string& placement) const = 0;
    // An override has to call the base version too, which unsubscribes, releases the ad and sets
    // Finished.
    virtual void OnHiddenHandler();
    virtual void OnAdShownHandler();
    void OnFailedToShowHandler();
    void OnClickedHandler();
    std::string LogName() const override { return this->TypeName(); }
    void GetAndSubscribeAd();
    void Unsubscribe();
    engine::Task<> WaitForAdReady();

    std::map<std::string, std::string> trackingParams;
    // Null before the first fetch, after the ad was hidden, and when the service had none to give.
    std::shared_ptr<IAd> currentAd;
    // Mutable because the const CurrentResult creates it on demand.
    mutable std::shared_ptr<T> currentResult;
    std::string currentPlacement;
    // True while WaitForAdReady is polling; keeps Prepare from starting a second loop.
    bool waiting = false;
    // The provider holds the only lasting reference, so a weak pointer to it expires with the
    // provider. WaitForAdReady relies on that expiry, not on the value stored.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// Unlike the other units, a banner counts as showing as soon as Show has an ad, and can be hidden
// or destroyed from outside.
class CrossPromoBannerProvider : public CrossPromoProviderBase<Advertisements::IBannerAdResult>,
                                 public Advertisements::IHideableAdProvider,
                                 public Advertisements::IDestroyableAdProvider {
public:
    AdUnit Unit() const override { return AdUnit::Banner; }
    std::string TypeName() const override { return "CrossPromoBannerProvider"; }
    void Show(const std::string& placement) override;
    void Hide() override;
    void Destroy() override;
    static void Describe(engine::TypeBuilder<CrossPromoBannerProvider>& type);

protected:
    std::shared_ptr<Advertisements::IBannerAdResult> CreateResult(const std::string& placement) const override;
    void OnAdShownHandler() override;

private:
    // Set by Hide and cleared by the next Show that has an ad; lets a Hide that came too early
    // take effect on the Shown event.
    bool hideRequested = false;
};

class CrossPromoInterstitialProvider : public CrossPromoProviderBase<Advertisements::IInterstitialAdResult> {
public:
    AdUnit Unit() const override { return AdUnit::Interstitial; }
    std::string TypeName() const override { return "CrossPromoInterstitialProvider"; }
    static void Describe(engine::TypeBuilder<CrossPromoInterstitialProvider>& type);

protected:
    std::shared_ptr<Advertisements::IInterstitialAdResult> CreateResult(const std::string& placement) const override;
};

// The reward is settled when the ad is hidden, not when it is shown or clicked, so the result's
// reward field is final only at Finished.
class CrossPromoRewardedProvider : public CrossPromoProviderBase<Advertisements::IRewardedAdResult> {
public:
    AdUnit Unit() const override { return AdUnit::Rewarded; }
    std::string TypeName() const override { return "CrossPromoRewardedProvider"; }
    static void Describe(engine::TypeBuilder<CrossPromoRewardedProvider>& type);

protected:
    std::shared_ptr<Advertisements::IRewardedAdResult> CreateResult(const std::string& placement) const override;
    void OnHiddenHandler() override;
};

} // namespace Velmoran::CrossPromo::AdvertisementsProvider
