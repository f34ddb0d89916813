#pragma once

#include "engine/core/event.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// The windows that offer a car for coins: one when the balance pays its missing chunks, one that points to the coin
/// store when it does not, each in a general and an end-screen form.
class CurrencyMenus {
public:
    static constexpr std::string_view CommonEnough = "CommonCurrencyEnoughMenu";
    static constexpr std::string_view CommonNotEnough = "CommonCurrencyNotEnoughMenu";
    static constexpr std::string_view EndScreenEnough = "EndScreenCurrencyEnoughMenu";
    static constexpr std::string_view EndScreenNotEnough = "EndScreenCurrencyNotEnoughMenu";
    static constexpr std::array<std::string_view, 4> Windows{CommonEnough, CommonNotEnough, EndScreenEnough,
                                                             EndScreenNotEnough};

    /// The car the menus propose.
    static inline std::string vehicleType;
    /// The proposed car was bought with coins.
    static inline engine::Event<> SpecificGarageVehicleBought;
    /// A menu closed without a purchase.
    static inline engine::Event<> NothingBought;

    static void CloseAll();
    /// For a car of the garage: remembers it and shows the offer, or the window for too few coins. Nothing for an
    /// empty or unknown car.
    static void OpenCommon(const std::string& vehicle);
    /// The coin price of what the proposed car still misses; -1 without a known car.
    static std::int64_t Price(const std::string& vehicle);
    /// Buys the proposed car for its coin price; false, with nothing changed, when the balance does not hold it.
    static bool BuyProposed();
    /// Closes the menus without a purchase.
    static void Decline();
    /// The button of the offer: buys, or turns to the window for too few coins when the balance fell short.
    static void Buy();
    /// From the window for too few coins to the coin store.
    static void OpenStore();

    static void Describe(engine::TypeBuilder<CurrencyMenus>& type);
};

} // namespace holdvane
