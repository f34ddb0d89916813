/*
 * Looks up the neighbours of the current reward without moving the index, and ends a presentation
 * early by paying out and clearing the items before it disposes of the crate model.
 */
#include "progression/loot/loot_crate_controller.h"

#include "engine/scene/scene_object.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_crate_visual.h"

namespace holdvane {

LootCrateController::LootCrateController(std::shared_ptr<LootCrate> crate, float displaySpeed)
    : displaySpeed(displaySpeed), crate(std::move(crate)) {}

bool LootCrateController::TryGetNextItem(std::shared_ptr<LootCrateItem>& item) const {
    // The size is cast before 1 is subtracted, so an empty list gives the bound -1 and returns
    // false.
    if (!crate || CurrentItemIndex < 0 || CurrentItemIndex >= static_cast<int>(crate->items.size()) - 1)
        return false;
    item = crate->items[static_cast<std::size_t>(CurrentItemIndex) + 1];
    return true;
}

bool LootCrateController::TryGetPreviousItem(std::shared_ptr<LootCrateItem>& item) const {
    // An index equal to the size passes: with 3 items, 3 gives items[2].
    if (!crate || CurrentItemIndex < 1 || CurrentItemIndex > static_cast<int>(crate->items.size()))
        return false;
    item = crate->items[static_cast<std::size_t>(CurrentItemIndex - 1)];
    return true;
}

void LootCrateController::SkipOpeningSequence() {
    if (Skip)
        return;
    Skip = true;
    if (!crate)
        return;
    for (const auto& item : crate->items) {
        // Granting comes first because it may choose and hide a car chunk, which ClearVisual then
        // releases.
        item->GrantReward();
        item->ClearVisual();
    }
    // The stage shows the crate model; with the presentation over it goes with the crate.
    if (!crate->crateVisual)
        return;
    if (ILootCrateVisual* visual = ILootCrateVisual::Find(*crate->crateVisual))
        visual->ResetCrate();
    else
        engine::Destroy(crate->TakeCrateVisual());
}

} // namespace holdvane
