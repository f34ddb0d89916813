/*
 * Runs the cells of the garage carousels: what each stands for, which marks it shows and what a
 * click does. Wheel and hub cells take their picture from the player's item and follow a shared
 * owner event to show which car wears them. Car cells fetch their car's state whenever they are
 * enabled, choose badge and padlock from it, and watch the currency only while the car is
 * affordable and still locked. Subscriptions to static events are made with the cell as owner and
 * removed in OnDestroy, while the currency watch ends with OnDisable at the latest. Smaller
 * components fit wheel meshes and fill the car carousel.
 */
#include "garage/widgets/garage_item_identifiers.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/screens/new_item_manager.h"
#include "menus/carousel/scroll_rect_snap.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/item_data.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "store/store_service_interface.h"

namespace holdvane {

using engine::Ref;
using Velmoran::Core;

namespace {

constexpr engine::Color Black{0, 0, 0, 1};
constexpr engine::Color White{1, 1, 1, 1};

// Cell images are optional, so a template that leaves one out is passed over here.
void Show(const Ref<engine::Image>& image, bool shown) {
    if (image)
        image->SetEnabled(shown);
}

// Searches the player's own container. Callers treat a null result as an item the player does not
// have.
std::shared_ptr<RandomizedItemData> PlayerItem(const std::string& id) {
    return RandomizedItemDataBase::GetItem(id, false, std::string(RandomizedItemDataBase::PlayerContainer));
}

} // namespace

// Tries the id components on the same object in the order car, wheel, hub and stops at the first
// one found. Wheel and hub ids are copied once, so a later SetID on the cell does not reach ID
// here.
void GarageItem::OnCreate() {
    if (const Ref<GarageVehicleTypeID> car = GetComponent<GarageVehicleTypeID>()) {
        // Both the configuration and the car's entry may be missing; storeId then keeps the value
        // it had.
        const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
        if (const VehicleInfo* info = cars ? cars->Find(car->vehicleType) : nullptr)
            storeId = info->vehicleStoreItemKey;
        return;
    }
    // Set ahead of the check and replaced further down when no wheel id is found, so a hub cell
    // passes through "wheels" before it ends at "hubs".
    storeId = "wheels";
    if (const Ref<GarageWheelTypeID> wheel = GetComponent<GarageWheelTypeID>()) {
        ID = wheel->wheelType;
        return;
    }
    storeId = "hubs";
    if (const Ref<GarageHubTypeID> hub = GetComponent<GarageHubTypeID>())
        ID = hub->hubType;
}

void GarageItemTypeID::SetDisabled(bool value) {
    // The flag is kept even when the cell has no cover object, because the click handler of wheel
    // and hub cells asks for it.
    isDisabled = value;
    if (disabled)
        disabled->SetActive(value);
}

void GarageItemTypeID::SetIsNew(bool value) {
    Show(newItemIcon, value);
    Show(newItemGradient, value);
    isNew = value;
}

void GarageItemTypeID::ShowSelection() {
    if (garageItem && garageItem->effect)
        garageItem->effect->Play();
}

void GarageItemTypeID::HideSelection() {
    // Runs the same effect as ShowSelection backwards, so one effect serves both directions.
    if (garageItem && garageItem->effect)
        garageItem->effect->PlayReverse();
}

void GarageItemTypeID::SetNewToFalseOnItem() {
    // The badge goes even if the player's item cannot be found.
    SetIsNew(false);
    if (const std::shared_ptr<RandomizedItemData> item = PlayerItem(ID())) {
        // The item is updated before the event is raised, so listeners already see it as no longer
        // new.
        item->NoLongerNew();
        ItemViewed.Raise(item);
    }
}

void GarageItemTypeID::FillSlots(const RandomizedItemData& item) {
    const int count = item.GetModCount();
    const std::vector<ModifiablePropertyInstance> mods = item.GetAllAppliedMods();
    // The icon follows the item's own Tier; the number stored with SetTier plays no part here.
    if (tier)
        tier->SetSprite(EnchantmentManager::GetTierICon(item.Tier));
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        const GarageItemSlot& slot = slots[static_cast<std::size_t>(i)];
        // With four marks and a modifier count of 2, marks 0 and 1 are shown and 2 and 3 are
        // hidden and skipped. A count above the number of marks is cut off, as the loop runs over
        // the marks.
        if (slot.gameObject)
            slot.gameObject->SetActive(i < count);
        if (i >= count)
            continue;
        const std::optional<ModifiablePropertyInstance> mod = item.TryGetModInstance(i);
        const std::shared_ptr<ModifiablePropertyData> data = mod ? mod->GetData() : nullptr;
        // Black stands in when the slot has no modifier instance or the instance has no data.
        const engine::Color modColor = data ? data->GetColor() : Black;
        // The outline tells the two kinds of slot apart. For a red modifier, a slot where IsMod
        // holds gets a black outline and a red icon, and any other filled slot a white outline and
        // a red icon. An empty slot of the second kind has a white outline and a black icon.
        if (item.IsMod(i)) {
            if (slot.outline)
                slot.outline->SetColor(Black);
            if (slot.icon)
                slot.icon->SetColor(modColor);
            continue;
        }
        if (slot.outline)
            slot.outline->SetColor(White);
        if (slot.icon)
            slot.icon->SetColor(item.IsSlotEmpty(i) ? Black : modColor);
    }
}

void GarageWornItemTypeID::OnStart() {
    // If the item, its data or its picture is missing, the sprite and image set on the cell stay
    // as they are. The subscription below is made in either case.
    if (const std::shared_ptr<RandomizedItemData> item = PlayerItem(ID()))
        if (const std::shared_ptr<ItemData> data = item->GetItemData())
            if (std::shared_ptr<engine::Sprite> picture = data->GetSprite()) {
                sprite = picture;
                if (image)
                    image->SetSprite(picture);
            }
    ItemUsageManager::OwnerChanged.Add(this, &GarageWornItemTypeID::ChangeOwner);
}

void GarageWornItemTypeID::OnDestroy() {
    ItemUsageManager::OwnerChanged.RemoveAll(this);
}

void GarageWornItemTypeID::OnClick(engine::Button&) {
    // A disabled cell ignores clicks. The carousel is moved by the cell's rectangle here, while
    // car cells use their index.
    if (!Disabled() && scrollRect && rect)
        scrollRect->SetCurrentElementAndMove(*rect);
}

void GarageWornItemTypeID::SetInUseIcon(const std::string& vehicleID) {
    if (inUseIcon) {
        inUseIcon->SetEnabled(!vehicleID.empty());
        // The car's id doubles as the name of its picture in the default atlas.
        if (!vehicleID.empty())
            inUseIcon->SetSprite(SpriteHandler::GetSpriteFromDefaultAtlas(vehicleID));
    }
    Show(corners, !vehicleID.empty());
    // Recorded even when the cell has no images, because ChangeOwner compares against it to decide
    // whether this cell is concerned.
    ownerID = vehicleID;
}

void GarageWornItemTypeID::ChangeOwner(ItemUsageManager::ItemType type, const std::string& itemID,
                                       const std::string& oldOwnerID, const std::string& newOwnerID) {
    // The event is shared by wheels and hubs, so the type is checked before the ids are compared.
    if (type != itemType)
        return;
    if (itemID == ID()) {
        // An empty new owner means nobody wears the item any more, and the marks disappear.
        SetInUseIcon(newOwnerID);
        return;
    }
    // The car that wore this item wears another one now.
    if (!ownerID.empty() && oldOwnerID == ownerID && newOwnerID == ownerID) {
        // Cell "w1" is worn by car "a" and the event names item "w2" with "a" as both old and new
        // owner: "w1" drops its marks and its usage entry. The marks go first, so ownerID is
        // already empty when RemoveItem runs.
        SetInUseIcon({});
        ItemUsageManager::RemoveItem(ID());
    }
}

bool GarageVehicleTypeID::IsObtained() const {
    // Asked anew on each call instead of being stored, so a car won while the cell exists counts
    // at once.
    return CarSettingsHandler::IsCarObtained(vehicleType);
}

void GarageVehicleTypeID::OnClick(engine::Button&) {
    if (scrollRect)
        scrollRect->SetCurrentElementAndMove(index);
}

void GarageVehicleTypeID::SetNewToFalseOnItem() {
    // Replaces the base version completely: a car has no entry among the player's items, so no
    // ItemViewed is raised. Cars not yet owned keep their badge.
    if (!IsNew() || !IsObtained())
        return;
    SetIsNew(false);
    if (state)
        state->SetIsNew(false);
    // Comes last so that the check across the cars sees this car's flag already cleared.
    VehicleScrollRectSnap::CheckAnyNew();
}

void GarageVehicleTypeID::OnCreate() {
    // These subscriptions last from creation to destruction, not just while the cell is enabled,
    // so a hidden cell still hears that its car was won.
    GarageVehicle::LootCrateVehicleObtained.Add(this, &GarageVehicleTypeID::OnLootCrateVehicleObtained);
    // A car completed or bought while its cell is on show loses its padlock at once.
    CarSettingsHandler::CarUnlocked.Add(this, [this](const VehicleInfo& car) {
        if (car.id != vehicleType)
            return;
        if (PadLock)
            PadLock->SetEnabled(false);
        // Once the car is owned its price no longer matters, so the currency watch ends here
        // without waiting for OnDisable.
        if (currencySubscribed && Core::Store)
            Core::Store->CurrencyCountChanged.RemoveAll(this);
        currencySubscribed = false;
    });
    CarSequenceUI::CurrentChanged.Add(this, [this](CarSequenceSlot*) {
        const engine::Ref<CarSequenceUI> editor = CarSequenceUI::Instance();
        // This handler only takes the frame away from cars that are in no slot; it never turns the
        // frame on.
        if (corners && editor && !editor->SlotContains(vehicleType))
            corners->SetEnabled(false);
    });
}

void GarageVehicleTypeID::OnStart() {
    if (vehicleIcon && vehicleSprite)
        vehicleIcon->SetSprite(vehicleSprite);
}

bool GarageVehicleTypeID::Affordable() const {
    // Enough of either currency will do. Before the first OnEnable there is no state, and the
    // answer is no.
    return state && (state->CanAffordForSoftCurrency() || state->CanAffordForHardCurrency());
}

void GarageVehicleTypeID::OnEnable() {
    // Fetched before anything else, since both the badge and Affordable depend on it.
    state = CarSettingsHandler::GetState(vehicleType);
    // The padlock stands only on cars still to be won.
    if (PadLock)
        PadLock->SetEnabled(!IsObtained());
    if (IsObtained()) {
        SetIsNew(state && state->IsNew());
        return;
    }
    // The currency is watched only from the affordable side, to notice when the player can no
    // longer pay. Without a store there is nothing to watch, and the cell falls through to the
    // default padlock.
    if (Affordable() && Core::Store) {
        Core::Store->CurrencyCountChanged.Add(this, &GarageVehicleTypeID::OnCurrencyChanged);
        currencySubscribed = true;
        if (PadLock)
            PadLock->SetSprite(affordablePadLock);
        return;
    }
    if (PadLock)
        PadLock->SetSprite(defaultPadLock);
}

void GarageVehicleTypeID::OnCurrencyChanged() {
    // For a price of 500 and a balance of 800, spending 200 leaves 600 and changes nothing;
    // spending another 200 leaves 400, so the watch ends and the default padlock returns.
    if (Affordable())
        return;
    // Affordable again only when the cell is shown anew.
    if (Core::Store)
        Core::Store->CurrencyCountChanged.RemoveAll(this);
    currencySubscribed = false;
    if (PadLock)
        PadLock->SetSprite(defaultPadLock);
}

void GarageVehicleTypeID::OnDisable() {
    // Pairs with the subscription in OnEnable, which decides afresh the next time the cell is
    // shown; leaving it in place would subscribe the cell twice.
    if (currencySubscribed && Core::Store)
        Core::Store->CurrencyCountChanged.RemoveAll(this);
    currencySubscribed = false;
}

void GarageVehicleTypeID::OnDestroy() {
    GarageVehicle::LootCrateVehicleObtained.RemoveAll(this);
    CarSettingsHandler::CarUnlocked.RemoveAll(this);
    CarSequenceUI::CurrentChanged.RemoveAll(this);
}

void GarageVehicleTypeID::OnLootCrateVehicleObtained(const std::string& carID) {
    if (carID != vehicleType)
        return;
    const CarSettingsState* shown = GarageManager::CurrentCar();
    // A car that is not on show gets the badge on its cell. One that is already on show has been
    // seen, so its state is marked as not new instead.
    if (!shown || shown->ID() != vehicleType)
        SetIsNew(true);
    else if (state)
        state->SetIsNew(false);
    // The general badge for cars is lit in both cases, provided the badge manager exists.
    if (const engine::Ref<NewItemManager> badges = NewItemManager::Instance(); badges && badges->carsNewItem)
        badges->carsNewItem->SetEnabled(true);
}

void AssignWheelsToGarageVehicles::OnEnable() {
    // Without a mesh the cars keep the wheels they have, instead of being given an empty one.
    if (!wheelMesh)
        return;
    // Inactive cars and inactive wheel parts are included, so a car switched on later already has
    // the mesh. Under each wheel only one renderer, the one the search returns, is changed.
    for (const Ref<GarageVehicle>& car : GetComponentsInChildren<GarageVehicle>(engine::Inactive::Include))
        for (const Ref<engine::Transform>& wheel : car->wheels)
            if (wheel)
                if (const Ref<engine::MeshRenderer> mesh =
                        wheel->GetComponentInChildren<engine::MeshRenderer>(engine::Inactive::Include))
                    mesh->SetMesh(wheelMesh);
}

void ScrollRectInstantiator::Initialize() {
    // The field has the general carousel type, and the cast of an empty reference or of another
    // kind of carousel gives null, so nothing is created then. The wheel and hub carousels are not
    // filled here.
    if (auto* cars = dynamic_cast<VehicleScrollRectSnap*>(vehiclesRectSnap.Get()))
        cars->CreateCars();
}

void ScrollRectInstantiator::OnDestroy() {
    // Cleared only by the current holder. If A is created, then B, and A is destroyed afterwards,
    // the instance still points to B.
    if (instance.Get() == this)
        instance = {};
}

void GarageItemSlot::Describe(engine::TypeBuilder<GarageItemSlot>& type) {
    type.Field("icon", &GarageItemSlot::icon);
    type.Field("outline", &GarageItemSlot::outline);
    type.Field("gameObject", &GarageItemSlot::gameObject);
}

void GarageItem::Describe(engine::TypeBuilder<GarageItem>& type) {
    type.Base<engine::Component>();
    type.Field("effect", &GarageItem::effect);
    type.Field("selection", &GarageItem::selection);
    type.Field("unlockedColor", &GarageItem::unlockedColor);
    type.Field("lockedColor", &GarageItem::lockedColor);
    type.Field("storeId", &GarageItem::storeId);
    type.Field("ID", &GarageItem::ID);
}

void GarageItemTypeID::Describe(engine::TypeBuilder<GarageItemTypeID>& type) {
    type.Base<engine::Component>();
    type.Field("garageItem", &GarageItemTypeID::garageItem);
    type.Field("index", &GarageItemTypeID::index);
    type.Field("slots", &GarageItemTypeID::slots);
    type.Field("tier", &GarageItemTypeID::tier);
    type.Field("newItemIcon", &GarageItemTypeID::newItemIcon);
    type.Field("newItemGradient", &GarageItemTypeID::newItemGradient);
    type.Field("corners", &GarageItemTypeID::corners);
    type.Field("disabled", &GarageItemTypeID::disabled);
}

void GarageWornItemTypeID::Describe(engine::TypeBuilder<GarageWornItemTypeID>& type) {
    // Building on GarageItemTypeID brings in the common marks, and wheel and hub cells build on
    // this in turn. The owner is left out, as it is set while running through SetInUseIcon.
    type.Base<GarageItemTypeID>();
    type.Field("scrollRect", &GarageWornItemTypeID::scrollRect);
    type.Field("sprite", &GarageWornItemTypeID::sprite);
    type.Field("image", &GarageWornItemTypeID::image);
    type.Field("rect", &GarageWornItemTypeID::rect);
    type.Field("inUseIcon", &GarageWornItemTypeID::inUseIcon);
}

void GarageWheelTypeID::Describe(engine::TypeBuilder<GarageWheelTypeID>& type) {
    type.Base<GarageWornItemTypeID>();
    type.Field("wheelType", &GarageWheelTypeID::wheelType);
}

void GarageHubTypeID::Describe(engine::TypeBuilder<GarageHubTypeID>& type) {
    // The item type is not registered; the constructor of the hub cell sets it, and ChangeOwner
    // relies on it.
    type.Base<GarageWornItemTypeID>();
    type.Field("hubType", &GarageHubTypeID::hubType);
}

void GarageVehicleTypeID::Describe(engine::TypeBuilder<GarageVehicleTypeID>& type) {
    // The car's state and the currency flag are not registered, because OnEnable sets them up each
    // time.
    type.Base<GarageItemTypeID>();
    type.Field("scrollRect", &GarageVehicleTypeID::scrollRect);
    type.Field("vehicleType", &GarageVehicleTypeID::vehicleType);
    type.Field("vehicleIcon", &GarageVehicleTypeID::vehicleIcon);
    type.Field("vehicleSprite", &GarageVehicleTypeID::vehicleSprite);
    type.Field("InSlotImage", &GarageVehicleTypeID::InSlotImage);
    type.Field("PadLock", &GarageVehicleTypeID::PadLock);
    type.Field("defaultPadLock", &GarageVehicleTypeID::defaultPadLock);
    type.Field("affordablePadLock", &GarageVehicleTypeID::affordablePadLock);
}

void AssignWheelsToGarageVehicles::Describe(engine::TypeBuilder<AssignWheelsToGarageVehicles>& type) {
    type.Base<engine::Component>();
    type.Field("wheelMesh", &AssignWheelsToGarageVehicles::wheelMesh);
}

void ScrollRectInstantiator::Describe(engine::TypeBuilder<ScrollRectInstantiator>& type) {
    type.Base<engine::Component>();
    type.Field("vehiclesRectSnap", &ScrollRectInstantiator::vehiclesRectSnap);
    type.Field("wheelsRectSnap", &ScrollRectInstantiator::wheelsRectSnap);
    type.Field("hubsRectSnap", &ScrollRectInstantiator::hubsRectSnap);
}

void SetWheelsLockedContent::Describe(engine::TypeBuilder<SetWheelsLockedContent>& type) {
    type.Base<engine::Component>();
    type.Field("stateUnlocked", &SetWheelsLockedContent::stateUnlocked);
    type.Field("stateLocked", &SetWheelsLockedContent::stateLocked);
    type.Field("lockedGradient", &SetWheelsLockedContent::lockedGradient);
    type.Field("wheelID", &SetWheelsLockedContent::wheelID);
}

void SetWheelHubsLockedContent::Describe(engine::TypeBuilder<SetWheelHubsLockedContent>& type) {
    type.Base<engine::Component>();
    type.Field("stateUnlocked", &SetWheelHubsLockedContent::stateUnlocked);
    type.Field("stateLocked", &SetWheelHubsLockedContent::stateLocked);
    // Named differently from lockedGradient in the wheel version, so the two descriptions cannot
    // be swapped or merged without renaming.
    type.Field("gradientLocked", &SetWheelHubsLockedContent::gradientLocked);
    type.Field("garageItemType", &SetWheelHubsLockedContent::garageItemType);
    type.Field("hubsID", &SetWheelHubsLockedContent::hubsID);
}

} // namespace holdvane
