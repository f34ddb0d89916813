/*
 * Lights the badges for new wheels, hubs and cars in two ways: one check of the carousels at
 * start, then a listener for wheels and hubs granted later. OnCreate darkens the badges before
 * OnStart runs its checks, so the order of those two must hold. The listener added in OnStart is
 * taken off again in OnDestroy, which also gives up the shared instance.
 */
#include "garage/screens/new_item_manager.h"

#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"

#include <algorithm>

namespace holdvane {

namespace {

void Show(const engine::Ref<engine::Image>& badge) {
    if (badge)
        badge->SetEnabled(true);
}

/// Whether the player holds a new item among those the carousel lists, or will list once it is first shown. An id
/// the player no longer holds counts as seen.
bool AnyPlayerItemNew(const ItemScrollRectSnap* carousel) {
    if (!carousel)
        return false;
    const std::string container(RandomizedItemDataBase::PlayerContainer);
    // The search stops at the first new item. GetItem may return null for a listed id, hence the
    // test before IsNew.
    return std::ranges::any_of(carousel->ListedIDs(), [&](const std::string& id) {
        const std::shared_ptr<RandomizedItemData> item = RandomizedItemDataBase::GetItem(id, false, container);
        return item && item->IsNew();
    });
}

} // namespace

void NewItemManager::OnCreate() {
    instance = *this;
    // The badges start dark; only what the checks find lights them.
    for (const engine::Ref<engine::Image>* badge : {&carsNewItem, &wheelsNewItem, &hubsNewItem})
        if (*badge)
            (*badge)->SetEnabled(false);
}

void NewItemManager::OnStart() {
    if (AnyPlayerItemNew(wheelsRect.Get()))
        Show(wheelsNewItem);
    if (AnyPlayerItemNew(hubsRect.Get()))
        Show(hubsNewItem);
    // Cars are judged by their own IsNew, not through the item database, and null entries in the
    // list are skipped.
    if (vehiclesRect && std::ranges::any_of(vehiclesRect->Vehicles(), [](const engine::Ref<GarageVehicleTypeID>& car) {
            return car && car->IsNew();
        }))
        Show(carsNewItem);
    RandomizedItemDataBase::ItemGrantedToPlayer.Add(this, &NewItemManager::OnItemAnyCreated);
}

void NewItemManager::OnDestroy() {
    RandomizedItemDataBase::ItemGrantedToPlayer.RemoveAll(this);
    // A manager created later has already put itself in instance; clearing it without this test
    // would lose the newer one.
    if (instance.Get() == this)
        instance = {};
}

void NewItemManager::OnItemAnyCreated(const std::shared_ptr<RandomizedItemData>& item) {
    if (!item)
        return;
    // Other item types change nothing here; the car badge is decided in OnStart alone.
    if (item->Type == RandomizedItemTypes::Wheel)
        Show(wheelsNewItem);
    else if (item->Type == RandomizedItemTypes::WheelHub)
        Show(hubsNewItem);
}

void NewItemManager::Describe(engine::TypeBuilder<NewItemManager>& type) {
    type.Name("Holdvane.NewItemManager");
    type.Base<engine::Component>();
    type.Field("carsNewItem", &NewItemManager::carsNewItem);
    type.Field("wheelsNewItem", &NewItemManager::wheelsNewItem);
    type.Field("hubsNewItem", &NewItemManager::hubsNewItem);
    type.Field("vehiclesRect", &NewItemManager::vehiclesRect);
    type.Field("wheelsRect", &NewItemManager::wheelsRect);
    type.Field("hubsRect", &NewItemManager::hubsRect);
}

} // namespace holdvane
