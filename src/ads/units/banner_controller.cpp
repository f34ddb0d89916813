/*
 * Keeps a banner on screen through a chain of coroutines: ShowInternal starts SwapTimer with a
 * fresh cancellation, and SwapTimer awaits one ShowBannerAsync cycle after another with a wait in
 * between. Hiding, destroying, a new show and the end of the application cancel the loop through
 * cts, which holds the newest loop's cancellation. The show flags decide whether a banner may
 * start now and whether it returns after a fullscreen ad, so the order in which the event handlers
 * set them matters.
 */
#include "ads/units/banner_controller.h"

#include "ads/core/advertisements_config_node.h"
#include "ads/core/advertisements_extensions.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

namespace Velmoran::Advertisements {

namespace {
constexpr std::string_view LogPreamble = "[Advertisements:BannerController]";
}

// Without a config node the declared defaults stand: a refresh of 25000 ms and no reaction to
// focus. The settings are read first because OnCoreInitialized may run right here and tests
// destroyBannersOnFocusLost to decide whether to listen to focus.
BannerController::BannerController() {
    const auto node = Core::Config
                          ? Core::Config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey)
                          : nullptr;
    if (node) {
        refreshTime = node->bannerRefreshTimeMs;
        destroyBannersOnFocusLost = node->destroyBannersOnFocusLost;
    }
    // The unit is made while the services start, when the engine host may already be there.
    if (Core::IsInitialized() || Core::EngineHost)
        OnCoreInitialized();
    else
        Core::InitializationSucceeded.Add(hostEvents.get(), [this] { OnCoreInitialized(); });
    Core::Deinitialized.Add(hostEvents.get(), [this] { CancelAndUnsubscribe(); });
}

BannerController::~BannerController() {
    CancelAndUnsubscribe();
}

void BannerController::OnCoreInitialized() {
    // Dropping this subscription first keeps a later start of the core from adding the host
    // handlers a second time.
    Core::InitializationSucceeded.RemoveAll(hostEvents.get());
    const auto host = Core::EngineHost;
    if (!host)
        return;
    host->ApplicationQuit.Add(hostEvents.get(), [this] { CancelAndUnsubscribe(); });
    if (destroyBannersOnFocusLost)
        host->ApplicationFocus.Add(hostEvents.get(), [this](bool focused) { OnApplicationFocus(focused); });
}

// Host quit, core shutdown and the destructor all lead here, so it has to bear repeated calls: the
// host may be gone and cts may be empty, and both are tested.
void BannerController::CancelAndUnsubscribe() {
    if (const auto host = Core::EngineHost) {
        host->ApplicationQuit.RemoveAll(hostEvents.get());
        host->ApplicationFocus.RemoveAll(hostEvents.get());
    }
    if (cts)
        cts->Cancel();
    cts.reset();
}

std::shared_ptr<IBannerAdResult> BannerController::GetDefaultResult() {
    return std::make_shared<BannerAdResult>(currentPlacement);
}

void BannerController::Prepare(const std::string& placement) {
    currentPlacement = placement;
}

void BannerController::ShowInternal(std::string placement) {
    const bool fullscreen = isFullscreenAdShown;
    // The wish is recorded before the fullscreen test, so a banner asked for during a fullscreen
    // ad starts when that ad is hidden.
    wasBannerShown = true;
    isCurrentlyShowing = true;
    if (fullscreen) {
        Log::Info("[Advertisements:BannerController:ShowInternal] Not showing banner because isFullscreenAdShown is "
                  "true");
        return;
    }
    if (cts)
        cts->Cancel();
    cts = engine::Cancellation();
    SwapTimer(std::move(placement), *cts);
}

engine::Task<> BannerController::SwapTimer(std::string placement, engine::Cancellation token) {
    while (!token.IsCancelled()) {
        try {
            Log::Info(fmt::format("{} {} Calling {}", LogPreamble, "SwapTimer", "ShowBannerAsync"));
            const engine::Task<> cycle = ShowBannerAsync(placement, token);
            co_await cycle;
            // Also reached when ShowBannerAsync returned early for want of a selector or provider,
            // so such a cycle counts as finished too. A cycle that throws, as a cancelled one
            // does, skips this and goes to the wait.
            StateChangedHandler(AdState::Finished);
        } catch (const std::exception& error) {
            Log::Error(fmt::format("{} Exception while performing {} in {}: {}", LogPreamble, "ShowInternal",
                                   "SwapTimer", error.what()));
        }
        Log::Info(fmt::format("{} {} Starting delay of {} ms", LogPreamble, "SwapTimer", refreshTime));
        // The setting is in milliseconds and Delay gets seconds, so 25000 becomes 25. The token is
        // not passed in, so a cancelled loop ends only once its current wait is over.
        const engine::Task<> wait = engine::Delay(static_cast<float>(refreshTime) / 1000.f);
        co_await wait;
    }
    Log::Info(fmt::format("{} {} Swap timer cancelled", LogPreamble, "SwapTimer"));
}

engine::Task<> BannerController::ShowBannerAsync(std::string placement, engine::Cancellation token) {
    if (!currentSelector) {
        Log::Info("[Advertisements:ShowBannerAsync] Current selector is nul ");
        co_return;
    }
    // Local copies keep the selector alive and the list unchanged while the coroutine is
    // suspended, even if the members change meanwhile.
    const std::shared_ptr<ISelector<IBannerAdResult>> selector = currentSelector;
    const std::vector<Provider> candidates = providers;
    const engine::Task<Provider> selection = selector->SelectProvider(candidates, placement, false, token);
    Provider provider = co_await selection;
    if (!provider) {
        Log::Info(fmt::format("[Advertisements:ShowBannerAsync] Current provider is null (returned from selector {}), "
                              "cannot show.",
                              SelectorName()));
        co_return;
    }
    if (!provider->IsReady()) {
        const auto preparation = AdvertisementsExtensions::PrepareAsync<IBannerAdResult>(provider, placement, token);
        co_await preparation;
    }
    // Hidden or shown anew while this cycle selected: the banner must not come back behind the game's back.
    token.ThrowIfCancelled();
    Log::Info(fmt::format("[Advertisements:ShowBannerAsync] Selector {} returned {}, isReady = {}", SelectorName(),
                          provider->TypeName(), provider->IsReady()));
    SetCurrentProvider(provider);
    // Successive cycles may choose the same provider; removing the former handler keeps its states
    // from being forwarded twice.
    provider->StateChanged().RemoveAll(providerEvents.get());
    provider->StateChanged().Add(providerEvents.get(), [this](AdState state) { ProviderEvent(state); });
    Log::Info(
        fmt::format("[Advertisements:ShowBannerAsync] Calling Show() using provider '{}'.", provider->TypeName()));
    try {
        provider->Show(placement);
        // Reached only if Show did not throw, so a failed show leaves the other banners as they
        // were.
        HideExcluding(provider);
    } catch (const std::exception& error) {
        Log::Error(fmt::format("[Advertisements:{}:{}] Exception while showing {}.", TypeName(), "ShowInternal",
                               error.what()));
    }
}

// Finished is not forwarded, because SwapTimer reports it itself at the end of a cycle.
void BannerController::ProviderEvent(AdState state) {
    if (state == AdState::WillShow || state == AdState::Showing || state == AdState::ShowFailed ||
        state == AdState::Clicked)
        StateChangedHandler(state);
}

// A null result is replaced by a default one, and the provider's name is written before the result
// goes out, since the selector, the listeners and the callback share this object.
void BannerController::HandleFinish(std::shared_ptr<IBannerAdResult> result) {
    if (!result)
        result = GetDefaultResult();
    if (currentProvider) {
        result->SetProviderType(currentProvider->TypeName());
        Unsubscribe(currentProvider);
    }
    if (currentSelector)
        currentSelector->OnFinished(result);
    InvokeFinished(result);
    SendResultCallback(result);
    stateChanged.Raise(AdState::Finished);
}

void BannerController::Hide() {
    // During a fullscreen ad the hide is only a break, so the wish is kept for the hidden event to
    // read; at other times hiding withdraws it.
    if (!isFullscreenAdShown)
        wasBannerShown = false;
    isCurrentlyShowing = false;
    HideExcluding(nullptr);
    if (auto* hideable = dynamic_cast<IHideableAdProvider*>(currentProvider.get()))
        hideable->Hide();
    if (cts)
        cts->Cancel();
    cts.reset();
}

// Passing null spares no hideable provider. An exception from one is logged and the rest are still
// hidden.
void BannerController::HideExcluding(const Provider& provider) {
    for (const Provider& each : providers) {
        auto* hideable = dynamic_cast<IHideableAdProvider*>(each.get());
        if (!hideable || each == provider)
            continue;
        try {
            hideable->Hide();
        } catch (const std::exception& error) {
            Log::Info(fmt::format("{} Exception while hiding {}: {}", LogPreamble, each->TypeName(), error.what()));
        }
    }
}

void BannerController::Destroy() {
    for (const Provider& each : providers) {
        auto* destroyable = dynamic_cast<IDestroyableAdProvider*>(each.get());
        if (!destroyable)
            continue;
        try {
            destroyable->Destroy();
        } catch (const std::exception& error) {
            Log::Info(fmt::format("{} Exception while destroying {}: {}", LogPreamble, each->TypeName(), error.what()));
        }
    }
    isCurrentlyShowing = false;
    if (cts)
        cts->Cancel();
    cts.reset();
}

void BannerController::OnAdEvent(const Events::FullscreenAdShownEvent&) {
    // Must precede Hide, which would otherwise clear wasBannerShown, and the banner would not
    // return after the ad.
    isFullscreenAdShown = true;
    Hide();
}

void BannerController::OnAdEvent(const Events::FullscreenAdHiddenEvent&) {
    // Cleared first, because ShowInternal stops early while the flag is set.
    isFullscreenAdShown = false;
    if (wasBannerShown)
        ShowInternal(currentPlacement);
}

void BannerController::OnApplicationFocus(bool focused) {
    if (!focused) {
        // A banner that the game had hidden, in a match or in the garage, must stay hidden when the focus returns.
        shownWhenFocusLost = isCurrentlyShowing;
        Hide();
        return;
    }
    // The exchange reads and clears the mark in one step, so one loss of focus brings the banner
    // back at most once.
    if (!std::exchange(shownWhenFocusLost, false) || !currentProvider)
        return;
    const AdState state = currentProvider->State();
    if (state != AdState::Showing && state != AdState::Hidden)
        return;
    Log::Info("[Advertisements:BannerController] Showing banner again");
    wasBannerShown = true;
    isCurrentlyShowing = true;
    currentProvider->Show(currentPlacement);
}

} // namespace Velmoran::Advertisements
