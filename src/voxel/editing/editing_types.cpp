/*
 * Gives the reflection layer the names of the editing enums' values and adds the editing types to
 * the type registry in one call. Each Describe overload hands a TypeBuilder the name and value
 * pairs of one enum, and the overloads are told apart only by the builder's template argument.
 * RegisterVoxelEditingTypes then passes those enums, together with the component classes, to the
 * registry.
 */
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "voxel/editing/camera_raycast_handler.h"
#include "voxel/editing/car_damage_debug.h"
#include "voxel/editing/draw_text_operation.h"
#include "voxel/editing/volume_undo.h"
#include "voxel/editing/voxel_editor_helper_manager.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/editing/voxel_workshop.h"
#include "voxel/voxel_types.h"

namespace holdvane {

void Describe(engine::TypeBuilder<UndoEntryType>& type) {
    type.Value("Brick", UndoEntryType::Brick).Value("Color", UndoEntryType::Color);
}

void Describe(engine::TypeBuilder<HeightBuildType>& type) {
    type.Value("UseAlpha", HeightBuildType::UseAlpha).Value("UseGrayscale", HeightBuildType::UseGrayscale);
}

void Describe(engine::TypeBuilder<ColorVolumeType>& type) {
    type.Value("Single", ColorVolumeType::Single)
        .Value("AllBelow", ColorVolumeType::AllBelow)
        .Value("AllAbove", ColorVolumeType::AllAbove);
}

void Describe(engine::TypeBuilder<DrawingType>& type) {
    type.Value("Both", DrawingType::Both).Value("State", DrawingType::State).Value("Color", DrawingType::Color);
}

// The name State also occurs in DrawingType; the two stay apart because each is given to the
// builder of its own enum.
void Describe(engine::TypeBuilder<DrawingShape>& type) {
    type.Value("Cube", DrawingShape::Cube).Value("Sphere", DrawingShape::Sphere).Value("State", DrawingShape::State);
}

void Describe(engine::TypeBuilder<DrawingState>& type) {
    type.Value("Idle", DrawingState::Idle)
        .Value("FirstDrag", DrawingState::FirstDrag)
        .Value("SecondDrag", DrawingState::SecondDrag)
        .Value("Finished", DrawingState::Finished);
}

void Describe(engine::TypeBuilder<WorkshopBrush>& type) {
    type.Value("Add", WorkshopBrush::Add)
        .Value("Remove", WorkshopBrush::Remove)
        .Value("Paint", WorkshopBrush::Paint)
        .Value("Zone", WorkshopBrush::Zone);
}

// A Describe overload above does not add its enum to the registry by itself; the enum has to be in
// this list as well.
void RegisterVoxelEditingTypes() {
    engine::TypeRegistry::Add<UndoEntryType, VolumeUndo, HeightBuildType, ColorVolumeType, VoxelMods, DrawingType,
                              DrawingShape, DrawingState, CameraRaycastHandler, VoxelEditorHelperManager, VoxelText,
                              CarDamageDebug, WorkshopBrush, VoxelWorkshop>();
}

} // namespace holdvane
