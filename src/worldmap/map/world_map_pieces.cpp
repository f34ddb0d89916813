/*
 * Registers the map anchor component and its type enumeration for reflection, each enumerator and
 * field under its own name; WorldSpline picks anchors by the `type` described here and orders them
 * by `index`.
 */
#include "engine/reflect/type_builder.h"
#include "worldmap/map/world_anchor.h"

namespace holdvane::VoxelLevel {

void Describe(engine::TypeBuilder<WorldAnchor::Type>& type) {
    type.Name("VoxelLevel.WorldAnchor.Type");
    type.Value("Car", WorldAnchor::Type::Car)
        .Value("Camera", WorldAnchor::Type::Camera)
        .Value("Type3", WorldAnchor::Type::Type3)
        .Value("Type4", WorldAnchor::Type::Type4)
        .Value("Type5", WorldAnchor::Type::Type5)
        .Value("Type6", WorldAnchor::Type::Type6);
}

void WorldAnchor::Describe(engine::TypeBuilder<WorldAnchor>& type) {
    type.Name("VoxelLevel.WorldAnchor");
    type.Base<engine::Component>();
    type.Field("index", &WorldAnchor::index);
    type.Field("type", &WorldAnchor::type);
}

} // namespace holdvane::VoxelLevel
