/*
 * Registers the item types of the progression code with the engine's reflection, in one function
 * that touches no other state. Configuration data comes first, then the modifier window with its
 * entries and buttons, then item views and counters, and last the comparison views.
 */
#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"
#include "progression/items/compare_button.h"
#include "progression/items/destroy_item_buttons.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/enchantments_window.h"
#include "progression/items/item_resource_data.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/randomized_item_counter_label.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/randomized_item_ui.h"
#include "progression/items/upgrade_compare_views.h"
#include "progression/items/wheels_handler.h"
#include "progression/progression_types.h"

namespace holdvane {

void RegisterItemsTypes() {
    // `ItemDataConfigBase` stands here as the shared base; the `ItemDataConfig` template itself is
    // not in the list.
    engine::TypeRegistry::Add<ModifiablePropertyData, ModifiersDataConfig, RandomizedItemDataBase, ItemResourceData,
                              ItemDataConfigBase, WheelsContainer, WheelHubsContainer>();
    engine::TypeRegistry::Add<EnchantmentManager, EnchantmentSlot, Enchantment, EnchantmentsWindow,
                              EnchantmentsInstantiator, ItemScrapButton, DestroyModifierButton,
                              DestroyRandomizedItemButton, CompareButton>();
    // `Choices` goes to the value codecs instead of the type registry, ahead of the label type
    // that declares it.
    Velmoran::Data::ValueCodecs::Add<RandomizedItemCounterLabel::Choices>();
    engine::TypeRegistry::Add<RandomizedItemCounterLabel, VehiclesUnlockedCounterLabel, RandomizedItemUI,
                              RandomizedItemTitleUI, RandomizedItemSlotUI, RandomizedItemBarUI, ItemDataBaseUI>();
    engine::TypeRegistry::Add<ProgressCompareManagement, SlotCompareManagemnt, UpgradeCompareView, CarUpgradeUICompare,
                              TireUpgradeCompareUI, WheelsUpgradeCompare, RandomizedItemCompare>();
}

} // namespace holdvane
