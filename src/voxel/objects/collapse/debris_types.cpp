#include "engine/reflect/type_builder.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/debris/voxel_debris_entities.h"
#include "voxel/objects/materials/material_animation.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/objects/materials/voxel_start_up.h"
#include "voxel/voxel_types.h"

namespace holdvane {

void RegisterVoxelDebrisTypes() {
    engine::TypeRegistry::Add<VolumeManager, MaterialManager, VoxelAttachment, AttachmentData, AreaAttachmentData,
                              VoxelDebrisManager, VoxelInitModule, InitSelfRepairing, GlobalConfig,
                              MaterialAnimationData, TextureAnimationData, FloatAnimationData, ColorAnimationData,
                              VectorAnimationData, MaterialAnimationSettings, MaterialControllerConfig>();
}

} // namespace holdvane
