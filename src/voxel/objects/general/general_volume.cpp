/*
 * Links volumes to the engine's world: finds the voxel under a world position or ray hit, moves
 * scene objects between layers, and draws zones and lines for debugging. Position lookups share
 * one miss convention, the debugVector value, which a caller has to test for before using the
 * result as a voxel. Layer changes and drawing act at once on what they are given, and nothing
 * here keeps state between calls.
 */
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/render/debug_draw.h"
#include "engine/render/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/objects/general/general.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <bit>
#include <cmath>

namespace holdvane {

namespace {

engine::Vector3 MapToVolume(const engine::Vector3& position, const Volume& volume) {
    const engine::Transform& transform = volume.GetTransform();
    const engine::Vector3 local = engine::Inverse(transform.Rotation()) * (position - transform.Position());
    const double edge = volume.Config().volumeWorldSize;
    const GridStructure& grid = volume.Grid();
    std::array<int, 3> voxel{};
    const std::array<int, 3> size{grid.sizeX, grid.sizeY, grid.sizeZ};
    for (int axis = 0; axis < 3; ++axis)
        voxel[static_cast<std::size_t>(axis)] = engine::RoundToInt(static_cast<double>(local[axis]) / edge);
    // Rounding can push a point on the outer face one step past the grid. With size 16, voxel 16
    // is pulled back to 15 and -1 to 0, while 17 is left alone so that range checks still reject
    // it.
    if (!volume.IsVoxelChunkInRange(voxel[0], voxel[1], voxel[2]))
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // One voxel outside is taken as the edge voxel; farther stays outside.
            if (voxel[axis] == -1)
                voxel[axis] = 0;
            else if (voxel[axis] == size[axis])
                voxel[axis] = size[axis] - 1;
        }
    return {static_cast<float>(voxel[0]), static_cast<float>(voxel[1]), static_cast<float>(voxel[2])};
}

} // namespace

// With a volume given, the mapped voxel is returned unchecked and may be out of range; debugVector
// is not used on that path. Without one, the first volume found whose range holds the voxel wins,
// so overlapping volumes are decided by search order.
engine::Vector3 General::NormalizeWorldPositionToVolume(const engine::Vector3& position, const Volume* volume,
                                                        bool /*returnMiss*/) {
    if (volume)
        return MapToVolume(position, *volume);
    for (const engine::Ref<Volume>& candidate : engine::Scenes::FindComponents<Volume>()) {
        const engine::Vector3 voxel = MapToVolume(position, *candidate);
        if (candidate->IsVoxelChunkInRange(static_cast<int>(voxel.x), static_cast<int>(voxel.y),
                                           static_cast<int>(voxel.z)))
            return voxel;
    }
    engine::LogInfo("Volume not found for position: ({:.2f}, {:.2f}, {:.2f}), returning Debug Vector", position.x,
                    position.y, position.z);
    return debugVector;
}

// Divides by the transform's world scale, where MapToVolume uses the configured edge length, so
// the two agree only if both describe the same voxel size.
engine::Vector3 General::NormalizeWorldPositionToVolume2D(const Volume& volume, const engine::Vector3& position) {
    const engine::Transform& transform = volume.GetTransform();
    const engine::Vector3 turned =
        engine::FromEuler(-transform.EulerAngles()) * (position - transform.Position()) / transform.WorldScale();
    const int x = engine::RoundToInt(turned.x), y = engine::RoundToInt(turned.y), z = engine::RoundToInt(turned.z);
    const GridStructure& grid = volume.Grid();
    if (x >= 0 && x < grid.sizeX && y >= 0 && y < grid.sizeY)
        return {static_cast<float>(x), 0.f, static_cast<float>(z)};
    engine::LogWarning("Got {}/{}/{} for volume sized: {}/{}/{}", x, y, z, volume.Config().xSize, volume.Config().ySize,
                       volume.Config().zSize);
    return debugVector;
}

// Finds the voxel that was hit and the one across the hit face. A surface point lies on a border
// between two cells, so rounding may pick either; the solid test settles which is returned.
// Neither rotation nor scale is removed, so the volume has to be unrotated with voxels one unit
// wide.
engine::Vector3 General::RaycastToVoxelParse(const Volume& volume, const engine::Vector3& hit,
                                             engine::Vector3& neighbour, engine::Vector3& offset) {
    const engine::Vector3 p = hit - volume.GetTransform().Position();
    engine::Vector3 v, f, e;
    for (int axis = 0; axis < 3; ++axis) {
        v[axis] = std::trunc(p[axis]);
        f[axis] = p[axis] < 1 ? p[axis] : p[axis] - v[axis];
        // Distance to the nearer cell border along this axis: a fraction of 0.9 gives 0.1, and 0.2
        // stays 0.2. The axis with the smallest distance is taken as the normal of the hit face,
        // with ties going to x, then y.
        e[axis] = f[axis] > 0.5f ? std::abs(f[axis] - 1) : f[axis];
    }
    int a;
    if (e.y >= e.x && e.z >= e.x)
        a = 0;
    else if (e.y <= e.x && e.z >= e.y)
        a = 1;
    else if (e.z <= e.y && e.z <= e.x)
        a = 2;
    else {
        // Reached when a coordinate is NaN, since comparisons with it are false and none of the
        // branches above can match.
        neighbour = debugVector;
        offset = engine::Vector3(0);
        return debugVector;
    }
    // A small fraction means the hit face is the cell's low side, so the other candidate w lies
    // one step down, otherwise one step up.
    const bool lower = f[a] <= 0.5f;
    engine::Vector3 w = v;
    w[a] += lower ? -1.f : 1.f;
    const auto solid = [&](const engine::Vector3& c) {
        return volume.GetValue(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z), false) != 0;
    };
    engine::Vector3 step(0);
    if (solid(v)) {
        step[a] = lower ? -1.f : 1.f;
        neighbour = w;
        offset = step;
        return v;
    }
    // The cell the point fell in is empty, so the roles swap. A hit at (3.0, 1.4, 2.3) has v (3,
    // 1, 2) and w (2, 1, 2); w is returned, v is the neighbour and offset is (1, 0, 0). In both
    // cases offset leads from the returned voxel to neighbour.
    step[a] = lower ? 1.f : -1.f;
    neighbour = v;
    offset = step;
    return w;
}

void General::ChangeLayerWithChildren(engine::Transform& transform, int layer) {
    engine::SceneObject& object = transform.Object();
    // An inactive object keeps its layer, yet the walk still goes on into its children.
    if (object.ActiveSelf())
        object.SetLayer(layer);
    for (engine::Transform* child : transform.ChildView())
        ChangeLayerWithChildren(*child, layer);
}

void General::ChangeLayerWithChildren(engine::Transform& transform, std::string_view layerName) {
    ChangeLayerWithChildren(transform, engine::Layers::Index(layerName));
}

void General::SetLayerOnChildren(engine::Transform& parent, std::string_view name, std::uint32_t layerMask) {
    if (layerMask == 0)
        return;
    // The lowest set bit names the layer: mask 0b1100 gives 2. A zero mask would give 32 here,
    // hence the early return. Just direct children with the exact name are changed.
    const int layer = std::countr_zero(layerMask);
    for (engine::Transform* child : parent.ChildView())
        if (child->Object().Name() == name)
            child->Object().SetLayer(layer);
}

std::shared_ptr<engine::Texture2D> General::RotateTexture(const engine::Texture2D& texture) {
    const int n = texture.Width();
    auto turned = std::make_shared<engine::Texture2D>(texture.Width(), texture.Height());
    // RotateMatrix works on n by n grids, so other shapes get a new texture of the same dimensions
    // without the source's pixels.
    if (texture.Width() == texture.Height())
        turned->SetPixels32(RotateMatrix(texture.Pixels32(), n));
    return turned;
}

// Resumes after count ends of frame; zero or less finishes without waiting.
engine::Routine General::WaitForFrames(int count) {
    for (int i = 0; i < count; ++i)
        co_await engine::EndOfFrame();
}

void General::RebuildMeshesInChildren(engine::SceneObject& object, int delay) {
    for (const engine::Ref<Volume>& volume : object.GetComponentsInChildren<Volume>())
        volume->Rebuild(delay);
}

int General::CountBricks(const Volume& volume) {
    int count = 0;
    for (const auto& chunk : volume.Data()->AllChunks()) {
        // A chunk with empty bounds is skipped without a scan, so the count depends on bounds
        // being up to date.
        if (chunk->Bounds().IsEmpty())
            continue;
        const int voxels = chunk->VoxelCount();
        for (int i = 0; i < voxels; ++i)
            if (chunk->GetBrick(i) != 0)
                ++count;
    }
    return count;
}

void General::LogGrownArray(std::size_t length) {
    engine::LogInfo("added to array {}", length);
}

// Raises an alpha below 0.25 to 0.75 so that a faint colour stays visible. The box is passed as
// centre and half size, and abs lets the corners come in either order: (0, 0, 0) and (4, 2, 2)
// give centre (2, 1, 1) and half size (2, 1, 1).
void General::DrawZone(const Int3& start, const Int3& end, engine::Color color) {
    if (color.a < 0.25f)
        color.a = 0.75f;
    const engine::Vector3 a(start[0], start[1], start[2]), b(end[0], end[1], end[2]);
    engine::DebugDraw::Box((a + b) * 0.5f, glm::abs(b - a) * 0.5f, color);
}

// Unlike the Int3 overload, this one replaces the caller's alpha whatever it was.
void General::DrawZone(const engine::Vector3& start, const engine::Vector3& end, engine::Color color) {
    color.a = 0.25f;
    engine::DebugDraw::Box((start + end) * 0.5f, glm::abs(end - start) * 0.5f, color);
}

void General::DrawLine(const engine::Vector3& start, const engine::Vector3& end, engine::Color color) {
    if (color.a < 0.25f)
        color.a = 0.75f;
    engine::DebugDraw::Line(start, end, color);
}

} // namespace holdvane
