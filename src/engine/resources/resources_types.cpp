/*
 * Registers `Asset` and `TextAsset`, so that walks over `TypeRegistry::All` meet them.
 */
#include "engine/engine_types.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/asset.h"

namespace engine {

void RegisterResourcesTypes() {
    TypeRegistry::Add<Asset, TextAsset>();
}

} // namespace engine
