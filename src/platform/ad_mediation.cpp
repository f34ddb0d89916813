/*
 * Plays the part of a mobile ad SDK on a desktop: loads and shows are answered later by timers and
 * configured outcomes, through the events that a real ad layer would raise. Interstitial and
 * rewarded calls, and banner loads, funnel into Load and Show. An accepted full-screen ad then
 * runs through Play and EndFullscreen, while banners end in SetBannerVisible. Init has to complete
 * before a load can succeed, and a full-screen show uses up the ad loaded for its format. One
 * full-screen slot serves both formats, and a running number keeps old timers from touching a
 * newer ad.
 */
#include "platform/ad_mediation.h"

#include "engine/core/time.h"

#include <fmt/format.h>

namespace holdvane::platform {

namespace {

// Fixed codes for refusals decided in this code; failures that come from a configured outcome
// carry settings.failureCode instead.
constexpr std::int32_t NotInitializedCode = 508;
constexpr std::int32_t CappedCode = 524;
constexpr std::int32_t BusyCode = 1022;

} // namespace

std::string_view NameOf(MediationFormat format) {
    switch (format) {
    case MediationFormat::Interstitial: return "interstitial";
    case MediationFormat::Rewarded: return "rewarded_video";
    case MediationFormat::Banner: return "banner";
    }
    return "unknown";
}

// A missing revenue prints as "null", which keeps it apart from a known revenue of zero.
std::string MediationAdInfo::ToString() const {
    return fmt::format("adUnit: {}, adNetwork: {}, instanceName: {}, placement: {}, revenue: {}", adUnit, adNetwork,
                       instanceName, placement, revenue ? fmt::format("{}", *revenue) : std::string("null"));
}

IAdMediation& IAdMediation::Shared() {
    return engine::Engine::System<DesktopAdMediation>();
}

IAdQuality& IAdQuality::Shared() {
    return engine::Engine::System<DesktopAdMediation>();
}

IAudienceNetwork& IAudienceNetwork::Shared() {
    return engine::Engine::System<DesktopAdMediation>();
}

DesktopAdMediation::DesktopAdMediation() : StandIn("Mediation") {}

// Replaces the settings as a whole but keeps the show counts. A placement already shown twice is
// therefore capped at once when the new settings give it a cap of 2.
void DesktopAdMediation::Apply(const MediationStandInSettings& newSettings) {
    settings = newSettings;
}

void DesktopAdMediation::ValidateIntegration() {
    Record("ValidateIntegration");
    Say("the integration is a desktop stand-in: no adapters to validate");
}

void DesktopAdMediation::SetMetaData(const std::string& key, const std::string& value) {
    Record("SetMetaData", key + "=" + value);
    metaData[key] = value;
}

void DesktopAdMediation::SetConsent(bool granted) {
    Record("SetConsent", granted ? "granted" : "not granted");
    // Stays empty until the first call, so "never told" can be told apart from "refused".
    consent = granted;
}

// The flag is read when start-up completes, when a rewarded load is answered and when a rewarded
// ad ends. Changing it starts no load by itself.
void DesktopAdMediation::SetManualLoadRewardedVideo(bool manual) {
    Record("SetManualLoadRewardedVideo", manual ? "manual" : "automatic");
    manualRewarded = manual;
}

void DesktopAdMediation::SetAdaptersDebug(bool enabled) {
    Record("SetAdaptersDebug", enabled ? "on" : "off");
}

void DesktopAdMediation::SetSegment(const std::string& segmentName) {
    Record("SetSegment", segmentName);
    segment = segmentName;
}

void DesktopAdMediation::ShouldTrackNetworkState(bool track) {
    Record("ShouldTrackNetworkState", track ? "on" : "off");
}

void DesktopAdMediation::SetUserId(const std::string& id) {
    // The id itself is the player's: it is kept, never recorded or logged.
    Record("SetUserId");
    userId = id;
}

void DesktopAdMediation::Init(const std::string& /*appKey*/) {
    Record("Init");
    if (initStarted)
        return;
    // Set at the call, not at completion, so a second Init during the delay cannot schedule a
    // second completion.
    initStarted = true;
    // Only the late outcome changes anything here; a failing one still completes after
    // initSeconds.
    const double seconds = OutcomeOf("Init") == StandInOutcome::Late ? LateDelay() : settings.initSeconds;
    Later(
        [this] {
            // Set before the event, so that a handler of InitializationCompleted can load at once
            // without being refused as too early.
            initialized = true;
            Say("initialised");
            InitializationCompleted.Raise();
            if (!manualRewarded)
                Load(MediationFormat::Rewarded);
        },
        seconds);
}

void DesktopAdMediation::LaunchTestSuite() {
    Record("LaunchTestSuite");
    Say("the test suite of the mediation layer does not exist on a desktop");
}

void DesktopAdMediation::LoadInterstitial() {
    Load(MediationFormat::Interstitial);
}

void DesktopAdMediation::ShowInterstitial(const std::string& placement) {
    Show(MediationFormat::Interstitial, placement);
}

bool DesktopAdMediation::IsInterstitialPlacementCapped(const std::string& placement) const {
    return Capped(placement);
}

void DesktopAdMediation::LoadRewardedVideo() {
    Load(MediationFormat::Rewarded);
}

void DesktopAdMediation::ShowRewardedVideo(const std::string& placement) {
    Show(MediationFormat::Rewarded, placement);
}

bool DesktopAdMediation::IsRewardedVideoPlacementCapped(const std::string& placement) const {
    return Capped(placement);
}

void DesktopAdMediation::LoadBanner(const std::string& placement) {
    // Stored even if Load then returns early. The placement is read when the load is answered, so
    // a second call during a load renames the banner already on its way.
    bannerPlacement = placement;
    bannerDisplayed = true;
    Load(MediationFormat::Banner);
}

void DesktopAdMediation::DisplayBanner() {
    Record("DisplayBanner");
    bannerDisplayed = true;
    // Without a loaded banner this shows nothing yet; the wish stays in bannerDisplayed and is
    // honoured when the load succeeds.
    SetBannerVisible(bannerLoaded);
}

// The banner stays loaded, so DisplayBanner can bring it back without another load.
void DesktopAdMediation::HideBanner() {
    Record("HideBanner");
    bannerDisplayed = false;
    SetBannerVisible(false);
}

void DesktopAdMediation::DestroyBanner() {
    Record("DestroyBanner");
    bannerLoaded = false;
    bannerLoading = false;
    SetBannerVisible(false);
}

// The arguments are left out of the record, since one of them is the user's id.
void DesktopAdMediation::Initialize(const std::string& /*appKey*/, const std::string& /*userId*/) {
    Record("AdQuality.Initialize");
}

void DesktopAdMediation::ChangeUserId(const std::string& /*userId*/) {
    Record("AdQuality.ChangeUserId");
}

void DesktopAdMediation::SetDataProcessingOptions(const std::vector<std::string>& options, std::int32_t country,
                                                  std::int32_t state) {
    Record("Audience.SetDataProcessingOptions",
           fmt::format("{} options, country {}, state {}", options.size(), country, state));
}

void DesktopAdMediation::Load(MediationFormat format) {
    const std::string call = format == MediationFormat::Interstitial ? "LoadInterstitial"
                             : format == MediationFormat::Rewarded   ? "LoadRewardedVideo"
                                                                     : "LoadBanner";
    // Bound to a member, not to a local, so the answers below can still clear the flag after Load
    // has returned.
    bool& loading = format == MediationFormat::Interstitial ? interstitialLoading
                    : format == MediationFormat::Rewarded   ? rewardedLoading
                                                            : bannerLoading;
    // The loading flag stays clear on this path, so a load after start-up is not blocked. A
    // rewarded load made too early raises no event.
    if (!initialized) {
        Record(call, "before the start-up");
        Later(
            [this, format] {
                const MediationError error{NotInitializedCode, "The mediation layer has not been initialised"};
                if (format == MediationFormat::Interstitial)
                    Interstitial.LoadFailed.Raise(error);
                else if (format == MediationFormat::Banner)
                    Banner.LoadFailed.Raise(error);
            },
            AnswerDelay());
        return;
    }
    if (loading) {
        Record(call, "already loading");
        return;
    }
    loading = true;
    Answer(
        call,
        [this, format, &loading] {
            // Cleared before any event, so a handler may start the next load from within it.
            loading = false;
            const std::string placement = format == MediationFormat::Banner ? bannerPlacement : std::string();
            const MediationAdInfo info = InfoFor(format, placement);
            switch (format) {
            case MediationFormat::Interstitial:
                interstitialLoaded = true;
                Interstitial.Ready.Raise(info);
                break;
            case MediationFormat::Rewarded:
                rewardedLoaded = true;
                // The mode is read at the answer, not at the call, and decides which of the two
                // events reports the video.
                if (manualRewarded)
                    Rewarded.Ready.Raise(info);
                else
                    Rewarded.Available.Raise(info);
                break;
            case MediationFormat::Banner:
                bannerLoaded = true;
                Banner.Loaded.Raise(info);
                // Comes after Loaded, so a handler that hides the banner there keeps it off
                // screen. If a banner is already visible, a reload changes nothing here and sends
                // no impression.
                SetBannerVisible(bannerDisplayed);
                break;
            }
        },
        [this, format, &loading] {
            loading = false;
            // A failed rewarded load raises no event in either mode. In automatic mode it goes
            // through Load again, and keeps doing so for as long as the outcome is failure.
            if (format == MediationFormat::Interstitial)
                Interstitial.LoadFailed.Raise(Failure());
            else if (format == MediationFormat::Banner)
                Banner.LoadFailed.Raise(Failure());
            else if (!manualRewarded)
                Load(MediationFormat::Rewarded); // the SDK keeps trying by itself
        });
}

// Refusals are checked in the order busy, not loaded, capped. Each leaves the loaded ad and the
// show count as they were and reports through FailShow.
void DesktopAdMediation::Show(MediationFormat format, const std::string& placement) {
    const bool interstitial = format == MediationFormat::Interstitial;
    const std::string call = interstitial ? "ShowInterstitial" : "ShowRewardedVideo";
    const bool loaded = interstitial ? interstitialLoaded : rewardedLoaded;
    if (fullscreenAd) {
        Record(call, "while another ad shows");
        FailShow(format, {BusyCode, "An ad is already showing"}, placement);
        return;
    }
    if (!loaded) {
        Record(call, "nothing loaded");
        FailShow(format, Failure(), placement);
        return;
    }
    if (Capped(placement)) {
        Record(call, placement + " capped");
        FailShow(format, {CappedCode, "Placement " + placement + " is capped"}, placement);
        return;
    }
    (interstitial ? interstitialLoaded : rewardedLoaded) = false;
    // Counted once the show is accepted, so one that fails in its later answer has still used up
    // the loaded ad and one show of the cap.
    ++shows[placement];
    // The slot is taken before the answer arrives, so another Show in the meantime is refused as
    // busy.
    fullscreenAd = StandInAdView{format, placement, settings.adNetwork, settings.adSeconds};
    const int number = ++fullscreenNumber;
    Answer(
        call,
        [this, number] {
            // The ad may have been closed before this answer; EndFullscreen then moved the number
            // on, and Play must not run on an empty slot.
            if (number == fullscreenNumber)
                Play();
        },
        [this, format, placement, number] {
            if (number != fullscreenNumber)
                return;
            fullscreenAd.reset();
            FailShow(format, Failure(), placement);
        },
        placement);
}

// Needs a filled slot. The view is copied because a handler of the events below may close the ad
// and empty it.
void DesktopAdMediation::Play() {
    const StandInAdView view = *fullscreenAd;
    const MediationAdInfo info = InfoFor(view.format, view.placement);
    fullscreenStarted = engine::Time::PreciseUnscaledNow();
    if (view.format == MediationFormat::Interstitial) {
        Interstitial.Opened.Raise(info);
        Interstitial.ShowSucceeded.Raise(info);
    } else {
        Rewarded.Opened.Raise(info);
    }
    // A handler closed the ad during Opened; EndFullscreen has already done its work, so no window
    // or timer may follow.
    if (!fullscreenAd)
        return;
    // Remembered so that EndFullscreen raises FullscreenAdClosed only for an ad announced to a
    // window. Such an ad gets no timers and lasts until CloseFullscreenAd.
    fullscreenSeen = WindowsShown() && FullscreenAdOpened.HasHandlers();
    if (fullscreenSeen) {
        FullscreenAdOpened.Raise(view);
        return;
    }
    const int number = fullscreenNumber;
    // With adSeconds at 5, the click comes at 2.5 s and the end at 5 s.
    if (settings.clickAds)
        Later(
            [this, number] {
                if (number == fullscreenNumber && fullscreenAd)
                    ClickAd();
            },
            settings.adSeconds / 2);
    Later(
        [this, number] {
            if (number == fullscreenNumber && fullscreenAd)
                EndFullscreen(true);
        },
        settings.adSeconds);
}

void DesktopAdMediation::CloseFullscreenAd() {
    if (!fullscreenAd)
        return;
    // The small tolerance absorbs rounding in the clock. Of a 5 s ad, closing at 4.9 s counts as
    // unwatched and closing at 5 s as watched.
    const bool watched = engine::Time::PreciseUnscaledNow() - fullscreenStarted >= fullscreenAd->seconds - 1e-6;
    EndFullscreen(watched);
}

// A full-screen ad takes the click before a visible banner does; with neither, nothing is recorded
// or raised. The click does not close the ad.
void DesktopAdMediation::ClickAd() {
    if (fullscreenAd) {
        Record("Click", fullscreenAd->placement);
        const MediationAdInfo info = InfoFor(fullscreenAd->format, fullscreenAd->placement);
        if (fullscreenAd->format == MediationFormat::Interstitial)
            Interstitial.Clicked.Raise(info);
        else
            Rewarded.Clicked.Raise({fullscreenAd->placement, settings.rewardName, settings.rewardAmount}, info);
    } else if (bannerVisible) {
        Record("Click", bannerPlacement);
        Banner.Clicked.Raise(InfoFor(MediationFormat::Banner, bannerPlacement));
    }
}

// Callers make sure that an ad is in the slot. It is copied and the slot emptied before any event,
// so a Closed handler may already show the next ad.
void DesktopAdMediation::EndFullscreen(bool completed) {
    const StandInAdView view = *fullscreenAd;
    fullscreenAd.reset();
    // Makes the click and end timers of this ad stale, even if another ad takes the slot before
    // they fire.
    ++fullscreenNumber;
    const MediationAdInfo info = InfoFor(view.format, view.placement);
    const MediationPlacement reward{view.placement, settings.rewardName, settings.rewardAmount};
    const bool rewarded = view.format == MediationFormat::Rewarded && completed &&
                          settings.reward != MediationStandInSettings::Reward::Skip;
    if (rewarded && settings.reward == MediationStandInSettings::Reward::BeforeClose)
        Rewarded.Rewarded.Raise(reward, info);
    if (view.format == MediationFormat::Interstitial)
        Interstitial.Closed.Raise(info);
    else
        Rewarded.Closed.Raise(info);
    if (fullscreenSeen)
        FullscreenAdClosed.Raise();
    fullscreenSeen = false;
    // Reward and info are captured by value, so settings applied during the delay do not alter
    // what was earned.
    if (rewarded && settings.reward == MediationStandInSettings::Reward::AfterClose)
        Later([this, reward, info] { Rewarded.Rewarded.Raise(reward, info); }, AnswerDelay());
    // Sent for an ad closed early or without a reward too; a show that failed never gets here.
    SendImpression(info);
    if (view.format == MediationFormat::Rewarded && !manualRewarded)
        Load(MediationFormat::Rewarded);
}

// Reports on a later frame, as callers expect of every outcome. Error and info are both filled in,
// though the event allows either to be missing.
void DesktopAdMediation::FailShow(MediationFormat format, MediationError error, const std::string& placement) {
    Later(
        [this, format, error, placement] {
            const MediationAdInfo info = InfoFor(format, placement);
            if (format == MediationFormat::Interstitial)
                Interstitial.ShowFailed.Raise(error, info);
            else
                Rewarded.ShowFailed.Raise(error, info);
        },
        AnswerDelay());
}

// Acts only on a real change, so repeated calls raise nothing. Each return to the screen counts as
// a new impression, including a display after a hide.
void DesktopAdMediation::SetBannerVisible(bool visible) {
    if (visible == bannerVisible)
        return;
    bannerVisible = visible;
    BannerVisibilityChanged.Raise(visible);
    if (visible)
        SendImpression(InfoFor(MediationFormat::Banner, bannerPlacement));
}

void DesktopAdMediation::SendImpression(const MediationAdInfo& info) {
    // The values follow the member order of MediationImpression; several are strings, so a swapped
    // pair would still compile.
    ImpressionDataReady.Raise({info.placement, info.revenue, info.adNetwork, info.adUnit, info.instanceName});
}

// A banner under the default settings gives unit "banner", network "standin", instance
// "standin-banner" and revenue 0.0005. Network and revenue are those in force at the call, not
// when the ad was loaded.
MediationAdInfo DesktopAdMediation::InfoFor(MediationFormat format, const std::string& placement) const {
    const double revenue = format == MediationFormat::Interstitial ? settings.interstitialRevenue
                           : format == MediationFormat::Rewarded   ? settings.rewardedRevenue
                                                                   : settings.bannerRevenue;
    return {std::string(NameOf(format)), settings.adNetwork, settings.adNetwork + "-" + std::string(NameOf(format)),
            placement, revenue};
}

MediationError DesktopAdMediation::Failure() const {
    return {settings.failureCode, settings.failureText};
}

// The count is per placement name and shared by both full-screen formats. With a cap of 2, counts
// 0 and 1 pass and 2 is capped; a cap of 0 blocks from the start.
bool DesktopAdMediation::Capped(const std::string& placement) const {
    const auto cap = settings.placementCaps.find(placement);
    if (cap == settings.placementCaps.end())
        return false;
    const auto shown = shows.find(placement);
    return (shown == shows.end() ? 0 : shown->second) >= cap->second;
}

} // namespace holdvane::platform
