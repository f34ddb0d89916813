/*
 * Carries an ad from request to result for each ad unit. Prepare has the cross-promotion service
 * ready its queues, then either takes an ad at once or leaves a coroutine polling until one is
 * available. Show takes an ad afresh, hands it the collected tracking parameters and starts it;
 * from then on the ad's events drive the state and fill the result. These steps share the current
 * ad, placement and result, so subscriptions are dropped before the ad is replaced. The banner and
 * rewarded providers extend this flow by overriding some of its steps.
 */
#include "ads/crosspromo/providers.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/web_view_ads.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

namespace Velmoran::CrossPromo::AdvertisementsProvider {

using Advertisements::AdState;

namespace {

// A unit without a configuration falls back to the literal placement "default".
std::string DefaultPlacementOf(CrossPromoService& service, AdUnit unit) {
    const AdUnitConfiguration* configuration = service.GetAdUnitConfiguration(unit);
    return configuration ? configuration->defaultPlacementIdentifier : "default";
}

/// Once per provider class: the first one prepared asks the service for its queues.
template <class T>
bool& DownloadStarted() {
    // A static local in a template gives one flag per T, shared by all providers of that result
    // type; nothing here sets it back.
    static bool started = false;
    return started;
}

} // namespace

template <class T>
CrossPromoProviderBase<T>::~CrossPromoProviderBase() {
    *alive = false;
    // The ad is held by shared pointer and may outlive the provider, while its handlers capture a
    // raw `this`; they must go before the provider does.
    Unsubscribe();
}

template <class T>
std::shared_ptr<T> CrossPromoProviderBase<T>::CurrentResult() const {
    // Made on first use, so a handler can write to the result whether or not Show has already
    // created one.
    if (!currentResult) {
        Log::Info(fmt::format("[{0}] Creating result", this->TypeName()));
        currentResult = CreateResult(currentPlacement);
    }
    return currentResult;
}

template <class T>
bool CrossPromoProviderBase<T>::IsReady() const {
    CrossPromoService* service = CrossPromoService::Current();
    if (!service) {
        Log::Error("[Advertisements:CrossPromoProvider] No Cross-Promotion service found.");
        return false;
    }
    // An empty placement is checked as the unit's default one, so a provider that was never given
    // a placement can still be ready.
    return service->IsAdAvailable(Unit(),
                                  currentPlacement.empty() ? DefaultPlacementOf(*service, Unit()) : currentPlacement);
}

template <class T>
void CrossPromoProviderBase<T>::AddTrackingParameter(const std::string& key, const std::string& value) {
    // Setting a key again overwrites its value. The entries wait here until Show has an ad to give
    // them to.
    trackingParams[key] = value;
}

template <class T>
void CrossPromoProviderBase<T>::Unsubscribe() {
    if (!currentAd)
        return;
    // Handlers are removed by owner, the same `this` they were added with, so other listeners of
    // the ad keep theirs.
    currentAd->Shown.RemoveAll(this);
    currentAd->ShowFailed.RemoveAll(this);
    currentAd->Clicked.RemoveAll(this);
    currentAd->Hidden.RemoveAll(this);
}

template <class T>
void CrossPromoProviderBase<T>::GetAndSubscribeAd() {
    // Comes before `currentAd` is replaced, since afterwards the old ad could not be reached. It
    // also prevents double handlers when the service returns the same ad again.
    Unsubscribe();
    CrossPromoService* service = CrossPromoService::Current();
    currentAd = service ? service->GetAd(Unit(), currentPlacement) : nullptr;
    Log::Info(fmt::format("[{0}] Getting and subscribing ad. New ad exists ? {1}", this->TypeName(),
                          currentAd ? "True" : "False"));
    if (!currentAd)
        return;
    // The lambdas call members through `this`, so the overrides of the banner and rewarded
    // providers run for Shown and Hidden.
    currentAd->Shown.Add(this, [this] { OnAdShownHandler(); });
    currentAd->ShowFailed.Add(this, [this] { OnFailedToShowHandler(); });
    currentAd->Clicked.Add(this, [this] { OnClickedHandler(); });
    currentAd->Hidden.Add(this, [this] { OnHiddenHandler(); });
}

template <class T>
void CrossPromoProviderBase<T>::Prepare(const std::string& placement) {
    const std::string name = this->TypeName();
    CrossPromoService* service = CrossPromoService::Current();
    if (!service) {
        Log::Error("[" + name + ":Prepare] No cross promo service sound, aborting");
        return;
    }
    // Reached only with a service present: a Prepare that finds none leaves the flag unset, and a
    // later call still asks for the queues.
    if (!DownloadStarted<T>()) {
        DownloadStarted<T>() = true;
        service->PrepareQueues();
    }
    if (State() == AdState::PreInitialization)
        SetState(AdState::Preparing);
    Log::Info("[" + name + ":Prepare] placement : " + placement);
    if (!currentPlacement.empty() && currentPlacement != placement)
        Log::Info(fmt::format("[{0}:{1}] CrossPromo Placement changed", name, "Prepare"));
    // Stored before the readiness check, because IsReady and GetAndSubscribeAd both read the
    // placement from this field.
    currentPlacement = placement;
    if (IsReady()) {
        GetAndSubscribeAd();
        // An available ad can still come back as null from GetAd, so the state follows the pointer
        // and not the check above.
        SetState(currentAd ? AdState::Ready : AdState::PrepareFailed);
        return;
    }
    // One wait runs at a time. Its loop reads `currentPlacement` at each poll, so when
    // Prepare("b") arrives during the wait for "a", the running loop goes on with "b".
    if (waiting) {
        Log::Info("[" + name + ":" + name + ":Prepare] Wait for Ad task was not null (still waiting).");
        return;
    }
    WaitForAdReady();
}

template <class T>
engine::Task<> CrossPromoProviderBase<T>::WaitForAdReady() {
    const std::string name = this->TypeName();
    // The provider can be destroyed while the coroutine is suspended. This weak pointer and `name`
    // are locals of the coroutine and stay valid; after each delay the pointer is tested before
    // any member is touched.
    const std::weak_ptr<bool> life = alive;
    Log::Info("[" + name + ":" + name + ":StartWaitTask] Starting task.");
    waiting = true;
    try {
        while (!Core::IsInitialized()) {
            co_await engine::Delay(0.02f);
            if (!life.lock())
                co_return;
        }
        Log::Info(fmt::format("[{0}:{1}] Starting wait for ad, state is {2}, isReady={3}", name, "WaitForAdReady",
                              Advertisements::AdStateName(State()), IsReady()));
        SetState(AdState::Preparing);
        // Polls until an ad is available, with no limit on the number of tries. The delay is 500 /
        // 1000.0f = 0.5 s, so the messages for polls 2 and 4 come after about 1 s and 2 s.
        for (int poll = 1; !IsReady(); ++poll) {
            co_await engine::Delay(RetryDelayMs / 1000.0f);
            if (!life.lock() || Core::IsDeinitializing())
                co_return;
            if (poll == 2 || poll == 4)
                Log::Info("[" + name + ":WaitForAdReady] Waiting for ad.");
        }
        GetAndSubscribeAd();
        if (currentAd) {
            Log::Info(fmt::format("[{0}:{1}] WaitForAdReady completed, ad is ready. isReady= {2}", name,
                                  "WaitForAdReady", IsReady()));
            SetState(AdState::Ready);
        } else {
            SetState(AdState::PrepareFailed);
        }
    } catch (const std::exception& error) {
        // The line after the handler writes to a member, so a destroyed provider has to leave
        // here.
        if (!life.lock())
            co_return;
        Log::Error(fmt::format("[{0}:{1}] exception: {2}", name, "StartWaitTask", error.what()));
    }
    // Reached after success and after a logged exception alike, so that a later Prepare can start
    // a new wait.
    waiting = false;
}

template <class T>
void CrossPromoProviderBase<T>::Show(const std::string& placement) {
    const std::string name = this->TypeName();
    if (!currentPlacement.empty() && currentPlacement != placement)
        Log::Info(fmt::format("[{0}:{1}] CrossPromo Placement changed : was {2} new {3}", name, "Show",
                              currentPlacement, placement));
    currentPlacement = placement;
    Log::Info(fmt::format("[{0}:{1}] CrossPromo showing ad", name, "Show"));
    // Each show starts with a new result, so flags from the previous one do not carry over.
    currentResult.reset();
    GetAndSubscribeAd();
    if (!placement.empty())
        CurrentResult()->SetPlacement(placement);
    if (!currentAd) {
        Log::Error("[" + name + ":" + name + ":Show] No ad to show");
        SetState(AdState::ShowFailed);
        return;
    }
    SetState(AdState::WillShow);
    // Handed over before the ad starts, then cleared, so they count for one show. Without an ad
    // the method has already returned and they are kept for the next attempt.
    for (const auto& [key, value] : trackingParams)
        currentAd->AddTrackingParam(key, value);
    trackingParams.clear();
    currentAd->Show();
}

template <class T>
void CrossPromoProviderBase<T>::OnAdShownHandler() {
    const std::string name = this->TypeName();
    // The result is written before the state changes, so code that reacts to the new state finds
    // it filled in.
    CurrentResult()->SetWasSuccess(true);
    Log::Info("[" + name + ":" + name + ":OnAdShownHandler] ");
    SetState(AdState::Showing);
}

template <class T>
void CrossPromoProviderBase<T>::OnFailedToShowHandler() {
    const std::string name = this->TypeName();
    Log::Info("[" + name + ":" + name + ":OnFailedToShowHandler] ");
    CurrentResult()->SetWasSuccess(false);
    CurrentResult()->SetErrorDescription("[" + name + "] Failed to show Ad");
    Unsubscribe();
    SetState(AdState::ShowFailed);
    // Dropped only after the state change, which leaves the error readable during it. The next
    // CurrentResult call creates a blank result.
    currentResult.reset();
}

template <class T>
void CrossPromoProviderBase<T>::OnClickedHandler() {
    CurrentResult()->SetWasClicked(true);
    SetState(AdState::Clicked);
}

template <class T>
void CrossPromoProviderBase<T>::OnHiddenHandler() {
    CurrentResult()->SetWasSuccess(true);
    Unsubscribe();
    // The finished ad is released, but the result stays readable until the next Show.
    currentAd.reset();
    SetState(AdState::Finished);
}

// The template's members are defined in this source, so each result type in use needs an
// instantiation here, or its provider fails to link.
template class CrossPromoProviderBase<Advertisements::IBannerAdResult>;
template class CrossPromoProviderBase<Advertisements::IInterstitialAdResult>;
template class CrossPromoProviderBase<Advertisements::IRewardedAdResult>;
template class CrossPromoProviderBase<Advertisements::IMoreGamesAdResult>;

void CrossPromoBannerProvider::Show(const std::string& placement) {
    CrossPromoProviderBase::Show(placement);
    // A banner with no ad to show stays failed: it is not on screen, and the unit must be told so to fall back.
    if (!currentAd) {
        CurrentResult()->SetWasSuccess(false);
        CurrentResult()->SetErrorDescription("[" + TypeName() + "] No ad to show");
        return;
    }
    CurrentResult()->SetWasSuccess(true);
    // A Hide meant for an earlier banner must not hide this one when a later Shown event arrives.
    hideRequested = false;
    SetState(AdState::Showing);
}

void CrossPromoBannerProvider::OnAdShownHandler() {
    CrossPromoProviderBase::OnAdShownHandler();
    // Hide may come before the ad reports that it is shown; the request is remembered and repeated
    // here, once there is something to hide.
    if (hideRequested)
        Hide();
}

void CrossPromoBannerProvider::Hide() {
    Log::Info(fmt::format("[{0}] Hiding banner (current ad exists? {1})", TypeName(), currentAd ? "True" : "False"));
    if (currentAd)
        currentAd->Hide();
    hideRequested = true;
}

void CrossPromoBannerProvider::Destroy() {
    Log::Info(
        fmt::format("[{0}] Destroying banner (current ad exists? {1})", TypeName(), currentAd ? "True" : "False"));
    if (currentAd)
        currentAd->Destroy();
}

std::shared_ptr<Advertisements::IBannerAdResult>
CrossPromoBannerProvider::CreateResult(const std::string& placement) const {
    return std::make_shared<Advertisements::BannerAdResult>(placement);
}

std::shared_ptr<Advertisements::IInterstitialAdResult>
CrossPromoInterstitialProvider::CreateResult(const std::string& placement) const {
    return std::make_shared<Advertisements::InterstitialAdResult>(placement);
}

std::shared_ptr<Advertisements::IRewardedAdResult>
CrossPromoRewardedProvider::CreateResult(const std::string& placement) const {
    return std::make_shared<Advertisements::RewardedAdResult>(placement);
}

void CrossPromoRewardedProvider::OnHiddenHandler() {
    // Must run before the base handler, which releases `currentAd` and reports Finished. If the ad
    // is not a Rewarded, the cast gives null and the reward field is left untouched.
    if (const auto rewarded = std::dynamic_pointer_cast<Rewarded>(currentAd))
        CurrentResult()->SetWasRewarded(rewarded->GrantReward());
    CrossPromoProviderBase::OnHiddenHandler();
}

void CrossPromoBannerProvider::Describe(engine::TypeBuilder<CrossPromoBannerProvider>& type) {
    type.Name("Velmoran.CrossPromo.AdvertisementsProvider.CrossPromoBannerProvider");
    type.Base<Advertisements::IAdUnitProvider<Advertisements::IBannerAdResult>>();
}

void CrossPromoInterstitialProvider::Describe(engine::TypeBuilder<CrossPromoInterstitialProvider>& type) {
    type.Name("Velmoran.CrossPromo.AdvertisementsProvider.CrossPromoInterstitialProvider");
    type.Base<Advertisements::IAdUnitProvider<Advertisements::IInterstitialAdResult>>();
}

void CrossPromoRewardedProvider::Describe(engine::TypeBuilder<CrossPromoRewardedProvider>& type) {
    type.Name("Velmoran.CrossPromo.AdvertisementsProvider.CrossPromoRewardedProvider");
    type.Base<Advertisements::IAdUnitProvider<Advertisements::IRewardedAdResult>>();
}

} // namespace Velmoran::CrossPromo::AdvertisementsProvider
