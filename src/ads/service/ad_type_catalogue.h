#pragma once

#include "ads/core/ad_unit_contracts.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Velmoran::Advertisements {

/// The kinds of ad, the controller of each, their providers and the selectors that the configuration names: the one
/// list in which advertising finds its classes, filled by `RegisterAdsTypes` in a fixed order that decides the order
/// of the units, of their providers and of the event handlers.
class AdTypeCatalogue {
public:
    /// One kind of ad: its result interface and unit names.
    struct Kind {
        std::string resultName; ///< "IBannerAdResult"
        std::string unitName;   ///< "Banner"
    };
    struct ControllerEntry {
        std::string resultName;
        std::string typeName; ///< "BannerController"
        std::function<std::shared_ptr<IAdUnitControllerBase>()> create;
    };
    struct ProviderEntry {
        std::string resultName;
        std::string typeName; ///< the simple class name
        bool dummy = false;   ///< meant for test builds only
        /// Makes the provider; the controller checks that it is a provider of its kind.
        std::function<std::shared_ptr<IAdState>()> create;
    };

    /// A controller class of the kind `T`. A second class for the same kind is allowed and reported at start-up.
    template <class T, class Controller>
    static void AddController(std::string typeName);
    /// A provider class of the kind `T`, listed to its unit in the order of these calls.
    template <class T, class Provider>
    static void AddProvider(std::string typeName);
    /// A selector class template by its stored name, such as "Velmoran.Advertisements.Selectors.FirstReadySelector`1".
    template <template <class> class Selector>
    static void AddSelector(std::string storedName);

    /// The kinds that have a controller class, in registration order.
    static std::vector<Kind> KindsWithControllers();
    static std::vector<ControllerEntry> ControllersOf(std::string_view resultName);
    static std::vector<ProviderEntry> ProvidersOf(std::string_view resultName);
    static bool HasDummyProviders();
    static bool HasSelector(std::string_view storedName);
    /// A new selector of that stored name for the kind, or null when the name is unknown.
    template <class T>
    static std::shared_ptr<ISelector<T>> CreateSelector(std::string_view storedName) {
        return std::dynamic_pointer_cast<ISelector<T>>(CreateSelector(storedName, T::ResultName));
    }
    static std::shared_ptr<ISelectorMarker> CreateSelector(std::string_view storedName, std::string_view resultName);
    /// The unit name of a result interface, else its own name.
    static std::string UnitNameOf(std::string_view resultName);

    /// Forgets every entry; registration fills it again.
    static void Clear();

private:
    using SelectorFactory = std::function<std::shared_ptr<ISelectorMarker>(std::string_view resultName)>;
    static void AddKind(Kind kind);
    static void Add(ControllerEntry entry);
    static void Add(ProviderEntry entry);
    static void AddSelectorFactory(std::string storedName, SelectorFactory factory);
    template <template <class> class Selector, class T, class... More>
    static std::shared_ptr<ISelectorMarker> MakeSelector(std::string_view resultName);
};

template <class T, class Controller>
void AdTypeCatalogue::AddController(std::string typeName) {
    AddKind({std::string(T::ResultName), std::string(T::AdUnitName)});
    Add(ControllerEntry{std::string(T::ResultName), std::move(typeName), [] {
                            return std::static_pointer_cast<IAdUnitControllerBase>(std::make_shared<Controller>());
                        }});
}

template <class T, class Provider>
void AdTypeCatalogue::AddProvider(std::string typeName) {
    Add(ProviderEntry{std::string(T::ResultName), std::move(typeName), std::is_base_of_v<IDummyProvider, Provider>,
                      [] { return std::static_pointer_cast<IAdState>(std::make_shared<Provider>()); }});
}

template <template <class> class Selector, class T, class... More>
std::shared_ptr<ISelectorMarker> AdTypeCatalogue::MakeSelector(std::string_view resultName) {
    if (resultName == T::ResultName)
        return std::make_shared<Selector<T>>();
    if constexpr (sizeof...(More) > 0)
        return MakeSelector<Selector, More...>(resultName);
    else
        return nullptr;
}

template <template <class> class Selector>
void AdTypeCatalogue::AddSelector(std::string storedName) {
    AddSelectorFactory(std::move(storedName), [](std::string_view resultName) {
        return MakeSelector<Selector, IBannerAdResult, IInterstitialAdResult, IRewardedAdResult>(resultName);
    });
}

} // namespace Velmoran::Advertisements
