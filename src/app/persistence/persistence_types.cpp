#include "app/app_types.h"
#include "app/persistence/property_saver.h"
#include "app/persistence/resources_data_manager.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

void RegisterAppPersistenceTypes() {
    engine::TypeRegistry::Add<BinaryDataObject, SettingsAsset, PropertySaver>();
}

} // namespace holdvane
