/*
 * Runs one ad unit from choosing a provider to the end of a show. A preparation asks the selector
 * for a provider, subscribes to it and gets it ready; a show runs or awaits a preparation, then
 * calls the provider. The provider's state changes come back through StateChangedHandler, which
 * raises the unit's events, answers the queued callbacks and schedules the next preparation.
 * Initialize must come before a preparation, since it fills the provider list, selector and
 * configuration. One cancellation source is shared by the selection and the provider's
 * preparation, and a new run cancels the one before it.
 */
#include "ads/units/ad_unit_controller.h"

#include "ads/core/advertisements_config_node.h"
#include "ads/core/advertisements_extensions.h"
#include "ads/service/ad_type_catalogue.h"
#include "ads/service/advertisements_service.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"

#include <fmt/format.h>

#include <algorithm>

namespace Velmoran::Advertisements {

engine::Task<> NextFrame(engine::Cancellation cancellation) {
    return engine::Delay(0, cancellation);
}

namespace {
constexpr std::string_view InitialPlacement = "initialPlacement";

template <class T>
std::string NameOf(const std::shared_ptr<ISelector<T>>& selector) {
    return selector ? selector->TypeName() : std::string();
}
} // namespace

// The base.

template <class T>
AdUnitControllerBase<T>::~AdUnitControllerBase() {
    // Signals a selection or provider preparation that still holds this token.
    if (cancelTokenSource)
        cancelTokenSource->Cancel();
}

template <class T>
AdState AdUnitControllerBase<T>::State() const {
    // The unit stores no state of its own, so after a show, when HandleFinish has dropped the
    // provider, this answers Default again.
    return currentProvider ? currentProvider->State() : AdState::Default;
}

template <class T>
void AdUnitControllerBase<T>::Info(std::string_view operation, std::string_view line) const {
    if (operation.empty())
        Log::Info(fmt::format("[Advertisements:{}] {}", TypeName(), line));
    else
        Log::Info(fmt::format("[Advertisements:{}:{}] {}", TypeName(), operation, line));
}

template <class T>
void AdUnitControllerBase<T>::Error(std::string_view operation, std::string_view line) const {
    Log::Error(fmt::format("[Advertisements:{}:{}] {}", TypeName(), operation, line));
}

template <class T>
std::string AdUnitControllerBase<T>::SelectorName() const {
    return NameOf(currentSelector);
}

template <class T>
void AdUnitControllerBase<T>::Initialize() {
    providers.clear();
    // A unit made outside a running service, as a test makes one, reads the configuration the same way.
    if (auto* service = AdvertisementsService::Current())
        currentSelector = service->template GetSelector<T>();
    else
        currentSelector = AdvertisementsService::MakeSelector<T>();
    // The configuration must be in place before GetProviders below, which reads the dummy and
    // auto-prepare settings from it. Without a configured node a default one is made, so the
    // pointer is not null there.
    if (Core::Config)
        configNode = Core::Config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey);
    if (!configNode)
        configNode = std::make_shared<AdvertisementsConfigNode>();
    // A missing selector does not stop the start. The providers are still made, and each
    // preparation then ends as PrepareFailed.
    if (!currentSelector)
        Error("Initialize", "Selector returned from service was null.");
    providers = GetProviders();
}

template <class T>
std::vector<typename AdUnitControllerBase<T>::Provider> AdUnitControllerBase<T>::GetProviders() {
    const auto& dummy = engine::TypeOf<IDummyProvider>();
    // Dummy providers take part only when some exist and the configuration asks for them;
    // otherwise the loop skips them and real providers alone are made.
    const bool dummies = !ReflectionUtility::GetInheritingTypes(dummy).empty() && configNode->useDummyProvidersOnDevice;
    prepareOnFinished = configNode->GetConfigForAdUnit(T::ResultName).autoPrepare;
    const auto& contract = engine::TypeOf<IAdUnitProvider<T>>();
    std::vector<Provider> made;
    for (const engine::TypeInfo* type : ReflectionUtility::GetInheritingTypes(contract)) {
        if (type->Is(dummy) && !dummies)
            continue;
        // A provider that cannot be made or started is left out, and the unit goes on with the others.
        try {
            auto provider =
                std::static_pointer_cast<IAdUnitProvider<T>>(ReflectionUtility::CreateInstance(*type, contract));
            if (!provider) {
                Log::ErrorFormat("[{0}:{1}]: Failed to create instance of {2} (Possibly not implementing "
                                 "IAdsProviderAsync<{3}>).",
                                 "Advertisements", "AdUnitController", type->name,
                                 std::string("Velmoran.Advertisements.") + std::string(T::ResultName));
                continue;
            }
            provider->Initialize();
            // Added only after Initialize has returned, so a provider that throws there never
            // reaches the selector.
            made.push_back(std::move(provider));
        } catch (const std::exception&) {
        }
    }
    // The one-frame delay is needed: the list built here becomes the unit's only when this method
    // has returned. A preparation started at once would find no providers and report
    // PrepareFailed.
    if (prepareOnFinished)
        DelayedPrepare(std::string(InitialPlacement), true);
    return made;
}

template <class T>
void AdUnitControllerBase<T>::Deinitialize() {
    for (const Provider& provider : providers)
        provider->Deinitialize();
    providers.clear();
    if (cancelTokenSource)
        cancelTokenSource->Cancel();
    // Both places that schedule another preparation, after a failed one and after a show, read
    // this flag, so clearing it keeps them from scheduling more.
    prepareOnFinished = false;
}

// Only swaps the pointer and logs the change if configured. Handlers are not moved along: callers
// unsubscribe the old provider before the swap and subscribe the new one after it.
template <class T>
void AdUnitControllerBase<T>::SetCurrentProvider(Provider provider) {
    if (configNode && configNode->debugProviderStateChanges && provider != currentProvider)
        Log::Info(fmt::format("[{}] Changing current provider to {}", TypeName(),
                              provider ? provider->TypeName() : std::string("null")));
    currentProvider = std::move(provider);
}

template <class T>
void AdUnitControllerBase<T>::Subscribe(const Provider& provider) {
    provider->StateChanged().Add(subscription.get(), [this](AdState state) { StateChangedHandler(state); });
}

// Takes off all handlers this unit put on the provider, however many times it subscribed, and
// leaves those of other owners.
template <class T>
void AdUnitControllerBase<T>::Unsubscribe(const Provider& provider) {
    provider->StateChanged().RemoveAll(subscription.get());
}

// Works in two stages, selecting a provider and then getting it ready, each under its own
// cancellation token. Failures are reported as PrepareFailed through StateChangedHandler rather
// than thrown, so whoever awaits this must look at the provider or the state for the outcome.
template <class T>
engine::Task<> AdUnitControllerBase<T>::PrepareInternal(std::string placement, bool immediate) {
    // The old provider is silenced before the selection, so its state changes no longer drive the
    // unit. It also prevents a second handler when the selector picks the same provider again. It
    // stays current until the selector has answered.
    if (currentProvider)
        Unsubscribe(currentProvider);
    if (providers.empty()) {
        Info("PrepareInternal", "No providers were found.");
        // No retry follows from this report, because the handler schedules one only when the unit
        // has providers.
        StateChangedHandler(AdState::PrepareFailed);
        co_return;
    }
    bool failed = false;
    std::string failure;
    try {
        currentPlacement = placement;
        if (cancelTokenSource)
            cancelTokenSource->Cancel();
        cancelTokenSource = engine::Cancellation();
        // This run keeps its own token. A newer run cancels it and puts a fresh one in the member,
        // so checking the member after the wait would miss the takeover.
        const engine::Cancellation token = *cancelTokenSource;
        const AdState state = State();
        // Preparing is not repeated for every attempt. With no provider the state is Default and
        // it is reported; after a failed attempt whose provider is still current in PrepareFailed,
        // the retry passes silently.
        if (state == AdState::PreInitialization || state == AdState::Finished || state == AdState::Default)
            StateChangedHandler(AdState::Preparing);
        // Thrown into the handler below, so that a missing selector is reported like one that
        // failed.
        if (!currentSelector)
            throw std::runtime_error("there is no selector");
        // The local copy keeps the selector alive across the wait even if the member is replaced
        // meanwhile.
        const std::shared_ptr<ISelector<T>> selector = currentSelector;
        // The selector keeps a view of the list while it runs; this frame keeps the list.
        const std::vector<Provider> candidates = providers;
        const engine::Task<Provider> selection = selector->SelectProvider(candidates, placement, immediate, token);
        Provider chosen = co_await selection;
        // A newer preparation took over while this one selected: it owns the unit's provider now.
        token.ThrowIfCancelled();
        SetCurrentProvider(std::move(chosen));
        // The previous provider is gone by now, so after a null answer the unit has none and
        // IsReady returns false.
        if (!currentProvider) {
            Info("PrepareInternal", fmt::format("Selector {} returned null.", SelectorName()));
            StateChangedHandler(AdState::PrepareFailed);
            co_return;
        }
    } catch (const engine::TaskCancelled&) {
        // A cancelled selection reports no state. Prepare callbacks therefore stay queued and are
        // answered by the next preparation that reports Ready or PrepareFailed.
        Info("PrepareInternal", "Prepare was cancelled, aborting");
        co_return;
    } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
    }
    if (failed) {
        Error("PrepareInternal", fmt::format("Selector {} threw an exception {}.", SelectorName(), failure));
        StateChangedHandler(AdState::PrepareFailed);
        co_return;
    }
    // Held locally because a state change during the wait below can end in HandleFinish, which
    // clears the current provider.
    const Provider provider = currentProvider;
    Info("PrepareInternal", fmt::format("Selector {} returned {}, it's state is {}.", SelectorName(),
                                        provider->TypeName(), AdStateName(provider->State())));
    // Must come before the provider is prepared, or the states it reports while preparing would be
    // lost. A provider that is ready already needs it too, for the states of its show.
    Subscribe(provider);
    if (!provider->IsReady()) {
        Info("PrepareInternal", "Provider was not ready, trying to prepare async.");
        // The selection is over, so its token is cancelled and the provider's preparation gets a
        // new one.
        if (cancelTokenSource)
            cancelTokenSource->Cancel();
        cancelTokenSource = engine::Cancellation();
        const engine::Cancellation token = *cancelTokenSource;
        try {
            const auto preparation = AdvertisementsExtensions::PrepareAsync<T>(provider, placement, token);
            co_await preparation;
        } catch (const std::exception& error) {
            // The exception is only logged. What counts is IsReady below, so a provider that threw
            // and is ready all the same is still used.
            Error("PrepareInternal", fmt::format("Provider {} threw an exception on prepare {}. Stack:",
                                                 provider->TypeName(), error.what()));
        }
        Info("PrepareInternal", fmt::format("Finished awaiting prepare, state is {}, isReady={}",
                                            AdStateName(provider->State()), provider->IsReady()));
    }
    if (!provider->IsReady()) {
        Log::Info(fmt::format("[Advertisements:{}:PrepareInternal Provider failed to get ready.", TypeName()));
        // The provider's own failure has reached the unit through its subscription already.
        if (provider->State() != AdState::PrepareFailed)
            StateChangedHandler(AdState::PrepareFailed);
    } else if (!immediate) {
        // Reached only by a provider that is ready. For a show this line is skipped, and ShowAsync
        // goes straight on to present the ad.
        StateChangedHandler(AdState::Ready);
    }
}

template <class T>
void AdUnitControllerBase<T>::DelayedPrepare(std::string placement, bool delay) {
    // The task is not kept in prepareTask, so Prepare and ShowAsync do not see it as running. If
    // one of them starts its own preparation meanwhile, that one cancels this one's token.
    DelayedPrepareTask(std::move(placement), delay);
}

template <class T>
engine::Task<> AdUnitControllerBase<T>::DelayedPrepareTask(std::string placement, bool delay) {
    if (delay) {
        const engine::Task<> frame = NextFrame();
        co_await frame;
    }
    const engine::Task<> preparation = PrepareInternal(placement, false);
    co_await preparation;
}

template <class T>
void AdUnitControllerBase<T>::SendPrepareCallback(bool result) {
    // The list is emptied before the calls, so a callback may ask for another preparation: its new
    // entry waits for the next outcome and does not disturb this loop.
    const auto callbacks = std::exchange(prepareResultCallback, {});
    for (const auto& callback : callbacks)
        if (callback)
            callback(result);
    // Raised on each outcome, even when no callback was waiting and the availability is the same
    // as before.
    availabilityChanged.Raise(result);
}

template <class T>
void AdUnitControllerBase<T>::SendResultCallback(std::shared_ptr<T> result) {
    // Emptied first for the same reason: a callback that calls Show again is answered by the next
    // finish, not this one.
    const auto callbacks = std::exchange(finishedCallback, {});
    for (const auto& callback : callbacks)
        if (callback)
            callback(result);
}

template <class T>
std::shared_ptr<T> AdUnitControllerBase<T>::GetFailedResult(std::string reason) {
    auto result = GetDefaultResult();
    result->SetWasSuccess(false);
    result->SetErrorDescription(std::move(reason));
    return result;
}

// The unit.

template <class T>
void AdUnitController<T>::Prepare(const std::string& placement) {
    // A callback queued by the other overload is not answered by this refusal; it waits for the
    // next prepare outcome.
    if (this->isCurrentlyShowing) {
        this->Info("Prepare", "Prepare was called while showing, is not allowed");
        return;
    }
    // Stored even when a preparation is already running. That run keeps its own placement, while a
    // later automatic preparation uses this newer one.
    this->currentPlacement = placement;
    if (this->prepareTask && !this->prepareTask->IsDone()) {
        this->Info("Prepare", "Prepare() was already running, doing nothing");
        return;
    }
    this->prepareTask = PrepareTask(placement);
}

// Catches what PrepareInternal lets through, such as an exception from a listener called while a
// state is reported. Cancellation is passed on, so that the task ends as cancelled and not as
// completed.
template <class T>
engine::Task<> AdUnitController<T>::PrepareTask(std::string placement) {
    try {
        const engine::Task<> preparation = this->PrepareInternal(placement, false);
        co_await preparation;
    } catch (const engine::TaskCancelled&) {
        throw;
    } catch (const std::exception& error) {
        Log::Error(
            fmt::format("[Advertisements:{}]: Exception while preparing:{}. Stack:", this->TypeName(), error.what()));
    }
}

template <class T>
void AdUnitController<T>::Prepare(std::function<void(bool)> prepared, const std::string& placement) {
    this->prepareResultCallback.push_back(std::move(prepared));
    // A ready provider answers at once, inside this call, together with every other callback still
    // waiting. Otherwise the answer comes with the next Ready or PrepareFailed.
    if (this->currentProvider && this->currentProvider->IsReady())
        this->SendPrepareCallback(true);
    else
        Prepare(placement);
}

template <class T>
bool AdUnitController<T>::IsReady() const {
    if (this->currentProvider)
        return this->currentProvider->IsReady();
    Log::Info(fmt::format("[{}] isReady returning false, as there is no provider (Selector not called? Or Prepare() "
                          "not called with auto prepare off, or no providers)",
                          this->TypeName()));
    return false;
}

template <class T>
void AdUnitController<T>::Show(const std::string& placement) {
    // A request that joins a running show changes only the placement of later preparations, since
    // the running show holds its own copy.
    this->currentPlacement = placement;
    // The running show answers this request too: callbacks wait for the next finish.
    if (this->showTask && !this->showTask->IsDone())
        return;
    this->showTask = ShowAsync(placement);
}

template <class T>
void AdUnitController<T>::Show(std::function<void(std::shared_ptr<T>)> finished, const std::string& placement) {
    this->Info("", "Received Show with callback");
    // Queued before the show starts, so that a show failing without any wait still finds it.
    this->finishedCallback.push_back(std::move(finished));
    Show(placement);
}

// Brings a preparation to its end, its own or one already running, and then shows whatever
// provider is current. A failed preparation does not stop it: ShowInternal turns a missing
// provider into a failed show that the callbacks hear of.
template <class T>
engine::Task<> AdUnitController<T>::ShowAsync(std::string placement) {
    if (!this->prepareTask || this->prepareTask->IsDone()) {
        try {
            // The selector is asked again for each such show, even when a provider is ready.
            // Keeping the task in prepareTask makes Prepare calls during this time do nothing.
            this->prepareTask = this->PrepareInternal(placement, true);
            const engine::Task<> preparation = *this->prepareTask;
            co_await preparation;
        } catch (const engine::TaskCancelled&) {
        } catch (const std::exception& error) {
            this->Error("Show", fmt::format("Exception while preparing {}.", error.what()));
        }
    } else {
        // Looks at the running preparation once a frame instead of awaiting it, so an exception
        // from it is left to its own task and does not break off the show.
        while (!this->prepareTask->IsDone()) {
            const engine::Task<> frame = NextFrame();
            co_await frame;
        }
    }
    ShowInternal(placement);
}

template <class T>
void AdUnitController<T>::ShowInternal(std::string placement) {
    if (!this->currentProvider) {
        this->Info("ShowInternal", fmt::format("Current provider is null (returned from selector {}), cannot show.",
                                               this->SelectorName()));
        HandleShowFailed("No provider available");
        return;
    }
    this->Info("ShowInternal", fmt::format("Calling Show() using provider '{}'.", this->currentProvider->TypeName()));
    try {
        // Inside the try, so a listener that throws also ends in a failed show, and the provider
        // is then not called.
        this->WillShow.Raise();
        this->currentProvider->Show(placement);
    } catch (const std::exception& error) {
        // Whoever waits for this show (a battle start, the ad lock) hears of it as a failed show.
        this->Error("ShowInternal", fmt::format("Exception while showing {}. Stack ", error.what()));
        HandleShowFailed(std::string("Exception while showing: ") + error.what());
    }
}

template <class T>
void AdUnitController<T>::OnReady() {
    // Waiting callbacks and the availability event come first, the Ready event last.
    this->SendPrepareCallback(true);
    this->Ready.Raise();
}

template <class T>
void AdUnitController<T>::StateChangedHandler(AdState newState) {
    this->stateChanged.Raise(newState);
    switch (newState) {
    case AdState::Preparing:
        // Preparing is a plain function that may be unset, unlike the events, so it is checked
        // before the call.
        if (!this->isCurrentlyShowing && Preparing)
            Preparing();
        break;
    case AdState::PrepareFailed:
        this->PrepareFailed.Raise();
        this->SendPrepareCallback(false);
        // Retries only when the unit prepares by itself, has providers and was not cancelled.
        // After Deinitialize none of these holds for a token that existed, so a late failure
        // schedules nothing.
        if (this->prepareOnFinished && !(this->cancelTokenSource && this->cancelTokenSource->IsCancelled()) &&
            !this->providers.empty())
            DelayedPrepareCall(this->currentPlacement);
        break;
    case AdState::Ready:
        // One success resets the backoff: after failures have raised the delay to 8000 ms, the
        // next automatic preparation waits 500 ms again.
        retryDelayInterval = RetryDelayMin;
        if (this->isCurrentlyShowing)
            readyQueued = true;
        else
            OnReady();
        break;
    case AdState::Showing:
        // Set by the provider's report, not by the call to Show. From here until HandleFinish or
        // HandleShowFailed, Prepare is refused and a Ready is queued.
        this->isCurrentlyShowing = true;
        this->Showing.Raise();
        break;
    case AdState::ShowFailed: HandleShowFailed("Show Failed"); break;
    case AdState::Clicked: this->Clicked.Raise(); break;
    case AdState::Finished:
        // The result is read here because HandleFinish drops the provider.
        HandleFinish(this->currentProvider ? this->currentProvider->CurrentResult() : nullptr);
        break;
    default: break;
    }
}

// The common end of finished and failed shows. The order matters: the provider names itself in the
// result before it is dropped, the selector learns the result before listeners do, and the unit
// counts as no longer showing before any of them run, so they may call Prepare.
template <class T>
void AdUnitController<T>::HandleFinish(std::shared_ptr<T> result) {
    this->isCurrentlyShowing = false;
    if (!result)
        result = this->GetDefaultResult();
    if (this->currentProvider)
        result->SetProviderType(this->currentProvider->TypeName());
    Log::Info(fmt::format("[Advertisements:{}] Finished state reached with result :{}", this->TypeName(),
                          result->ToString()));
    // Needs the provider, so it has to precede the clearing below.
    if (this->currentProvider)
        this->Unsubscribe(this->currentProvider);
    this->SetCurrentProvider(nullptr);
    if (this->currentSelector)
        this->currentSelector->OnFinished(result);
    this->Finished.Raise(result);
    this->SendResultCallback(result);
    this->stateChanged.Raise(AdState::Finished);
    // Not awaited: its work starts a frame later, after the listeners above have run.
    RunDelayedExecutions();
}

// Raises ShowFailed and then goes through HandleFinish, so a failed show also raises Finished and
// answers the callbacks, with a result marked unsuccessful.
template <class T>
void AdUnitController<T>::HandleShowFailed(std::string reason) {
    this->isCurrentlyShowing = false;
    this->ShowFailed.Raise();
    std::shared_ptr<T> result;
    if (this->currentProvider)
        result = this->currentProvider->CurrentResult();
    if (result) {
        result->SetWasSuccess(false);
        // The provider is not null here, since the result came from it. The reason is added after
        // any description the provider gave, so its own text is kept.
        result->SetErrorDescription(result->ErrorDescription() + reason +
                                    " Provider was: " + this->currentProvider->TypeName());
    } else {
        if (!this->currentProvider)
            Log::Info(fmt::format("[Advertisements:{}] Show failed with reason: {}", this->TypeName(), reason));
        // Without a provider, or with one that has no result, a default result carries the reason.
        result = this->GetFailedResult(reason);
    }
    HandleFinish(result);
}

// Spreads the work after a show over two frames: a Ready queued during the show is told in the
// first, and the next automatic preparation is scheduled in the second.
template <class T>
engine::Task<> AdUnitController<T>::RunDelayedExecutions() {
    try {
        const engine::Task<> first = NextFrame();
        co_await first;
        // The exchange clears the mark as it reads it, so one queued Ready is told once.
        if (std::exchange(readyQueued, false))
            OnReady();
        const engine::Task<> second = NextFrame();
        co_await second;
        if (this->prepareOnFinished && !(this->cancelTokenSource && this->cancelTokenSource->IsCancelled()))
            DelayedPrepareCall(this->currentPlacement);
    } catch (const engine::TaskCancelled&) {
        throw;
    } catch (const std::exception& error) {
        this->Error("RunDelayedExecutions", fmt::format("Exception while executing delayed events {}", error.what()));
    }
}

template <class T>
engine::Task<> AdUnitController<T>::DelayedPrepareCall(std::string placement) {
    try {
        // The interval is in milliseconds and Delay takes seconds: 500 becomes 0.5. The wait
        // applies after a show as well as after a failure.
        const engine::Task<> wait = engine::Delay(static_cast<float>(retryDelayInterval) / 1000.f);
        co_await wait;
        // Doubling stops when the next value would pass the bound. From 500 the delays run 1000,
        // 2000 and so on to 128000; doubling that gives 256000, above 240000, so it stays at
        // 128000.
        if (retryDelayInterval * 2 > RetryDelayBound) {
            this->Info("", fmt::format("Retrying prepare after {} ms.", retryDelayInterval));
        } else {
            this->Info("", fmt::format("Retrying prepare after {} ms, increasing time to {}", retryDelayInterval,
                                       retryDelayInterval * 2));
            // Raised before Prepare, so that a failure of that attempt already waits the longer
            // time; a success sets it back through Ready.
            retryDelayInterval *= 2;
        }
        // Prepare applies its own checks, so if an ad is showing or a preparation is running by
        // now, this attempt does nothing.
        Prepare(placement);
    } catch (const engine::TaskCancelled&) {
        throw;
    } catch (const std::exception& error) {
        this->Error("DelayedPrepareCall", fmt::format("Exception while executing delayed events {}", error.what()));
    }
}

// The template bodies are in this source file, so each kind of ad needs its two instantiations
// here, matching the extern declarations in the header. A kind left out fails at link time.
template class AdUnitControllerBase<IBannerAdResult>;
template class AdUnitControllerBase<IInterstitialAdResult>;
template class AdUnitControllerBase<IRewardedAdResult>;
template class AdUnitController<IBannerAdResult>;
template class AdUnitController<IInterstitialAdResult>;
template class AdUnitController<IRewardedAdResult>;
template class AdUnitControllerBase<IMoreGamesAdResult>;
template class AdUnitController<IMoreGamesAdResult>;

} // namespace Velmoran::Advertisements
