/*
 * Plays promoted videos into a texture of the game and moves from one creative to the next. A
 * square is started by Show, which reaches ShowInternal on the main thread; a finished video or a
 * click leads to Next, which asks the service for another square and takes over its data, so the
 * first square and its player carry on. When nothing more is available, Hide ends the square for
 * good, and isDestroyed then blocks further showing. The component at the end polls for a square
 * each frame, shows it in its raw image and returns to polling when the square's hide handler
 * runs.
 */
#include "ads/crosspromo/square/embedded_square.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "engine/canvas/image.h"
#include "engine/core/main_thread.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "platform/video_player.h"

#include <fmt/format.h>

#include <limits>
#include <stdexcept>

namespace Velmoran::CrossPromo {

namespace {

// The square is held weakly, so a pending delay does not keep a dropped square alive. The delay is
// given in milliseconds and waited for in seconds: 1500 becomes 1.5.
engine::Task<> AdvanceAfter(std::weak_ptr<EmbeddedSquare> square, int milliseconds) {
    try {
        co_await engine::Delay(static_cast<float>(milliseconds) / 1000.f);
    } catch (const engine::TaskCancelled&) {
        // A cancelled wait is a normal end: nothing is logged and the square does not advance.
        co_return;
    } catch (const std::exception& error) {
        Log::Error(fmt::format("[CP] Waiting for the next embedded square failed: {0}.", error.what()));
        co_return;
    }
    // The square may have been hidden during the wait; Next checks isDestroyed itself and then
    // raises only ShowFailed.
    if (const auto alive = square.lock())
        alive->Next();
}

} // namespace

EmbeddedSquare::EmbeddedSquare(std::string url, bool video, std::shared_ptr<CrossPromo::DisplayedAdInfo> info)
    : assetUrl(std::move(url)), isVideo(video), currentlyDisplayedAdInfo(std::move(info)) {}

// Covers a square dropped without Hide. After Hide the reference is already empty, so the player
// is not destroyed twice. Neither the hide handler nor Hidden is called from here.
EmbeddedSquare::~EmbeddedSquare() {
    if (videoPlayer)
        engine::Destroy(engine::Ref<engine::Component>(videoPlayer.Get()));
}

holdvane::platform::VideoPlayer* EmbeddedSquare::Player() const {
    return videoPlayer ? videoPlayer.Get() : nullptr;
}

void EmbeddedSquare::Show() {
    Exceptions::Throw(NotSupportedError("An embedded square is shown with Show(targetTexture, host, "
                                        "hideElementDisplayingAdHandler): it plays into a render texture on an object "
                                        "of the game's own."));
}

void EmbeddedSquare::Show(std::shared_ptr<engine::RenderTexture> targetTexture, engine::Ref<engine::SceneObject> host,
                          HideHandler hideElementDisplayingAdHandler) {
    // Checked before the arguments, so a hidden square answers with ShowFailed whatever it is
    // given.
    if (isDestroyed) {
        Log::Warning("[CP] The embedded square has been hidden for good and cannot be shown again.");
        ShowFailed.Raise();
        return;
    }
    // The return at each use ends Show at the first missing argument, so no field changes unless
    // all three are present.
    const auto missing = [](const char* name) {
        Exceptions::Throw(ArgumentError(fmt::format("Value cannot be null. (Parameter '{0}')", name)));
    };
    if (!hideElementDisplayingAdHandler)
        return missing("hideElementDisplayingAdHandler");
    if (!host)
        return missing("host");
    if (!targetTexture)
        return missing("targetTexture");
    // Stored before the possible hop to the main thread, because ShowInternal takes no arguments
    // and reads these fields.
    renderTexture = std::move(targetTexture);
    hostObject = host;
    hideElementDisplayingAd = std::move(hideElementDisplayingAdHandler);
    if (engine::MainThread::IsCurrent()) {
        ShowInternal();
        return;
    }
    // By the time the main thread runs this, the square may be gone or hidden; then nothing is
    // shown and no event is raised. The weak pointer needs a square owned by a shared_ptr.
    engine::MainThread::Post([self = weak_from_this()] {
        if (const auto square = self.lock(); square && !square->isDestroyed)
            square->ShowInternal();
    });
}

// Runs for the first creative and again for each one that Next brings. The player is added to the
// host once and reused, with only its address and settings renewed.
void EmbeddedSquare::ShowInternal() {
    if (!hostObject)
        return;
    if (!videoPlayer)
        videoPlayer = hostObject->AddComponent<holdvane::platform::VideoPlayer>();
    videoPlayer->targetTexture = renderTexture;
    // Removing before adding keeps a single subscription. After a click, Next can come here while
    // the old one is still in place, and a doubled one would handle one video end twice.
    videoPlayer->LoopPointReached.Remove(this, &EmbeddedSquare::OnLoopPointReached);
    videoPlayer->LoopPointReached.Add(this, &EmbeddedSquare::OnLoopPointReached);
    // The player loops only in manual mode with looping wanted. With AutoDisplayNextCreation on,
    // or with both flags off, the video must reach its end so that OnLoopPointReached can advance
    // or hide.
    videoPlayer->isLooping = !AutoDisplayNextCreation && LoopCreationInManualMode;
    videoPlayer->SetUrl(assetUrl);
    // Raised for every creative, not just for the first one of the square.
    Shown.Raise();
    Log::Info(fmt::format("[CP] Show embedded square with promoted app id {0}.",
                          currentlyDisplayedAdInfo ? currentlyDisplayedAdInfo->promotedAppId : std::string()));
    // A game that reports impressions itself (through Impress) turns the automatic report off.
    if (AutoExecuteImpression)
        ReportImpression();
}

// Reports at most once per ad info. The mark lives on the info and not on the square, so a
// creative taken over by Next gets a report of its own.
void EmbeddedSquare::ReportImpression() {
    if (!currentlyDisplayedAdInfo || currentlyDisplayedAdInfo->alreadyImpressed)
        return;
    if (CrossPromoService* service = CrossPromoService::Current()) {
        // Marked only once a service is there, so without one a later call can still report.
        // Marking before the call also stops a nested call from reporting twice.
        currentlyDisplayedAdInfo->alreadyImpressed = true;
        service->ExecuteImpression(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo, true);
    }
}

// Handles the end of a video. The subscription is dropped first; ShowInternal adds it again for
// the next creative, while a video looping in manual mode goes on without it.
void EmbeddedSquare::OnLoopPointReached() {
    if (videoPlayer)
        videoPlayer->LoopPointReached.Remove(this, &EmbeddedSquare::OnLoopPointReached);
    if (AutoDisplayNextCreation) {
        Next();
    } else if (!LoopCreationInManualMode) {
        Log::Info("[CP] No ad is available for embedded square.");
        Hide();
    }
}

// Replaces the creative in place: the other square serves only as a carrier of data and is never
// shown itself.
void EmbeddedSquare::Next() {
    Log::Info("[CP] Attempt to create the next ad in Embedded square.");
    if (isDestroyed) {
        ShowFailed.Raise();
        return;
    }
    CrossPromoService* service = CrossPromoService::Current();
    std::shared_ptr<EmbeddedSquare> next;
    // The placement comes from the current info, so without one there is nothing to ask for. An ad
    // of another type casts to null and counts as no ad.
    if (service && currentlyDisplayedAdInfo)
        next = std::dynamic_pointer_cast<EmbeddedSquare>(
            service->GetAd(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo->placementIdentifier));
    if (!next) {
        Log::Info("[CP] No ad is available for embedded square.");
        // Running out of creatives is final, since Hide marks the square as destroyed.
        Hide();
        return;
    }
    // The same square and player go on with the next creative.
    assetUrl = next->assetUrl;
    isVideo = next->isVideo;
    // The new info brings its own impression and click marks, which lets ShowInternal report this
    // creative.
    currentlyDisplayedAdInfo = next->currentlyDisplayedAdInfo;
    ShowInternal();
}

void EmbeddedSquare::DelayedNext(float delayInSeconds) {
    if (delayInSeconds < 0)
        Log::Warning("[CP] Delay has been set to be less than 0!");
    // Written as a negated comparison so that NaN, which fails every comparison, also advances at
    // once, as zero and negative delays do.
    if (!(delayInSeconds >= std::numeric_limits<float>::denorm_min())) {
        Next();
        return;
    }
    // The fraction below a millisecond is cut off: 1.5 seconds gives 1500, 0.0004 gives 0.
    AdvanceAfter(weak_from_this(), static_cast<int>(delayInSeconds * 1000));
}

void EmbeddedSquare::Click() {
    if (isDestroyed) {
        Log::Warning("[CP] The embedded square has been hidden for good; the click is ignored.");
        return;
    }
    // One click at a time: the task stays set until WaitForClick clears it, and clicks in between
    // are dropped without a log line.
    if (currentClickTask)
        return;
    // A Clicked handler or Hide may release the last outside pointer to this square; this one
    // keeps it alive until Click returns.
    const auto keep = shared_from_this();
    try {
        CrossPromoService* service = CrossPromoService::Current();
        if (service) {
            engine::Task<bool> click = service->ExecuteClickAsync(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo);
            // Stored before the wait starts. If the wait ended at once, storing afterwards would
            // leave a finished task here and block all later clicks.
            currentClickTask = click;
            WaitForClick(click);
        }
        const CrossPromoConfigNode* node = service ? service->ConfigNode().get() : nullptr;
        EmbeddedSquareAdUnitConfiguration configuration;
        configuration.nextVideoDelay = 0;
        if (node)
            configuration = node->embeddedSquareConfiguration;
        else
            Exceptions::Throw(std::runtime_error("Object reference not set to an instance of an object: the "
                                                 "cross-promotion settings cannot be read."));
        // Raised before the configured reaction, so handlers run while the clicked creative is
        // still the current one.
        Clicked.Raise();
        switch (configuration.behaviourOnClick) {
        case EmbeddedSquareBehaviourOnClick::DoNothing: break;
        case EmbeddedSquareBehaviourOnClick::Hide: Hide(); break;
        // The next creative follows this very click, after the configured pause.
        case EmbeddedSquareBehaviourOnClick::ShowNextVideo: DelayedNext(configuration.nextVideoDelay); break;
        default:
            Exceptions::Throw(std::out_of_range(
                fmt::format("Specified argument was out of the range of valid values. (Parameter 'behaviourOnClick' "
                            "{0})",
                            static_cast<int>(configuration.behaviourOnClick))));
        }
    } catch (const std::exception& error) {
        // Errors of the service, the settings and the Clicked handlers end in the log and do not
        // reach whoever passed the click on.
        Log::Error(fmt::format("[CP] Exception during click.\n{0}", error.what()));
    }
}

// Follows the service's click to its end while Click has already returned. The pending task is
// cleared after any result, true or false, as well as after an error.
engine::Task<> EmbeddedSquare::WaitForClick(engine::Task<bool> click) {
    try {
        const bool clicked = co_await click;
        if (currentlyDisplayedAdInfo)
            currentlyDisplayedAdInfo->alreadyClicked = clicked;
    } catch (const std::exception& error) {
        Log::Warning(fmt::format("[CP] Waiting for click task failed: {0}.", error.what()));
    }
    // A click that failed leaves the square clickable again.
    currentClickTask.reset();
}

void EmbeddedSquare::Hide() {
    if (isDestroyed) {
        Log::Warning("[CP] The embedded square has been hidden already.");
        return;
    }
    // The hide handler may drop the owner's pointer, as OnSquareHidden does with currentAd.
    // Without this copy the lines after the handler could run on a deleted square.
    const auto keep = shared_from_this();
    // Set before any callback, so a Hide called from the handler or from Hidden returns at the
    // check above.
    isDestroyed = true;
    if (videoPlayer) {
        videoPlayer->Stop();
        videoPlayer->LoopPointReached.RemoveAll(this);
        // Only the player component is destroyed; the host object belongs to the game.
        engine::Destroy(engine::Ref<engine::Component>(videoPlayer.Get()));
    }
    // Emptied so that the destructor does not destroy the player again.
    videoPlayer = {};
    if (hideElementDisplayingAd)
        hideElementDisplayingAd(*this);
    hostObject = {};
    renderTexture.reset();
    Hidden.Raise();
    // Hidden fires once per square, and clearing it lets go of whatever its listeners hold.
    Hidden.Clear();
    hideElementDisplayingAd = nullptr;
    Log::Info("[CP] Hiding embedded square.");
}

// Works only with AutoExecuteImpression off; with it on, ShowInternal reports by itself and this
// call does nothing.
void EmbeddedSquare::Impress() {
    if (!isDestroyed && !AutoExecuteImpression)
        ReportImpression();
}

// Applies to the current creative only. Next swaps the info without carrying parameters over, and
// without tracking events the call is ignored.
void EmbeddedSquare::AddTrackingParam(const std::string& key, const std::string& value) {
    if (currentlyDisplayedAdInfo && currentlyDisplayedAdInfo->trackingEvents)
        currentlyDisplayedAdInfo->trackingEvents->AddParameter(key, value);
}

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable)
        return nullptr;
    AdQueue* queue = FindQueue(placement);
    if (!queue)
        return nullptr;
    const std::shared_ptr<AdData> ad = queue->GetNextReadyQueueElement(false, true);
    if (!ad)
        return nullptr;
    // ContentIndex counts from zero and is logged from one: index 0 of three contents reads "1 out
    // of 3".
    Log::Info(fmt::format("[CP] Created embedded square ad with content at index {0} out of {1}.", ad->ContentIndex + 1,
                          ad->contents.size()));
    // Marked as video without a check, which matches ConvertToWaterfallEntry: it fills
    // embedded-square entries from video assets alone.
    return std::make_shared<EmbeddedSquare>(ad->localContentAssetUrl(), true,
                                            DisplayedAdInfo::FromAdData(ad, placement));
}

void OmbrelNativeAdVideoPlayer::OnCreate() {
    // A resolution of zero or below still gives a texture, of one pixel a side.
    const int side = std::max(1, renderTextureResolution);
    renderTexture = std::make_shared<engine::RenderTexture>(side, side, 0);
    // An image set on the component wins; otherwise one on the same object is looked for, and
    // without any the square plays unseen.
    if (!rawImage)
        rawImage = GetComponent<engine::RawImage>();
    if (rawImage) {
        rawImage->SetTexture(renderTexture);
        // Kept off until a square reports Shown, so the still empty texture is not displayed.
        rawImage->SetEnabled(false);
    }
}

void OmbrelNativeAdVideoPlayer::OnFrame() {
    if (isShowingAd)
        return;
    CrossPromoService* service = CrossPromoService::Current();
    if (!service || !service->IsAdAvailable(AdUnit::EmbeddedSquare, Placement()))
        return;
    Log::Info("[CP] Show Ad");
    if (!currentAd)
        currentAd = std::dynamic_pointer_cast<EmbeddedSquare>(service->GetAd(AdUnit::EmbeddedSquare, Placement()));
    // None after all: asked again next frame.
    if (!currentAd)
        return;
    // Set before Show, which on the main thread can call back at once; set afterwards, it would
    // overwrite the false left by OnSquareHidden and stop the polling.
    isShowingAd = true;
    currentAd->Shown.Add(this, &OmbrelNativeAdVideoPlayer::OnSquareShown);
    // The square may outlive this component, so the handler tests the reference before using it.
    engine::Ref<OmbrelNativeAdVideoPlayer> self(*this);
    currentAd->Show(renderTexture, engine::Ref<engine::SceneObject>(Object()), [self](EmbeddedSquare& square) {
        if (self)
            self->OnSquareHidden(square);
    });
}

// One call per square is enough: the image stays on through later creatives, so the subscription
// is removed.
void OmbrelNativeAdVideoPlayer::OnSquareShown() {
    if (currentAd)
        currentAd->Shown.Remove(this, &OmbrelNativeAdVideoPlayer::OnSquareShown);
    if (rawImage)
        rawImage->SetEnabled(true);
}

void OmbrelNativeAdVideoPlayer::OnSquareHidden(EmbeddedSquare&) {
    // OnDestroy hides the square itself, which leads back here. It still uses currentAd and does
    // its own cleanup, so nothing may be reset in that case.
    if (isBeingDestroyed)
        return;
    // With the square released and the flag lowered, OnFrame looks for a new one from the next
    // frame on.
    currentAd.reset();
    isShowingAd = false;
    if (rawImage)
        rawImage->SetEnabled(false);
}

void OmbrelNativeAdVideoPlayer::OnPointerClick(engine::PointerEventData&) {
    Log::Info("[CP] Clicked an ad");
    if (currentAd)
        currentAd->Click();
}

void OmbrelNativeAdVideoPlayer::OnDestroy() {
    isBeingDestroyed = true;
    if (currentAd) {
        currentAd->Shown.Remove(this, &OmbrelNativeAdVideoPlayer::OnSquareShown);
        // A square that is hidden already would only log a warning.
        if (!currentAd->IsDestroyed())
            currentAd->Hide();
    }
    currentAd.reset();
    // The image lets go of the texture before it is released, so it does not go on pointing at a
    // released one.
    if (rawImage)
        rawImage->SetTexture(nullptr);
    if (renderTexture)
        renderTexture->Release();
    renderTexture.reset();
}

std::string OmbrelNativeAdVideoPlayer::PromotedGame() const {
    return currentAd && currentAd->Snapshot() ? currentAd->Snapshot()->promotedAppId : std::string();
}

void OmbrelNativeAdVideoPlayer::Describe(engine::TypeBuilder<OmbrelNativeAdVideoPlayer>& type) {
    type.Base<engine::Component>();
    type.Command("IsShowingAd", &OmbrelNativeAdVideoPlayer::IsShowingAd);
    type.Command("PromotedGame", &OmbrelNativeAdVideoPlayer::PromotedGame);
    type.Field("placement", &OmbrelNativeAdVideoPlayer::placement);
    type.Field("renderTextureResolution", &OmbrelNativeAdVideoPlayer::renderTextureResolution);
    type.Field("rawImage", &OmbrelNativeAdVideoPlayer::rawImage);
}

} // namespace Velmoran::CrossPromo
