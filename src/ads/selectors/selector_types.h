#pragma once

#include "ads/selectors/selector.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
struct TypeInfo;
}

namespace Velmoran::Advertisements {

/// The selector classes by the names that an ad unit's configuration stores for them
/// ("Velmoran.Advertisements.Selectors.FirstReadySelector`1"). Each class is registered once per kind of ad, closed
/// over its result, under the stored name followed by the result's name in brackets:
/// "Velmoran.Advertisements.Selectors.FirstReadySelector`1[IInterstitialAdResult]".
class SelectorTypes {
public:
    static constexpr std::string_view FirstReady = "Velmoran.Advertisements.Selectors.FirstReadySelector`1";
    static constexpr std::string_view CrossPromoFirst = "Velmoran.Advertisements.Selectors.CrossPromoFirstSelector`1";
    static constexpr std::string_view CrossPromoLast = "Velmoran.Advertisements.Selectors.CrossPromoLastSelector`1";
    static constexpr std::string_view LevelPlayOnly = "Velmoran.Advertisements.LevelPlayOnlySelector`1";
    static constexpr std::string_view Jvsdk = "Velmoran.Advertisements.Selectors.JvsdkSelector`1";

    /// True when the stored name names a selector class, for any kind of ad.
    static bool Knows(std::string_view storedName);
    /// The registered name of that selector closed over the kind of ad `resultName` ("IRewardedAdResult").
    static std::string ClosedName(std::string_view storedName, std::string_view resultName);
    /// The registered selector type for that kind of ad; null when there is none.
    static const engine::TypeInfo* Find(std::string_view storedName, std::string_view resultName);

    /// A new selector of the named class for `T`; null when the name is no selector of that kind of ad.
    template <class T>
    static std::shared_ptr<ISelector<T>> Create(std::string_view storedName) {
        return std::static_pointer_cast<ISelector<T>>(CreateErased(storedName, T::ResultName, Contract<T>()));
    }

    /// Adds the selector classes of every kind of ad to the type registry.
    static void Register();

private:
    template <class T>
    static const engine::TypeInfo& Contract();
    static std::shared_ptr<void> CreateErased(std::string_view storedName, std::string_view resultName,
                                              const engine::TypeInfo& contract);
};

} // namespace Velmoran::Advertisements

namespace Velmoran::Advertisements {
template <>
const engine::TypeInfo& SelectorTypes::Contract<IInterstitialAdResult>();
template <>
const engine::TypeInfo& SelectorTypes::Contract<IRewardedAdResult>();
template <>
const engine::TypeInfo& SelectorTypes::Contract<IBannerAdResult>();
template <>
const engine::TypeInfo& SelectorTypes::Contract<IMoreGamesAdResult>();
} // namespace Velmoran::Advertisements
