#pragma once

#include "ads/core/ad_unit_contracts.h"
#include "engine/core/task.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>

namespace Velmoran::Advertisements {

/// The three ad units that game code uses, each by its own contract. Each call asks the service anew; null when
/// there is no service, no unit of that kind, or a unit of another contract.
class AdvertisementsServiceExtensions {
public:
    static std::shared_ptr<IInterstitialController> GetInterstitialController(IAdvertisementsService* service);
    static std::shared_ptr<IRewardedController> GetRewardedController(IAdvertisementsService* service);
    static std::shared_ptr<IBannerController> GetBannerController(IAdvertisementsService* service);

    /// The running service of the facade, or null.
    static std::shared_ptr<IAdvertisementsService> Service();
};

/// Preparing one provider as one task. A provider only starts loading when asked and tells how it went through a
/// later state change; `PrepareAsync` gives the provider once it is ready, or null when it failed, ran out of the
/// configured time (`timeoutPrepareAfterMs`) or was called off. A non-null result is always a ready provider.
class AdvertisementsExtensions {
public:
    template <class T>
    static engine::Task<std::shared_ptr<IAdUnitProvider<T>>> PrepareAsync(std::shared_ptr<IAdUnitProvider<T>> provider,
                                                                          const std::string& placement,
                                                                          engine::Cancellation cancellation = {});

    /// ms; read anew from the configuration by every preparation that has to wait.
    static std::int32_t TimeoutDelay() { return timeoutDelay; }

private:
    static void RefreshTimeout();
    /// "(time=12.34s)": real seconds since the start.
    static std::string TimeLabel();
    static void Info(const std::string& line);
    static void Error(const std::string& line);
    static void Forget(const engine::Task<>& task);

    static inline std::int32_t timeoutDelay = 10000;
};

template <class T>
engine::Task<std::shared_ptr<IAdUnitProvider<T>>>
AdvertisementsExtensions::PrepareAsync(std::shared_ptr<IAdUnitProvider<T>> provider, const std::string& placement,
                                       engine::Cancellation cancellation) {
    using Provider = std::shared_ptr<IAdUnitProvider<T>>;
    const engine::TaskSource<Provider> result;
    if (!provider || provider->IsReady()) {
        result.Succeed(provider);
        return result.GetTask();
    }
    RefreshTimeout();
    const std::string name = provider->TypeName();
    const std::string kind(T::ResultName);
    Info(fmt::format("[Advertisements:PrepareAsync] Calling Prepare on {} {}", name, TimeLabel()));

    // The first outcome of the provider; later ones, and one that comes after the wait, change nothing.
    const engine::TaskSource<Provider> slot;
    auto owner = std::make_shared<engine::Tracked>();
    IAdUnitProvider<T>* watched = provider.get();
    std::weak_ptr<IAdUnitProvider<T>> weak = provider;
    watched->StateChanged().Add(owner.get(), [owner, watched, weak, slot, cancellation, name, kind](AdState state) {
        if (state == AdState::Preparing)
            return;
        // Removing the handler ends these captures: keep what is needed first.
        const auto keep = owner;
        const auto fill = slot;
        const auto self = weak.lock();
        watched->StateChanged().RemoveAll(keep.get());
        try {
            if (cancellation.IsCancelled()) {
                Info(fmt::format("[Advertisements:OnProviderStateChanged] Cancellation requested {}, provider: {}",
                                 kind, name));
                fill.Succeed(nullptr);
            } else if (state == AdState::Ready || watched->IsReady()) {
                Info(fmt::format("[Advertisements:PrepareAsync] Prepare SUCCESS for {}, provider: {} is ready {}", kind,
                                 name, TimeLabel()));
                fill.Succeed(self);
            } else if (state == AdState::PrepareFailed) {
                Info(fmt::format("[Advertisements:PrepareAsync] Prepare FAILED for {}, state:{} {}.", name,
                                 AdStateName(state), TimeLabel()));
                fill.Succeed(nullptr);
            } else {
                Info(fmt::format("[Advertisements:PrepareAsync] Prepare FAILED - didn't result with provider {}  being "
                                 "ready, state:{}, returning null {}.",
                                 name, AdStateName(state), TimeLabel()));
                fill.Succeed(nullptr);
            }
        } catch (const std::exception& error) {
            Error(
                std::string("[AdvertisementsExtensions:OnProviderStateChanged] Exception in OnProviderStateChanged: ") +
                error.what() + ". StackTrace: ");
            fill.Succeed(nullptr);
        }
    });
    try {
        provider->Prepare(placement);
    } catch (const std::exception& error) {
        Error(std::string("[Advertisements:PrepareAsync] Exception in PrepareAsync: ") + error.what() +
              ". StackTrace: ");
        watched->StateChanged().RemoveAll(owner.get());
        result.Succeed(nullptr);
        return result.GetTask();
    }

    const std::int32_t delay = timeoutDelay;
    // The wait holds the provider weakly: the provider holds the wait's slot through its handler, and a provider that
    // never answers must not keep itself alive through its own wait.
    const auto finish = [result, slot, weak, cancellation, name, kind, delay](bool timedOut) {
        const auto provider = weak.lock();
        if (cancellation.IsCancelled()) {
            Info(fmt::format("[Advertisements:PrepareAsync] Cancellation requested  {}, provider: {} {}", kind, name,
                             TimeLabel()));
            result.Succeed(nullptr);
        } else if (!timedOut) {
            result.Succeed(slot.GetTask().Result());
        } else if (provider && provider->IsReady()) {
            result.Succeed(provider);
        } else {
            Info(fmt::format("[Advertisements:PrepareAsync] Prepare TIMEOUT after {} for {}, provider: {} {}", delay,
                             kind, name, TimeLabel()));
            result.Succeed(nullptr);
        }
    };
    if (slot.GetTask().IsDone() || delay <= 0) {
        finish(!slot.GetTask().IsDone());
        return result.GetTask();
    }
    const engine::Task<> timer = engine::Delay(static_cast<float>(delay) / 1000.f, cancellation);
    const engine::Task<int> first = engine::WhenAny(slot.GetTask(), timer);
    first.Then([first, timer, finish] {
        Forget(timer);
        finish(first.Result() == 1);
    });
    return result.GetTask();
}

} // namespace Velmoran::Advertisements
