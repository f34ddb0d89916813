#pragma once

#include "ads/core/ad_unit_contracts.h"
#include "ads/selectors/selector.h"
#include "engine/core/task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::Advertisements {

class AdvertisementsConfigNode;

/// The core of one ad unit of the kind `T`: its providers, the selector that picks one, the current provider (whose
/// state is the unit's), and preparation with cancellation. Showing, the unit's events and retries are
/// `AdUnitController`'s.
template <class T>
class AdUnitControllerBase : public virtual IAdUnitController<T>, public engine::Tracked {
public:
    using Provider = std::shared_ptr<IAdUnitProvider<T>>;

    ~AdUnitControllerBase() override;

    /// Makes and starts the providers and takes the selector; with auto-prepare the first preparation follows one
    /// frame later, for the placement "initialPlacement".
    void Initialize() override;
    /// Stops the providers and any preparation; no retry starts afterwards.
    void Deinitialize() override;

    std::span<const Provider> Providers() const override { return providers; }
    Provider CurrentProvider() const override { return currentProvider; }
    /// The current provider's state; `Default` without one.
    AdState State() const override;
    engine::Event<AdState>& StateChanged() override { return stateChanged; }
    engine::Event<bool>& AvailabilityChanged() override { return availabilityChanged; }
    bool IsShowing() const override { return isCurrentlyShowing; }
    /// Whether the unit prepares by itself (the unit's `autoPrepare`).
    bool AutoPrepare() const { return prepareOnFinished; }
    std::shared_ptr<ISelector<T>> Selector() const { return currentSelector; }

    /// The simple class name, for log lines ("InterstitialController").
    virtual std::string TypeName() const = 0;

protected:
    virtual std::shared_ptr<T> GetDefaultResult() = 0;
    /// Hears every state the unit reports, its own and its current provider's.
    virtual void StateChangedHandler(AdState newState) = 0;
    virtual void HandleFinish(std::shared_ptr<T> result) = 0;
    virtual void HandleShowFailed(std::string reason) = 0;

    /// Selects and prepares a provider. With `immediate`, as a show asks, a provider that gets ready is not
    /// reported as `Ready`.
    engine::Task<> PrepareInternal(std::string placement, bool immediate);
    /// Starts a preparation, after a frame when `delay`.
    void DelayedPrepare(std::string placement, bool delay);
    void SendPrepareCallback(bool result);
    void SendResultCallback(std::shared_ptr<T> result);
    std::shared_ptr<T> GetFailedResult(std::string reason);
    void SetCurrentProvider(Provider provider);
    void Subscribe(const Provider& provider);
    void Unsubscribe(const Provider& provider);
    std::string SelectorName() const;
    /// "[Advertisements:InterstitialController:Prepare] …"
    void Info(std::string_view operation, std::string_view line) const;
    void Error(std::string_view operation, std::string_view line) const;

    static inline std::shared_ptr<AdvertisementsConfigNode> configNode;

    std::vector<Provider> providers;
    bool prepareOnFinished = false;
    std::string currentPlacement;
    std::vector<std::function<void(std::shared_ptr<T>)>> finishedCallback;
    std::vector<std::function<void(bool)>> prepareResultCallback;
    std::optional<engine::Task<>> prepareTask;
    std::optional<engine::Task<>> showTask;
    std::optional<engine::Cancellation> cancelTokenSource;
    engine::Event<bool> availabilityChanged;
    bool isCurrentlyShowing = false;
    Provider currentProvider;
    engine::Event<AdState> stateChanged;
    std::shared_ptr<ISelector<T>> currentSelector;

private:
    engine::Task<> DelayedPrepareTask(std::string placement, bool delay);
    std::vector<Provider> GetProviders();
    /// Owns the handlers this unit puts on its providers, so that they can be taken off by owner.
    std::unique_ptr<engine::Tracked> subscription = std::make_unique<engine::Tracked>();
};

/// The ad unit that callers use: prepare and show requests with their callbacks, the rules for requests that come
/// while it is busy, the unit's events, the end of a show, and preparing again after each show and each failed
/// preparation, with a delay that doubles from 500 ms up to 128 s.
template <class T>
class AdUnitController : public AdUnitControllerBase<T> {
public:
    using typename AdUnitControllerBase<T>::Provider;
    using IAdUnitController<T>::Prepare;
    using IAdUnitController<T>::Show;

    static constexpr std::int32_t RetryDelayMin = 500;      ///< ms, the delay a success returns to
    static constexpr std::int32_t RetryDelayBound = 240000; ///< ms, the doubling stops short of it

    /// Starts a preparation unless one runs or an ad of the unit is on screen.
    void Prepare(const std::string& placement) override;
    void Prepare(std::function<void(bool)> prepared, const std::string& placement) override;
    /// Starts a show; a show asked for while another is being selected joins it.
    void Show(const std::string& placement) override;
    void Show(std::function<void(std::shared_ptr<T>)> finished, const std::string& placement) override;
    bool IsReady() const override;

    /// Raised when a preparation starts while nothing shows.
    std::function<void()> Preparing;
    /// ms before the next retry.
    std::int32_t RetryDelay() const { return retryDelayInterval; }

protected:
    engine::Task<> ShowAsync(std::string placement);
    virtual void ShowInternal(std::string placement);
    void StateChangedHandler(AdState newState) override;
    void HandleFinish(std::shared_ptr<T> result) override;
    void HandleShowFailed(std::string reason) override;
    void InvokeFinished(const std::shared_ptr<T>& result) { this->Finished.Raise(result); }
    void OnReady();

private:
    engine::Task<> PrepareTask(std::string placement);
    engine::Task<> ShowTask(std::string placement);
    engine::Task<> RunDelayedExecutions();
    engine::Task<> DelayedPrepareCall(std::string placement);

    std::int32_t retryDelayInterval = RetryDelayMin;
    /// A `Ready` that came while an ad of the unit was on screen, told once the show is over.
    bool readyQueued = false;
};

/// Waits for one frame of the main thread.
engine::Task<> NextFrame(engine::Cancellation cancellation = {});

extern template class AdUnitControllerBase<IBannerAdResult>;
extern template class AdUnitControllerBase<IInterstitialAdResult>;
extern template class AdUnitControllerBase<IRewardedAdResult>;
extern template class AdUnitController<IBannerAdResult>;
extern template class AdUnitController<IInterstitialAdResult>;
extern template class AdUnitController<IRewardedAdResult>;
extern template class AdUnitControllerBase<IMoreGamesAdResult>;
extern template class AdUnitController<IMoreGamesAdResult>;

} // namespace Velmoran::Advertisements
