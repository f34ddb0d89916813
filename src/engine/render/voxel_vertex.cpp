/*
 * Expands a packed voxel corner into floats, recovering the whole quad from that one corner to
 * find its texture coordinates.
 */
#include "engine/render/voxel_vertex.h"

namespace engine {

UnpackedVoxelVertex Unpack(const PackedVoxelVertex& vertex, const PackedChunkFrame& frame) {
    const int side = vertex.Side(), corner = vertex.Corner();
    UnpackedVoxelVertex out;
    out.position = UnpackPosition(vertex, frame.voxelSize);
    out.normal = VoxelSideNormal(side);
    out.color = vertex.color;

    // The quad's corner is this one less the edges it lies along.
    Vector3 first, second;
    // On side 0 with width 3 and height 2, corner 2 at (7, 5, 9) leads back to (5, 5, 6).
    QuadEdges(side, vertex.width, vertex.height, first, second);
    Vector3 start(vertex.x, vertex.y, vertex.z);
    if (corner == 1 || corner == 2)
        start -= first;
    if (corner >= 2)
        start -= second;

    // An index beyond the table gets the default texture, the full 0 to 1 rectangle.
    const VoxelTexture texture =
        vertex.texture < frame.textures.size() ? frame.textures[vertex.texture] : VoxelTexture{};
    Vector2 uvs[4];
    WriteQuadUvs(uvs, texture, frame, start, vertex.width, vertex.height, side);
    out.uv = uvs[corner];
    return out;
}

} // namespace engine
