#include "engine/render/voxel_vertex.h"

namespace engine {

UnpackedVoxelVertex Unpack(const PackedVoxelVertex& vertex, const PackedChunkFrame& frame) {
    const int side = vertex.Side(), corner = vertex.Corner();
    UnpackedVoxelVertex out;
    out.position = UnpackPosition(vertex, frame.voxelSize);
    out.normal = VoxelSideNormal(side);
    out.color = vertex.color;

    // The quad's first edge runs along y for the west and east sides, along z for the top and bottom and along x for
    // the south and north; the second along z, x and y. The quad's corner is this one less the edges it lies along.
    const auto width = static_cast<float>(vertex.width), height = static_cast<float>(vertex.height);
    Vector3 first, second;
    if (side >= 4)
        first = {0, width, 0}, second = {0, 0, height};
    else if (side <= 1)
        first = {0, 0, width}, second = {height, 0, 0};
    else
        first = {width, 0, 0}, second = {0, height, 0};
    Vector3 start(vertex.x, vertex.y, vertex.z);
    if (corner == 1 || corner == 2)
        start -= first;
    if (corner >= 2)
        start -= second;

    const VoxelTexture texture =
        vertex.texture < frame.textures.size() ? frame.textures[vertex.texture] : VoxelTexture{};
    Vector2 uvs[4];
    WriteQuadUvs(uvs, texture, frame, start, vertex.width, vertex.height, side);
    out.uv = uvs[corner];
    return out;
}

} // namespace engine
