#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "framework/config/config_node.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// Whether cars not owned can be rented, and their rent terms: "holdvane_rent_car".
class RentCarConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_rent_car";
    /// The file the node is kept in when it is authored on its own.
    static constexpr std::string_view DefaultFileName = "RentCarConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    bool rentCarEnabled = true;
    /// Entry i, counted from 0, holds the terms of "vehicle" and i + 1 in two digits: "V" a video, a number a price
    /// in coins, anything else no rent.
    std::string rentCarParam = "v;v;v;v;v;v;v;v;v;v;v;v;v;v;v;v;v;v;v;v";

    static void Describe(engine::TypeBuilder<RentCarConfigNode>& type);
};

/// The rent offer in the car choice of online play: a car the player does not own can be driven in the next match
/// for coins, for a rewarded video, or for nothing while a special offer runs. Renting changes no ownership; the
/// rented car only becomes the vehicle of the next match.
class RentCar : public engine::Component {
public:
    enum class RentOption { NotAvailable = 0, Coins = 1, Video = 2 };
    struct RentOptionValue {
        RentOption option = RentOption::NotAvailable;
        std::int32_t value = 0; ///< coins
        bool operator==(const RentOptionValue&) const = default;
    };

    static constexpr std::string_view specialOfferEndKey = "specialOfferEnd";
    /// The car that a cancelled rent returns to when no car was remembered, where it is configured.
    static constexpr std::string_view FallbackVehicle = "Pickup01";

    /// Rent terms by store key; empty entries keep their place.
    static std::map<std::string, RentOptionValue> ParseRentTerms(std::string_view text);

    // Bound to the rent buttons.
    void ShowVideoAd();
    /// Opens the coin store when the balance is short; otherwise pays and rents.
    void RentForCoins();
    void RentForFree();

    /// The next match's car is one whose store item is defined and not purchased.
    static bool CarIsRented();
    /// The number in the store key of the next match's car; -1 without one.
    static int GetCarIndex();
    /// The stored end of the special offer lies ahead.
    static bool SpecialOfferActive();
    /// The next match goes back to the car driven before the rent (`FallbackVehicle` when none was remembered),
    /// unless a special offer runs.
    static void CancelRentCar();
    static void UnlockAllCarsToDate(std::int64_t) {}
    static void IncreaseRentCarForFreeTime(int, int, int) {}

    engine::Ref<engine::SceneObject> rentHolder;
    engine::Ref<engine::SceneObject> rentForVideo;
    engine::Ref<engine::SceneObject> rentForCoins;
    engine::Ref<Velmoran::UI::Label> rentForCoinsValue;
    std::int32_t priceInCoins = 0;
    engine::Ref<engine::SceneObject> tryForFree;
    engine::Ref<engine::SceneObject> unlockEverythingObj;
    std::string videoVariant = "VIDEO";

    const std::string& SelectedVehicleType() const { return selectedVehicleType; }

    static void Describe(engine::TypeBuilder<RentCar>& type);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ReadRentTerms();
    void UpdateState();
    void ShowCar(const std::string& vehicleID);
    void ApplyRentedVehicle();
    void OnGarageVehicleChanged(const std::string& vehicleID);
    void OnItemPurchased(const std::string& itemID);
    static void Show(const engine::Ref<engine::SceneObject>& object, bool visible);

    std::string selectedVehicleType;
    std::string selectedVehicleKey;
    std::string selectedVehicleStoreKey;
    std::map<std::string, RentOptionValue> vehicleRentOption;
    bool started = false;

    static inline std::shared_ptr<RentCarConfigNode> config;
    static inline bool rentCarEnabled = true;

public:
    /// The car of the next match before the rent; lives for the process.
    static inline std::string lastValidVehicleType;
};

} // namespace holdvane
