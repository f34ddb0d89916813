#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "voxel/editing/volume_undo.h"
#include "voxel/voxel_types.h"

namespace holdvane {

void Describe(engine::TypeBuilder<UndoEntryType>& type) {
    type.Value("Brick", UndoEntryType::Brick).Value("Color", UndoEntryType::Color);
}

void RegisterVoxelEditingTypes() {
    engine::TypeRegistry::Add<UndoEntryType, VolumeUndo>();
}

} // namespace holdvane
