/*
 * Links the garage carousels with the current car in both directions. The change commands listen
 * for a carousel's snap, read the id on the reported cell and pass it on: a car id goes to the
 * garage configuration, wheel and hub ids go to the current car as previews. The refresh
 * components do the reverse for wheels and hubs, moving the carousel to the cell whose id the
 * current car reports. They look that cell up in a map filled in OnCreate, which therefore has to
 * happen before the first move.
 */
#include "garage/widgets/garage_carousel_commands.h"

#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/garage_config.h"
#include "garage/scene/garage_manager.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "menus/carousel/scroll_rect_snap.h"

namespace holdvane {

using engine::Ref;

namespace {

/// The carousel set in the scene, else the one on the same object.
Ref<ScrollRectSnap> TakeCarousel(engine::Component& owner, Ref<ScrollRectSnap>& set) {
    // The found carousel is stored through the reference in the component's own field. OnDestroy
    // and the refresh methods read that field without searching again, so a purely local result
    // would leave them nothing to work on.
    if (!set)
        set = owner.GetComponent<ScrollRectSnap>();
    return set;
}

/// The id that a cell of kind `Id` offers, or none when the cell is of another kind.
template <typename Id>
const Id* CellId(const engine::RectTransform& element) {
    return element.Object().GetComponent<Id>().Get();
}

/// Each cell of the carousel by the id it offers; a cell of another kind is passed over.
template <typename Id>
void MapCells(ScrollRectSnap& carousel, std::map<std::string, CarouselCell>& cells) {
    // The mapping runs from OnCreate, when the carousel may not have set itself up yet, so it is
    // initialised before its elements are read.
    if (!carousel.IsInitialized())
        carousel.Initialize();
    const auto& elements = carousel.Elements();
    // The stored index is the position in the carousel's full list, with empty entries and cells
    // of other kinds counted. A list of car cell, wheel "a", empty entry, wheel "b" gives "a"
    // index 1 and "b" index 3.
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i])
            if (const Id* id = CellId<Id>(*elements[i]))
                cells[id->ID()] = {static_cast<std::int32_t>(i), elements[i]};
}

// An id without a cell, or a cell whose element is gone, leaves the carousel where it is.
void MoveTo(ScrollRectSnap& carousel, const std::map<std::string, CarouselCell>& cells, const std::string& id) {
    const auto found = cells.find(id);
    if (found != cells.end() && found->second.element)
        carousel.SetCurrentElementAndMove(*found->second.element);
}

} // namespace

void CurrentGarageVehicleTypeOnSlideListElementChangeCommand::OnStart() {
    const Ref<ScrollRectSnap> carousel = TakeCarousel(*this, scrollRectSnap);
    if (!carousel)
        return;
    // The subscription covers later snaps; the cell already current is passed through the same
    // handler by hand, so the configuration matches the carousel from the start.
    carousel->SnapedElement.Add(this, &CurrentGarageVehicleTypeOnSlideListElementChangeCommand::OnSnapedElement);
    if (engine::RectTransform* current = carousel->CurrentElement())
        OnSnapedElement(*current);
}

void CurrentGarageVehicleTypeOnSlideListElementChangeCommand::OnSnapedElement(engine::RectTransform& element) {
    if (const GarageVehicleTypeID* car = CellId<GarageVehicleTypeID>(element))
        GarageConfigDataManager::Instance().Config().SetCurrentVehicleType(car->vehicleType);
}

void CurrentGarageVehicleTypeOnSlideListElementChangeCommand::OnDestroy() {
    // The field is empty when OnStart found no carousel, and then there is no subscription to
    // remove.
    if (scrollRectSnap)
        scrollRectSnap->SnapedElement.RemoveAll(this);
}

void CurrentGarageWheelTypeOnSlideListElementChangeCommand::OnStart() {
    // Unlike the car command, this one does not apply the current cell at once, so starting the
    // wheel carousel sets no preview until something snaps.
    if (const Ref<ScrollRectSnap> carousel = TakeCarousel(*this, scrollRectSnap))
        carousel->SnapedElement.Add(this, &CurrentGarageWheelTypeOnSlideListElementChangeCommand::OnSnapedElement);
}

void CurrentGarageWheelTypeOnSlideListElementChangeCommand::OnSnapedElement(engine::RectTransform& element) {
    if (const GarageWheelTypeID* wheels = CellId<GarageWheelTypeID>(element))
        if (CarSettingsState* car = GarageManager::CurrentCar())
            car->SetPreviewWheels(wheels->wheelType);
}

void CurrentGarageWheelTypeOnSlideListElementChangeCommand::OnDestroy() {
    if (scrollRectSnap)
        scrollRectSnap->SnapedElement.RemoveAll(this);
}

void CurrentGarageHubTypeOnSlideListElementChangeCommand::OnStart() {
    if (const Ref<ScrollRectSnap> carousel = TakeCarousel(*this, scrollRectSnap))
        carousel->SnapedElement.Add(this, &CurrentGarageHubTypeOnSlideListElementChangeCommand::OnSnapedElement);
}

// Works like the wheel handler but looks for a hub id, so a wheel cell reported here changes
// nothing.
void CurrentGarageHubTypeOnSlideListElementChangeCommand::OnSnapedElement(engine::RectTransform& element) {
    if (const GarageHubTypeID* hubs = CellId<GarageHubTypeID>(element))
        if (CarSettingsState* car = GarageManager::CurrentCar())
            car->SetPreviewWheelHubs(hubs->hubType);
}

void CurrentGarageHubTypeOnSlideListElementChangeCommand::OnDestroy() {
    if (scrollRectSnap)
        scrollRectSnap->SnapedElement.RemoveAll(this);
}

void RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside::OnCreate() {
    const Ref<ScrollRectSnap> carousel = TakeCarousel(*this, scrollRectSnap);
    if (!carousel)
        return;
    // This event is static and shared by the whole garage, not tied to the carousel, so the
    // subscription has to be removed in OnDestroy or it would outlast this component.
    CarSettingsHandler::SelectedCarChanged.Add(
        this, &RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside::HandleCurrentGarageWheelTypeChanged);
    MapCells<GarageWheelTypeID>(*carousel, Wheels);
    // Comes after the mapping because the move looks the worn wheels up in Wheels; with an empty
    // map it would find no cell.
    ChangeElementOnSlideListToAcctual();
}

void RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside::ChangeElementOnSlideListToAcctual() {
    // The wheel configuration is read on first use, so it is there whenever a car is.
    if (const CarSettingsState* car = GarageManager::CurrentCar(); car && scrollRectSnap)
        MoveTo(*scrollRectSnap, Wheels, car->GetWheelsID());
}

// The car handed over by the event is ignored. The refresh asks GarageManager for the current car,
// so an event and a direct call give the same result.
void RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside::HandleCurrentGarageWheelTypeChanged(
    CarSettingsState*) {
    if (scrollRectSnap)
        ChangeElementOnSlideListToAcctual();
}

void RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside::OnDestroy() {
    // Needs no check of the carousel field, as the event does not belong to the carousel.
    CarSettingsHandler::SelectedCarChanged.RemoveAll(this);
}

// Subscribes to nothing, which is why this component has no OnDestroy: after the first alignment
// it moves only when one of its public methods is called.
void RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside::OnCreate() {
    const Ref<ScrollRectSnap> carousel = TakeCarousel(*this, scrollRectSnap);
    if (!carousel)
        return;
    MapCells<GarageHubTypeID>(*carousel, wheelHubs);
    ChangeElementOnSlideListToAcctual();
}

void RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside::ChangeElementOnSlideListToAcctual() {
    const CarSettingsState* car = GarageManager::CurrentCar();
    if (!car || !scrollRectSnap)
        return;
    // A car may report no hub id; the carousel then stays on its present cell.
    if (const std::string id = car->GetWheelHubsID(); !id.empty())
        MoveTo(*scrollRectSnap, wheelHubs, id);
}

void RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside::HandleCurrentGarageWheelHubTypeChanged() {
    if (scrollRectSnap)
        ChangeElementOnSlideListToAcctual();
}

void RefreshCurrentGarageVehicleOnSlideListWhenItWasChangedOutside::OnCreate() {
    TakeCarousel(*this, scrollRectSnap);
}

void CurrentGarageVehicleTypeOnSlideListElementChangeCommand::Describe(
    engine::TypeBuilder<CurrentGarageVehicleTypeOnSlideListElementChangeCommand>& type) {
    type.Base<engine::Component>();
    type.Field("scrollRectSnap", &CurrentGarageVehicleTypeOnSlideListElementChangeCommand::scrollRectSnap);
}

void CurrentGarageWheelTypeOnSlideListElementChangeCommand::Describe(
    engine::TypeBuilder<CurrentGarageWheelTypeOnSlideListElementChangeCommand>& type) {
    type.Base<engine::Component>();
    type.Field("scrollRectSnap", &CurrentGarageWheelTypeOnSlideListElementChangeCommand::scrollRectSnap);
}

void CurrentGarageHubTypeOnSlideListElementChangeCommand::Describe(
    engine::TypeBuilder<CurrentGarageHubTypeOnSlideListElementChangeCommand>& type) {
    type.Base<engine::Component>();
    type.Field("scrollRectSnap", &CurrentGarageHubTypeOnSlideListElementChangeCommand::scrollRectSnap);
}

void RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside::Describe(
    engine::TypeBuilder<RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside>& type) {
    type.Base<engine::Component>();
    // Only the carousel reference is registered. Wheels is left out because OnCreate builds it
    // from the carousel's elements.
    type.Field("scrollRectSnap", &RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside::scrollRectSnap);
    // Registers the refresh under its own name, so the string and the method have to be renamed
    // together.
    type.Command("ChangeElementOnSlideListToAcctual",
                 &RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside::ChangeElementOnSlideListToAcctual);
}

void RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside::Describe(
    engine::TypeBuilder<RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside>& type) {
    type.Base<engine::Component>();
    type.Field("scrollRectSnap", &RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside::scrollRectSnap);
    type.Command("ChangeElementOnSlideListToAcctual",
                 &RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside::ChangeElementOnSlideListToAcctual);
}

void RefreshCurrentGarageVehicleOnSlideListWhenItWasChangedOutside::Describe(
    engine::TypeBuilder<RefreshCurrentGarageVehicleOnSlideListWhenItWasChangedOutside>& type) {
    type.Base<engine::Component>();
    type.Field("scrollRectSnap", &RefreshCurrentGarageVehicleOnSlideListWhenItWasChangedOutside::scrollRectSnap);
}

} // namespace holdvane
