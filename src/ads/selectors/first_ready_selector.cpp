/*
 * Chooses one ad provider from a list for a placement. The shared rule takes the first provider
 * that is ready in list order; failing that, it prepares them all and takes the earliest success,
 * or null when none succeeds. Two variants first try a single provider of a preferred kind,
 * cross-promotion or not, and fall back to the shared rule. A separate selector returns the first
 * provider that is not cross-promotion, without looking at readiness.
 */
#include "ads/selectors/first_ready_selector.h"

#include "ads/core/advertisements_extensions.h"
#include "ads/selectors/selector_types.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"

#include <algorithm>

namespace Velmoran::Advertisements {

namespace {

/// The index of the first of the tasks to be done.
template <class Result>
engine::Task<int> FirstDone(const std::vector<engine::Task<Result>>& tasks) {
    // The continuations hold copies of the source, so it outlives this function. Tasks that finish
    // later call `Succeed` on it again, and only the first index is meant to count. With an empty
    // list nothing would ever complete the returned task, so callers must pass at least one.
    const engine::TaskSource<int> first;
    for (std::size_t i = 0; i < tasks.size(); ++i)
        tasks[i].Then([first, i] { first.Succeed(static_cast<int>(i)); });
    return first.GetTask();
}

// Null entries are skipped, and null comes back when the list has no provider of the wanted kind.
template <class T>
std::shared_ptr<IAdUnitProvider<T>> FirstOfKind(const std::vector<std::shared_ptr<IAdUnitProvider<T>>>& providers,
                                                bool crossPromo) {
    const auto found = std::find_if(providers.begin(), providers.end(), [&](const auto& provider) {
        return provider && IsCrossPromo<T>(provider) == crossPromo;
    });
    return found == providers.end() ? nullptr : *found;
}

/// The one-sided rule of the cross-promotion selectors: the first provider of one kind, then the first-ready rule.
template <class T>
engine::Task<std::shared_ptr<IAdUnitProvider<T>>> PreferKind(std::vector<std::shared_ptr<IAdUnitProvider<T>>> providers,
                                                             std::string placement, engine::Cancellation cancellation,
                                                             bool crossPromo, std::string selectorName) {
    // The list is taken by value, so it stays alive in the coroutine while the awaits below are
    // suspended.
    const std::shared_ptr<IAdUnitProvider<T>> preferred = FirstOfKind<T>(providers, crossPromo);
    if (preferred) {
        const engine::Task<std::shared_ptr<IAdUnitProvider<T>>> prepared =
            AdvertisementsExtensions::PrepareAsync<T>(preferred, placement, cancellation);
        const std::shared_ptr<IAdUnitProvider<T>> ready = co_await prepared;
        // A null result means that the preparation did not succeed; only then does the log line
        // below appear. A list without the preferred kind goes straight to the fallback, unlogged.
        if (ready)
            co_return preferred;
        Log::Info("[Advertisements:" + selectorName +
                  "] CrossPromo provider was not ready, falling back to default provider.");
    }
    // The whole list goes in, the preferred provider included, so that one can still win if it has
    // become ready meanwhile.
    const engine::Task<std::shared_ptr<IAdUnitProvider<T>>> fallback =
        Selectors::FirstReadySelector<T>::FirstReadyOver(std::move(providers), placement, cancellation);
    const std::shared_ptr<IAdUnitProvider<T>> chosen = co_await fallback;
    co_return chosen;
}

} // namespace

template <class T>
void ISelector<T>::Describe(engine::TypeBuilder<ISelector>& type) {
    // One template serves several result types, so the name is closed with `T::ResultName`.
    type.Name(SelectorTypes::ClosedName("Velmoran.Advertisements.ISelector`1", T::ResultName));
    type.template Base<ISelectorMarker>();
}

namespace Selectors {

template <class T>
engine::Task<typename FirstReadySelector<T>::Provider>
FirstReadySelector<T>::FirstReadyOver(std::vector<Provider> providers, std::string placement,
                                      engine::Cancellation cancellation) {
    // List order is the preference here, and no preparation is started when a provider is ready.
    // With A not ready and B and C both ready, B is returned.
    for (const Provider& provider : providers)
        if (provider && provider->IsReady())
            co_return provider;
    // Preparation is requested from every non-null provider before any is awaited. From here on
    // the order of finishing decides, not the order of the list.
    std::vector<engine::Task<Provider>> pending;
    for (const Provider& provider : providers)
        if (provider)
            pending.push_back(AdvertisementsExtensions::PrepareAsync<T>(provider, placement, cancellation));
    // The first to succeed wins; the others run on to their end, unheard.
    while (!pending.empty()) {
        // Asked anew each round because indices shift after an erase. If B of A, B, C finishes
        // with null, index 1 is removed and A, C remain; C now answers to index 1, which an
        // earlier wait would have reported as 2.
        const engine::Task<int> first = FirstDone(pending);
        const int index = co_await first;
        // Copied out first, since the erase destroys the element in the vector.
        const engine::Task<Provider> done = pending[static_cast<std::size_t>(index)];
        pending.erase(pending.begin() + index);
        const Provider ready = done.Result();
        if (ready)
            co_return ready;
    }
    // Reached when every preparation came back null, and also when the list was empty or held only
    // null entries.
    co_return nullptr;
}

template <class T>
engine::Task<typename FirstReadySelector<T>::Provider>
FirstReadySelector<T>::SelectProvider(std::span<const Provider> providers, std::string placement, bool /*immediate*/,
                                      engine::Cancellation cancellation) {
    // The span is copied into a vector because the coroutine can outlive the caller's storage.
    return FirstReadyOver({providers.begin(), providers.end()}, std::move(placement), std::move(cancellation));
}

template <class T>
void FirstReadySelector<T>::Describe(engine::TypeBuilder<FirstReadySelector>& type) {
    type.Name(SelectorTypes::ClosedName(SelectorTypes::FirstReady, T::ResultName));
    type.template Base<ISelector<T>>();
}

template <class T>
engine::Task<typename CrossPromoFirstSelector<T>::Provider>
CrossPromoFirstSelector<T>::SelectProvider(std::span<const Provider> providers, std::string placement,
                                           bool /*immediate*/, engine::Cancellation cancellation) {
    // `true` prefers cross-promotion: with an ordinary provider L already ready and a
    // cross-promotion provider X in the list, X is still prepared first and chosen if that
    // succeeds.
    return PreferKind<T>({providers.begin(), providers.end()}, std::move(placement), std::move(cancellation), true,
                         "CrossPromoFirstSelector");
}

template <class T>
void CrossPromoFirstSelector<T>::Describe(engine::TypeBuilder<CrossPromoFirstSelector>& type) {
    type.Name(SelectorTypes::ClosedName(SelectorTypes::CrossPromoFirst, T::ResultName));
    type.template Base<FirstReadySelector<T>>();
}

template <class T>
engine::Task<typename CrossPromoLastSelector<T>::Provider>
CrossPromoLastSelector<T>::SelectProvider(std::span<const Provider> providers, std::string placement,
                                          bool /*immediate*/, engine::Cancellation cancellation) {
    // `false` turns the preference round: the first ordinary provider is prepared before a
    // cross-promotion one is considered, even if the latter is ready. Cross-promotion can win only
    // in the fallback.
    return PreferKind<T>({providers.begin(), providers.end()}, std::move(placement), std::move(cancellation), false,
                         "CrossPromoLastSelector");
}

template <class T>
void CrossPromoLastSelector<T>::Describe(engine::TypeBuilder<CrossPromoLastSelector>& type) {
    type.Name(SelectorTypes::ClosedName(SelectorTypes::CrossPromoLast, T::ResultName));
    type.template Base<FirstReadySelector<T>>();
}

} // namespace Selectors

template <class T>
engine::Task<typename LevelPlayOnlySelector<T>::Provider>
LevelPlayOnlySelector<T>::SelectProvider(std::span<const Provider> providers, std::string /*placement*/,
                                         bool /*immediate*/, engine::Cancellation /*cancellation*/) {
    // No coroutine here: the source is completed before the return, and the span is read only
    // during the call, so it needs no copy.
    const engine::TaskSource<Provider> result;
    // Only an empty list is logged as an error; a list of nothing but cross-promotion gives null
    // silently.
    if (providers.empty()) {
        engine::LogError("No providers found, returning null.");
        result.Succeed(nullptr);
        return result.GetTask();
    }
    // Readiness is not checked, so the caller may receive a provider that still has to be
    // prepared.
    const auto found = std::find_if(providers.begin(), providers.end(),
                                    [](const Provider& provider) { return provider && !IsCrossPromo<T>(provider); });
    result.Succeed(found == providers.end() ? nullptr : *found);
    return result.GetTask();
}

template <class T>
void LevelPlayOnlySelector<T>::Describe(engine::TypeBuilder<LevelPlayOnlySelector>& type) {
    type.Name(SelectorTypes::ClosedName(SelectorTypes::LevelPlayOnly, T::ResultName));
    type.template Base<ISelector<T>>();
}

// The member definitions live in this source file, so other files can link only against the
// instantiations made here. A new result type needs its own line below and must provide
// `ResultName`.
#define HOLDVANE_SELECTORS(Result)                                                                                     \
    template class ISelector<Result>;                                                                                  \
    template class Selectors::FirstReadySelector<Result>;                                                              \
    template class Selectors::CrossPromoFirstSelector<Result>;                                                         \
    template class Selectors::CrossPromoLastSelector<Result>;                                                          \
    template class LevelPlayOnlySelector<Result>;
HOLDVANE_SELECTORS(IInterstitialAdResult)
HOLDVANE_SELECTORS(IRewardedAdResult)
HOLDVANE_SELECTORS(IBannerAdResult)
HOLDVANE_SELECTORS(IMoreGamesAdResult)
#undef HOLDVANE_SELECTORS

} // namespace Velmoran::Advertisements
