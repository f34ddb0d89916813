/*
 * Grows the pieces of a voxel model one voxel at a time. Taking a voxel widens the piece's box and
 * offers the free neighbours as scored candidates, and a weighted random draw over those scores
 * picks the next voxel. The pieces share the divider's free voxels and its random source, so each
 * voxel taken must be withdrawn from the free set and from the candidates of every piece before
 * the next draw.
 */
#include "garage/widgets/voxel_model_divider.h"

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using engine::Vector3Int;

const std::array<Vector3Int, 6> DividerChunk::neighbours = {
    Vector3Int(-1, 0, 0), Vector3Int(1, 0, 0),  Vector3Int(0, -1, 0),
    Vector3Int(0, 1, 0),  Vector3Int(0, 0, -1), Vector3Int(0, 0, 1),
};

// The divider is kept as a plain pointer and must outlive the piece. The debug colour uses three
// draws from the same random source as the growth, so removing it would change the cut a given
// seed produces.
DividerChunk::DividerChunk(VoxelModelDivider& divider, Vector3Int seed) : parent(&divider) {
    AddPosition(seed);
    debugColor = engine::Color::FromHsv(divider.random.Value(), divider.random.Value(), divider.random.Value());
}

void DividerChunk::AddPosition(Vector3Int position) {
    positions.push_back(position);
    minX = std::min(minX, position.x), minY = std::min(minY, position.y), minZ = std::min(minZ, position.z);
    maxX = std::max(maxX, position.x), maxY = std::max(maxY, position.y), maxZ = std::max(maxZ, position.z);
    const engine::Vector3 seed(positions.front());
    bool added = false;
    for (const Vector3Int& step : neighbours) {
        const Vector3Int next = position + step;
        // A voxel already on offer is skipped, so its score enters `range` once.
        if (possibilitiesScore.contains(next) || !parent->openList.contains(next))
            continue;
        // With a reach of 8, a voxel 1 away from the seed scores 7 cubed = 343, one 5 away scores
        // 27, and one 8 away is dropped.
        float score = parent->multiplierRange - glm::distance(seed, engine::Vector3(next));
        if (score <= 0)
            continue;
        score = score * score * score;
        range += score;
        possibilities.push_back(next);
        possibilitiesScore[next] = score;
        added = true;
    }
    // The stable sort leaves equal scores in the order they were found, which keeps the draw
    // repeatable.
    if (added)
        std::stable_sort(possibilities.begin(), possibilities.end(), [this](const Vector3Int& a, const Vector3Int& b) {
            return possibilitiesScore.at(a) > possibilitiesScore.at(b);
        });
}

bool DividerChunk::ExpandChunk() {
    if (possibilities.empty())
        return false;
    const double r = parent->random.Value();
    // The half confines the draw to the better part of the scores. With scores 343, 343 and 216
    // the range is 902: a draw of 0.5 gives 225.5 and takes the first, 0.8 gives 360.8 and takes
    // the second.
    const double threshold = range * r * 0.5;
    std::size_t index = 0;
    double sum = possibilitiesScore.at(possibilities[0]);
    // The index test keeps the walk inside the list even if rounding leaves `range` slightly off
    // the true sum.
    while (threshold > sum && index < possibilities.size() - 1) {
        ++index;
        sum += possibilitiesScore.at(possibilities[index]);
    }
    AddPosition(possibilities[index]);
    return true;
}

// Does nothing for a voxel this piece never offered, so it can be called on all pieces alike.
// Erasing keeps the rest in order, and no new sort is needed.
void DividerChunk::RemoveFromPossibilities(Vector3Int position) {
    const auto found = possibilitiesScore.find(position);
    if (found == possibilitiesScore.end())
        return;
    range -= found->second;
    possibilitiesScore.erase(found);
    std::erase(possibilities, position);
}

// Voxels from x = 2 to x = 5 give a centre of 3.5 and a half extent of 1.5; a single voxel gives
// zero extents. The result is also stored in `bounds`.
engine::Bounds DividerChunk::CalculateBounds() {
    const engine::Vector3 extent((maxX - minX) / 2.f, (maxY - minY) / 2.f, (maxZ - minZ) / 2.f);
    bounds.center = engine::Vector3(minX, minY, minZ) + extent;
    bounds.extents = extent;
    return bounds;
}

void DividerChunk::DebugPositions() const {
    if (positions.empty())
        return;
    engine::SceneObject& root = engine::SceneObject::Create("Chunk");
    root.GetTransform().SetPosition(engine::Vector3(positions.front()));
    auto material = std::make_shared<engine::Material>("Diffuse");
    material->SetColor("_Color", debugColor);
    for (const Vector3Int& position : positions) {
        engine::SceneObject& cube = engine::SceneObject::Create("Voxel", root.GetTransform());
        cube.GetTransform().SetPosition(engine::Vector3(position));
        engine::MeshRenderer& renderer = cube.AddComponent<engine::MeshRenderer>();
        renderer.SetMesh(engine::Mesh::Cube());
        renderer.SetSharedMaterials({material});
    }
}

// Pieces still growing in `chunks` are not counted.
int VoxelModelDivider::BricksTotalCount() const {
    int total = 0;
    for (const auto& chunk : finishedChunks)
        total += static_cast<int>(chunk->positions.size());
    return total;
}

} // namespace holdvane
