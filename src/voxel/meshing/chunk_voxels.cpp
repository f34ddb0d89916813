/*
 * Sizes, empties and writes the shelled voxel arrays; Resize comes first, since AllocateMeaning
 * takes its length from bricks and Set indexes by the stored sizes.
 */
#include "voxel/meshing/chunk_voxels.h"

namespace holdvane {

void ChunkVoxels::Resize(int x, int y, int z) {
    sizeX = x;
    sizeY = y;
    sizeZ = z;
    // A 16-voxel cube needs 18 * 18 * 18 = 5832 entries, multiplied as size_t.
    const auto padded = static_cast<std::size_t>(PaddedX()) * PaddedY() * PaddedZ();
    bricks.assign(padded, 0);
    colors.assign(padded, 0);
    transparent.assign(padded, 0);
    // Clearing drops meaning from an earlier build, so AllocateMeaning must follow each Resize
    // before these are written.
    materials.clear();
    materialUvs.clear();
    simpleUvs.clear();
    uvSettings.clear();
}

void ChunkVoxels::AllocateMeaning() {
    const std::size_t padded = bricks.size();
    materials.assign(padded, 0);
    materialUvs.assign(padded, 0);
    simpleUvs.assign(padded, 0);
    uvSettings.assign(padded, engine::Vector4(0, 0, 1, 1));
}

void ChunkVoxels::Set(int x, int y, int z, std::uint8_t brick, std::uint8_t color, bool isTransparent) {
    const int index = Padded(x, y, z);
    bricks[index] = brick;
    colors[index] = color;
    transparent[index] = isTransparent ? 1 : 0;
}

} // namespace holdvane
