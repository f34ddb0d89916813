/*
 * Places a mesh in the world for drawing: it carries the mesh's local bounds through the transform
 * and adds one draw item per submesh to the frame's list.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/scene/transform.h"

namespace engine {

Vector3 MeshRenderer::WorldBoundsCenter() const {
    if (!mesh)
        return GetTransform().Position();
    return MultiplyPoint(GetTransform().LocalToWorld(), mesh->BoundsCenter());
}

Vector3 MeshRenderer::WorldBoundsExtents() const {
    if (!mesh)
        return Vector3(0);
    // Turning a cube with edges of 1 by 45 degrees about y gives x extents of 0.5 * 0.707 + 0.5 *
    // 0.707 = 0.707. The absolute values stop opposite signs from cancelling.
    const Matrix4& matrix = GetTransform().LocalToWorld();
    const Vector3 extents = mesh->BoundsExtents();
    // Each world axis gathers the absolute contributions of the three local ones.
    return glm::abs(Vector3(matrix[0])) * extents.x + glm::abs(Vector3(matrix[1])) * extents.y +
           glm::abs(Vector3(matrix[2])) * extents.z;
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type) {
    type.Base<Renderer>();
    type.Field("mesh", &MeshRenderer::mesh);
}

} // namespace engine

#include "engine/render/internal/draw_list.h"

namespace engine {

void MeshRenderer::Gather(detail::DrawList& list, const detail::View& /*view*/) {
    if (batched || !mesh || mesh->VertexCount() == 0)
        return;
    const auto shared = SharedMaterials();
    const Matrix4& matrix = GetTransform().LocalToWorld();
    const Vector3 center = WorldBoundsCenter();
    for (int submesh = 0; submesh < mesh->SubmeshCount(); ++submesh) {
        detail::DrawItem item;
        // The list holds a bare pointer, so the mesh has to outlive the drawing of the list.
        item.mesh = mesh.get();
        item.submesh = submesh;
        // Submeshes beyond the last material reuse it: with 2 materials, submesh 2 takes material
        // 1.
        if (!shared.empty())
            item.material = shared[std::min(static_cast<std::size_t>(submesh), shared.size() - 1)].get();
        item.matrix = matrix;
        item.properties = PropertyBlock().Empty() ? nullptr : &PropertyBlock();
        item.shadowCasting = shadowCasting;
        item.receiveShadows = receiveShadows;
        item.order = sortingOrder;
        item.center = center;
        list.items.push_back(item);
    }
}

} // namespace engine
