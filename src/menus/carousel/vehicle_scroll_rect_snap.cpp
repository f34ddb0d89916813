/*
 * Builds a row of car cells from the vehicle configuration and keeps each cell's rectangle and
 * sprite under its car's id. CreateCars fills these lookups, and SortList, GetRect and the row's
 * following of the shown car all work from them, so before it has run they find no cell. Events
 * from the garage and the car sequence, subscribed at start, drive the row afterwards. When
 * wholeCells is set, the row's right edge is also adjusted every frame.
 */
#include "menus/carousel/vehicle_scroll_rect_snap.h"

#include "app/persistence/sprite_handler.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/screens/new_item_manager.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "progression/items/randomized_item_data.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using engine::Ref;

// Each handler is registered under this object, the key by which OnDestroy removes it. A
// subscription added here needs its removal there, because the events do not belong to this
// object.
void VehicleScrollRectSnap::OnStart() {
    GarageManager::GarageEntered.Add(this, [this] { OnGarageEntered(); });
    GarageConfigDataManager::Instance().Config().CurrentGarageVehicleTypeChanged.Add(
        this, &VehicleScrollRectSnap::FollowShownCar);
    CarSequenceUI::CurrentChanged.Add(this, &VehicleScrollRectSnap::CurrentSequenceSlotChanged);
}

void VehicleScrollRectSnap::OnFrame() {
    ScrollRectSnap::OnFrame();
    if (wholeCells)
        EndAfterWholeCells();
}

// Works out the row's full width, fits whole cells into it and pulls the right edge in by the
// rest. With a width of 1000, cells of 300 and spacing of 20, three cells take 940, so the edge
// goes from 0 to -60. On the next frame 940 plus the 60 taken gives 1000 again, and the result
// stays the same.
void VehicleScrollRectSnap::EndAfterWholeCells() {
    const engine::Ref<engine::RectTransform> row = GetComponent<engine::RectTransform>();
    if (!row || !content || content->ChildCount() == 0)
        return;
    const engine::Ref<engine::RectTransform> cell = content->Child(0).Object().GetComponent<engine::RectTransform>();
    const engine::Ref<engine::HorizontalLayoutGroup> layout =
        content->Object().GetComponent<engine::HorizontalLayoutGroup>();
    // Without a cell width and with no spacing, the step below would be zero and the division
    // would have no usable result.
    if (!cell || cell->Size().x <= 0)
        return;
    const float spacing = layout ? layout->spacing : 0.f;
    // What this trim took off the row before counts back in, unless something else has set the edge since (the
    // screen's shape, at the start).
    const float offsetMax = row->OffsetMax().x;
    // Forgetting the old trim makes the present size count as the full width. If the edge was put
    // back to 0 after a trim of 60, the row measures 1000 again, and adding the 60 would give
    // 1060.
    if (!trimmedOffsetMax || std::abs(offsetMax - *trimmedOffsetMax) > 0.01f)
        taken = 0;
    const float laidOut = row->Size().x + taken;
    const float step = cell->Size().x + spacing;
    // The last cell has no spacing after it, so one spacing is added before the division and taken
    // off again afterwards: (1000 + 20) / 320 rounds down to 3, and 3 * 320 - 20 is 940.
    const float width = std::max(1.f, std::floor((laidOut + spacing) / step)) * step - spacing;
    const float wanted = offsetMax + taken - (laidOut - width);
    taken = laidOut - width;
    trimmedOffsetMax = wanted;
    // Writes the edge only for a real difference, so a row that is already trimmed is not set
    // again every frame.
    if (std::abs(offsetMax - wanted) > 0.01f)
        row->SetOffsetMax({wanted, row->OffsetMax().y});
}

int VehicleScrollRectSnap::CutCells() const {
    const engine::Ref<engine::RectTransform> row = GetComponent<engine::RectTransform>();
    if (!row || !content)
        return 0;
    const engine::Rect shown = row->WorldRect();
    int cut = 0;
    for (engine::Transform* child : content->ChildView()) {
        const engine::Ref<engine::RectTransform> cell = child->Object().GetComponent<engine::RectTransform>();
        if (!cell || !child->Object().ActiveInHierarchy())
            continue;
        const engine::Rect rect = cell->WorldRect();
        // The overlap is measured along x only and is negative for a cell out of sight. In a row
        // from 0 to 940, a cell from 900 to 1200 has 40 inside and counts as cut; one starting at
        // 960 has -20 and does not.
        const float inside = std::min(rect.Max().x, shown.Max().x) - std::max(rect.x, shown.x);
        // Half a pixel either way is the rounding of a snapped row.
        if (inside > 0.5f && inside < rect.width - 0.5f)
            ++cut;
    }
    return cut;
}

// Looks at the upgrade screen's own carousel and leaves at the first new car, so the badge is only
// ever switched off here, never on. A car without a state counts as not new, and a carousel
// without cells puts the badge out as well.
void VehicleScrollRectSnap::CheckAnyNew() {
    const engine::Ref<CarUpgradeUI> screen = CarUpgradeUI::Instance();
    if (!screen || !screen->vehicleRectSnap)
        return;
    for (const Ref<GarageVehicleTypeID>& car : screen->vehicleRectSnap->vehicles)
        if (car)
            if (const CarSettingsState* state = CarSettingsHandler::GetState(car->vehicleType); state && state->IsNew())
                return;
    if (const engine::Ref<NewItemManager> badges = NewItemManager::Instance(); badges && badges->carsNewItem)
        badges->carsNewItem->SetEnabled(false);
}

void VehicleScrollRectSnap::OnDestroy() {
    GarageManager::GarageEntered.RemoveAll(this);
    GarageConfigDataManager::Instance().Config().CurrentGarageVehicleTypeChanged.RemoveAll(this);
    CarSequenceUI::CurrentChanged.RemoveAll(this);
}

void VehicleScrollRectSnap::OnGarageEntered() {
    if (const CarSettingsState* car = CarSettingsHandler::CurrentCar())
        SetSelected(car->ID());
    // The selection comes from the car settings, but the row moves to the garage list's car.
    // CurrentIndex is used as a car id here, since FollowShownCar looks it up in carTransforms.
    if (const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance())
        FollowShownCar(list->CurrentIndex());
}

void VehicleScrollRectSnap::FollowShownCar(const std::string& id) {
    engine::RectTransform* cell = GetRect(id);
    if (cell && CurrentElement() != cell)
        SetCurrentElementAndMove(*cell);
}

std::string VehicleScrollRectSnap::CurrentCar() const {
    const engine::RectTransform* current = CurrentElement();
    const engine::Ref<GarageVehicleTypeID> cell =
        current ? current->GetComponent<GarageVehicleTypeID>() : engine::Ref<GarageVehicleTypeID>{};
    return cell ? cell->vehicleType : std::string();
}

void VehicleScrollRectSnap::CreateCars() {
    const VehiclesInfoConfigNode* config = VehiclesInfo::Config();
    // This return comes before the clearing, so cells from an earlier call stay in place.
    if (!config) {
        engine::LogError("Config is null");
        return;
    }
    // Filled anew: a second call must not leave two cells for a car.
    for (const engine::Ref<GarageVehicleTypeID>& cell : vehicles)
        if (cell)
            engine::Destroy(engine::Ref<engine::SceneObject>(cell->Object()));
    // The list and both maps describe the same cells and must be emptied together, or a lookup
    // could still find an entry for a destroyed cell.
    vehicles.clear();
    carTransforms.clear();
    sprites.clear();
    // Must come before the loop, which reads each cell's index from the sorted list.
    CarSettingsHandler::SortCars();
    if (!carPrefab || !content)
        return;
    for (const VehicleInfo& car : config->items) {
        if (!car.IsAvailable())
            continue;
        engine::SceneObject& made = engine::Instantiate(*carPrefab, {.parent = content, .active = true});
        const engine::Ref<GarageVehicleTypeID> cell = made.GetComponent<GarageVehicleTypeID>();
        // An instance without the cell component is of no use to the row and would otherwise stay
        // under content as a stray child.
        if (!cell) {
            engine::Destroy(engine::Ref<engine::SceneObject>(made));
            continue;
        }
        const std::string& id = car.ID();
        cell->vehicleType = id;
        // A cell without a rectangle still joins vehicles, but GetRect returns null for it and
        // SortList passes it over.
        if (const engine::Ref<engine::RectTransform> rect = made.GetComponent<engine::RectTransform>())
            carTransforms[id] = rect;
        cell->scrollRect = engine::Ref<ScrollRectSnap>(*this);
        cell->vehicleSprite = SpriteHandler::GetSprite(id);
        sprites[id] = cell->vehicleSprite;
        cell->index = CarSettingsHandler::GetIndexFromSortedList(id);
        // The handler is registered under the cell, not the row, and tests its own reference again
        // when the click arrives.
        if (const engine::Ref<engine::Button> button = made.GetComponent<engine::Button>())
            button->Clicked.Add(cell.Get(), [cell](engine::Button& clicked) {
                if (cell)
                    cell->OnClick(clicked);
            });
        if (CarSettingsState* state = CarSettingsHandler::GetState(id)) {
            if (const auto mods = state->GetCarModsItem()) {
                cell->FillSlots(*mods);
                cell->SetTier(mods->Tier);
            }
            // For a car that is not owned, the new mark stays as the prefab has it.
            if (car.IsOwned())
                cell->SetIsNew(state->IsNew());
        }
        // This list keeps the configuration's order; SortList rearranges only the children under
        // content.
        vehicles.push_back(cell);
    }
}

void VehicleScrollRectSnap::SortList() {
    const auto& sorted = CarSettingsHandler::SortedCarsList();
    if (sorted) {
        int next = 0;
        for (const std::string& id : *sorted)
            if (const auto found = carTransforms.find(id); found != carTransforms.end() && found->second)
                found->second->GetTransform().SetSiblingIndex(next++);
    }
    // Comes after the moves so that the rebuild meets the cells in their final order.
    RebuildSnap();
}

std::shared_ptr<engine::Sprite> VehicleScrollRectSnap::GetVehicleSprite(const std::string& id) const {
    const auto found = sprites.find(id);
    return found == sprites.end() ? nullptr : found->second;
}

// The rectangle belongs to the cell, so a pointer from here must not be kept across CreateCars,
// which destroys the cells.
engine::RectTransform* VehicleScrollRectSnap::GetRect(const std::string& id) const {
    const auto found = carTransforms.find(id);
    return found == carTransforms.end() ? nullptr : found->second.Get();
}

void VehicleScrollRectSnap::SetInSlotIcon(const std::string& id, bool inSlot) {
    const engine::RectTransform* rect = GetRect(id);
    const engine::Ref<GarageVehicleTypeID> cell =
        rect ? rect->GetComponent<GarageVehicleTypeID>() : engine::Ref<GarageVehicleTypeID>{};
    if (!cell)
        return;
    if (cell->InSlotImage)
        cell->InSlotImage->Object().SetActive(inSlot);
    // The corners are switched on for either value of inSlot; only the image above follows it.
    if (cell->corners)
        cell->corners->Object().SetActive(true);
}

void VehicleScrollRectSnap::Describe(engine::TypeBuilder<VehicleScrollRectSnap>& type) {
    type.Name("Holdvane.UI.VehicleScrollRectSnap");
    type.Base<ScrollRectSnap>();
    type.Field("content", &VehicleScrollRectSnap::content);
    type.Field("carPrefab", &VehicleScrollRectSnap::carPrefab);
    type.Field("wholeCells", &VehicleScrollRectSnap::wholeCells);
    type.Command("CurrentCar", &VehicleScrollRectSnap::CurrentCar);
    type.Command("CutCells", &VehicleScrollRectSnap::CutCells);
}

} // namespace holdvane
