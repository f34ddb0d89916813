/*
 * Builds the garage's rows of wheels and hubs and keeps them in step with the player's items. The
 * shared class does the work and asks its subclasses for the kind, default item, worn item and
 * view. First use makes and sorts the cells, and only then lets the carousel base measure them.
 * Later changes come as events: entering the garage adds cells, a destroyed item loses its cell,
 * and a new view or shown car moves the row to the worn item. The ids, cells, pictures and `count`
 * describe one row and must change together.
 */
#include "menus/carousel/item_scroll_rect_snap.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/item_usage_manager.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/screens/new_item_manager.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "progression/items/item_data.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"

#include <algorithm>

namespace holdvane {

void ItemScrollRectSnap::OnCreate() {
    // Filled at its first use, not at creation.
    GarageManager::GarageEntered.Add(this, [this] { OnGarageEntered(); });
    RandomizedItemDataBase::ItemDestroyed.Add(this, [this](const std::shared_ptr<RandomizedItemData>& item) {
        if (item)
            RemoveItem(item->ItemUniqueID());
    });
}

void ItemScrollRectSnap::OnStart() {
    CarUpgradeUI::ViewChanged.Add(this, [this](CarUpgradeUI::View view) { OnViewChanged(static_cast<int>(view)); });
    GarageItemTypeID::ItemViewed.Add(this, &ItemScrollRectSnap::OnItemViewed);
    CarSequenceUI::CurrentChanged.Add(this, &ItemScrollRectSnap::CurrentSequenceSlotChanged);
    // Another car on the platform brings its own wheels or hubs to the middle of the row, so that the row, the
    // modifier slots and the fit button speak of that car.
    GarageManager::FollowShownCar(this, [this](GarageVehicle&) {
        // A row that is not set up or not in view stays where it is; OnViewChanged brings it to
        // the worn item when its view opens.
        if (initialized && static_cast<int>(CarUpgradeUI::CurrentView()) == View())
            MoveToWorn();
    });
}

void ItemScrollRectSnap::OnItemViewed(std::shared_ptr<RandomizedItemData> item) {
    if (!item || item->Type != Kind())
        return;
    // One cell that is still new is enough to keep the badge lit.
    if (std::ranges::any_of(list, [](const engine::Ref<GarageWornItemTypeID>& cell) { return cell && cell->IsNew(); }))
        return;
    const engine::Ref<NewItemManager> badges = NewItemManager::Instance();
    if (!badges)
        return;
    const engine::Ref<engine::Image>& badge =
        Kind() == RandomizedItemTypes::WheelHub ? badges->hubsNewItem : badges->wheelsNewItem;
    if (badge)
        badge->SetEnabled(false);
}

void ItemScrollRectSnap::OnDestroy() {
    GarageManager::GarageEntered.RemoveAll(this);
    GarageManager::StopFollowingShownCar(this);
    RandomizedItemDataBase::ItemDestroyed.RemoveAll(this);
    CarUpgradeUI::ViewChanged.RemoveAll(this);
    GarageItemTypeID::ItemViewed.RemoveAll(this);
    CarSequenceUI::CurrentChanged.RemoveAll(this);
}

std::vector<std::string> ItemScrollRectSnap::FetchIDs() const {
    return RandomizedItemDataBase::GetAllIDsOfType(Kind(), std::string(RandomizedItemDataBase::PlayerContainer));
}

// The cells are made once in the row's life, guarded by `initializeChild`, while `initialized` may
// be cleared again to have the base measure the row anew. The cells must come before the base
// call, which collects the children it finds at that moment.
void ItemScrollRectSnap::Initialize() {
    if (!initializeChild) {
        CreateItems(0);
        FillSprites(0);
        initializeChild = true;
        StartRoutine(ReinitializeAfterLayout());
    }
    ScrollRectSnap::Initialize();
    // The view's buttons mark what the car wears before the row has cells; the row made now marks it itself, so
    // that the scrap button knows a row to take a spare from.
    if (!Selected())
        SetSelected(WornItem());
}

engine::Routine ItemScrollRectSnap::ReinitializeAfterLayout() {
    co_await engine::EndOfFrame();
    co_await engine::EndOfFrame();
    // The base returns at once while the flag is set, so it is cleared to force a second
    // measurement. The base is called directly, which leaves the cell making and the worn marking
    // of the override out of it.
    initialized = false;
    ScrollRectSnap::Initialize();
}

void ItemScrollRectSnap::CreateItems(std::size_t startIndex) {
    // OnGarageEntered and the hubs' Initialize may have filled the ids already; a list with
    // entries is used as it stands.
    if (itemIDs.empty())
        itemIDs = FetchIDs();
    // Remembers how many ids have been handled, so that the next garage entry can start with the
    // first new one.
    count = itemIDs.size();
    const std::string defaultItem = DefaultItem();
    if (itemPrefab && content)
        for (std::size_t i = startIndex; i < itemIDs.size(); ++i) {
            const std::string& id = itemIDs[i];
            engine::SceneObject& made = engine::Instantiate(*itemPrefab, {.parent = content, .active = true});
            const engine::Ref<GarageWornItemTypeID> cell = made.GetComponent<GarageWornItemTypeID>();
            if (!cell) {
                engine::Destroy(engine::Ref<engine::SceneObject>(made));
                continue;
            }
            cell->scrollRect = engine::Ref<ScrollRectSnap>(*this);
            cell->SetID(id);
            // A provisional number: SortItems below renumbers the whole list.
            cell->index = static_cast<std::int32_t>(i);
            if (const engine::Ref<engine::Button> button = made.GetComponent<engine::Button>())
                button->Clicked.Add(cell.Get(), [cell](engine::Button& clicked) {
                    if (cell)
                        cell->OnClick(clicked);
                });
            if (const auto item = RandomizedItemDataBase::GetItem(id, false)) {
                cell->SetIsNew(item->IsNew());
                cell->SetTier(item->Tier);
                cell->FillSlots(*item);
            }
            list.push_back(cell);
            if (id == defaultItem && cell->inUseIcon)
                cell->inUseIcon->Object().SetActive(false);
            // A spare shows neither the worn-by frame nor an empty picture of its owner.
            if (ItemUsageManager::IsInUse(id))
                cell->SetInUseIcon(ItemUsageManager::GetOwner(id).value_or(std::string()));
            else
                cell->SetInUseIcon({});
        }
    UpdateCarouselMode();
    SortItems();
}

void ItemScrollRectSnap::UpdateCarouselMode() {
    // With 14 items the carousel is switched off, with 15 it is switched on.
    DisableCarousel(static_cast<int>(itemIDs.size()) < CarouselFrom);
}

void ItemScrollRectSnap::FillSprites(std::size_t startIndex) {
    for (std::size_t i = startIndex; i < list.size(); ++i) {
        const engine::Ref<GarageWornItemTypeID>& cell = list[i];
        // A null picture is stored too, so the entry in `sprites` marks an id as done whether or
        // not it has one.
        if (!cell || sprites.contains(cell->ID()))
            continue;
        const auto item = RandomizedItemDataBase::GetItem(cell->ID(), false);
        const auto data = item ? item->GetItemData() : nullptr;
        sprites.emplace(cell->ID(), data ? data->GetSprite() : nullptr);
        cells.emplace(cell->ID(), cell);
    }
}

// Dead cells go first because the comparison dereferences both sides. Tiers 1, 3, 2, 3 become 3,
// 3, 2, 1 with the two cells of tier 3 still in their earlier order. Sibling position and `index`
// are then written from the same counter, so they agree.
void ItemScrollRectSnap::SortItems() {
    std::erase_if(list, [](const engine::Ref<GarageWornItemTypeID>& cell) { return !cell; });
    std::ranges::stable_sort(list, [](const auto& a, const auto& b) { return a->Tier() > b->Tier(); });
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->GetTransform().SetSiblingIndex(static_cast<int>(i));
        list[i]->index = static_cast<std::int32_t>(i);
    }
}

void ItemScrollRectSnap::ReasignIndexes() {
    if (!content)
        return;
    for (int i = 0; i < content->ChildCount(); ++i)
        if (const engine::Ref<GarageWornItemTypeID> cell =
                content->Child(i).Object().GetComponent<GarageWornItemTypeID>())
            cell->index = i;
}

// A row not yet filled is left alone, since its first use fetches the ids itself. With `count` at
// 10 and 12 ids fetched, cells are made for positions 10 and 11.
void ItemScrollRectSnap::OnGarageEntered() {
    if (!initializeChild)
        return;
    itemIDs = FetchIDs();
    if (count >= 1 && count != itemIDs.size()) {
        CreateItems(count);
        // Starts from 0 because sorting has already spread the new cells among the old ones; ids
        // that have an entry are skipped.
        FillSprites(0);
        // The next selecting call or Initialize then measures the longer row.
        initialized = false;
    }
}

// Returns false only when the id is not listed; a listed id without a cell is still taken out of
// the ids and pictures. The number of items left then decides again between carousel and paging.
bool ItemScrollRectSnap::RemoveItem(const std::string& id) {
    const auto found = std::ranges::find(itemIDs, id);
    if (found == itemIDs.end())
        return false;
    if (const auto cell = cells.find(id); cell != cells.end()) {
        std::erase(list, cell->second);
        if (cell->second && initialized) {
            // Cells made since the last use are not among the elements yet.
            RebuildSnap();
            RemovePage(cell->second->Object());
        } else if (cell->second) {
            // The next use measures the row again anyway.
            engine::SceneObject& page = cell->second->Object();
            // Detached before it is destroyed, so that the next measurement does not find it among
            // the children.
            page.GetTransform().SetParent({}, engine::Keep::LocalPose);
            engine::Destroy(engine::Ref<engine::SceneObject>(page));
        }
        cells.erase(cell);
    }
    sprites.erase(id);
    itemIDs.erase(found);
    UpdateCarouselMode();
    // Lowered together with the ids, so that the next garage entry does not take the loss for a
    // change. The test keeps the unsigned counter from wrapping below zero.
    if (count > 0)
        --count;
    return true;
}

engine::SceneObject* ItemScrollRectSnap::GetItemObject(const std::string& id) const {
    const auto found = cells.find(id);
    return found != cells.end() && found->second ? &found->second->Object() : nullptr;
}

void ItemScrollRectSnap::OnViewChanged(int view) {
    if (view == View())
        MoveToWorn();
}

// Does nothing while the row has no cells, so it never triggers the first filling. With cells
// present, SetCurrentElementAndMove runs Initialize first, which measures a row that has grown but
// leaves `list` unchanged during this loop.
void ItemScrollRectSnap::MoveToWorn() {
    const std::string worn = WornItem();
    for (const engine::Ref<GarageWornItemTypeID>& cell : list)
        if (cell && cell->ID() == worn)
            if (const engine::Ref<engine::RectTransform> rect = cell->GetComponent<engine::RectTransform>())
                SetCurrentElementAndMove(*rect);
}

void ItemScrollRectSnap::Describe(engine::TypeBuilder<ItemScrollRectSnap>& type) {
    type.Base<ScrollRectSnap>();
    type.Field("content", &ItemScrollRectSnap::content);
    type.Field("itemPrefab", &ItemScrollRectSnap::itemPrefab);
    type.Command("ItemCount", &ItemScrollRectSnap::ItemCount);
}

// Wheels.

RandomizedItemTypes WheelsScrollRectSnap::Kind() const {
    return RandomizedItemTypes::Wheel;
}

std::string WheelsScrollRectSnap::DefaultItem() const {
    return WheelsHandler::DefaultWheelsItem();
}

std::string WheelsScrollRectSnap::WornItem() const {
    const CarSettingsState* car = GarageManager::CurrentCar();
    // Without a car the id is empty, and SetSelected ignores an empty id.
    return car ? car->GetWheelsID() : std::string();
}

int WheelsScrollRectSnap::View() const {
    return static_cast<int>(CarUpgradeUI::View::WheelsView);
}

void WheelsScrollRectSnap::Describe(engine::TypeBuilder<WheelsScrollRectSnap>& type) {
    type.Name("Holdvane.UI.WheelsScrollRectSnap");
    type.Base<ItemScrollRectSnap>();
}

// Hubs.

void HubsRectSnap::Initialize() {
    // Fetched ahead of the base call because the button's state depends on the ids; CreateItems
    // then reuses them. The button is set again at every call, including those that find the row
    // already set up.
    if (!initializeChild)
        itemIDs = FetchIDs();
    if (hubsButton)
        hubsButton->SetInteractable(!itemIDs.empty());
    ItemScrollRectSnap::Initialize();
}

// `cells` is ordered by id, and sending each cell to the end in turn leaves them in that order:
// ids a, b, c get 0, 1, 2. Children without a cell end up in front and are not counted.
void HubsRectSnap::ReasignIndexes() {
    std::int32_t index = 0;
    for (const auto& [id, cell] : cells)
        if (cell) {
            cell->GetTransform().SetAsLastSibling();
            cell->index = index++;
        }
}

RandomizedItemTypes HubsRectSnap::Kind() const {
    return RandomizedItemTypes::WheelHub;
}

std::string HubsRectSnap::DefaultItem() const {
    return WheelsHandler::DefaultWheelHubItem();
}

std::string HubsRectSnap::WornItem() const {
    const CarSettingsState* car = GarageManager::CurrentCar();
    return car ? car->GetWheelHubsID() : std::string();
}

int HubsRectSnap::View() const {
    return static_cast<int>(CarUpgradeUI::View::WheelHubsView);
}

void HubsRectSnap::Describe(engine::TypeBuilder<HubsRectSnap>& type) {
    type.Name("Holdvane.UI.HubsRectSnap");
    type.Base<ItemScrollRectSnap>();
    type.Field("hubsButton", &HubsRectSnap::hubsButton);
}

} // namespace holdvane
