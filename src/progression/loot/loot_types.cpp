/*
 * Puts the loot types into the engine's type registry in one function, which
 * RegisterProgressionTypes runs after the items' one. TimedBooster is the one type that also gets
 * a value codec here. A new loot type joins the registry through this function only once its name
 * stands in one of the lists.
 */
#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"
#include "progression/items/item_data_base_config_node.h"
#include "progression/loot/booster.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/crate_windows.h"
#include "progression/loot/grid3d.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_card.h"
#include "progression/loot/loot_crate_card_3d.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_crate_item_car_chunk.h"
#include "progression/loot/loot_crate_slots_ui.h"
#include "progression/loot/loot_crate_ui.h"
#include "progression/loot/loot_crate_visual.h"
#include "progression/loot/loot_crate_window.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_power_up_select.h"
#include "progression/loot/loot_system_config_node.h"
#include "progression/loot/timed_booster.h"
#include "progression/progression_types.h"

namespace holdvane {

void RegisterLootTypes() {
    engine::TypeRegistry::Add<TimedBooster>();
    // The codec is for the shared pointer, not the bare type: a booster calls weak_from_this for
    // its clock request and countdown, and that gives a usable pointer only while a shared_ptr
    // owns it.
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<TimedBooster>>();
    engine::TypeRegistry::Add<LootCrateItem, LootCrateItemCurrency, LootCrateItemStoreItem, LootCrateItemRandomized,
                              LootCrateItemCarChunk, LootCrateItemYield, LootCrateItemCategory, LootCrateItemCategories,
                              LootCrateConfig, LootSystemConfigNode, CrateOpeningSequence, LootHandler,
                              LootSystem::ItemDataBaseConfigNode, CrateSlotsFullWindow, SkipCrateTimerWindow, Grid3D,
                              LootCrateCard3D::CardType, LootCrateCard3D, LootCrateCard, LootCrateCardAnimatorState,
                              LootCrateUI, LootCrateVisual, LootCrateWindow>();
    engine::TypeRegistry::Add<LootPowerUpButton, LootPowerUpSlot, LootPowerUpSelect, PowerUpSelect>();
    // A nested type is named on its own, as View is here, because naming the slot gives the
    // registry call only the outer type.
    engine::TypeRegistry::Add<LootCrateSlot, LootCrateSlot::View, LootCrateSlotsUI>();
    engine::TypeRegistry::Add<Booster, Booster::BoosterType>();
}

} // namespace holdvane
