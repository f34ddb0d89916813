/*
 * Passes the voxel object types to the engine's type registry in one function, grouped into four
 * calls.
 */
#include "engine/reflect/type_builder.h"
#include "voxel/objects/attachments/progress_panel.h"
#include "voxel/objects/attachments/rigidbody_attachment.h"
#include "voxel/objects/attachments/state_change_event.h"
#include "voxel/objects/attachments/state_change_reactions.h"
#include "voxel/objects/attachments/wheel_attachment.h"
#include "voxel/objects/decorations/decoration_affector.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/palette/tool_settings.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/voxel_types.h"

namespace holdvane {

// A new type needs both its header among the includes and a place in one of the lists; including
// the header alone registers nothing.
void RegisterVoxelObjectsTypes() {
    // The lists carry names alone. What a type contains, such as the colours of `ColorPalette` and
    // their limit, is told by its own `Describe`.
    engine::TypeRegistry::Add<CustomVoxelMod, VoxelEnabledMod, MaterialMod, CollapsableMod, DecorationMod,
                              DurabilityMod, IndestructibleMod, TransparencyMod, IndestructibleTransparentMod,
                              SideAnchorData, CollapseData, VoxelManagerData, VoxelManagerConfig, VoxelManager,
                              ColorPalette, VoxelState, StateCache, SnapType, PasteType, ModificationZoneManager,
                              ModelCapturer, ShapeModel, ShapeModelVolume, ModelAttachment, StateChangeEvent>();
    engine::TypeRegistry::Add<VoxelDecorationShaderSettings, VoxelDecorationSettings, VoxelDecorationDensitySettings,
                              VoxelDecorationConfig, DecorationAffector, VoxelDecorationProcessor>();
    engine::TypeRegistry::Add<RigidbodyAttachment, StateChangeAnimation, StateChangeCollectionReward,
                              StateChangeTargetPointer, ProgressPanel, WheelAttachment, TransfarableAttachment>();
    // `LevelElementSwitches` is named in its own right, because naming the class it is nested in
    // does not pass it along.
    engine::TypeRegistry::Add<ToolSettings, LevelManagerSettings::LevelElementSwitches, LevelManagerSettings,
                              MeshSizeDisplay>();
}

} // namespace holdvane
