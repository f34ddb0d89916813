#pragma once

#include "ads/selectors/selector.h"

#include <vector>

namespace Velmoran::Advertisements::Selectors {

// Bodies in the source, made for the interstitial, rewarded and banner results.

/// The first provider that is ready; otherwise all are prepared at once and the first to become ready wins, whatever
/// its place in the list. Holds no state. Also the fallback when a unit's configured selector cannot be made.
template <class T>
class FirstReadySelector : public ISelector<T> {
public:
    using typename ISelector<T>::Provider;

    engine::Task<Provider> SelectProvider(std::span<const Provider> providers, std::string placement, bool immediate,
                                          engine::Cancellation cancellation) override;
    void OnFinished(const std::shared_ptr<T>& /*result*/) override {}
    std::string TypeName() const override { return "FirstReadySelector"; }

    static void Describe(engine::TypeBuilder<FirstReadySelector>& type);

    /// The first-ready rule over a list of its own.
    static engine::Task<Provider> FirstReadyOver(std::vector<Provider> providers, std::string placement,
                                                 engine::Cancellation cancellation);
};

/// Tries the first cross-promotion provider first, then the first-ready rule over the whole list.
template <class T>
class CrossPromoFirstSelector : public FirstReadySelector<T> {
public:
    using typename ISelector<T>::Provider;

    engine::Task<Provider> SelectProvider(std::span<const Provider> providers, std::string placement, bool immediate,
                                          engine::Cancellation cancellation) override;
    std::string TypeName() const override { return "CrossPromoFirstSelector"; }

    static void Describe(engine::TypeBuilder<CrossPromoFirstSelector>& type);
};

/// Tries the first mediation provider first, then the first-ready rule over the whole list.
template <class T>
class CrossPromoLastSelector : public FirstReadySelector<T> {
public:
    using typename ISelector<T>::Provider;

    engine::Task<Provider> SelectProvider(std::span<const Provider> providers, std::string placement, bool immediate,
                                          engine::Cancellation cancellation) override;
    std::string TypeName() const override { return "CrossPromoLastSelector"; }

    static void Describe(engine::TypeBuilder<CrossPromoLastSelector>& type);
};

} // namespace Velmoran::Advertisements::Selectors

namespace Velmoran::Advertisements {

/// Always the first mediation provider, ready or not, without preparing it.
template <class T>
class LevelPlayOnlySelector : public ISelector<T> {
public:
    using typename ISelector<T>::Provider;

    engine::Task<Provider> SelectProvider(std::span<const Provider> providers, std::string placement, bool immediate,
                                          engine::Cancellation cancellation) override;
    void OnFinished(const std::shared_ptr<T>& /*result*/) override {}
    std::string TypeName() const override { return "LevelPlayOnlySelector"; }

    static void Describe(engine::TypeBuilder<LevelPlayOnlySelector>& type);
};

} // namespace Velmoran::Advertisements
