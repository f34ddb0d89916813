/*
 * Registers Component, Transform and LayerMask with the type registry; Component itself describes
 * no fields.
 */
#include "engine/engine_types.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"

namespace engine {

void Component::Describe(TypeBuilder<Component>& type) {
    (void)type;
}

void RegisterSceneTypes() {
    TypeRegistry::Add<Component, Transform, LayerMask>();
}

} // namespace engine
