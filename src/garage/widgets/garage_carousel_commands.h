#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <map>
#include <string>

namespace engine {
class RectTransform;
}

namespace holdvane {

class CarSettingsState;
class ScrollRectSnap;

/// On the garage's car carousel: the car it snaps to becomes the garage's current car, also the one it shows as it
/// starts. Cells without a car id are passed over.
class CurrentGarageVehicleTypeOnSlideListElementChangeCommand : public engine::Component {
public:
    void OnSnapedElement(engine::RectTransform& element);

    /// The carousel on the same object unless set.
    engine::Ref<ScrollRectSnap> scrollRectSnap;

    static void Describe(engine::TypeBuilder<CurrentGarageVehicleTypeOnSlideListElementChangeCommand>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
};

/// On the wheel carousel: the wheels it snaps to are previewed on the shown car, which still wears its own.
class CurrentGarageWheelTypeOnSlideListElementChangeCommand : public engine::Component {
public:
    void OnSnapedElement(engine::RectTransform& element);

    engine::Ref<ScrollRectSnap> scrollRectSnap;

    static void Describe(engine::TypeBuilder<CurrentGarageWheelTypeOnSlideListElementChangeCommand>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
};

/// On the hub carousel: the hubs it snaps to are previewed on the shown car.
class CurrentGarageHubTypeOnSlideListElementChangeCommand : public engine::Component {
public:
    void OnSnapedElement(engine::RectTransform& element);

    engine::Ref<ScrollRectSnap> scrollRectSnap;

    static void Describe(engine::TypeBuilder<CurrentGarageHubTypeOnSlideListElementChangeCommand>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
};

/// A carousel cell, found by the id of what it offers.
struct CarouselCell {
    std::int32_t elementIndex = 0;
    engine::Ref<engine::RectTransform> element;
};

/// On the wheel carousel: brings it to the wheels the shown car wears whenever another car is selected, and when
/// the upgrade screen opens its wheel view.
class RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside : public engine::Component {
public:
    using WheelElement = CarouselCell;

    void ChangeElementOnSlideListToAcctual();
    void HandleCurrentGarageWheelTypeChanged(CarSettingsState* car);

    engine::Ref<ScrollRectSnap> scrollRectSnap;
    /// The cells by wheel id; a later cell of the same id wins.
    std::map<std::string, WheelElement> Wheels;

    static void Describe(engine::TypeBuilder<RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
};

/// On the hub carousel: brings it to the hubs the shown car wears when the upgrade screen opens its hub view.
class RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside : public engine::Component {
public:
    using WheelHubElement = CarouselCell;

    void ChangeElementOnSlideListToAcctual();
    void HandleCurrentGarageWheelHubTypeChanged();

    engine::Ref<ScrollRectSnap> scrollRectSnap;
    std::map<std::string, WheelHubElement> wheelHubs;

    static void Describe(engine::TypeBuilder<RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside>& type);

private:
    void OnCreate() override;
};

/// On the car carousel, for symmetry with the other two: it only finds its carousel, as the car carousel follows
/// the current car by itself.
class RefreshCurrentGarageVehicleOnSlideListWhenItWasChangedOutside : public engine::Component {
public:
    using VehicleElement = CarouselCell;

    void ChangeElementOnSlideListToAcctual() {}
    void HandleCurrentGarageVehicleTypeChanged() {}

    engine::Ref<ScrollRectSnap> scrollRectSnap;
    std::map<std::string, VehicleElement> vehicles;

    static void Describe(engine::TypeBuilder<RefreshCurrentGarageVehicleOnSlideListWhenItWasChangedOutside>& type);

private:
    void OnCreate() override;
};

} // namespace holdvane
