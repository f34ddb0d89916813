#pragma once

#include <cstdint>

namespace holdvane {

/// How a box of voxels is cut into equal sectors (a volume's chunks). The last sector along an axis may be shorter.
/// Coordinates get no range test: callers test ranges first.
class GridStructure {
public:
    GridStructure() = default;
    /// A zone size of 0 is taken as 1.
    GridStructure(int sizeX, int sizeY, int sizeZ, int zoneSizeX, int zoneSizeY, int zoneSizeZ);

    int GetSectorIndexX(int x) const { return x / sectorWidth; }
    int GetSectorIndexY(int y) const { return y / sectorHeight; }
    int GetSectorIndexZ(int z) const { return z / sectorLenght; }

    /// The width of the sector that holds x: the sector edge, or what is left of the axis in the last one.
    int GetSectorWidth(int x) const;
    int GetSectorHeight(int y) const;
    int GetSectorLength(int z) const;

    /// The length of sector `index` when sectors of `devider` cut an axis of `total`.
    static int EstimateLength(int index, int devider, int total);

    /// Flat index of the voxel's sector, z fastest, then y, then x.
    int SectorIndex(int x, int y, int z) const {
        return z / sectorLenght + depth * (y / sectorHeight + (x / sectorWidth) * cols);
    }

    int Sectors() const { return rows * cols * depth; }
    std::int64_t TotalVoxels() const { return std::int64_t{sizeX} * sizeY * sizeZ; }

    int SectorWidth() const { return sectorWidth; }
    int SectorHeight() const { return sectorHeight; }
    int SectorLenght() const { return sectorLenght; }
    /// Sectors along x, y and z.
    int Rows() const { return rows; }
    int Cols() const { return cols; }
    int Depth() const { return depth; }

    int sizeX = 0, sizeY = 0, sizeZ = 0;

private:
    int sectorWidth = 1, sectorHeight = 1, sectorLenght = 1;
    int rows = 0, cols = 0, depth = 0;
};

} // namespace holdvane
