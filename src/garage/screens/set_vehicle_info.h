#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

struct VehicleInfo;

/// A car's card on a screen: its name with the chunks collected of it ("OWNED" once it is whole), its rank price
/// while it is still to be won, and the sticker of its kind. It follows the garage's current car and a purchase of
/// the car shown.
class SetVehicleInfo : public engine::Component {
public:
    static constexpr std::string_view NUMBERS_FORMAT = "n0";

    /// Shows the car of that id; nothing changes for an id that no car has.
    void Show(const std::string& vehicleType);
    /// The name line of a car with `missing` of its `chunks` still to collect.
    static std::string NameLine(const std::string& displayName, int missing, int chunks);

    engine::Ref<Velmoran::UI::Label> powerLabel, torqueLabel, tractionLabel, weightLabel; ///< not written here
    engine::Ref<Velmoran::UI::Label> rankLabel, vehicleName;
    engine::Ref<engine::SceneObject> unlockedLabel, carSticer, busSticer, trailerSticer;

    static void Describe(engine::TypeBuilder<SetVehicleInfo>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnItemPurchased(const std::string& itemID);
    void ShowOwned(bool owned);

    std::string storeKey;
    const VehicleInfo* info = nullptr;
};

/// A label with the localized name of the garage's current car, or the id itself for a car that is not configured.
class SetVehicleName : public engine::Component {
public:
    void Show(const std::string& vehicleType);

    engine::Ref<Velmoran::UI::Label> label; ///< the object's own label when not set

    static void Describe(engine::TypeBuilder<SetVehicleName>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};

/// The car the garage opens on: its document's current car when it is configured, else the next match's car.
std::string StartVehicleType();

} // namespace holdvane
