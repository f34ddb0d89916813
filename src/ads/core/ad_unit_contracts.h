#pragma once

#include "ads/core/ad_results.h"
#include "engine/core/event.h"
#include "framework/core/service_interfaces.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Velmoran::Advertisements {

class AdvertisementsConfigNode;

inline constexpr std::string_view DefaultPlacement = "default";

/// Anything that reports an `AdState`, and tells `StateChanged` of each state it sets.
class IAdState {
public:
    virtual ~IAdState() = default;
    virtual AdState State() const = 0;
    virtual engine::Event<AdState>& StateChanged() = 0;
};

/// One source of ads of the kind `T`. It loads and shows; how far it got is told only through its state and the
/// fields of `CurrentResult`.
template <class T>
class IAdUnitProvider : public virtual IAdState {
public:
    /// The result of the current or the last show.
    virtual std::shared_ptr<T> CurrentResult() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    /// Starts loading; the outcome arrives as a state change.
    virtual void Prepare(const std::string& placement) = 0;
    /// Shows the loaded ad: `WillShow`, `Showing`, `Clicked`, `ShowFailed`, `Hidden`, `Finished` follow.
    virtual void Show(const std::string& placement) = 0;
    virtual bool IsReady() const = 0;
    /// What the loaded ad is expected to earn.
    virtual double ExpectedRevenue() const = 0;
    /// The simple name of the provider's class, for results and log lines.
    virtual std::string TypeName() const = 0;
};

/// Optional provider abilities, found by a cast.
class IPlacementCap {
public:
    virtual ~IPlacementCap() = default;
    /// True when the placement may show no more ads for now.
    virtual bool IsCapped(const std::string& placement) const = 0;
};
class IHideableAdProvider {
public:
    virtual ~IHideableAdProvider() = default;
    virtual void Hide() = 0;
};
class IDestroyableAdProvider {
public:
    virtual ~IDestroyableAdProvider() = default;
    virtual void Destroy() = 0;
};
class ICrossPromoProvider {
public:
    virtual ~ICrossPromoProvider() = default;
    virtual void AddTrackingParameter(const std::string& key, const std::string& value) = 0;
};
/// Marks a provider meant only for test builds.
class IDummyProvider {
public:
    virtual ~IDummyProvider() = default;
};

/// What every ad unit offers, whatever its kind. Without a placement, "default" is used.
class IAdUnitControllerBase : public virtual IAdState {
public:
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual void Prepare(const std::string& placement) = 0;
    virtual void Show(const std::string& placement) = 0;
    void Prepare() { Prepare(std::string(DefaultPlacement)); }
    void Show() { Show(std::string(DefaultPlacement)); }
};

/// The unit events of an ad kind; `Finished` carries its result.
template <class T>
class IAdStateChangeEvents {
public:
    virtual ~IAdStateChangeEvents() = default;
    engine::Event<> Ready;
    engine::Event<> PrepareFailed;
    engine::Event<> WillShow;
    engine::Event<> Showing;
    engine::Event<> ShowFailed;
    engine::Event<> Clicked;
    engine::Event<std::shared_ptr<T>> Finished;
};

/// The ad unit that game code asks to prepare and show ads of the kind `T`.
template <class T>
class IAdUnitController : public virtual IAdUnitControllerBase, public IAdStateChangeEvents<T> {
public:
    using IAdUnitControllerBase::Prepare;
    using IAdUnitControllerBase::Show;

    /// The provider of the last selection, or null.
    virtual std::shared_ptr<IAdUnitProvider<T>> CurrentProvider() const = 0;
    /// `prepared` hears true once ready, false when preparing failed.
    virtual void Prepare(std::function<void(bool)> prepared, const std::string& placement) = 0;
    /// `finished` hears the result once the ad is over.
    virtual void Show(std::function<void(std::shared_ptr<T>)> finished, const std::string& placement) = 0;
    void Prepare(std::function<void(bool)> prepared) { Prepare(std::move(prepared), std::string(DefaultPlacement)); }
    void Show(std::function<void(std::shared_ptr<T>)> finished) {
        Show(std::move(finished), std::string(DefaultPlacement));
    }
    virtual bool IsReady() const = 0;
    virtual bool IsShowing() const = 0;
    virtual engine::Event<bool>& AvailabilityChanged() = 0;
    virtual std::span<const std::shared_ptr<IAdUnitProvider<T>>> Providers() const = 0;
};

class IInterstitialController : public virtual IAdUnitController<IInterstitialAdResult> {};
class IRewardedController : public virtual IAdUnitController<IRewardedAdResult> {};
class IBannerController : public virtual IAdUnitController<IBannerAdResult> {
public:
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
};

/// Marks the event types that the advertisements service dispatches.
class IAdEvent {
public:
    virtual ~IAdEvent() = default;
};
template <class TEvent>
class IAdEventHandler {
public:
    virtual ~IAdEventHandler() = default;
    virtual void OnAdEvent(const TEvent& adEvent) = 0;
};

namespace Events {
/// A fullscreen ad starts showing.
class FullscreenAdShownEvent : public IAdEvent {};
/// The fullscreen ad is over.
class FullscreenAdHiddenEvent : public IAdEvent {};
} // namespace Events

/// The advertisements service: one ad unit per kind of ad, found by the kind's result name ("IRewardedAdResult").
class IAdvertisementsService : public virtual ICoreService {
public:
    /// Null when the service keeps no unit of that kind.
    virtual std::shared_ptr<IAdUnitControllerBase> GetAdUnitController(std::string_view resultName) = 0;
    /// The unit of the kind of result T by its own contract; null without one.
    template <class T>
    std::shared_ptr<IAdUnitController<T>> GetAdUnitController() {
        return std::dynamic_pointer_cast<IAdUnitController<T>>(GetAdUnitController(T::ResultName));
    }
    /// The same as `GetAdUnitController<T>`.
    template <class T>
    std::shared_ptr<IAdUnitController<T>> GetController() {
        return GetAdUnitController<T>();
    }

    std::function<void(std::shared_ptr<IAdImpressionInfo>)> AdImpression;
    std::function<void(bool)> FullscreenAdShown;
};

/// The base of every provider: holds its state and tells `StateChanged` of each one set.
class StateEventBase : public virtual IAdState, public engine::Tracked {
public:
    AdState State() const override { return state; }
    engine::Event<AdState>& StateChanged() override { return stateChanged; }

protected:
    /// Stores the state and tells the subscribers, also of a repeat. A `std::logic_error` of a subscriber is
    /// logged and swallowed; anything else reaches the caller, with the state already stored.
    void SetState(AdState newState);
    /// Stores the state without telling anyone.
    void SetStateWithoutNotify(AdState newState);
    /// Stores and tells, nothing logged or caught.
    void SetStateRaw(AdState newState);
    /// The simple class name used in log lines.
    virtual std::string LogName() const = 0;

private:
    engine::Event<AdState> stateChanged;
    AdState state = AdState::PreInitialization;
    static inline std::shared_ptr<AdvertisementsConfigNode> configNode;

    friend class StateEventBaseAccess;
};

void Describe(engine::TypeBuilder<IAdvertisementsService>& type);

} // namespace Velmoran::Advertisements
