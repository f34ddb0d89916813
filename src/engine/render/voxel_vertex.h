#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"

#include <cstdint>
#include <span>

namespace engine {

/// How a chunk's quads take their texture: the voxel's texture rectangle (offset in x and y, tile width, tile height)
/// and whether the faces of every side map as the top does.
struct VoxelTexture {
    Vector4 rectangle{0, 0, 1, 1};
    bool simple = false;
    bool operator==(const VoxelTexture&) const = default;
};

/// A greedy quad's corner as the mesher writes it for a chunk, 12 bytes: its place in chunk voxels (0 to 64 on each
/// axis), the side its face shows, which of the quad's four corners it is, the quad's extent, the quad's entry in the
/// build's table of textures, and the corner's colour. Positions, normals and texture coordinates follow from these
/// and the chunk's frame (`PackedChunkFrame`); `Unpack` is the one place that works them out.
struct PackedVoxelVertex {
    std::uint8_t x = 0, y = 0, z = 0;
    /// Bits 0 to 2 the side (as `VoxelSideNormal` numbers them), bits 3 and 4 the corner: 0 the quad's corner,
    /// 1 along its first edge, 2 along both, 3 along its second edge.
    std::uint8_t sideAndCorner = 0;
    /// The quad's faces along its first edge and along its second.
    std::uint8_t width = 0, height = 0;
    std::uint8_t texture = 0;
    std::uint8_t unused = 0;
    Color32 color;

    int Side() const { return sideAndCorner & 7; }
    int Corner() const { return sideAndCorner >> 3; }
};
static_assert(sizeof(PackedVoxelVertex) == 12);

/// What a chunk's packed vertices share: the voxel edge in world units, the chunk's longest edge and offset in the
/// volume (texture coordinates continue across chunks), whether its corners are shaded, and its textures.
struct PackedChunkFrame {
    float voxelSize = 1;
    int maxSize = 1;
    int xOffset = 0, yOffset = 0, zOffset = 0;
    bool withOcclusion = false;
    std::span<const VoxelTexture> textures;
};

/// The unit normal of a voxel face's side: 0 up, 1 down, 2 towards -z, 3 towards +z, 4 towards -x, 5 towards +x.
inline Vector3 VoxelSideNormal(int side) {
    switch (side) {
    case 0: return {0, 1, 0};
    case 1: return {0, -1, 0};
    case 2: return {0, 0, -1};
    case 3: return {0, 0, 1};
    case 4: return {-1, 0, 0};
    default: return {1, 0, 0};
    }
}

/// A packed vertex in floats, as the plain vertex path writes it.
struct UnpackedVoxelVertex {
    Vector3 position, normal;
    Vector2 uv;
    Color32 color;
};

/// The texture coordinates of a quad's four corners, from its corner (chunk voxels), extent and side.
inline void WriteQuadUvs(Vector2* quad, const VoxelTexture& texture, const PackedChunkFrame& frame,
                         const Vector3& corner, int width, int height, int side) {
    const Vector4& uv = texture.rectangle;
    const float ox = uv.x, oy = uv.y, ts = uv.z;
    const float mx = uv.z / static_cast<float>(frame.maxSize), my = uv.w / static_cast<float>(frame.maxSize);
    const float bx = corner.x, by = corner.y, bz = corner.z;
    const int face = texture.simple ? 0 : side;

    Vector2 start;
    switch (face) {
    case 2: start = {ox + mx * bx, oy + my * by}; break;
    case 3: start = {ox + ts - mx * bx, oy + my * by}; break;
    case 4: start = {ox + ts - mx * bz, oy + my * by}; break;
    case 5: start = {ox + mx * bz, oy + my * by}; break;
    case 1: start = {ox + ts - mx * bx, oy + my * bz}; break;
    default: start = {ox + mx * bx, oy + my * bz}; break;
    }
    if (frame.withOcclusion) {
        // Chunks continue their neighbours' texture across the volume.
        const auto fraction = [&frame](int offset) {
            return static_cast<float>(offset % frame.maxSize) / static_cast<float>(frame.maxSize);
        };
        if (face >= 2)
            start.y += fraction(frame.yOffset);
        else {
            start.x += fraction(frame.xOffset);
            start.y += fraction(frame.zOffset);
        }
    }
    const float sw = (frame.withOcclusion ? my : mx) * static_cast<float>(width);
    const float sh = (frame.withOcclusion ? mx : my) * static_cast<float>(height);

    quad[0] = start;
    switch (face) {
    case 2:
        quad[1] = start + Vector2(sw, 0);
        quad[2] = start + Vector2(sw, sh);
        quad[3] = start + Vector2(0, sh);
        break;
    case 3:
        quad[1] = start + Vector2(-sw, 0);
        quad[2] = start + Vector2(-sw, sh);
        quad[3] = start + Vector2(0, sh);
        break;
    case 4:
    case 1:
        quad[1] = start + Vector2(0, sw);
        quad[2] = start + Vector2(-sh, sw);
        quad[3] = start + Vector2(-sh, 0);
        break;
    default:
        quad[1] = start + Vector2(0, sw);
        quad[2] = start + Vector2(sh, sw);
        quad[3] = start + Vector2(sh, 0);
        break;
    }
}

/// A quad's two edges in chunk voxels, from its side and extent: the first runs along y for the west and east sides,
/// along z for the top and bottom and along x for the south and north; the second along z, x and y.
inline void QuadEdges(int side, int width, int height, Vector3& first, Vector3& second) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    if (side >= 4)
        first = {0, w, 0}, second = {0, 0, h};
    else if (side <= 1)
        first = {0, 0, w}, second = {h, 0, 0};
    else
        first = {w, 0, 0}, second = {0, h, 0};
}

/// The vertex in chunk-local world units with its unit normal, texture coordinates and colour, exactly as the float
/// path of the mesh builder gives them.
UnpackedVoxelVertex Unpack(const PackedVoxelVertex& vertex, const PackedChunkFrame& frame);
/// The position alone, in chunk-local world units.
inline Vector3 UnpackPosition(const PackedVoxelVertex& vertex, float voxelSize) {
    return Vector3(vertex.x, vertex.y, vertex.z) * voxelSize;
}

} // namespace engine
