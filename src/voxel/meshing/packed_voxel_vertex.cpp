/*
 * Expands packed quad vertices into position, normal, colour and texture coordinate. Unpack works
 * back from one vertex to the quad's starting corner, has WriteQuadUvs lay out the coordinates of
 * all four corners, and keeps the one it needs. Both rely on the same corner order: start, along
 * the first edge, along both, along the second.
 */
#include "voxel/meshing/packed_voxel_vertex.h"

#include "voxel/meshing/mesh_builder.h"

namespace holdvane {

using engine::Vector2;
using engine::Vector3;

// Writes four entries to quad. The corner is in voxels within the chunk; width belongs to the
// quad's first edge and height to its second.
void WriteQuadUvs(Vector2* quad, const VoxelTexture& texture, const PackedChunkFrame& frame, const Vector3& corner,
                  int width, int height, int side) {
    const engine::Vector4& uv = texture.rectangle;
    const float ox = uv.x, oy = uv.y, ts = uv.z;
    // The share of the rectangle one voxel covers: a width of 0.25 with maxSize 16 gives 0.015625,
    // so 16 voxels span the whole rectangle.
    const float mx = uv.z / static_cast<float>(frame.maxSize), my = uv.w / static_cast<float>(frame.maxSize);
    const float bx = corner.x, by = corner.y, bz = corner.z;
    // A simple texture uses the layout of side 0 on every side.
    const int face = texture.simple ? 0 : side;

    Vector2 start;
    // Sides 1, 3 and 4 measure from the rectangle's right edge and run backwards, so their picture
    // is mirrored relative to sides 0, 2 and 5.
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
            // The part of the offset beyond whole multiples of maxSize: 40 with maxSize 16 leaves
            // 8, giving 0.5.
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
        // Here the first edge climbs in v and the second runs backwards in u, in keeping with a
        // start measured from the right.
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

UnpackedVoxelVertex Unpack(const PackedVoxelVertex& vertex, const PackedChunkFrame& frame) {
    const int side = vertex.Side(), corner = vertex.Corner();
    UnpackedVoxelVertex out;
    out.position = UnpackPosition(vertex, frame.voxelSize);
    out.normal = MeshBuilder::SideNormal(side);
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
    // Stays in whole voxels, unlike out.position, which takes the voxel size into account. On side
    // 2, corner 2 at (5, 3, 0) of a 2 by 1 quad leads back to (3, 2, 0).
    Vector3 start(vertex.x, vertex.y, vertex.z);
    if (corner == 1 || corner == 2)
        start -= first;
    if (corner >= 2)
        start -= second;

    // An index past the texture table falls back to a default VoxelTexture instead of reading out
    // of bounds.
    const VoxelTexture texture =
        vertex.texture < frame.textures.size() ? frame.textures[vertex.texture] : VoxelTexture{};
    Vector2 uvs[4];
    WriteQuadUvs(uvs, texture, frame, start, vertex.width, vertex.height, side);
    out.uv = uvs[corner];
    return out;
}

} // namespace holdvane
