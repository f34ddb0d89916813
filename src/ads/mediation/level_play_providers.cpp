/*
 * Sends load and show requests to the mediation SDK and turns its callbacks into provider states
 * and result fields. The base class calls PrepareInternal and ShowInternal; the handlers hooked up
 * in Wire report the outcome later, writing to the current result before they set the state, so
 * that whoever hears of the state finds the result filled in. The full-screen providers also store
 * the SDK's ad info in the result. The rewarded provider can hold back the end of a closed video,
 * and the banner provider keeps flags that carry a show or hide over to the end of a load.
 */
#include "ads/mediation/level_play_providers.h"

#include "ads/mediation/level_play_config_node.h"
#include "engine/core/task.h"
#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

namespace Velmoran::Advertisements {

using holdvane::platform::MediationAdInfo;
using holdvane::platform::MediationError;
using holdvane::platform::MediationPlacement;

namespace {

std::string InfoText(const std::optional<MediationAdInfo>& adInfo) {
    return adInfo ? adInfo->ToString() : "null";
}

// A missing revenue prints as "null", which keeps it apart in the log from a real revenue of 0.
std::string RevenueText(const MediationAdInfo& adInfo) {
    return adInfo.revenue ? fmt::format("{}", *adInfo.revenue) : "null";
}

} // namespace

// Interstitials

bool LevelPlayInterstitialProvider::IsReady() const {
    return Sdk().IsInterstitialReady();
}

bool LevelPlayInterstitialProvider::IsCapped(const std::string& placement) const {
    return Sdk().IsInterstitialPlacementCapped(placement);
}

void LevelPlayInterstitialProvider::PrepareInternal(const std::string& /*placement*/) {
    Sdk().LoadInterstitial();
    // If the SDK already holds an ad, Ready is set here without waiting for a callback. Otherwise
    // the state stays Preparing until the ready or the load-failed callback arrives.
    if (IsReady())
        SetState(AdState::Ready);
}

void LevelPlayInterstitialProvider::ShowInternal(const std::string& placement) {
    // An ad that is not ready only adds a log line; the request still goes to the SDK, and its
    // callbacks settle the outcome.
    if (!IsReady())
        Log::Info("[" + TypeName() + ":ShowInternal] IronSource interstitial is not ready while calling show!");
    // Set before the SDK call, because a callback raised from inside that call would otherwise
    // have its state overwritten by WillShow.
    SetState(AdState::WillShow);
    Sdk().ShowInterstitial(placement);
}

void LevelPlayInterstitialProvider::Wire(bool on) {
    using P = LevelPlayInterstitialProvider;
    auto& events = Sdk().Interstitial;
    Hook(on, events.Ready, this, &P::OnInterstitialAdReadyEvent);
    Hook(on, events.LoadFailed, this, &P::OnInterstitialAdLoadFailedEvent);
    Hook(on, events.ShowSucceeded, this, &P::OnInterstitialAdShowSucceededEvent);
    Hook(on, events.ShowFailed, this, &P::OnInterstitialAdShowFailedEvent);
    Hook(on, events.Clicked, this, &P::OnInterstitialAdClickedEvent);
    Hook(on, events.Opened, this, &P::OnInterstitialAdOpenedEvent);
    Hook(on, events.Closed, this, &P::OnInterstitialAdClosedEvent);
}

void LevelPlayInterstitialProvider::OnInterstitialAdReadyEvent(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got {}, state is {}", "OnInterstitialAdReadyEvent", AdStateName(State())));
    // Revenue and segment are updated before Ready is set, so a listener that reads
    // ExpectedRevenue on that change gets the figure of the new ad.
    TakeRevenue(adInfo);
    SetDynamicSegment(adInfo, true);
    SetState(AdState::Ready);
}

void LevelPlayInterstitialProvider::OnInterstitialAdLoadFailedEvent(const MediationError& error) {
    LogIronSource(fmt::format(" I got {}, code: {}", "OnInterstitialAdLoadFailedEvent", error.code) +
                  fmt::format(", description : {} state is {}", error.description, AdStateName(State())));
    SetState(AdState::PrepareFailed);
}

void LevelPlayInterstitialProvider::OnInterstitialAdShowSucceededEvent(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got {}  adInfo: {} revenue {}", "OnInterstitialAdShowSucceededEvent",
                              adInfo.ToString(), RevenueText(adInfo)));
    // Both this callback and the opened one mark success and lead to Showing, so the result is
    // right whichever comes first. The check below avoids setting Showing again after an opened
    // callback.
    CurrentResult()->SetWasSuccess(true);
    SetAdInto(adInfo);
    if (State() != AdState::Showing)
        SetState(AdState::Showing);
}

void LevelPlayInterstitialProvider::OnInterstitialAdShowFailedEvent(const std::optional<MediationError>& error,
                                                                    const std::optional<MediationAdInfo>& adInfo) {
    if (error && adInfo)
        LogIronSource(
            fmt::format(" I got {}, adIndo {} code :  ", "OnInterstitialAdShowFailedEvent", adInfo->ToString()) +
            fmt::format("{}, description : {}", error->code, error->description));
    else
        LogIronSource(" OnInterstitialAdShowFailedEvent error or adInfo is null");
    // Either argument may be missing. Without an error the description is left alone and the
    // result just says that the show failed; without an ad info, SetAdInto empties the stored
    // record.
    const auto result = CurrentResult();
    result->SetWasSuccess(false);
    if (error)
        result->SetErrorDescription(error->description);
    SetAdInto(adInfo);
    SetState(AdState::ShowFailed);
}

void LevelPlayInterstitialProvider::OnInterstitialAdClickedEvent(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got {}  adInfo: {}", "OnInterstitialAdClickedEvent", adInfo.ToString()));
    CurrentResult()->SetWasClicked(true);
    SetState(AdState::Clicked);
}

void LevelPlayInterstitialProvider::OnInterstitialAdOpenedEvent(const MediationAdInfo& adInfo) {
    SetAdInto(adInfo);
    LogIronSource(fmt::format(" I got {}, not triggering the response  adInfo: {}", "OnInterstitialAdOpenedEvent",
                              adInfo.ToString()));
    CurrentResult()->SetWasSuccess(true);
    SetState(AdState::Showing);
}

void LevelPlayInterstitialProvider::OnInterstitialAdClosedEvent(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got {} adInfo: {}", "OnInterstitialAdClosedEvent", adInfo.ToString()));
    SetAdInto(adInfo);
    // Finished is set first even when the next ad is already loaded, so that the end of this show
    // is reported before the provider offers itself again.
    SetState(AdState::Finished);
    if (Sdk().IsInterstitialReady())
        SetState(AdState::Ready);
}

void LevelPlayInterstitialProvider::Describe(engine::TypeBuilder<LevelPlayInterstitialProvider>& type) {
    type.Name("Velmoran.Advertisements.LevelPlayInterstitialProvider");
    type.Base<IAdUnitProvider<IInterstitialAdResult>>();
}

// Rewarded videos

bool LevelPlayRewardedProvider::IsReady() const {
    return Sdk().IsRewardedVideoAvailable();
}

bool LevelPlayRewardedProvider::IsCapped(const std::string& placement) const {
    return Sdk().IsRewardedVideoPlacementCapped(placement);
}

void LevelPlayRewardedProvider::PrepareInternal(const std::string& placement) {
    currentPlacement = placement;
    // A video in hand makes the provider Ready at once. If there is none, the state stays
    // Preparing until a ready or availability callback, and with automatic loading, or with no
    // settings at all, no load is requested here.
    if (IsReady()) {
        SetState(AdState::Ready);
        return;
    }
    // With automatic loading the SDK keeps a video loaded by itself.
    if (configNode && !configNode->automaticRewardedLoading)
        Sdk().LoadRewardedVideo();
}

void LevelPlayRewardedProvider::ShowInternal(const std::string& placement) {
    if (!IsReady())
        Log::Info("[" + TypeName() + ":ShowInternal] IronSource rewarded is not ready while calling show!");
    // As with interstitials, WillShow has to come before the SDK call so that it cannot overwrite
    // the state set by an immediate callback.
    SetState(AdState::WillShow);
    Sdk().ShowRewardedVideo(placement);
}

void LevelPlayRewardedProvider::Wire(bool on) {
    using P = LevelPlayRewardedProvider;
    auto& events = Sdk().Rewarded;
    Hook(on, events.Opened, this, &P::OnRewardedVideoAdOpenedEvent);
    Hook(on, events.Closed, this, &P::OnRewardedVideoAdClosedEvent);
    Hook(on, events.Ready, this, &P::OnRewardedReadyEvent);
    Hook(on, events.Available, this, &P::OnRewardedVideoAvailabilityChangedEvent);
    Hook(on, events.Rewarded, this, &P::OnRewardedVideoAdRewardedEvent);
    Hook(on, events.ShowFailed, this, &P::OnRewardedVideoAdShowFailedEvent);
    Hook(on, events.Clicked, this, &P::OnRewardedVideoAdClickedEvent);
}

void LevelPlayRewardedProvider::OnRewardedVideoAdOpenedEvent(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got {} adInfo: {}", "OnRewardedVideoAdOpenedEvent", adInfo.ToString()));
    // Ends the wait left by an earlier video. Its timer then finds the token gone and cannot
    // finish the video that has just opened.
    awaitingReward.reset();
    CurrentResult()->SetWasSuccess(true);
    SetAdInto(adInfo);
    SetState(AdState::Showing);
}

void LevelPlayRewardedProvider::OnRewardedVideoAdClosedEvent(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got {} adInfo revenue: {}", "OnRewardedVideoAdClosedEvent", RevenueText(adInfo)));
    SetAdInto(adInfo);
    // A reward heard before the close has already set this flag, so there is nothing to wait for.
    if (CurrentResult()->WasRewarded()) {
        SetState(AdState::Finished);
        return;
    }
    // Finishing now would tell the game "not rewarded" before a late reward arrives.
    awaitingReward = std::make_shared<int>();
    // The token's value is unused; only its lifetime counts. With a close at 10 s and a reward at
    // 11 s, the reward finishes the video and drops the token, so the timer does nothing at 12 s.
    // With no reward, the timer finishes the video at 12 s as not rewarded. The timer must lock
    // the token before it touches the provider, since the token goes when the provider does.
    engine::Delay(RewardWaitSeconds).Then([wait = std::weak_ptr<int>(awaitingReward), this] {
        if (wait.lock())
            FinishClosedVideo();
    });
}

void LevelPlayRewardedProvider::FinishClosedVideo() {
    // Dropped before the state changes, so that of the reward and the timer only the first to come
    // finishes the video.
    awaitingReward.reset();
    // A listener may start something new as soon as it hears Finished. The state is therefore read
    // again below, and a provider that has moved on is not put back to Ready.
    SetState(AdState::Finished);
    // The next video may have loaded while the reward was awaited; its ready event found the provider still showing.
    if (State() == AdState::Finished && IsReady())
        SetState(AdState::Ready);
}

void LevelPlayRewardedProvider::OnRewardedReadyEvent(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got {}, adInfo: {}", "OnRewardedReadyEvent", adInfo.ToString()));
    TakeRevenue(adInfo);
    SetDynamicSegment(adInfo, false);
    // A video that loads while another is showing or has been clicked must not replace that state,
    // or the running show would look over. Its revenue and segment are taken all the same: revenue
    // 0.012 during Showing sets expectedRevenue to 0.012 and leaves the state at Showing.
    if (State() == AdState::Preparing || State() == AdState::Finished)
        SetState(AdState::Ready);
}

void LevelPlayRewardedProvider::OnRewardedVideoAvailabilityChangedEvent(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got {}, adInfo: {}", "OnRewardedVideoAvailabilityChangedEvent", adInfo.ToString()));
    // If the SDK raises both callbacks for one video, the second finds the state already Ready and
    // leaves it there.
    OnRewardedReadyEvent(adInfo);
}

void LevelPlayRewardedProvider::OnRewardedVideoAdRewardedEvent(const MediationPlacement& placement,
                                                               const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got OnRewardedVideoAdRewardedEvent, amount = {} name = {} adInfo = {}",
                              placement.rewardAmount, placement.rewardName, adInfo.ToString()));
    // The flag must be set before FinishClosedVideo, whose Finished state tells the game to read
    // it. The amount and name of the reward go to the log only.
    CurrentResult()->SetWasRewarded(true);
    SetAdInto(adInfo);
    // A token means that the video has closed and was waiting for this reward. While the video is
    // still open there is none, and the close callback finishes it.
    if (awaitingReward)
        FinishClosedVideo();
}

void LevelPlayRewardedProvider::OnRewardedVideoAdShowFailedEvent(const std::optional<MediationError>& error,
                                                                 const std::optional<MediationAdInfo>& adInfo) {
    // A device's SDK may leave out the error; the result then says only that the show failed.
    const std::string text =
        error ? fmt::format("{} description : {} adInfo = {}", error->code, error->description, InfoText(adInfo))
              : "show failed without an error, adInfo = " + InfoText(adInfo);
    LogIronSource(" I got OnRewardedVideoAdShowFailedEvent, code :  " + text);
    const auto result = CurrentResult();
    result->SetWasSuccess(false);
    SetAdInto(adInfo);
    // The result gets the same text as the log, with the code and ad info, whereas an
    // interstitial's result gets the SDK's description alone.
    result->SetErrorDescription(text);
    SetState(AdState::ShowFailed);
}

void LevelPlayRewardedProvider::OnRewardedVideoAdClickedEvent(const MediationPlacement& placement,
                                                              const MediationAdInfo& adInfo) {
    LogIronSource("I got OnRewardedVideoAdClickedEvent, name = " + placement.rewardName +
                  " adInfo = " + adInfo.ToString());
    CurrentResult()->SetWasClicked(true);
    SetState(AdState::Clicked);
}

void LevelPlayRewardedProvider::Describe(engine::TypeBuilder<LevelPlayRewardedProvider>& type) {
    type.Name("Velmoran.Advertisements.LevelPlayRewardedProvider");
    type.Base<IAdUnitProvider<IRewardedAdResult>>();
}

// Banners

std::shared_ptr<IBannerAdResult> LevelPlayBannerProvider::CreateResult(const std::string& placement) const {
    // Banner results are plain and have no place for the SDK's ad info, so the banner handlers do
    // not store it.
    return std::make_shared<BannerAdResult>(placement);
}

void LevelPlayBannerProvider::PrepareInternal(const std::string& placement) {
    Sdk().LoadBanner(placement);
    // Hidden straight after the load request, so that the banner does not appear by itself on
    // arrival; DisplayBanner in ShowInternal brings it up.
    Sdk().HideBanner();
}

void LevelPlayBannerProvider::ShowInternal(const std::string& placement) {
    // The latest request wins: without this, a hide asked for earlier would make OnBannerAdLoaded
    // hide the banner that is now wanted.
    hideRequested = false;
    if (!bannerLoaded) {
        // One queued show is enough, since the load already under way will display the banner;
        // going on would request another load.
        if (showAfterLoad) {
            Log::Info("[LevelPlay] Banner showing queued already, aborting show (waiting for banner to load)");
            return;
        }
        Log::Info("[LevelPlay] Banner showing queued (preparing first)");
        // Set before the load is requested, so that a load answered from inside the call already
        // finds the show queued.
        showAfterLoad = true;
        PrepareInternal(placement);
        return;
    }
    Log::Info("[LevelPlay] Showing banner with bannerLoaded=true");
    // Show has just replaced the result, and a banner loaded earlier brings no new load callback
    // to mark it, so success is recorded here.
    CurrentResult()->SetWasSuccess(true);
    SetState(AdState::Showing);
    Sdk().DisplayBanner();
    showAfterLoad = false;
}

void LevelPlayBannerProvider::Hide() {
    Log::Info("[LevelPlay] Hiding banner");
    Sdk().HideBanner();
    SetState(AdState::Hidden);
    // Remembered for a load still under way: the banner that arrives is hidden again, even if a
    // show was queued before this hide.
    hideRequested = true;
}

void LevelPlayBannerProvider::Destroy() {
    if (bannerLoaded)
        Sdk().DestroyBanner();
    // Cleared so that a later show goes through the load path again instead of displaying a banner
    // that is gone.
    bannerLoaded = false;
    Log::Info("[LevelPlay] Destroying banner");
    SetState(AdState::Hidden);
}

void LevelPlayBannerProvider::Wire(bool on) {
    using P = LevelPlayBannerProvider;
    auto& events = Sdk().Banner;
    Hook(on, events.Loaded, this, &P::OnBannerAdLoaded);
    Hook(on, events.LoadFailed, this, &P::OnBannerAdLoadFailed);
    Hook(on, events.Clicked, this, &P::OnBannerAdClicked);
    Hook(on, events.ScreenPresented, this, &P::OnBannerAdScreenPresented);
    Hook(on, events.ScreenDismissed, this, &P::OnBannerAdScreenDismissed);
    Hook(on, events.LeftApplication, this, &P::OnBannerAdLeftApplication);
}

void LevelPlayBannerProvider::OnBannerAdLoaded(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got BannerAdLoadedEvent {}", adInfo.ToString()));
    // Must be set before the queued show below runs, or ShowInternal would take the banner for
    // unloaded and queue itself once more.
    bannerLoaded = true;
    loadFailed = false;
    TakeRevenue(adInfo);
    CurrentResult()->SetWasSuccess(true);
    SetState(AdState::Ready);
    if (hideRequested) {
        Hide();
        // Cleared after Hide, because Hide sets the flag itself. The state has then gone through
        // Ready to Hidden, and the next load is not hidden by this old request.
        hideRequested = false;
    } else if (showAfterLoad) {
        showAfterLoad = false;
        // ShowInternal is called rather than Show, so the result made when the show was queued is
        // kept and not replaced.
        ShowInternal(currentPlacement);
    }
}

void LevelPlayBannerProvider::OnBannerAdLoadFailed(const MediationError& error) {
    LogIronSource(
        fmt::format(" I got BannerAdLoadFailedEvent, code: {}, description : {}", error.code, error.description));
    // A queued show dies with the load that it waited for, so that the next show asks for a new banner instead of
    // being dropped while nothing is on its way.
    showAfterLoad = false;
    // With no banner loaded this makes IsReady false, so the next Prepare is not turned away as
    // already ready and requests a load. A banner loaded earlier keeps the provider ready despite
    // the failure.
    loadFailed = true;
    SetState(AdState::ShowFailed);
}

void LevelPlayBannerProvider::OnBannerAdClicked(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got BannerAdClickedEvent  {}", adInfo.ToString()));
    SetState(AdState::Clicked);
}

// This callback and the two after it are only logged; they change neither the state nor the
// result.
void LevelPlayBannerProvider::OnBannerAdScreenPresented(const MediationAdInfo& adInfo) {
    LogIronSource(fmt::format(" I got BannerAdScreenPresentedEvent  {}", adInfo.ToString()));
}

void LevelPlayBannerProvider::OnBannerAdScreenDismissed(const MediationAdInfo& /*adInfo*/) {
    LogIronSource("I got BannerAdScreenDismissedEvent");
}

void LevelPlayBannerProvider::OnBannerAdLeftApplication(const MediationAdInfo& /*adInfo*/) {
    LogIronSource(" I got BannerAdLeftApplicationEvent");
}

void LevelPlayBannerProvider::Describe(engine::TypeBuilder<LevelPlayBannerProvider>& type) {
    type.Name("Velmoran.Advertisements.LevelPlayBannerProvider");
    type.Base<IAdUnitProvider<IBannerAdResult>>();
}

} // namespace Velmoran::Advertisements
