#include "engine/reflect/type_builder.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/progression_types.h"

namespace holdvane {

void RegisterItemsTypes() {
    engine::TypeRegistry::Add<ModifiablePropertyData, ModifiersDataConfig, RandomizedItemDataBase>();
}

} // namespace holdvane
