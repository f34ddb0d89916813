/*
 * Joins the meshes below a root object that share a material into fewer, larger ones. A first pass
 * sorts the fitting renderers into batches by material and vertex count; a second writes each
 * batch of two or more into one mesh in the root's space, on a new object. The sources are marked
 * as batched, which keeps them out of later calls.
 */
#include "engine/render/static_batching.h"

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"

#include <map>

namespace engine {

int StaticBatching::Combine(SceneObject& root) {
    struct Batch {
        std::shared_ptr<Material> material;
        std::vector<MeshRenderer*> members;
    };
    std::vector<Batch> batches;
    // The batch still being filled for each material, by its place in batches and vertexCounts,
    // which grow together. Materials are compared by address, so equal copies do not join.
    std::map<Material*, std::size_t> open;
    const Matrix4 toRoot = root.GetTransform().WorldToLocal();
    int joined = 0;
    std::vector<int> vertexCounts;
    for (const Ref<MeshRenderer>& renderer : root.GetComponentsInChildren<MeshRenderer>()) {
        const auto& mesh = renderer->GetMesh();
        // Only Triangles(0) and a single material are carried over below, so renderers with more
        // submeshes or materials stay as they are.
        if (renderer->batched || !renderer->IsActiveAndEnabled() || !mesh || mesh->VertexCount() == 0 ||
            renderer->SharedMaterials().size() > 1 || mesh->SubmeshCount() > 1)
            continue;
        Material* material = renderer->SharedMaterial().get();
        auto place = open.find(material);
        // With 40000 vertices in the open batch, a mesh of 30000 would make 70000, so it starts a
        // new batch. The older one takes no more members, even small ones.
        if (place == open.end() || vertexCounts[place->second] + mesh->VertexCount() > 65535) {
            batches.push_back({renderer->SharedMaterial(), {}});
            vertexCounts.push_back(0);
            place = open.insert_or_assign(material, batches.size() - 1).first;
        }
        batches[place->second].members.push_back(renderer.Get());
        vertexCounts[place->second] += mesh->VertexCount();
    }
    int number = 0;
    for (Batch& batch : batches) {
        // A lone member gains nothing; it is neither marked nor counted.
        if (batch.members.size() < 2)
            continue;
        std::vector<Vector3> positions, normals;
        std::vector<Color32> colors;
        std::vector<Vector2> uvs;
        std::vector<std::uint32_t> triangles;
        for (MeshRenderer* member : batch.members) {
            const Mesh& mesh = *member->GetMesh();
            const Matrix4 matrix = toRoot * member->GetTransform().LocalToWorld();
            // Taken before this member's vertices are added: after a first mesh of 4 vertices,
            // index 0 of the second becomes 4.
            const auto base = static_cast<std::uint32_t>(positions.size());
            for (const Vector3& vertex : mesh.Vertices())
                positions.push_back(MultiplyPoint(matrix, vertex));
            // The inverse transpose keeps normals at right angles to surfaces under uneven scale.
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
            for (int i = 0; i < mesh.VertexCount(); ++i) {
                // Missing normals, colours and texture coordinates are filled in, so that the
                // arrays keep one entry per vertex.
                normals.push_back(mesh.Normals().empty() ? Vector3(0) : Normalized(normalMatrix * mesh.Normals()[i]));
                colors.push_back(mesh.Colors().empty() ? Color32(255, 255, 255, 255) : mesh.Colors()[i]);
                uvs.push_back(mesh.Uvs().empty() ? Vector2(0) : mesh.Uvs()[i]);
            }
            for (const std::uint32_t index : mesh.Triangles(0))
                triangles.push_back(base + index);
            member->batched = true;
            ++joined;
        }
        auto combined = std::make_shared<Mesh>();
        combined->SetName(fmt::format("Static batch {}", number));
        combined->SetVertices(positions);
        combined->SetNormals(normals);
        combined->SetColors(colors);
        combined->SetUvs(uvs);
        combined->SetTriangles(triangles);
        SceneObject& holder = SceneObject::Create(fmt::format("Static batch {}", number++), root.GetTransform());
        // The vertices are relative to the root, so the holder must add no offset, turn or scale.
        holder.GetTransform().SetLocalPosition(Vector3(0));
        holder.GetTransform().SetLocalRotation(Quaternion(1, 0, 0, 0));
        holder.GetTransform().SetLocalScale(Vector3(1));
        holder.SetLayer(batch.members.front()->Object().Layer());
        auto& renderer = holder.AddComponent<MeshRenderer>();
        renderer.SetMesh(std::move(combined));
        renderer.SetSharedMaterial(batch.material);
        renderer.shadowCasting = batch.members.front()->shadowCasting;
        renderer.receiveShadows = batch.members.front()->receiveShadows;
    }
    // Counts the source renderers joined, not the batches made: batches of 3 and 2 give 5.
    return joined;
}

} // namespace engine
