#pragma once

#include "engine/math/vector.h"

#include <array>
#include <cstdint>

namespace holdvane::MarchingTables {

// Corners of a cube: 0 (0,0,0), 1 (1,0,0), 2 (1,1,0), 3 (0,1,0), 4 (0,0,1), 5 (1,0,1), 6 (1,1,1), 7 (0,1,1). A corner
// configuration has bit c set when corner c is outside the surface. Edges 0-3 run round the z = 0 face, 4-7 round the
// z = 1 face, 8-11 join them.
extern const int vertexOffset[8][3];
extern const int edgeConnection[12][2];
extern const float edgeDirection[12][3];
/// Per configuration, the edges whose corners differ.
extern const std::array<std::int32_t, 256> cubeEdgeFlags;
/// Per configuration, the closed surface through the cube: up to five triangles as edge numbers, -1 after the last.
extern const std::int8_t standardTriangles[256][16];
/// The same with the triangles that the voxel meshers leave out, in the order they are drawn.
extern const std::array<std::array<std::int8_t, 16>, 256> triangleConnectionTable;

/// The six tetrahedra of a cube, which all share the diagonal from corner 0 to corner 6.
extern const int tetrahedronEdgeConnection[6][2];
extern const int tetrahedronsInACube[6][4];
extern const std::array<std::int32_t, 16> tetrahedronEdgeFlags;
extern const std::int8_t tetrahedronTriangles[16][7];

/// The corner whose offset is (x, y, z), each 0 or 1.
int CornerAt(int x, int y, int z);

} // namespace holdvane::MarchingTables
