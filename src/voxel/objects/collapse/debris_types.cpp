/*
 * Enters the collapse, attachment, debris, material and decoration types in the engine's type
 * registry with a single call; it holds no state and creates no objects.
 */
#include "engine/reflect/type_builder.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/attachments/voxel_pool_attachment.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/debris/brick_pool_container.h"
#include "voxel/objects/debris/brick_pool_object.h"
#include "voxel/objects/debris/debris_test_bodies.h"
#include "voxel/objects/debris/set_debris_settings.h"
#include "voxel/objects/debris/voxel_debris_entities.h"
#include "voxel/objects/decorations/decoration_affector.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "voxel/objects/materials/material_animation.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/objects/materials/voxel_start_up.h"
#include "voxel/voxel_types.h"

namespace holdvane {

// Takes effect only when called, as nothing here runs by itself at start-up. The types are
// template arguments, so a new entry needs its declaration visible through one of the includes
// above. `VolumeManager`, for one, describes its base and fields in its own static `Describe`;
// this list only names it.
void RegisterVoxelDebrisTypes() {
    engine::TypeRegistry::Add<VolumeManager, MaterialManager, VoxelAttachment, VoxelPoolAttachment, AttachmentData,
                              AreaAttachmentData, VoxelDebrisManager, VoxelInitModule, InitSelfRepairing, GlobalConfig,
                              MaterialAnimationData, TextureAnimationData, FloatAnimationData, ColorAnimationData,
                              VectorAnimationData, MaterialAnimationSettings, MaterialControllerConfig,
                              BrickPoolContainer, BrickPoolObject, BrickPoolOnInvisibleObject, BrickPoolTimedObject,
                              SetDebrisSettings, EntityRigid, TestCollision, RebuildDebug, RenameChildren,
                              DecorationAffector, VoxelDecorationProcessor>();
}

} // namespace holdvane
