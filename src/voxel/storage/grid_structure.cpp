/*
 * Cuts a box into equal sectors, rounding the count up on each axis so that a remainder gets a
 * shorter last sector, and works out the length of the sector holding a coordinate.
 */
#include "voxel/storage/grid_structure.h"

namespace holdvane {

namespace {
int CeilDiv(int size, int edge) {
    return size / edge + (size % edge != 0 ? 1 : 0);
}
} // namespace

// The zero-size fallback must come before the counts, which divide by the corrected edges; member
// declaration order ensures this.
GridStructure::GridStructure(int sizeX, int sizeY, int sizeZ, int zoneSizeX, int zoneSizeY, int zoneSizeZ)
    : sizeX(sizeX), sizeY(sizeY), sizeZ(sizeZ), sectorWidth(zoneSizeX == 0 ? 1 : zoneSizeX),
      sectorHeight(zoneSizeY == 0 ? 1 : zoneSizeY), sectorLenght(zoneSizeZ == 0 ? 1 : zoneSizeZ),
      rows(CeilDiv(sizeX, sectorWidth)), cols(CeilDiv(sizeY, sectorHeight)), depth(CeilDiv(sizeZ, sectorLenght)) {}

// With 40 cut by 16, sector 1 gives 16 and sector 2 gives 40 - 32 = 8.
int GridStructure::EstimateLength(int index, int devider, int total) {
    return devider * (index + 1) < total ? devider : total - index * devider;
}

int GridStructure::GetSectorWidth(int x) const {
    return rows == 1 ? sizeX : EstimateLength(x / sectorWidth, sectorWidth, sizeX);
}

int GridStructure::GetSectorHeight(int y) const {
    return cols == 1 ? sizeY : EstimateLength(y / sectorHeight, sectorHeight, sizeY);
}

int GridStructure::GetSectorLength(int z) const {
    return depth == 1 ? sizeZ : EstimateLength(z / sectorLenght, sectorLenght, sizeZ);
}

} // namespace holdvane
