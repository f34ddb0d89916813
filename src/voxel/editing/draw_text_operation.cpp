/*
 * Draws a text label in the scene, converting its position from the owner's local space to world
 * space first; without a target or an owner it draws nothing.
 */
#include "voxel/editing/draw_text_operation.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_gizmos.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"

namespace holdvane {

void DrawTextOperation::Perform() {
    if (!target || !target->owner)
        return;
    const engine::Vector3 world = target->owner->GetTransform().TransformPoint(position);
    Velmoran::TextGizmos::DrawText(world, text, color);
}

void VoxelText::Describe(engine::TypeBuilder<VoxelText>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
