#include "engine/reflect/type_builder.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/enchantments_window.h"
#include "progression/items/item_resource_data.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "progression/progression_types.h"

namespace holdvane {

void RegisterItemsTypes() {
    engine::TypeRegistry::Add<ModifiablePropertyData, ModifiersDataConfig, RandomizedItemDataBase, ItemResourceData,
                              ItemDataConfigBase, WheelsContainer, WheelHubsContainer>();
    engine::TypeRegistry::Add<EnchantmentManager, EnchantmentSlot, Enchantment, EnchantmentsWindow,
                              EnchantmentsInstantiator>();
}

} // namespace holdvane
