/*
 * Bends a mesh by its bones on the processor and hands the result to the draw list. Gather calls
 * Bake, which writes world-space positions and normals into a private copy of the shared mesh, and
 * then adds one draw item per submesh of that copy. CanSkin decides whether Bake follows the bones
 * or only applies the object's own matrix. The bounds come from the baked copy once there is one,
 * and from the shared mesh before that.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/internal/draw_list.h"
#include "engine/render/mesh.h"
#include "engine/scene/transform.h"

#include <array>

namespace engine {

namespace {

struct Influence {
    int bone;
    float weight;
};

// Pairs the four numbered index and weight fields so that callers can loop over them.
std::array<Influence, 4> Influences(const BoneWeight& weight) {
    return {{{weight.boneIndex0, weight.weight0},
             {weight.boneIndex1, weight.weight1},
             {weight.boneIndex2, weight.weight2},
             {weight.boneIndex3, weight.weight3}}};
}

} // namespace

bool SkinnedMeshRenderer::CanSkin() const {
    if (!sharedMesh || sharedMesh->VertexCount() == 0 || bones.empty())
        return false;
    const auto weights = sharedMesh->BoneWeights();
    // There may be more bind poses than bones, but not fewer, since Bake reads one for each bone.
    if (weights.size() != static_cast<std::size_t>(sharedMesh->VertexCount()) ||
        sharedMesh->BindPoses().size() < bones.size())
        return false;
    for (const BoneWeight& weight : weights)
        for (const Influence& influence : Influences(weight))
            if (influence.weight != 0 && (influence.bone < 0 || influence.bone >= static_cast<int>(bones.size()) ||
                                          !bones[static_cast<std::size_t>(influence.bone)]))
                return false;
    return true;
}

const Mesh* SkinnedMeshRenderer::Bake() {
    if (!sharedMesh)
        return nullptr;
    if (!skinned || copiedVersion != sharedMesh->Version()) {
        // The copy brings along the triangles, colours and texture coordinates; its positions and
        // normals are replaced on every bake. The shared mesh itself is never written to, as other
        // renderers may use it.
        skinned = std::make_shared<Mesh>(*sharedMesh);
        copiedVersion = sharedMesh->Version();
    }
    const auto source = sharedMesh->Vertices();
    const auto sourceNormals = sharedMesh->Normals();
    std::vector<Vector3> positions(source.size()), normals(sourceNormals.size());
    if (CanSkin()) {
        std::vector<Matrix4> skin(bones.size());
        for (std::size_t i = 0; i < bones.size(); ++i)
            skin[i] = bones[i]->LocalToWorld() * sharedMesh->BindPoses()[i];
        const auto weights = sharedMesh->BoneWeights();
        for (std::size_t v = 0; v < source.size(); ++v) {
            float total = 0;
            Vector3 position(0), normal(0);
            for (const Influence& influence : Influences(weights[v])) {
                if (influence.weight <= 0)
                    continue;
                const Matrix4& matrix = skin[static_cast<std::size_t>(influence.bone)];
                total += influence.weight;
                position += MultiplyPoint(matrix, source[v]) * influence.weight;
                if (!sourceNormals.empty())
                    normal += MultiplyVector(matrix, sourceNormals[v]) * influence.weight;
            }
            // Weights are shared out over their sum; a vertex that no bone holds stays where the object puts it.
            if (total > 0) {
                // With weights 0.5 and 0.3 the total is 0.8, so the bones count for 0.625 and
                // 0.375. Without the division the vertex would be drawn towards the world's
                // origin.
                positions[v] = position / total;
                // Normals need no division by the total, as normalizing removes the scale.
                // Opposite directions can cancel to zero, which cannot be normalized, so the
                // mesh's normal is used instead.
                if (!sourceNormals.empty())
                    normals[v] = SquaredLength(normal) > 0 ? Normalized(normal) : sourceNormals[v];
            } else {
                positions[v] = MultiplyPoint(GetTransform().LocalToWorld(), source[v]);
                if (!sourceNormals.empty())
                    normals[v] = Normalized(MultiplyVector(GetTransform().LocalToWorld(), sourceNormals[v]));
            }
        }
    } else {
        const Matrix4& toWorld = GetTransform().LocalToWorld();
        for (std::size_t v = 0; v < source.size(); ++v)
            positions[v] = MultiplyPoint(toWorld, source[v]);
        for (std::size_t v = 0; v < sourceNormals.size(); ++v)
            normals[v] = Normalized(MultiplyVector(toWorld, sourceNormals[v]));
    }
    // Setting the vertices keeps triangles, colours and texture coordinates, which still fit.
    skinned->SetVertices(positions);
    skinned->SetNormals(normals);
    copiedVersion = sharedMesh->Version();
    return skinned.get();
}

Vector3 SkinnedMeshRenderer::WorldBoundsCenter() const {
    // Baked vertices are already in the world, so their box is used without a matrix.
    if (skinned && skinned->VertexCount() > 0)
        return skinned->BoundsCenter();
    if (!sharedMesh)
        return GetTransform().Position();
    return MultiplyPoint(GetTransform().LocalToWorld(), sharedMesh->BoundsCenter());
}

Vector3 SkinnedMeshRenderer::WorldBoundsExtents() const {
    if (skinned && skinned->VertexCount() > 0)
        return skinned->BoundsExtents();
    if (!sharedMesh)
        return Vector3(0);
    const Matrix4& matrix = GetTransform().LocalToWorld();
    const Vector3 extents = sharedMesh->BoundsExtents();
    // Each column of the matrix is a box axis in the world, and the absolute values add up how far
    // the axes reach along each world axis. Half sizes (1, 2, 3) turned 90 degrees about z give
    // (2, 1, 3).
    return glm::abs(Vector3(matrix[0])) * extents.x + glm::abs(Vector3(matrix[1])) * extents.y +
           glm::abs(Vector3(matrix[2])) * extents.z;
}

void SkinnedMeshRenderer::Gather(detail::DrawList& list, const detail::View& /*view*/) {
    // Bake returns null without a mesh, so this check has to come before its result is used.
    if (!sharedMesh || sharedMesh->VertexCount() == 0)
        return;
    const Mesh* mesh = Bake();
    const auto shared = SharedMaterials();
    for (int submesh = 0; submesh < mesh->SubmeshCount(); ++submesh) {
        detail::DrawItem item;
        // The item holds plain pointers to the baked mesh and the property block, which this
        // renderer owns; it must outlive the items, and another bake rewrites the same mesh.
        item.mesh = skinned.get();
        item.submesh = submesh;
        if (!shared.empty())
            item.material = shared[std::min(static_cast<std::size_t>(submesh), shared.size() - 1)].get();
        // Identity, because the vertices are already in world space; the object's matrix would
        // move them twice.
        item.matrix = Matrix4(1);
        item.properties = PropertyBlock().Empty() ? nullptr : &PropertyBlock();
        item.shadowCasting = shadowCasting;
        item.receiveShadows = receiveShadows;
        item.order = sortingOrder;
        item.center = mesh->BoundsCenter();
        list.items.push_back(item);
    }
}

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& type) {
    type.Base<Renderer>();
    type.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
    type.Field("bones", &SkinnedMeshRenderer::bones);
    type.Command("CanSkin", &SkinnedMeshRenderer::CanSkin);
}

} // namespace engine
