#pragma once

#include "engine/math/vector.h"
#include "framework/namespaces.h"

#include <vector>

namespace Velmoran {

/// The cells of an x·y·z box in fixed orders or selections, for placing things in patterns. Each cell comes as its
/// coordinates divided by (size − 1) on that axis (by the size when it is 1), so they run from 0 to 1. Unless said
/// otherwise, x is the outermost loop and z the innermost, each counting up from 0.
class ArrayTraversions {
public:
    static std::vector<Vector3> Basic(int x, int y, int z);
    /// Every cell, each shifted along an axis by the sum of its other two coordinates times that axis's offset.
    static std::vector<Vector3> BasicOffset(int x, int y, int z, float xOffset, float yOffset, float zOffset);
    /// The cells on the faces; an axis of 2 cells or fewer has no faces of its own.
    static std::vector<Vector3> BoundingBox(int x, int y, int z);
    static std::vector<Vector3> BoundingBoxOffset(int x, int y, int z, float xOffset, float yOffset, float zOffset);
    /// The cells on the diagonals of the faces.
    static std::vector<Vector3> Cross(int x, int y, int z);
    /// Every cell, plane by plane of equal coordinate sum.
    static std::vector<Vector3> Diagonal(int x, int y, int z);
    /// As `Diagonal`, each plane d shifted by d times the offsets.
    static std::vector<Vector3> DiagonalOffset(int x, int y, int z, float xOffset, float yOffset, float zOffset);
    /// The cells whose coordinate sum is a power of two.
    static std::vector<Vector3> PoT(int x, int y, int z);
    /// The cells each of whose coordinates is a power of two.
    static std::vector<Vector3> PoTI(int x, int y, int z);
    /// The cells of even coordinate sum (the name is historical).
    static std::vector<Vector3> Odd(int x, int y, int z);
    /// The cells of odd coordinate sum (the name is historical).
    static std::vector<Vector3> Even(int x, int y, int z);
    /// The n·n cells of a square in zig-zag order along its anti-diagonals, as whole numbers (i, 0, j).
    static std::vector<Vector3> ZigZag2d(int n);
};

} // namespace Velmoran
