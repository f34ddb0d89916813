/*
 * Stands in for an advertising plugin: nothing is displayed, the calls are logged, change a little
 * state and raise the events a game listens for. Banners, interstitials and videos answer after a
 * short random delay, with the outcome the configuration node names, or with success if there is
 * no node. State is written before the closing event is raised, so listeners find it up to date.
 * `Ads` holds the four kinds and starts and stops them together.
 */
#include "devtools/testplugins/ads_plugins.h"

#include "devtools/testplugins/core_ui_interactive_icon.h"
#include "engine/scene/scene_object.h"

#include <fmt/format.h>

#include <algorithm>

namespace Velmoran::TestPlugins::Adverts {

namespace {

// The names stand in the order of the enumeration's values, so the two must change together. A
// value past the sixth gives "Unknown" instead of reading beyond the table.
std::string_view NameOf(BannerPlacement placement) {
    constexpr std::string_view names[]{"BottomLeft", "BottomCenter", "BottomRight", "TopLeft", "TopCenter", "TopRight"};
    const auto index = static_cast<std::size_t>(placement);
    return index < std::size(names) ? names[index] : "Unknown";
}

} // namespace

// Banner

void Banner::Succeed(const std::string& variant) {
    // Reached only when the delay is over, so the banner doesn't count as shown right after
    // `Show`.
    shownVariant = variant;
    shown = true;
    BannerShowSuccess.Raise(variant);
}

void Banner::Show(const std::string& variant, BannerPlacement placement) {
    Log::Info(fmt::format("Banner Show {} @ {}", variant, NameOf(placement)));
    if (!node) {
        Utils::InvokeAfterRealtimeRandom([this, variant] { Succeed(variant); }, 0.2f, 0.5f);
        return;
    }
    // Both outcomes are prepared now with the variant they concern; the third, cancelling, stays
    // empty because a banner can't be cancelled.
    pending = TestEvent{[this, variant] { Succeed(variant); },
                        [this, variant] {
                            // A failed banner also clears the one shown before it, so no earlier
                            // variant is left on record.
                            shownVariant.reset();
                            shown = false;
                            BannerShowFail.Raise(variant);
                        },
                        {}};
    // The configured result is read when the delay ends, so a change to the node during the wait
    // still counts.
    Utils::InvokeAfterRealtimeRandom([this] { pending.PerformAction(node->ads.banner.showBannerResult); }, 0.2f, 0.5f);
}

void Banner::Hide() {
    // Logged before the variant is cleared, or the message would always name an empty one.
    Log::Info(fmt::format("Banner Hide. Shown variant is '{}'", shownVariant.value_or("")));
    shownVariant.reset();
    shown = false;
    BannerHide.Raise();
}

// Interstitial

void Interstitial::Finish(bool success, const std::string& variant) {
    // Ends an interstitial either way. Success is reported through `InterstitialHide`, as if the
    // player had closed the advert, and failure through `InterstitialShowFail`. Only a success
    // records a provider.
    shownVariant = success ? std::optional<std::string>(variant) : std::nullopt;
    shown = false;
    lastShown = AdInfo{success ? std::optional<std::string>("TestInterstitial") : std::nullopt, requested, false};
    (success ? InterstitialHide : InterstitialShowFail).Raise(variant);
}

void Interstitial::Show(const std::string& variant) {
    // Kept for `Finish` and `Hide`, which put it into the record of the last advert.
    requested = variant;
    InterstitialWillShow.Raise(variant);
    shown = true;
    if (!node) {
        Utils::InvokeAfterRealtimeRandom([this, variant] { Finish(true, variant); }, 0.2f, 0.8f);
        return;
    }
    pending = TestEvent{[this, variant] { Finish(true, variant); }, [this, variant] { Finish(false, variant); }, {}};
    Utils::InvokeAfterRealtimeRandom([this] { pending.PerformAction(node->ads.interstitial.showInterstitialResult); },
                                     0.2f, 0.5f);
}

void Interstitial::Cache(const std::string& variant) {
    Log::Info(fmt::format("Cache interstitial {}", variant));
}

void Interstitial::ShowMoreGames() {
    Log::Info("Show More Games");
}

bool Interstitial::IsMoreGamesAvailable() const {
    // Without a node the answer is yes, so that the button for it can be tried without any
    // configuration.
    return !node || node->ads.interstitial.isMoreGamesAvailable;
}

void Interstitial::Hide() {
    lastShown = AdInfo{"TestInterstitial", requested, false};
    InterstitialHide.Raise(requested);
}

// Video

void Video::Finish(const std::optional<std::string>& provider, const std::string& variant,
                   const engine::Event<const std::string&>& event) {
    // The common ending of the configured outcomes; they differ only in the provider, which is
    // absent on failure and cancelling, and in the event raised.
    shownVariant.reset();
    showing = false;
    lastShown = AdInfo{provider, variant, false};
    event.Raise(variant);
}

void Video::Show(const std::string& variant, std::string_view) {
    shownVariant = variant;
    showing = true;
    ShowingStart.Raise(variant);
    if (!node) {
        Utils::InvokeAfterRealtimeRandom(
            [this, variant] {
                // Without a node the variant stays as shown.
                showing = false;
                lastShown = AdInfo{"TestVideo", variant, false};
                ShowingSuccess.Raise(variant);
            },
            0.3f, 0.5f);
        return;
    }
    // Success, failure and cancelling, in this order. A video is the only kind here with an action
    // for cancelling.
    pending = TestEvent{[this, variant] { Finish("TestVideo", variant, ShowingSuccess); },
                        [this, variant] { Finish(std::nullopt, variant, ShowingFail); },
                        [this, variant] { Finish(std::nullopt, variant, ShowingCancel); }};
    Utils::InvokeAfterRealtimeRandom([this] { pending.PerformAction(node->ads.video.showVideoResult); }, 0.2f, 0.5f);
}

void Video::Cache(const std::string& variant) {
    Log::Info(fmt::format("Cache video '{}'", variant));
}

bool Video::IsAvailable(std::string_view) const {
    // The placement asked about plays no part: one setting answers for all of them.
    return !node || node->ads.video.isAvailable;
}

// Interactive icons

bool InteractiveIcons::IsAvailable() const {
    // The other way round from videos: without a node there are no icons.
    return node && node->ads.interactiveIcons.isAvailable;
}

void InteractiveIcons::Show(const std::string& variant) {
    // The same variant may be listed more than once.
    shownVariants.push_back(variant);
    IconsShown.Raise(variant);
}

void InteractiveIcons::Hide(const std::string& variant) {
    // Removes one entry only: after two calls of `Show` with "a", one `Hide` leaves an "a" in the
    // list. The event is raised even for a variant that wasn't shown.
    const auto found = std::find(shownVariants.begin(), shownVariants.end(), variant);
    if (found != shownVariants.end())
        shownVariants.erase(found);
    IconsHidden.Raise(variant);
}

void InteractiveIcons::RegisterSceneInteractiveIcon(std::string_view iconId) {
    Log::Info(fmt::format("RegisterSceneInteractiveIcon {}", iconId));
}

void InteractiveIcons::UnegisterSceneInteractiveIcon(std::string_view iconId, float) {
    Log::Info(fmt::format("UnregisterSceneInteractiveIcon {}", iconId));
}

void InteractiveIcons::InitializeCoreUIInteractiveIcon(engine::SceneObject& object) {
    // This call changes the scene, by adding a component to the given object; the registering
    // calls around it only log.
    object.AddComponent<CoreUIInteractiveIcon>();
}

void InteractiveIcons::RegisterInteractiveIconPlacement(float x, float y, float) {
    Log::Info(fmt::format("Register interactive icon @ ({}, {})", x, y));
}

void InteractiveIcons::UnregisterInteractiveIconPlacement(float x, float y, float) {
    Log::Info(fmt::format("Unregister interactive icon @ ({}, {})", x, y));
}

// The container

void Ads::Initialize() {
    // A new kind of advert must be added here and in `Deinitialize`, which goes through them in
    // the same order.
    Banner.Initialize();
    Interstitial.Initialize();
    Video.Initialize();
    InteractiveIcons.Initialize();
}

void Ads::Deinitialize() {
    Banner.Deinitialize();
    Interstitial.Deinitialize();
    Video.Deinitialize();
    InteractiveIcons.Deinitialize();
}

void Ads::BlockAdsAfterInapp() {
    Log::Info("BlockAdsAfterInapp");
}

void Ads::SetUserId(std::string_view userId) {
    Log::Info(fmt::format("SetUserId to '{}'", userId));
}

} // namespace Velmoran::TestPlugins::Adverts
