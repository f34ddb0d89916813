/*
 * Enters the reflected types of this folder in the engine's type registry with one call; each type
 * listed here supplies its base and fields through its own `Describe`.
 */
#include "app/app_types.h"
#include "app/persistence/object_references.h"
#include "app/persistence/property_saver.h"
#include "app/persistence/resources_data_manager.h"
#include "app/persistence/sprite_handler.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

void RegisterAppPersistenceTypes() {
    engine::TypeRegistry::Add<BinaryDataObject, SettingsAsset, PropertySaver, MaterialReference, MaterialStoreReference,
                              TimelinePlayableReference, SceneObjectReference, SpriteReference>();
}

} // namespace holdvane
